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
  // `text` has fewer than 2^31 units, as a source does.
  explicit LineIndex(std::u16string_view text);

  Position positionOf(size_t offset) const;
  // A place past a line's end is its end, and past the last line the text's.
  size_t offsetOf(Position position) const;
  size_t lineCount() const { return starts_.size(); }
  // The end of line `line`, before its line break.
  size_t lineEnd(size_t line) const;

  // Follows an edit that made `text` of the text indexed: the units from
  // `begin` to `end` replaced by `length` others. Only the lines around it
  // are looked at again.
  void edit(std::u16string_view text, size_t begin, size_t end, size_t length);
  bool operator==(const LineIndex& other) const { return starts_ == other.starts_; }
  // The same text, moved to `text`.
  void moveTo(std::u16string_view text) { text_ = text; }

 private:
  std::u16string_view text_;
  // A text has fewer than 2^31 units.
  std::vector<uint32_t> starts_;
};

// The protocol's texts are UTF-8; the source's are UTF-16. A byte sequence
// that is no UTF-8 becomes U+FFFD.
std::u16string fromUtf8(std::string_view utf8);

}  // namespace lsp
