// The scanner's cursor semantics: what each scan gives and where it leaves
// the SourceCursor, on success and on failure.

#include <gtest/gtest.h>

#include "frontend/scanner.h"
#include "test_support.h"

using frontend::SourceCursor;
using testing_support::utf16;

namespace {

// Each row of a table runs one scan on a fresh cursor over its own text, and the shared test body
// reduces the outcome to a success flag, checks any value the scan gave, and then checks how far
// the cursor moved. The rows pin two ways of failing: an identifier or number scan stays behind
// the blanks it skipped, while a keyword match goes back to where it began. So "  1AB" read as an
// identifier leaves the cursor at 2, but "  is" matched against IS leaves it at 0. Two separate
// tests cover the single-unit steps and the bound at the end of the text.
enum class Op { SkipBlanks, Identifier, Number, Keyword, Keywords };

struct ScanCase {
  // Becomes part of the gtest test name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // Owns its units and knows its length, so a row can hold a NUL inside the text by giving the
  // size explicitly.
  std::u16string text;
  Op op;
  std::u16string_view keyword;  // for Keyword; Keywords uses "IS" "A"
  // A SkipBlanks row must say true here, as the test body counts that scan as successful even when
  // it skips nothing.
  bool succeeds;
  std::u16string result;  // identifier text or number digits as a value below
  // Compared only when the scan succeeds. Values wrap to 32 bits: 4294967297 is 2^32 + 1 and gives
  // 1.
  int32_t number;
  // Counts skipped blanks too: " 0042ABC" ends at 5, one blank and four digits.
  size_t cursorAfter;  // position in units from the start
};

// Calls nest to place several units: 0x0D00 before 0x0D7F before X makes three units, of which two
// are blanks.
std::u16string withUnit(std::u16string before, char16_t unit, std::u16string after) {
  return before + unit + after;
}

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, GivesResultAndLeavesCursor) {
  const ScanCase& c = GetParam();
  // The cursor points into the row's text, which lets the last check measure its movement from the
  // same start.
  SourceCursor cursor(c.text.data(), c.text.size());
  bool ok = false;
  switch (c.op) {
    case Op::SkipBlanks:
      cursor.skipBlanks();
      ok = true;
      break;
    case Op::Identifier: {
      std::u16string_view id = cursor.scanIdentifier();
      ok = !id.empty();
      if (ok) {
        EXPECT_EQ(std::u16string(id), c.result);
      }
      break;
    }
    case Op::Number: {
      // No row expects -7, so a failed scan that wrote to its argument would show.
      int32_t value = -7;
      ok = cursor.scanNumber(value);
      EXPECT_EQ(value, ok ? c.number : -7) << "the place is untouched on failure";
      break;
    }
    case Op::Keyword:
      ok = cursor.matchKeyword(c.keyword);
      break;
    case Op::Keywords:
      // When A fails after IS has matched, the cursor must return to before the blanks ahead of
      // IS, not just to the end of IS.
      ok = cursor.matchKeywords({u"IS", u"A"});
      break;
  }
  EXPECT_EQ(ok, c.succeeds);
  EXPECT_EQ(static_cast<size_t>(cursor.position - c.text.data()), c.cursorAfter);
}

// clang-format off
const ScanCase kScanCases[] = {
  {"BlanksStopAtWord",          u" \t\r\nX",       Op::SkipBlanks, {}, true, {}, 0, 4},
  {"MalayalamRangeIsBlank",     withUnit(u"", 0x0D00, withUnit(u"", 0x0D7F, u"X")), Op::SkipBlanks, {}, true, {}, 0, 2},
  {"BelowAndAboveRangeAreNot",  withUnit(u"", 0x0CFF, u""), Op::SkipBlanks, {}, true, {}, 0, 0},
  {"UnitAfterRangeIsNotBlank",  withUnit(u"", 0x0D80, u""), Op::SkipBlanks, {}, true, {}, 0, 0},
  {"FormFeedIsNotBlank",        u"\fX",            Op::SkipBlanks, {}, true, {}, 0, 0},
  {"VerticalTabIsNotBlank",     u"\vX",            Op::SkipBlanks, {}, true, {}, 0, 0},
  {"NoBreakSpaceIsNotBlank",    u"\u00A0X",        Op::SkipBlanks, {}, true, {}, 0, 0},
  {"IdeographicSpaceIsNotBlank",u"\u3000X",        Op::SkipBlanks, {}, true, {}, 0, 0},
  {"NulIsNotBlank",             std::u16string(u"\0X", 2), Op::SkipBlanks, {}, true, {}, 0, 0},
  {"BlanksStopAtTextEnd",       u"   ",            Op::SkipBlanks, {}, true, {}, 0, 3},

  {"IdentifierTakesDigits",     u"  ab12C x",      Op::Identifier, {}, true, u"ab12C", 0, 7},
  {"IdentifierEndsAtRangeUnit", withUnit(u"AB", 0x0D10, u"C"), Op::Identifier, {}, true, u"AB", 0, 2},
  {"IdentifierNoDigitFirst",    u"  1AB",          Op::Identifier, {}, false, {}, 0, 2},
  {"IdentifierKeepsBlanksOnFail", u" \t-",         Op::Identifier, {}, false, {}, 0, 2},
  {"IdentifierNotNonAscii",     u"\u00C4B",        Op::Identifier, {}, false, {}, 0, 0},
  {"IdentifierAtTextEnd",       u"",               Op::Identifier, {}, false, {}, 0, 0},
  {"IdentifierStopsAtNul",      std::u16string(u"AB\0C", 4), Op::Identifier, {}, true, u"AB", 0, 2},

  {"NumberStopsAtLetters",      u" 0042ABC",       Op::Number, {}, true, {}, 42, 5},
  {"NumberNoLetterFirst",       u" A1",            Op::Number, {}, false, {}, 0, 1},
  {"NumberNoSign",              u"  -5",           Op::Number, {}, false, {}, 0, 2},
  {"NumberLargestInt",          u"2147483647",     Op::Number, {}, true, {}, 2147483647, 10},
  {"NumberWrapsModulo2To32",    u"4294967297",     Op::Number, {}, true, {}, 1, 10},
  {"NumberWrapsNegative",       u"2147483648",     Op::Number, {}, true, {}, INT32_MIN, 10},
  {"NumberHundredDigits",       std::u16string(100, u'9'), Op::Number, {}, true, {}, -1, 100},

  {"KeywordSkipsBlanks",        u"  IS X",         Op::Keyword, u"IS", true, {}, 0, 4},
  {"KeywordIsPrefix",           u"NOTHING",        Op::Keyword, u"NO", true, {}, 0, 2},
  {"KeywordLeavesTrailingS",    u"PARAMETERS",     Op::Keyword, u"PARAMETER", true, {}, 0, 9},
  {"KeywordNeedsNoBlankAfter",  u"ISA",            Op::Keyword, u"IS", true, {}, 0, 2},
  {"KeywordCaseSensitive",      u"  is",           Op::Keyword, u"IS", false, {}, 0, 0},
  {"KeywordGivesBlanksBack",    u"  XS",           Op::Keyword, u"IS", false, {}, 0, 0},
  {"KeywordLongerThanRest",     u" PARAM",         Op::Keyword, u"PARAMETER", false, {}, 0, 0},
  {"KeywordNotAcrossNul",       std::u16string(u" I\0S", 4), Op::Keyword, u"IS", false, {}, 0, 0},
  {"KeywordAfterFormFeedFails", u"\fIS",           Op::Keyword, u"IS", false, {}, 0, 0},

  {"KeywordsInSequence",        u" IS  A B",       Op::Keywords, {}, true, {}, 0, 6},
  {"KeywordsWithoutBlanks",     u"ISA",            Op::Keywords, {}, true, {}, 0, 3},
  {"KeywordsLastFailsRestores", u"  IS B",         Op::Keywords, {}, false, {}, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Scanner, ScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scanner, TakeLetterAndDigitMoveOneUnit) {
  std::u16string text = u"a1";
  SourceCursor cursor(text.data(), text.size());
  // A refused take must not move: had this one stepped past the a, the takeLetter below would
  // fail.
  EXPECT_FALSE(cursor.takeDigit());
  EXPECT_TRUE(cursor.takeLetter());
  EXPECT_FALSE(cursor.takeLetter());
  EXPECT_TRUE(cursor.takeDigit());
  EXPECT_FALSE(cursor.takeDigit()) << "nothing is read at textEnd";
  EXPECT_EQ(cursor.position, cursor.textEnd);
}

TEST(Scanner, TextEndBoundsEveryScan) {
  // The unit behind textEnd is a letter, a digit and a keyword's start, but
  // lies outside the text.
  std::u16string text = u"  IS1";
  // A length of 2 ends the text right after the blanks, while IS1 still follows in memory for an
  // overrunning scan to find.
  SourceCursor cursor(text.data(), 2);
  int32_t value = 0;
  EXPECT_TRUE(cursor.scanIdentifier().empty());
  EXPECT_FALSE(cursor.scanNumber(value));
  // A failed match returns to its starting place, which is already textEnd because scanIdentifier
  // skipped the blanks. Run first, it would leave the cursor at 0.
  EXPECT_FALSE(cursor.matchKeyword(u"I"));
  EXPECT_EQ(cursor.position, cursor.textEnd);
}

}  // namespace
