#pragma once
// Every message QUENTHAL tells about a source, in one place. The guide
// gives an example of each whole message, and the manual page names only
// these (tests/messages_test.cpp holds both to the list); the TextFault
// pieces, each the end of one kSaysText message, are shown by examples of
// that message. "%ls" takes a name or label, "%s" bytes, "%d" a number.

#include <string_view>

#include "frontend/keywords.h"
#include "frontend/scanner.h"

namespace frontend {

// The analysis.
inline constexpr std::string_view kJumpOutside =
    "in function %ls, statement %ls jumps to entry %d of table %ls, which has %s";
inline constexpr std::string_view kTooManyParameters = "function %ls has %s but only %s";
inline constexpr std::string_view kLocalOutside =
    "in function %ls, statement %ls uses %s, outside its slots 0 to %d";
inline constexpr std::string_view kListsNoGoingFrom =
    "in function %ls, table %ls lists %ls, but no GOING FROM statement of %ls is labeled %ls; "
    "the table has no entry for it";
inline constexpr std::string_view kListsOtherStatement =
    "in function %ls, table %ls lists %ls, which is no GOING FROM statement; the table has no entry for it";
inline constexpr std::string_view kDividesByZero =
    "in function %ls, statement %ls %s zero; the program stops there when it runs";
// Both an error and a warning about a text; what the text holds is one of
// the TextFault texts.
inline constexpr std::string_view kSaysText = "in function %ls, statement %ls says a text where %s";

// What a text holds that the C++ compiler rejects or changes: the end of
// kSaysText. "%s" is the piece of the text as written.
struct TextFault {
  static constexpr std::string_view kLineBreak = "a line break cannot stand; write \\n for one";
  static constexpr std::string_view kNoTrigraph = "%s is no trigraph and is printed as it stands";
  static constexpr std::string_view kLastBackslash =
      "the last backslash escapes the closing quote; write \\\\ for a backslash";
  static constexpr std::string_view kNoHexDigits = "\\x has no hex digits after it";
  static constexpr std::string_view kHexDigitsNeeded = "%s needs %d hex digits";
  static constexpr std::string_view kHalfSurrogate = "%s names no character, but half of a surrogate pair";
  static constexpr std::string_view kNoCharacter = "%s names no character";
  static constexpr std::string_view kPastUnicode =
      "%s names no character, past U+10FFFF, and is printed as bytes that are no UTF-8";
  static constexpr std::string_view kNoEscape = "%s is no escape; the backslash is dropped (write \\\\ for one)";
  // An escape whose value is 0, or U+0000, ends the printed text there.
  static constexpr std::string_view kCutsShort = "%s cuts it short: nothing from there on is printed";
  // An escape past a byte keeps its low eight bits ("%s" the escape, its
  // range's top and what it wraps to), which may be 0 too.
  static constexpr std::string_view kOutOfRange = "%s is out of range, above %s, and wraps to %s";
  static constexpr std::string_view kOutOfRangeCuts =
      "%s is out of range, above %s, and wraps to \\0, which cuts it short: nothing from there on is printed";
};

inline constexpr std::string_view kFunctionTwice = "function %ls is declared twice";
inline constexpr std::string_view kFunctionFirst = "the first declaration of %ls is here";
inline constexpr std::string_view kReservedKeyword = "a function cannot be named %ls: it is a C++ keyword";
inline constexpr std::string_view kReservedGenerated =
    "a function cannot be named %ls: the generated program uses that name itself";
inline constexpr std::string_view kCallsClassMember =
    "in function %ls, statement %ls calls %ls, but in a statement the generated program's own %ls comes first";
inline constexpr std::string_view kReservedHeader =
    "a function cannot be named %ls: the C library that the generated program includes declares it";
inline constexpr std::string_view kNoMain = "the program declares no function MAIN, where it begins";
inline constexpr std::string_view kMainParameters =
    "function MAIN is declared with %s, but it is called with none";
inline constexpr std::string_view kCountPastLimit = "function %ls declares %s %s, past the limit of %s";
inline constexpr std::string_view kLabelTwice = "function %ls has two statements labeled %ls";
inline constexpr std::string_view kLabelFirst = "the first statement labeled %ls is here";
inline constexpr std::string_view kImplementsUnknown =
    "function %ls implements %ls, but no statement of %ls is labeled %ls";
inline constexpr std::string_view kImplementsNoTable =
    "function %ls implements %ls, but statement %ls is no COMING FROM statement, so no dispatch table";
inline constexpr std::string_view kTargetUnknown =
    "in function %ls, statement %ls %s %ls, but no statement of %ls is labeled %ls";
inline constexpr std::string_view kTargetElsewhere =
    "in function %ls, statement %ls %s %ls, but %ls is a statement of function %ls";
inline constexpr std::string_view kStatesTable =
    "in function %ls, statement %ls states %ls, but %ls is a COMING FROM statement: stating it runs nothing";
inline constexpr std::string_view kGoingFromUnlisted =
    "in function %ls, no table lists the GOING FROM statement %ls, so it is never used";
inline constexpr std::string_view kEndlessDispatch =
    "function %ls can never end: from entry 0, table %ls goes round and round %s; the statements run "
    "always yield non-zero, so the program runs until it is killed";
inline constexpr std::string_view kStatesItself =
    "in function %ls, statement %ls states itself%s: when it runs, it can only stop with \"stack overflow: the "
    "calls nest too deep\"";
inline constexpr std::string_view kTargetTable =
    "in function %ls, statement %ls %s %ls, but %ls is a COMING FROM statement: a dispatch table, "
    "not a statement that runs";
inline constexpr std::string_view kCallsUndeclared =
    "in function %ls, statement %ls calls %ls, but no function %ls is declared";
inline constexpr std::string_view kCallsWrongCount =
    "in function %ls, statement %ls calls %ls with %s, but %ls takes %s";
inline constexpr std::string_view kCalledDeclared = "%ls is declared here";
inline constexpr std::string_view kAssignsRandom =
    "in function %ls, statement %ls %s ANYTHING, the random number, which cannot be assigned";
inline constexpr std::string_view kListPastLimit =
    "in function %ls, statement %ls %s %s, past the limit of %s";
inline constexpr std::string_view kTablePastLimit =
    "in function %ls, table %ls has %s entries, past the limit of %s";
inline constexpr std::string_view kTablesPastSize =
    "in function %ls, table %ls brings the entries of all tables to %s, past the limit of %s for a source of %s "
    "bytes";
inline constexpr std::string_view kParametersPastSize =
    "function %ls declares %s parameters, past the limit of %s for a source of %s bytes";
inline constexpr std::string_view kParameterPairsPastSize =
    "function %ls declares %s parameters, which bring the parameter pairs of the program to %s, past the limit "
    "of %s for a source of %s bytes";
inline constexpr std::string_view kArgumentPairsPastSize =
    "in function %ls, statement %ls passes %s arguments, which bring the parameter pairs of the program to %s, "
    "past the limit of %s for a source of %s bytes";
inline constexpr std::string_view kTablesPastLimit =
    "in function %ls, table %ls brings the entries of all tables to %s, past the limit of %s";
// The last line where messages were left out: "3 errors" or "1 warning",
// and the number shown.
inline constexpr std::string_view kMoreNotShown = "%s more not shown, after the first %s";

// Where an item cannot be read. "%s" are the expected words, the word in
// front of the place and the word found there.
inline constexpr std::string_view kExpectedAfter = "expected %s after %s, found %s";
inline constexpr std::string_view kExpectedAtStart = "expected %s, found %s";
inline constexpr std::string_view kBeforeFunction =
    "this item stands before any function declaration, so it belongs to no function";
inline constexpr std::string_view kTextUnclosed = "the text after SAYING has no closing \"";
inline constexpr std::string_view kDidYouMean = "did you mean %ls";
inline constexpr std::string_view kDidYouMeanDeclared = "did you mean %ls, declared here";
inline constexpr std::string_view kHintUnderscore = "a name or label is letters and digits only; _ cannot stand in one";
inline constexpr std::string_view kHintComment = "the language has no comments";
inline constexpr std::string_view kHintSingleQuote = "a text stands between double quotes \"";
inline constexpr std::string_view kHintTypographicQuote = "a text stands between plain double quotes \" (U+0022)";
inline constexpr std::string_view kHintNoBlank = "only spaces, tabs and line breaks separate words; retype the blank";
inline constexpr std::string_view kHintSign = "a number has no sign; subtract in a statement of its own";
inline constexpr std::string_view kHintNumberLeft =
    "a number cannot be assigned to: the left of IS is IGNORED, NOT n, NOTHING or ANYTHING";
inline constexpr std::string_view kHintAssign = "IS NOT assigns; == compares";
inline constexpr std::string_view kHintSplitOperator = "an operator is written without blanks inside: %s";
inline constexpr std::string_view kHintTrailingComma =
    "the , in front makes IS one more label; a list has no , at its end";
inline constexpr std::string_view kHintTextRuns =
    "the text in front begins here and runs over a line break; is a closing \" missing?";

// What the parser looked for, where no one keyword says it.
inline constexpr std::u16string_view kStatementKeywords[] = {
    keyword::IGNORED, keyword::NOT,  keyword::NOTHING, keyword::ANYTHING, keyword::STATING, keyword::CALLING,
    keyword::COMING,  keyword::GOING, keyword::THAT,   keyword::READING,  keyword::SAYING};
inline constexpr std::u16string_view kOperandKeywords[] = {keyword::IGNORED, keyword::NOT, keyword::NOTHING,
                                                          keyword::ANYTHING};
inline constexpr std::u16string_view kItemKeywords[] = {keyword::THE, keyword::IT};
inline constexpr Expectation kExpectStatement{u"a statement", kStatementKeywords, false};
inline constexpr Expectation kExpectOperand{u"an operand", kOperandKeywords, false};
inline constexpr Expectation kExpectQuote{u"\"", {}, false};
inline constexpr Expectation kExpectClosingQuote{u"a closing \"", {}, false};
inline constexpr Expectation kExpectItem{u"a function declaration, IT USES or THE STATEMENT", kItemKeywords, false};

}  // namespace frontend
