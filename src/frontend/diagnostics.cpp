#include "frontend/diagnostics.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/text.h"

namespace frontend {
namespace {

// Longer lines are shown in part: a message about a line of a million
// units must not repeat it whole.
constexpr size_t kMaxShownLine = 1'000;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

SourceLines::SourceLines(std::u16string_view text) : text_(text) { starts_.push_back(0); }

namespace {

// The place of `offset` on the line from `lineStart` to `lineEnd`, which
// is its line feed or the text's end.
SourceLines::Place placeOnLine(std::u16string_view text, size_t line, size_t lineStart, size_t lineEnd,
                               size_t offset) {
  SourceLines::Place place;
  place.line = line;
  place.lineStart = lineStart;
  place.lineEnd = lineEnd;
  if (place.lineEnd > place.lineStart && text[place.lineEnd - 1] == u'\r') --place.lineEnd;
  place.column = offset - place.lineStart + 1;
  return place;
}

}  // namespace

SourceLines::Place SourceLines::placeOf(size_t offset) const {
  offset = std::min(offset, text_.size());
  // Up to the start of the line after the place's, where its line ends;
  // eight units at a time, each line feed among them found by its lane. A
  // few starts past the place's line may be taken on the way: they are the
  // next ones.
  constexpr uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFu, kHighs = 0x8000800080008000u, kFeeds = 0x000A000A000A000Au;
  // The high bit of each lane of `units` that holds a line feed.
  auto feeds = [](uint64_t units) {
    uint64_t x = units ^ kFeeds;
    return ~(((x & kLow15) + kLow15) | x) & kHighs;
  };
  // In locals, which the table's growth cannot touch.
  const char16_t* data = text_.data();
  const size_t size = text_.size();
  size_t at = scanned_;
  uint32_t last = starts_.back();
  auto start = [&](size_t lineStart) {
    last = static_cast<uint32_t>(lineStart);
    starts_.push_back(last);
  };
  while (at < size && last <= offset) {
    if (std::endian::native == std::endian::little && size - at >= 8) {
      uint64_t low, high;
      std::memcpy(&low, data + at, sizeof low);
      std::memcpy(&high, data + at + 4, sizeof high);
      for (uint64_t found = feeds(low); found != 0; found &= found - 1) start(at + std::countr_zero(found) / 16 + 1);
      for (uint64_t found = feeds(high); found != 0; found &= found - 1)
        start(at + 4 + std::countr_zero(found) / 16 + 1);
      at += 8;
      continue;
    }
    if (data[at] == u'\n') start(at + 1);
    ++at;
  }
  scanned_ = at;
  // The line starts from starts_[line] and ends before the next start, or
  // at the end when all the starts are known.
  auto holds = [&](size_t line) {
    return line < starts_.size() && starts_[line] <= offset &&
           (line + 1 < starts_.size() ? offset < starts_[line + 1] : scanned_ == text_.size());
  };
  auto after = starts_.begin();
  if (holds(lastLine_))
    after += static_cast<std::ptrdiff_t>(lastLine_ + 1);
  else if (holds(lastLine_ + 1))
    after += static_cast<std::ptrdiff_t>(lastLine_ + 2);
  else
    after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  lastLine_ = static_cast<size_t>(after - starts_.begin()) - 1;
  size_t lineEnd = after == starts_.end() ? text_.size() : *after - 1;
  return placeOnLine(text_, static_cast<size_t>(after - starts_.begin()), after[-1], lineEnd, offset);
}

SourceLines::Place SourceLines::placeIn(std::u16string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == u'\n') ++line, lineStart = i + 1;
  size_t lineEnd = text.find(u'\n', offset);
  return placeOnLine(text, line, lineStart, lineEnd == std::u16string_view::npos ? text.size() : lineEnd,
                     offset);
}

namespace {

std::string messageAtPlace(std::string_view fileName, std::u16string_view text, SourceLines::Place place,
                           size_t offset, std::string_view kind, std::string_view message) {
  std::string out(fileName);
  out += ':' + std::to_string(place.line) + ':' + std::to_string(place.column) + ": ";
  out += kind;
  out += ": ";
  out += message;
  out += '\n';

  // A very long line is shown around the column only, marked by "...".
  size_t from = place.lineStart, to = place.lineEnd;
  bool cutFront = false, cutBack = false;
  if (to - from > kMaxShownLine) {
    size_t half = kMaxShownLine / 2;
    if (offset - from > half) {
      from = offset - half;
      if (isLowSurrogate(text[from])) ++from;
      cutFront = true;
    }
    if (to - from > kMaxShownLine) {
      to = from + kMaxShownLine;
      if (isLowSurrogate(text[to])) ++to;
      cutBack = true;
    }
  }
  // Control units would be invisible or act on the terminal (U+0000 among
  // them, where the report line stops), so the line shows their pictures
  // and escapes.
  if (cutFront) out += "...";
  platform::appendShown(out, text.substr(from, to - from));
  if (cutBack) out += "...";
  out += '\n';

  // One blank per character before the column, as many as its escape for a
  // C1 control; a tab stays a tab so that the caret lines up under it.
  if (cutFront) out += "   ";
  for (size_t i = from; i < offset; ++i) {
    if (isLowSurrogate(text[i]) && i > from && isHighSurrogate(text[i - 1])) continue;
    if (platform::isC1Control(text[i]))
      out.append(platform::kShownC1Length, ' ');
    else
      out += text[i] == u'\t' ? '\t' : ' ';
  }
  out += "^\n";
  return out;
}

}  // namespace

std::string messageAt(std::string_view fileName, const SourceLines& lines, size_t offset,
                      std::string_view kind, std::string_view message) {
  offset = std::min(offset, lines.text().size());
  return messageAtPlace(fileName, lines.text(), lines.placeOf(offset), offset, kind, message);
}

std::string messageAt(std::string_view fileName, std::u16string_view text, size_t offset,
                      std::string_view kind, std::string_view message) {
  offset = std::min(offset, text.size());
  return messageAtPlace(fileName, text, SourceLines::placeIn(text, offset), offset, kind, message);
}

std::string messageForFile(std::string_view fileName, std::string_view kind, std::string_view message) {
  std::string out(fileName);
  out += ": ";
  out += kind;
  out += ": ";
  out += message;
  out += '\n';
  return out;
}

}  // namespace frontend
