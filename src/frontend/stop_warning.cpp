#include "frontend/stop_warning.h"

#include <algorithm>

#include "frontend/scanner.h"
#include "platform/text.h"

namespace frontend {
namespace {

constexpr std::string_view kStopWarning = ": warning: the source cannot be read past this point\n";

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string stopWarning(std::string_view fileName, std::u16string_view text, size_t restOffset) {
  size_t at = std::min(restOffset, text.size());
  while (at < text.size() && isBlank(text[at])) ++at;
  if (at == text.size()) return {};

  // text[at] is no blank, so no line feed: the line is the one around it.
  size_t lineStart = text.rfind(u'\n', at);
  lineStart = lineStart == std::u16string_view::npos ? 0 : lineStart + 1;
  size_t lineEnd = std::min(text.find(u'\n', at), text.size());
  if (text[lineEnd - 1] == u'\r') --lineEnd;
  size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + lineStart, u'\n'));
  size_t column = at - lineStart + 1;

  std::string out(fileName);
  out += ':' + std::to_string(line) + ':' + std::to_string(column);
  out += kStopWarning;

  std::u16string sourceLine(text.substr(lineStart, lineEnd - lineStart));
  // Control units would be invisible or act on the terminal, so the line
  // shows their pictures.
  std::transform(sourceLine.begin(), sourceLine.end(), sourceLine.begin(), platform::shownControl);
  platform::appendUtf8(out, sourceLine);
  out += '\n';

  // One blank per character before the column; a tab stays a tab so that the
  // caret lines up under it.
  for (size_t i = lineStart; i < at; ++i) {
    if (isLowSurrogate(text[i]) && i > lineStart && isHighSurrogate(text[i - 1])) continue;
    out += text[i] == u'\t' ? '\t' : ' ';
  }
  out += "^\n";
  return out;
}

}  // namespace frontend
