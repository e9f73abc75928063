/*
 * Moves the cursor through the source text, testing against textEnd before it reads a unit.
 * Identifiers and numbers are built from single-unit takes, while keywords are compared as whole
 * views. A failed identifier or number scan leaves the position behind the blanks, so a caller
 * that backtracks must keep its own copy.
 */
#include "frontend/scanner.h"

namespace frontend {

void SourceCursor::skipBlanks() {
  while (position < textEnd && isBlank(*position)) ++position;
}

bool SourceCursor::takeLetter() {
  if (position < textEnd && isLetter(*position)) {
    ++position;
    return true;
  }
  return false;
}

bool SourceCursor::takeDigit() {
  if (position < textEnd && isDigit(*position)) {
    ++position;
    return true;
  }
  return false;
}

std::u16string_view SourceCursor::scanIdentifier() {
  skipBlanks();
  const char16_t* start = position;
  if (!takeLetter()) return {};
  while (takeLetter() || takeDigit()) {
  }
  return std::u16string_view(start, static_cast<size_t>(position - start));
}

bool SourceCursor::scanNumber(int32_t& value) {
  skipBlanks();
  const char16_t* start = position;
  // Unsigned, since signed overflow would be undefined: 4294967297 ends as 1. takeDigit has
  // already advanced, so the digit is at position[-1].
  uint32_t total = 0;
  while (takeDigit()) total = total * 10u + static_cast<uint32_t>(position[-1] - u'0');
  if (position == start) return false;
  value = static_cast<int32_t>(total);
  return true;
}

bool SourceCursor::matchKeyword(std::u16string_view keyword) {
  const char16_t* remembered = position;
  skipBlanks();
  // The length test must come first, or the view could reach behind textEnd.
  if (static_cast<size_t>(textEnd - position) < keyword.size() ||
      std::u16string_view(position, keyword.size()) != keyword) {
    position = remembered;
    return false;
  }
  position += keyword.size();
  return true;
}

bool SourceCursor::matchKeywords(std::initializer_list<std::u16string_view> keywords) {
  const char16_t* remembered = position;
  for (std::u16string_view keyword : keywords) {
    if (!matchKeyword(keyword)) {
      // Gives back the earlier keywords too: "THE" matched without "STATEMENT" leaves the cursor
      // before "THE".
      position = remembered;
      return false;
    }
  }
  return true;
}

}  // namespace frontend
