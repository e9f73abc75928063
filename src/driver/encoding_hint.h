#pragma once
// What a source refused for its mark looks like, and the one shell command
// that turns it into UTF-16LE with its mark.

#include <string>
#include <string_view>

namespace driver {

enum class Encoding {
  Unknown,  // empty, or no text that we can tell: no hint
  Utf8,
  Utf8WithMark,
  Utf16leWithoutMark,
  Utf16be,
  Utf16beWithMark,
};

// Tells the encoding from the bytes alone. A UTF-16 text must have an even
// length and, without a mark, a zero high byte in at least half its units
// (the keywords and most programs are ASCII); a text holds no U+0000 and no
// control character but tab, line and page breaks.
Encoding guessEncoding(std::string_view bytes);

// The line for standard error after the "not UTF-16LE encoded" error, or
// nothing when the bytes look like no text. A file gets a command that
// writes the converted copy beside it; a stream, which cannot be read again,
// and a name below /dev or /proc, a filter to pipe it through.
std::string encodingHint(const std::string& fileName, std::string_view bytes, bool isStream);

// `word` as one word for a POSIX shell, quoted only where needed.
std::string shellWord(std::string_view word);

}  // namespace driver
