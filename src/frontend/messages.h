#pragma once
// Every message QUENTHAL tells about a source and its files, in one place.
// The guide gives an example of each whole message, and the manual page
// names only these (tests/messages_test.cpp holds both to the list); the
// TextFault pieces, each the end of one kSaysText message, are shown by
// examples of that message, and a cause, the last place of the message
// about a file that cannot be loaded or written, by an example of that
// message. "%ls" takes a name or label, "%s" bytes, "%d" a number.

#include <string_view>

#include "frontend/keywords.h"
#include "frontend/scanner.h"

namespace frontend {

// The analysis.
inline constexpr std::string_view kJumpOutside =
    "in function %ls, statement %ls jumps to entry %d of table %ls, which has %s";
// The format has no noun behind either "%s", so the argument has to bring number and noun
// together, in the singular or plural that fits.
inline constexpr std::string_view kTooManyParameters = "function %ls has %s but only %s";
inline constexpr std::string_view kLocalOutside =
    "in function %ls, statement %ls uses %s, outside its slots 0 to %d";
// GoingFromIndex::forEachMatch visits only GOING FROM statements, so a listed label that none of
// them bears adds nothing to the table.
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
// Labels borne again in a run that reads as another function's body: one
// error for them all, and its note.
inline constexpr std::string_view kLabelsRepeated =
    "function %ls bears the labels %s twice: from here on its statements repeat the labels of those in front, as a "
    "second function's would";
inline constexpr std::string_view kDeclarationMissing =
    "a function declaration seems missing in front of this statement: without one, the statements from here on "
    "belong to %ls";
inline constexpr std::string_view kDeclarationMissingOf =
    "a function declaration seems missing in front of this statement, perhaps of %ls, which is called but not "
    "declared: without the declaration of %ls, the statements from here on belong to %ls";
// The notes that name the cause of a finding of the analysis. A
// statement's label where a function is wanted, at the label:
inline constexpr std::string_view kHintStatementHere = "%ls is a statement of %ls; a STATING runs it";
inline constexpr std::string_view kHintStatementThere =
    "%ls is a statement of function %ls; only a STATING in %ls runs it";
// a function's name where a label is wanted, at its declaration:
inline constexpr std::string_view kHintFunctionStated = "%ls is a function: CALLING %ls runs it";
inline constexpr std::string_view kHintFunctionStatedWith = "%ls is a function: CALLING %ls with %s runs it";
inline constexpr std::string_view kHintFunctionEntry =
    "%ls is a function: an entry runs a statement, so go from the label of a statement CALLING %ls";
inline constexpr std::string_view kHintFunctionListed =
    "%ls is a function: a table lists GOING FROM statements, and one can go from a statement CALLING %ls";
inline constexpr std::string_view kHintFunctionImplemented =
    "%ls is a function: IMPLEMENTS names a COMING FROM statement of %ls, its dispatch table";
// a THAT RETURNS 0 listed after the first label of a STATING that an
// endless dispatch runs, at the label listed:
inline constexpr std::string_view kHintZeroListedLate =
    "%ls yields 0, but a THAT RETURNS ends nothing: a STATING yields the value of its first label, %ls, which "
    "runs last; list %ls first";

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
inline constexpr std::string_view kHintMarkInside =
    "U+FEFF here is a second byte-order mark, as files joined by cat leave one at the start of each; delete it";
inline constexpr std::string_view kHintSign = "a number has no sign; subtract in a statement of its own";
inline constexpr std::string_view kHintNumberLeft =
    "a number cannot be assigned to: the left of IS is IGNORED, NOT n, NOTHING or ANYTHING";
inline constexpr std::string_view kHintAssign = "IS NOT assigns; == compares";
inline constexpr std::string_view kHintSplitOperator = "an operator is written without blanks inside: %s";
inline constexpr std::string_view kHintTrailingComma =
    "the , in front makes IS one more label; a list has no , at its end";
inline constexpr std::string_view kHintTextRuns =
    "the text in front begins here and runs over a line break; is a closing \" missing?";
inline constexpr std::string_view kHintOneWordLabel = "a label is one word: write %s";
inline constexpr std::string_view kHintNotAscii =
    "names, labels and keywords are ASCII letters and digits only; %s cannot stand in one";

// Where the cause of an unreadable item is known, a sentence about it
// stands in place of "expected ..., found ...": a word left out, a habit of
// another language, a word of prose written for an operand.
inline constexpr std::string_view kMissingInFront = "%s is missing in front of %s";
// "%s" the operator written, then the one meant and what it does.
inline constexpr std::string_view kNoOperator = "%s is no operator: %s";
inline constexpr std::string_view kNotDecimal = "numbers are decimal: write %s";
inline constexpr std::string_view kNotDecimalPastBits = "numbers are decimal, and %s is past 32 bits";
inline constexpr std::string_view kAssignWithoutNot = "IS NOT assigns: write IS NOT %s";
inline constexpr std::string_view kNotWhole = "numbers are whole: %s has a fraction, and its . ends the item";
inline constexpr std::string_view kNotGrouped = "a number is written without separators: write %s";
// "%s" the number, and the character as written.
inline constexpr std::string_view kCharacterByNumber = "a character is written as its number: write %s for %s";
inline constexpr std::string_view kLabelNotNumber = "a label goes here, and a label begins with a letter; %s is a number";
// "%ls" the word written and the operand meant, "%s" what that is.
inline constexpr std::string_view kProseOperand = "%ls is no operand: %s is written %ls";
// "%ls" the word written, "%s" what the language has instead.
inline constexpr std::string_view kNoStatementWord = "%ls is no statement: %s";
inline constexpr std::string_view kToTakesNumber = "TO takes the entry number to go on at; %s is a label";
inline constexpr std::string_view kSayingOneThing =
    "a SAYING prints one thing: give each its own SAYING statement, and list them last to first in a STATING";
// "%s" the call as the language writes it.
inline constexpr std::string_view kCallingWritten =
    "arguments follow the name with blanks between, without parentheses or commas, the first parameter last: %s";
inline constexpr std::string_view kCallingSeparated =
    "arguments follow the name with blanks between, without parentheses or commas, the first parameter last";
inline constexpr std::string_view kLabelMissing = "a statement ends with its label: IS LABELED and a name are missing";
inline constexpr std::string_view kLabelAtEnd = "a statement's label comes at its end: THE STATEMENT ... IS LABELED %s";

// The source's bytes. "%s" of kCutOff is the last byte in hexadecimal.
inline constexpr std::string_view kCutOff =
    "the file has an odd number of bytes: its last byte, %s, is half a character and is not read; "
    "was the end of the file cut off?";
// On standard error beside the "not UTF-16LE encoded" line, after "hint: ".
inline constexpr std::string_view kHintEmptyFile =
    "%s is empty: a source is UTF-16LE text that begins with the bytes FF FE";
inline constexpr std::string_view kHintConvertFile = "%s looks like %s; convert it with: (printf '\\xff\\xfe'; %s) > %s";
inline constexpr std::string_view kHintConvertStream = "%s looks like %s; pipe it through: (printf '\\xff\\xfe'; %s)";

// On standard error beside the console's ERROR line of a file that cannot
// be loaded or written, after "quenthal: ": the file, its folder and why.
inline constexpr std::string_view kCannotOpenSource = "cannot open %s: %s";
inline constexpr std::string_view kCannotReadSource = "cannot read %s: %s";
inline constexpr std::string_view kCannotCreateOutput = "cannot create %s in %s: %s";
inline constexpr std::string_view kCannotWriteOutput = "cannot write %s in %s: %s; the part written is removed";
// The causes, in place of the system's words where these say more.
inline constexpr std::string_view kNoSuchSource = "there is no %s in %s";
inline constexpr std::string_view kNoSuchFolder = "there is no folder %s";
inline constexpr std::string_view kSourceWrittenByOther = "another quenthal run is writing it as its A.CPP";
inline constexpr std::string_view kSourceTooLarge = "it holds 4 GiB or more, and a source must be smaller";
inline constexpr std::string_view kIsFolder = "%s is a folder";
inline constexpr std::string_view kOutputIsSource =
    "%s is the source file of this run, under this name or through a link, and a source is never overwritten";
inline constexpr std::string_view kOutputHeldByOther =
    "another quenthal run holds %s: it builds in this folder, or compiles %s as its source; run again once it has "
    "ended";
inline constexpr std::string_view kOutputIsLink =
    "%s is a symbolic link, and no write goes through one: remove it, and %s is written in its place";
inline constexpr std::string_view kOutputIsSpecial = "%s is a FIFO, socket or device, not a file to write";
inline constexpr std::string_view kOutputHardLinked =
    "%s is a second hard link to another file, which writing it would change too";
inline constexpr std::string_view kOutputNotWritable = "%s is not writable for you";
inline constexpr std::string_view kFolderNotWritable = "the folder is not writable for you";
inline constexpr std::string_view kFolderReadOnly = "the folder is on a read-only file system";
inline constexpr std::string_view kFolderGone = "the folder no longer exists";
inline constexpr std::string_view kFileSizeLimit = "the file-size limit (ulimit -f) is reached";

// What the parser looked for, where no one keyword says it.
inline constexpr std::u16string_view kStatementKeywords[] = {
    keyword::IGNORED, keyword::NOT,  keyword::NOTHING, keyword::ANYTHING, keyword::STATING, keyword::CALLING,
    keyword::COMING,  keyword::GOING, keyword::THAT,   keyword::READING,  keyword::SAYING};
inline constexpr std::u16string_view kOperandKeywords[] = {keyword::IGNORED, keyword::NOT, keyword::NOTHING,
                                                          keyword::ANYTHING};
// A function declaration begins with its name, which is no keyword, so only the phrase in
// kExpectItem can mention it.
inline constexpr std::u16string_view kItemKeywords[] = {keyword::THE, keyword::IT};
inline constexpr Expectation kExpectStatement{u"a statement", kStatementKeywords, false};
inline constexpr Expectation kExpectOperand{u"an operand", kOperandKeywords, false};
inline constexpr Expectation kExpectQuote{u"\"", {}, false};
inline constexpr Expectation kExpectClosingQuote{u"a closing \"", {}, false};
inline constexpr Expectation kExpectItem{u"a function declaration, IT USES or THE STATEMENT", kItemKeywords, false};

}  // namespace frontend
