#include "frontend/diagnostics.h"

#include <algorithm>

#include "platform/text.h"

namespace frontend {
namespace {

// Longer lines are shown in part: a message about a line of a million
// units must not repeat it whole.
constexpr size_t kMaxShownLine = 1'000;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

SourceLines::SourceLines(std::u16string_view text) : text_(text) {
  starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') starts_.push_back(i + 1);
}

SourceLines::Place SourceLines::placeOf(size_t offset) const {
  offset = std::min(offset, text_.size());
  auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  Place place;
  place.line = static_cast<size_t>(after - starts_.begin());
  place.lineStart = after[-1];
  place.lineEnd = after == starts_.end() ? text_.size() : *after - 1;
  if (place.lineEnd > place.lineStart && text_[place.lineEnd - 1] == u'\r') --place.lineEnd;
  place.column = offset - place.lineStart + 1;
  return place;
}

std::string messageAt(std::string_view fileName, const SourceLines& lines, size_t offset,
                      std::string_view kind, std::string_view message, bool wholeLine) {
  std::u16string_view text = lines.text();
  offset = std::min(offset, text.size());
  SourceLines::Place place = lines.placeOf(offset);

  std::string out(fileName);
  out += ':' + std::to_string(place.line) + ':' + std::to_string(place.column) + ": ";
  out += kind;
  out += ": ";
  out += message;
  out += '\n';

  // A very long line is shown around the column only, marked by "...".
  size_t from = place.lineStart, to = place.lineEnd;
  bool cutFront = false, cutBack = false;
  if (!wholeLine && to - from > kMaxShownLine) {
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
  // them, where the report line stops), so the line shows their pictures.
  std::u16string sourceLine(text.substr(from, to - from));
  std::transform(sourceLine.begin(), sourceLine.end(), sourceLine.begin(), platform::shownControl);
  if (cutFront) out += "...";
  platform::appendUtf8(out, sourceLine);
  if (cutBack) out += "...";
  out += '\n';

  // One blank per character before the column; a tab stays a tab so that the
  // caret lines up under it.
  if (cutFront) out += "   ";
  for (size_t i = from; i < offset; ++i) {
    if (isLowSurrogate(text[i]) && i > from && isHighSurrogate(text[i - 1])) continue;
    out += text[i] == u'\t' ? '\t' : ' ';
  }
  out += "^\n";
  return out;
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
