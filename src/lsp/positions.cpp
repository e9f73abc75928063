#include "lsp/positions.h"

#include <algorithm>

namespace lsp {

LineIndex::LineIndex(std::u16string_view text) : text_(text) {
  starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (text[i] == u'\n' || text[i] == u'\r') starts_.push_back(static_cast<uint32_t>(i + 1));
  }
}

namespace {
// A line begins at `at` when a line break ends there: "\n", or "\r" that
// no "\n" follows.
bool beginsLine(std::u16string_view text, size_t at) {
  if (at == 0) return false;
  char16_t before = text[at - 1];
  return before == u'\n' || (before == u'\r' && (at == text.size() || text[at] != u'\n'));
}
}  // namespace

void LineIndex::edit(std::u16string_view text, size_t begin, size_t end, size_t length) {
  // Whether a line begins at `at` rests on the units at `at - 1` and `at`:
  // those before `begin` and those from one past the old end on stand.
  // The first line begins at 0 whatever the text.
  auto kept = std::lower_bound(starts_.begin() + 1, starts_.end(), begin);
  auto after = std::upper_bound(kept, starts_.end(), end);
  std::vector<uint32_t> made;
  for (size_t at = std::max<size_t>(begin, 1); at <= begin + length && at <= text.size(); ++at)
    if (beginsLine(text, at)) made.push_back(static_cast<uint32_t>(at));
  std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(end - begin);
  for (auto s = after; s != starts_.end(); ++s) *s = static_cast<uint32_t>(static_cast<std::ptrdiff_t>(*s) + shift);
  auto at = starts_.erase(kept, after);
  starts_.insert(at, made.begin(), made.end());
  text_ = text;
}

Position LineIndex::positionOf(size_t offset) const {
  offset = std::min(offset, text_.size());
  size_t line = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
  // Inside a "\r\n" is the end of the line.
  size_t column = std::min(offset, lineEnd(line)) - starts_[line];
  return {static_cast<uint32_t>(line), static_cast<uint32_t>(column)};
}

size_t LineIndex::offsetOf(Position position) const {
  if (position.line >= starts_.size()) return text_.size();
  return std::min(size_t{starts_[position.line]} + position.character, lineEnd(position.line));
}

size_t LineIndex::lineEnd(size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();
  size_t end = starts_[line + 1] - 1;
  // The test against the line's start keeps end - 1 from going below 0 when a text begins with
  // "\n".
  if (text_[end] == u'\n' && end > starts_[line] && text_[end - 1] == u'\r') --end;
  return end;
}

std::u16string fromUtf8(std::string_view utf8) {
  std::u16string out;
  // As many units as the bytes that begin a character, and one more for
  // each of four bytes, and a little room for the edits to come: a large
  // text is then not moved, and held twice, to take a few more units.
  size_t units = 0;
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    units += (u & 0xC0) != 0x80;
    units += u >= 0xF0;
  }
  out.reserve(units + units / 64);
  size_t i = 0;
  auto continuation = [&](size_t at) { return at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80; };
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t point = 0xFFFD;
    size_t length = 1;
    if (c < 0x80) {
      point = c;
    } else if (c >= 0xC2 && c < 0xE0 && continuation(i + 1)) {
      point = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      length = 2;
    } else if (c >= 0xE0 && c < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
      point = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
              (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      length = 3;
      if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
    } else if (c >= 0xF0 && c < 0xF5 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      point = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
              ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
              (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      length = 4;
      if (point < 0x10000 || point > 0x10FFFF) point = 0xFFFD;
    }
    i += length;
    if (point >= 0x10000) {
      point -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (point >> 10));
      out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else {
      out += static_cast<char16_t>(point);
    }
  }
  return out;
}

}  // namespace lsp
