#pragma once
// Messages about a place in the source, in the form that editors and build
// tools read: "FILE:LINE:COLUMN: KIND: MESSAGE", then the source line and a
// caret under the column. Lines end at line feeds (a CR in front of one is
// not shown); columns count UTF-16 units from 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// The line starts of a text, found once, so that many messages about one
// text cost a search each rather than a pass over the text. They are found
// when a place is first asked for, and only as far as it: a text whose
// messages have no place keeps no table.
class SourceLines {
 public:
  explicit SourceLines(std::u16string_view text);

  struct Place {
    size_t line = 1;       // from 1
    size_t column = 1;     // from 1, in UTF-16 units
    size_t lineStart = 0;  // the offsets of the line's first unit and of its end
    size_t lineEnd = 0;
  };
  // The place of the unit at `offset` (the text's end when past it).
  Place placeOf(size_t offset) const;
  // The same, by one pass over the text up to `offset`, with no table: for
  // the one message about a text.
  static Place placeIn(std::u16string_view text, size_t offset);

  std::u16string_view text() const { return text_; }

 private:
  std::u16string_view text_;
  // A source has fewer than 2^31 units, so an offset fits in 32 bits.
  mutable std::vector<uint32_t> starts_;
  mutable size_t scanned_ = 0;  // the units looked at for line starts
  // The line of the last place asked for, where the next one mostly is:
  // the writers ask in source order.
  mutable size_t lastLine_ = 0;
};

// "FILE:LINE:COLUMN: KIND: MESSAGE\n", the line (control units shown as their
// pictures or escapes, so that none acts on the terminal) and the caret
// line, each ended by "\n". `fileName` is printed as the very bytes given
// (for a terminal the caller shows its control characters). A line longer
// than 1,000 units is shown around the column only, cut off by "...".
std::string messageAt(std::string_view fileName, const SourceLines& lines, size_t offset,
                      std::string_view kind, std::string_view message);
// The same for the one message about `text`.
std::string messageAt(std::string_view fileName, std::u16string_view text, size_t offset,
                      std::string_view kind, std::string_view message);

// "FILE: KIND: MESSAGE\n": a message about the whole file.
std::string messageForFile(std::string_view fileName, std::string_view kind, std::string_view message);

}  // namespace frontend
