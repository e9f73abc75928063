#pragma once
// Source text between the two encodings an editor may save it in: UTF-8
// (with or without its mark) and UTF-16LE with its mark, which the compiler
// reads. Anything else is refused, never guessed at.

#include <optional>
#include <string>
#include <string_view>

namespace qnt {

enum class Encoding { Utf8, Utf16 };

struct Conversion {
  std::optional<Encoding> from;  // none: the bytes are neither
  std::string bytes;             // the text in the encoding asked for
  std::string error;             // why not, when the conversion failed
};

// UTF-16LE comes out with its mark, UTF-8 without one. With no encoding
// asked for, the text goes into the other one.
Conversion convertText(std::string_view bytes, std::optional<Encoding> to);

}  // namespace qnt
