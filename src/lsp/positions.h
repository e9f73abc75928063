#pragma once
// Places in an editor's text. The protocol counts lines and, within a line,
// UTF-16 units, which is what the source is made of; its lines end at "\n",
// "\r\n" or a lone "\r".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

struct Position {
  uint32_t line = 0;
  uint32_t character = 0;
};

class LineIndex {
 public:
  explicit LineIndex(std::u16string_view text);

  Position positionOf(size_t offset) const;
  // A place past a line's end is its end, and past the last line the text's.
  size_t offsetOf(Position position) const;
  size_t lineCount() const { return starts_.size(); }
  // The end of line `line`, before its line break.
  size_t lineEnd(size_t line) const;

 private:
  std::u16string_view text_;
  std::vector<size_t> starts_;
};

// The protocol's texts are UTF-8; the source's are UTF-16. A byte sequence
// that is no UTF-8 becomes U+FFFD.
std::u16string fromUtf8(std::string_view utf8);

}  // namespace lsp
