#include "frontend/source_words.h"

#include <algorithm>

#include "frontend/scanner.h"
#include "target/program_facts.h"

namespace frontend {

WrittenNumber writtenNumber(std::u16string_view digits) {
  // As SourceCursor::scanNumber reads it: modulo 2^32.
  uint32_t total = 0;
  bool wraps = false;
  for (char16_t d : digits) {
    wraps = wraps || target::wrapsWith(total, d);
    total = target::withDigit(total, d);
  }
  return {target::programNumber(total), wraps};
}

bool isName(std::u16string_view name) {
  SourceCursor cursor(name.data(), name.size());
  // Blanks in front would be passed over by the scan: a name has none.
  return !name.empty() && !isBlank(name[0]) && cursor.scanIdentifier().size() == name.size();
}

size_t wordEndAt(std::u16string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  size_t end = offset;
  while (end < text.size() && (isLetter(text[end]) || isDigit(text[end]))) ++end;
  return end == offset ? offset + 1 : end;
}

}  // namespace frontend
