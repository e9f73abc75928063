#pragma once
// The scanner: character tests and scans over the source text, all acting on
// one position, the SourceCursor. There is no token stream; the parser keeps
// its own copies of the position and sets it back to backtrack.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "target/program_facts.h"

namespace frontend {

// What a scan or a rule looked for where it failed: a keyword, or a
// description such as "a number" with the keywords it stands for (those a
// mistyped word is compared with).
struct Expectation {
  std::u16string_view shown;
  std::span<const std::u16string_view> keywords;
  bool isKeyword = false;
};
// What the scans of a name and of a number expect, which the messages
// also ask for by these very words.
inline constexpr Expectation kExpectName{u"a name", {}, false};
inline constexpr Expectation kExpectNumber{u"a number", {}, false};

// The furthest place where a scan failed, and what was expected there. The
// parse's result does not depend on it: it only tells a reader where and
// why reading stopped.
struct FurthestFailure {
  static constexpr size_t kMaxExpected = 16;
  const char16_t* at = nullptr;
  Expectation expected[kMaxExpected];
  size_t count = 0;

  void add(const char16_t* where, const Expectation& e) {
    if (where < at) return;
    if (where > at) {
      at = where;
      count = 0;
    }
    for (size_t i = 0; i < count; ++i)
      if (expected[i].shown == e.shown) return;
    if (count < kMaxExpected) expected[count++] = e;
  }
  void clear() {
    at = nullptr;
    count = 0;
  }
};

// Character classes of 16-bit code units.
constexpr bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || (c >= 0x0D00 && c <= 0x0D7F);
}
constexpr bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The scans are defined here, inline: the parser calls them at every unit,
// and most calls fail at the first unit they look at.
struct SourceCursor {
  const char16_t* position = nullptr;   // the next unit to read
  const char16_t* textEnd = nullptr;    // behind the last unit; no unit is there
  const char16_t* textStart = nullptr;  // the first unit, where offsets count from

  // Where the scans failed furthest; kept only when someone asks for it.
  FurthestFailure* failure = nullptr;

  SourceCursor() = default;
  SourceCursor(const char16_t* text, size_t length)
      : position(text), textEnd(text + length), textStart(text) {}

  void skipBlanks() { position = blanksEnd(position); }
  // Where the next scan begins: behind the blanks at the cursor, which stays.
  const char16_t* afterBlanks() const { return blanksEnd(position); }
  // The offset of afterBlanks(), in units from textStart. A source is less
  // than 4 GiB, so it fits.
  uint32_t offsetAfterBlanks() const { return static_cast<uint32_t>(afterBlanks() - textStart); }

  bool takeLetter() {
    if (position < textEnd && isLetter(*position)) {
      ++position;
      return true;
    }
    return false;
  }

  bool takeDigit() {
    if (position < textEnd && isDigit(*position)) {
      ++position;
      return true;
    }
    return false;
  }

  // identifier = letter { letter | digit }
  // The identifier's units in the source text, which the model keeps as a
  // view; empty when none stands here. Skipped blanks stay skipped.
  std::u16string_view scanIdentifier() {
    skipBlanks();
    const char16_t* start = position;
    if (!takeLetter()) {
      expect(start, kExpectName);
      return {};
    }
    while (position < textEnd && (isLetter(*position) || isDigit(*position))) ++position;
    return std::u16string_view(start, static_cast<size_t>(position - start));
  }

  // number = digit { digit }
  // A run too long for 32 bits wraps modulo 2^32. Skipped blanks stay skipped.
  bool scanNumber(int32_t& value) {
    skipBlanks();
    const char16_t* start = position;
    uint32_t total = 0;
    while (takeDigit()) total = target::withDigit(total, position[-1]);
    if (position == start) {
      expect(start, kExpectNumber);
      return false;
    }
    value = target::programNumber(total);
    return true;
  }

  // A keyword matches as an exact prefix; on a mismatch its blanks are given
  // back.
  [[gnu::always_inline]] bool matchKeyword(std::u16string_view keyword) {
    const char16_t* at = blanksEnd(position);
    // Most tries fail at the first unit; keywords are a few units long,
    // compared where they are rather than by a call.
    bool same = static_cast<size_t>(textEnd - at) >= keyword.size();
    for (size_t i = 0; same && i < keyword.size(); ++i) same = at[i] == keyword[i];
    if (!same) {
      expect(at, {keyword, {}, true});
      return false;
    }
    position = at + keyword.size();
    return true;
  }

  bool matchKeywords(std::initializer_list<std::u16string_view> keywords) {
    const char16_t* remembered = position;
    for (std::u16string_view keyword : keywords) {
      if (!matchKeyword(keyword)) {
        position = remembered;
        return false;
      }
    }
    return true;
  }

  void expect(const char16_t* at, const Expectation& e) {
    if (failure) failure->add(at, e);
  }

 private:
  // Behind the run of blanks that starts at `at`.
  const char16_t* blanksEnd(const char16_t* at) const {
    while (at < textEnd && isBlank(*at)) ++at;
    return at;
  }
};

}  // namespace frontend
