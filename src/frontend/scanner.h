#pragma once
// The scanner: character tests and scans over the source text, all acting on
// one position, the SourceCursor. There is no token stream; the parser keeps
// its own copies of the position and sets it back to backtrack.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace frontend {

// Character classes of 16-bit code units.
constexpr bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || (c >= 0x0D00 && c <= 0x0D7F);
}
constexpr bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

struct SourceCursor {
  const char16_t* position = nullptr;  // the next unit to read
  const char16_t* textEnd = nullptr;   // behind the last unit; no unit is there

  SourceCursor() = default;
  SourceCursor(const char16_t* text, size_t length) : position(text), textEnd(text + length) {}

  void skipBlanks();
  bool takeLetter();
  bool takeDigit();

  // identifier = letter { letter | digit }
  // The identifier's units in the source text (the caller copies what it
  // keeps); empty when none stands here. Skipped blanks stay skipped.
  std::u16string_view scanIdentifier();

  // number = digit { digit }
  // A run too long for 32 bits wraps modulo 2^32. Skipped blanks stay skipped.
  bool scanNumber(int32_t& value);

  // A keyword matches as an exact prefix; on a mismatch its blanks are given
  // back.
  bool matchKeyword(std::u16string_view keyword);
  bool matchKeywords(std::initializer_list<std::u16string_view> keywords);
};

}  // namespace frontend
