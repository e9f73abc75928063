// The analysis after the parse: jump targets outside their dispatch table,
// more parameters than local-variable slots and local-variable indexes
// outside the slots. Each finding is one warning line on standard error and
// points at the item it is about; A.CPP and standard output stay as they
// are without the analysis.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "frontend/analysis.h"
#include "frontend/parser.h"
#include "test_support.h"

namespace {

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16;
using testing_support::utf16le;
using testing_support::writeFile;

// The findings of one severity as "KIND: MESSAGE" lines; the places are
// tested on their own.
std::string findingsFor(const std::string& source, frontend::Finding::Severity severity) {
  frontend::Program program;
  std::u16string text = utf16(source);
  frontend::parseProgram(program, text.data(), text.size());
  std::string lines;
  for (const frontend::Finding& finding : frontend::analyze(program, text).findings)
    if (finding.severity == severity) lines += frontend::findingLine(finding);
  return lines;
}

std::string warningsFor(const std::string& source) {
  return findingsFor(source, frontend::Finding::Severity::Warning);
}

// The warnings' first lines, with their places.
std::string placedWarningsFor(const std::string& source) {
  frontend::Program program;
  std::u16string text = utf16(source);
  frontend::parseProgram(program, text.data(), text.size());
  frontend::SourceLines lines(text);
  std::string told;
  for (const frontend::Finding& finding : frontend::analyze(program, text).findings) {
    if (finding.severity != frontend::Finding::Severity::Warning) continue;
    std::string text = frontend::findingText("s.qnt", lines, finding);
    told += text.substr(0, text.find('\n') + 1);
  }
  return told;
}

constexpr const char* kMain = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";

struct CheckCase {
  const char* name;
  std::string source;
  std::string warnings;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ChecksTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ChecksTest, WarnsOncePerFault) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(warningsFor(c.source), c.warnings);
}

const std::string kTable =
    "THE STATEMENT GOING FROM A TO 1 IS LABELED E0.\n"
    "THE STATEMENT GOING FROM B TO 2 IS LABELED E1.\n";

// clang-format off
const CheckCase kCases[] = {
  {"SoundProgramGivesNothing",
   std::string(kMain) + "IT USES 2 LOCAL VARIABLES.\n"
   "THE STATEMENT NOT 2 IS + NOT 0 IS LABELED A.\n" + kTable +
   "THE STATEMENT COMING FROM E0, E1 IS LABELED BODY.\n", ""},
  // Targets 0 to N are valid; N ends the function.
  {"JumpToNIsValid", std::string(kMain) + kTable + "THE STATEMENT COMING FROM E0, E1 IS LABELED BODY.\n", ""},
  {"JumpAboveN", std::string(kMain) + kTable + "THE STATEMENT COMING FROM E1 IS LABELED BODY.\n",
   "warning: in function MAIN, no table lists the GOING FROM statement E0, so it is never used\n"
   "warning: in function MAIN, statement E1 jumps to entry 2 of table BODY, which has 1 entry\n"},
  {"EmptyTable", std::string(kMain) + kTable + "THE STATEMENT COMING FROM NONE IS LABELED BODY.\n",
   "warning: in function MAIN, no table lists the GOING FROM statement E0, so it is never used\n"
   "warning: in function MAIN, no table lists the GOING FROM statement E1, so it is never used\n"
   "warning: in function MAIN, table BODY lists NONE, but no GOING FROM statement of MAIN is labeled NONE; "
   "the table has no entry for it\n"},
  // A number too large for 32 bits wraps to a negative target.
  {"NegativeTarget", std::string(kMain) +
   "THE STATEMENT GOING FROM A TO 4294967295 IS LABELED E0.\n"
   "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
   "warning: in function MAIN, statement E0 jumps to entry -1 of table BODY, which has 1 entry\n"},
  // Listed twice: two entries, one warning; held by two tables: one each.
  {"OneWarningPerTable", std::string(kMain) +
   "THE STATEMENT GOING FROM A TO 9 IS LABELED E0.\n"
   "THE STATEMENT COMING FROM E0, E0 IS LABELED BODY.\n"
   "THE STATEMENT COMING FROM E0 IS LABELED ALT.\n",
   "warning: in function MAIN, statement E0 jumps to entry 9 of table BODY, which has 2 entries\n"
   "warning: in function MAIN, statement E0 jumps to entry 9 of table ALT, which has 1 entry\n"},
  // A table counts only the GoingFrom statements of its own function.
  {"OtherFunctionsGoingFromIsNoEntry",
   "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT GOING FROM A TO 1 IS LABELED E0.\n" + std::string(kMain) +
   "THE STATEMENT GOING FROM A TO 1 IS LABELED E1.\n"
   "THE STATEMENT COMING FROM E0, E1 IS LABELED BODY.\n",
   "warning: in function F, no table lists the GOING FROM statement E0, so it is never used\n"
   "warning: in function MAIN, table BODY lists E0, but no GOING FROM statement of MAIN is labeled E0; "
   "the table has no entry for it\n"},
  {"StatesTableNotFirst", std::string(kMain) + kTable + "THE STATEMENT COMING FROM E0, E1 IS LABELED BODY.\n"
   "THE STATEMENT STATING A, BODY IS LABELED S.\n",
   "warning: in function MAIN, statement S states BODY, but BODY is a COMING FROM statement: stating it runs "
   "nothing\n"},
  // Names of the C library that a function overloads, and the later
  // standards' keywords, work.
  {"NamesThatWork", std::string(kMain) + kTable + "THE STATEMENT COMING FROM E0, E1 IS LABELED BODY.\n"
   "printf IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\nIT USES 1 LOCAL VARIABLE.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n"
   "rand IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\nIT USES 1 LOCAL VARIABLE.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n"
   "concept IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n",
   "warning: in function printf, table T lists NONE, but no GOING FROM statement of printf is labeled NONE; "
   "the table has no entry for it\n"
   "warning: in function rand, table T lists NONE, but no GOING FROM statement of rand is labeled NONE; "
   "the table has no entry for it\n"
   "warning: in function concept, table T lists NONE, but no GOING FROM statement of concept is labeled NONE; "
   "the table has no entry for it\n"},
  // The dispatch can never end where the walk from entry 0 runs only
  // statements that always yield non-zero and comes round again.
  {"EndlessSayingToZero", std::string(kMain) +
   "THE STATEMENT SAYING \"hello\" IS LABELED HELLO.\n"
   "THE STATEMENT GOING FROM HELLO TO 0 IS LABELED E0.\n"
   "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
   "warning: function MAIN can never end: from entry 0, table BODY goes round and round entry 0 (statement HELLO); the statements run "
   "always yield non-zero, so the program runs until it is killed\n"},
  // STATING in reading order yields what its first label yields, the
  // SAYING, which runs last. A table's entries run from its last label.
  {"EndlessStatingInReadingOrder", std::string(kMain) + "IT USES 1 LOCAL VARIABLE.\n"
   "THE STATEMENT SAYING NOT 1 IS LABELED SAY.\n"
   "THE STATEMENT NOT 1 IS NOT 0 IS LABELED ZERO.\n"
   "THE STATEMENT STATING SAY, ZERO IS LABELED STEP.\n"
   "THE STATEMENT SAYING 10 AS CHAR IS LABELED NL.\n"
   "THE STATEMENT GOING FROM STEP TO 1 IS LABELED E0.\n"
   "THE STATEMENT GOING FROM NL TO 0 IS LABELED E1.\n"
   "THE STATEMENT COMING FROM E1, E0 IS LABELED BODY.\n",
   "warning: function MAIN can never end: from entry 0, table BODY goes round and round entries 0 (statement STEP) and 1 (statement NL); the statements run "
   "always yield non-zero, so the program runs until it is killed\n"},
  // What may yield 0 (an assignment of a variable, putchar of 0, an empty
  // text, a STATING whose first label is one), what may stop (memory),
  // and a jump to N (the end) all let it end.
  {"DispatchThatMayEnd", std::string(kMain) + "IT USES 1 LOCAL VARIABLE.\n"
   "THE STATEMENT SAYING \"x\" IS LABELED SAY.\n"
   "THE STATEMENT NOT 1 IS NOT 0 IS LABELED ZERO.\n"
   "THE STATEMENT STATING ZERO, SAY IS LABELED STEP.\n"
   "THE STATEMENT SAYING 0 AS CHAR IS LABELED NUL.\n"
   "THE STATEMENT SAYING \"\" IS LABELED EMPTY.\n"
   "THE STATEMENT SAYING NOTHING IS LABELED CELL.\n"
   "THE STATEMENT GOING FROM STEP TO 0 IS LABELED E0.\n"
   "THE STATEMENT GOING FROM NUL TO 0 IS LABELED E1.\n"
   "THE STATEMENT GOING FROM EMPTY TO 0 IS LABELED E2.\n"
   "THE STATEMENT GOING FROM CELL TO 0 IS LABELED E3.\n"
   "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
   "THE STATEMENT COMING FROM E1 IS LABELED T1.\n"
   "THE STATEMENT COMING FROM E2 IS LABELED T2.\n"
   "THE STATEMENT COMING FROM E3 IS LABELED T3.\n"
   "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T4.\n"
   "THE STATEMENT SAYING \"x\" IS LABELED SAY.\n"
   "THE STATEMENT GOING FROM SAY TO 1 IS LABELED E4.\n"
   "THE STATEMENT COMING FROM E4 IS LABELED T4.\n", ""},
  {"ParametersFillTheSlots", "F IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS T.\nIT USES 2 LOCAL VARIABLES.\n", ""},
  {"MoreParametersThanSlots", "F IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS T.\nIT USES 1 LOCAL VARIABLE.\n",
   "warning: function F has 3 parameters but only 2 local-variable slots\n"},
  {"OneParameterNoLocalsFits", "F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\n", ""},
  // A count that wraps below zero is an error, which says it all.
  {"LocalCountWrappedBelowZero",
   "F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\nIT USES 4294967295 LOCAL VARIABLES.\n", ""},
  // Every operand position that the generator writes as an operand.
  {"LocalVariableInEveryPosition", std::string(kMain) + "IT USES 1 LOCAL VARIABLE.\n"
   "THE STATEMENT NOT 2 IS NOT 1 IS LABELED ALEFT.\n"
   "THE STATEMENT NOT 1 IS % NOT 3 IS LABELED ARIGHT.\n"
   "THE STATEMENT SAYING NOT 4 IS LABELED SN.\n"
   "THE STATEMENT SAYING NOT 5 AS CHAR IS LABELED SC.\n"
   "THE STATEMENT THAT RETURNS NOT 6 IS LABELED R.\n"
   "THE STATEMENT READING NOT 7 IS LABELED RD.\n"
   "THE STATEMENT CALLING F NOT 8 1 NOT ANYTHING NOT 9 IS LABELED C.\n"
   "THE STATEMENT NOT 4294967295 IS == 0 IS LABELED NEG.\n",
   "warning: in function MAIN, statement ALEFT uses local variable 2, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement ARIGHT uses local variable 3, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement SN uses local variable 4, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement SC uses local variable 5, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement R uses local variable 6, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement RD uses local variable 7, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement C uses local variables 8 and 9, outside its slots 0 to 1\n"
   "warning: in function MAIN, statement NEG uses local variable -1, outside its slots 0 to 1\n"},
  // Names and texts are held in operands whose kind means nothing: never
  // taken for local variables, even when no slot exists at all.
  {"TextOperandsAreNoLocalVariables", std::string(kMain) + "IT USES 4294967295 LOCAL VARIABLES.\n"
   "THE STATEMENT SAYING \"x\" IS LABELED T.\n"
   "THE STATEMENT STATING T IS LABELED S.\n"
   "THE STATEMENT CALLING F IS LABELED C.\n"
   "THE STATEMENT GOING FROM T TO 0 IS LABELED E0.\n"
   "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
   "warning: function MAIN can never end: from entry 0, table BODY goes round and round entry 0 (statement T); "
   "the statements run always yield non-zero, so the program runs until it is killed\n"},
  // One line for a statement, its operands in source order.
  {"OneLinePerStatement", std::string(kMain) +
   "THE STATEMENT NOT 5 IS + NOT 6 IS LABELED TWO.\n"
   "THE STATEMENT CALLING F NOT 7 NOT 0 NOT 8 NOT 9 IS LABELED THREE.\n",
   "warning: in function MAIN, statement TWO uses local variables 5 and 6, outside its slots 0 to 0\n"
   "warning: in function MAIN, statement THREE uses local variables 7, 8 and 9, outside its slots 0 to 0\n"},
  {"InSourceOrder",
   "F IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT SAYING NOT 1 IS LABELED FIRST.\n"
   "THE STATEMENT SAYING NOT 2 IS LABELED SECOND.\n"
   "G IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT SAYING NOT 3 IS LABELED THIRD.\n",
   "warning: function F has 2 parameters but only 1 local-variable slot\n"
   "warning: in function F, statement FIRST uses local variable 1, outside its slots 0 to 0\n"
   "warning: in function F, statement SECOND uses local variable 2, outside its slots 0 to 0\n"
   "warning: function G has 2 parameters but only 1 local-variable slot\n"
   "warning: in function G, statement THIRD uses local variable 3, outside its slots 0 to 0\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Checks, ChecksTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each finding points at the item it is about: the function for its
// parameters, the statement for its local variables, the GoingFrom for its
// jump.
TEST(Analysis, FindingsPointAtTheirItems) {
  const std::string source =
      "F IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS T.\n"
      "  THE STATEMENT SAYING NOT 5 IS LABELED S.\n"
      "\tTHE STATEMENT GOING FROM S TO 9 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED T.\n";
  std::u16string text = utf16(source);
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  std::vector<uint32_t> offsets;
  for (const frontend::Finding& finding : frontend::analyzeProgram(program)) {
    if (finding.severity != frontend::Finding::Severity::Warning) continue;  // no MAIN
    offsets.push_back(finding.sourceOffset);
  }
  auto at = [&](std::string_view item) { return static_cast<uint32_t>(source.find(item)); };
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, at("THE STATEMENT SAYING"), at("THE STATEMENT GOING")}));
}

// The places that the table of line starts gives are those of one pass
// over the text, however the places are asked for: forward (as the writers
// ask), backward, at random, and again. The lines are of every length
// around the units read at a time, with CRs, empty ones and none last.
TEST(Analysis, PlacesAreThoseOfAPassInAnyOrder) {
  std::u16string text;
  for (size_t length : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 0, 0, 31, 2})
    text += std::u16string(length, u'A') + (length % 3 == 1 ? u"\r\n" : u"\n");
  text += u"LAST";
  std::vector<size_t> forward;
  for (size_t offset = 0; offset <= text.size() + 1; ++offset) forward.push_back(offset);
  std::vector<size_t> backward(forward.rbegin(), forward.rend()), shuffled = forward;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (const std::vector<size_t>& order : {forward, backward, shuffled}) {
    frontend::SourceLines lines(text);
    for (int round = 0; round < 2; ++round)
      for (size_t offset : order) {
        frontend::SourceLines::Place got = lines.placeOf(offset), pass = frontend::SourceLines::placeIn(text, offset);
        SCOPED_TRACE("offset " + std::to_string(offset));
        EXPECT_EQ(got.line, pass.line);
        EXPECT_EQ(got.column, pass.column);
        EXPECT_EQ(got.lineStart, pass.lineStart);
        EXPECT_EQ(got.lineEnd, pass.lineEnd);
      }
  }
}

}  // namespace

namespace {

using testing_support::utf16;

// The mistakes that the host compiler would reject, or that would make the
// program do other than the source says: each an error, in the language's
// own terms.
struct ErrorCase {
  const char* name;
  std::string source;
  std::string errors;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorsTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorsTest, TellsEachMistake) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(findingsFor(c.source, frontend::Finding::Severity::Error), c.errors);
}

// A sound MAIN with its table, for the cases to add to.
const std::string kSound =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
    "THE STATEMENT GOING FROM R TO 1 IS LABELED E.\n"
    "THE STATEMENT COMING FROM E IS LABELED BODY.\n";
const std::string kHelper =
    "G IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS GT.\n"
    "IT USES 1 LOCAL VARIABLE.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED GR.\n"
    "THE STATEMENT COMING FROM NONE IS LABELED GT.\n";

std::string said(const std::string& text) {
  return kSound + "THE STATEMENT SAYING \"" + text + "\" IS LABELED T.\n";
}
std::string textError(const std::string& what) {
  return "error: in function MAIN, statement T says a text where " + what + "\n";
}

// clang-format off
const ErrorCase kErrorCases[] = {
  {"SoundProgram", kHelper + kSound + "THE STATEMENT CALLING G 1 NOT 0 IS LABELED C.\n"
   "THE STATEMENT STATING R, C IS LABELED S.\n", ""},
  {"NoMain", kHelper, "error: the program declares no function MAIN, where it begins\n"},
  {"MainWithParameters", "MAIN IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS BODY.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED BODY.\n",
   "error: function MAIN is declared with 1 parameter, but it is called with none\n"},
  {"CallsUndeclared", kSound + "THE STATEMENT CALLING atoi 0 IS LABELED C.\n",
   "error: in function MAIN, statement C calls atoi, but no function atoi is declared\n"},
  {"CallsWithTooFewArguments", kSound + kHelper + "THE STATEMENT CALLING G 1 IS LABELED C.\n",
   "error: in function G, statement C calls G with 1 argument, but G takes 2 parameters\n"},
  {"FunctionTwice", kSound + kHelper + kHelper, "error: function G is declared twice\n"},
  {"LabelTwice", kSound + "THE STATEMENT THAT RETURNS 1 IS LABELED R.\n",
   "error: function MAIN has two statements labeled R\n"},
  {"ImplementsUnknown", "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n",
   "error: function MAIN implements BODY, but no statement of MAIN is labeled BODY\n"},
  {"ImplementsNoTable", "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS R.\n"
   "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n",
   "error: function MAIN implements R, but statement R is no COMING FROM statement, so no dispatch table\n"},
  {"StatesUnknown", kSound + "THE STATEMENT STATING R, RR IS LABELED S.\n",
   "error: in function MAIN, statement S states RR, but no statement of MAIN is labeled RR\n"},
  {"StatesOtherFunctions", kSound + "THE STATEMENT STATING GR IS LABELED S.\n" + kHelper,
   "error: in function MAIN, statement S states GR, but GR is a statement of function G\n"},
  {"StatesTable", kSound + "THE STATEMENT STATING BODY IS LABELED S.\n",
   "error: in function MAIN, statement S states BODY, but BODY is a COMING FROM statement: a dispatch "
   "table, not a statement that runs\n"},
  {"GoesFromUnknown", kSound + "THE STATEMENT GOING FROM X TO 0 IS LABELED E2.\n"
   "THE STATEMENT COMING FROM E2 IS LABELED T2.\n",
   "error: in function MAIN, statement E2 goes from X, but no statement of MAIN is labeled X\n"},
  {"GoesFromTable", kSound + "THE STATEMENT GOING FROM BODY TO 0 IS LABELED E2.\n"
   "THE STATEMENT COMING FROM E2 IS LABELED T2.\n",
   "error: in function MAIN, statement E2 goes from BODY, but BODY is a COMING FROM statement: a dispatch "
   "table, not a statement that runs\n"},
  {"Keyword", kSound + "and IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n",
   "error: a function cannot be named and: it is a C++ keyword\n"},
  {"GeneratedName", kSound + "m IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n",
   "error: a function cannot be named m: the generated program uses that name itself\n"},
  // A member of the class is found first inside a statement: only a call
  // of execute, f or lv is wrong.
  {"CallsClassMember", kSound + "THE STATEMENT CALLING f IS LABELED C.\n"
   "f IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT GOING FROM R TO 1 IS LABELED E.\n"
   "THE STATEMENT COMING FROM E IS LABELED T.\n"
   "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n",
   "error: in function MAIN, statement C calls f, but in a statement the generated program's own f comes first\n"},
  // A GOING FROM that no table lists never reaches A.CPP: its label is
  // not looked up.
  {"UnlistedGoingFromIsNoError", kSound + "THE STATEMENT GOING FROM X TO 0 IS LABELED E2.\n", ""},
  // A table anywhere but first in a STATING is called and its value
  // dropped.
  {"StatesTableNotFirst", kSound + "THE STATEMENT STATING R, BODY IS LABELED S.\n", ""},
  {"HeaderNames", kSound + "rand IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n"
   "unix IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n",
   "error: a function cannot be named rand: the C library that the generated program includes declares it\n"
   "error: a function cannot be named unix: the C library that the generated program includes declares it\n"},
  {"AssignsToAnything", kSound + "THE STATEMENT ANYTHING IS NOT 4 IS LABELED A.\n"
   "THE STATEMENT READING ANYTHING IS LABELED B.\n",
   "error: in function MAIN, statement A assigns to ANYTHING, the random number, which cannot be assigned\n"
   "error: in function MAIN, statement B reads into ANYTHING, the random number, which cannot be assigned\n"},
  // Each function's labels are its own: a label of the function checked
  // before is no statement of this one, and the other way round.
  {"EachFunctionHasItsOwnLabels", kSound +
   "H IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS HT.\n"
   "THE STATEMENT THAT RETURNS 0 IS LABELED HR.\n"
   "THE STATEMENT GOING FROM HR TO 1 IS LABELED HE.\n"
   "THE STATEMENT COMING FROM HE IS LABELED HT.\n"
   "THE STATEMENT STATING R IS LABELED HS.\n",
   "error: in function H, statement HS states R, but R is a statement of function MAIN\n"},
  // The compile step hands "-" then a negative number over as "- -": no
  // mistake.
  {"SubtractsWrappedNumber", kSound + "THE STATEMENT IGNORED IS - 4294967295 IS LABELED A.\n"
   "THE STATEMENT IGNORED IS - 2147483648 IS LABELED B.\n",
   ""},
  {"TextLineBreaks", said("a\nb\rc"), textError("a line break cannot stand; write \\n for one") +
   textError("a line break cannot stand; write \\n for one")},
  {"TextEndsInBackslash", said("a\\\\\\"),
   textError("the last backslash escapes the closing quote; write \\\\ for a backslash")},
  {"TextEvenBackslashesAreSound", said("a\\\\\\\\"), ""},
  {"TextBadEscapes", said("\\x \\u12 \\U0001F60 \\uD800 \\x41 \\u00e9 \\U0001F600 \\U7FFFFFFF \\UD83DDE00"),
   textError("\\x has no hex digits after it") + textError("\\u12 needs 4 hex digits") +
   textError("\\U0001F60 needs 8 hex digits") +
   textError("\\uD800 names no character, but half of a surrogate pair") +
   textError("\\UD83DDE00 names no character")},
  {"ParametersPastLimit", kSound + "F IS A FUNCTION OF 2147483647 PARAMETERS THAT IMPLEMENTS T.\n",
   "error: function F declares 2147483647 parameters, past the limit of 10,000\n"
   "error: function F implements T, but no statement of F is labeled T\n"},
  // Read modulo 2^32 the count is 0, but the source says otherwise.
  {"ParametersWrap", kSound + "F IS A FUNCTION OF 4294967296000 PARAMETERS THAT IMPLEMENTS T.\n"
   "THE STATEMENT COMING FROM NONE IS LABELED T.\n",
   "error: function F declares 4294967296000 parameters, past the limit of 10,000\n"},
  {"LocalsWrap", kSound + "IT USES 4294967294 LOCAL VARIABLES.\n",
   "error: function MAIN declares 4294967294 local variables, past the limit of 2,147,483,646\n"},
  // A large count is no mistake; it fails only when a call cannot get
  // the memory.
  {"LocalsLarge", kSound + "IT USES 20000000 LOCAL VARIABLES.\n", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Errors, ErrorsTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Warnings about texts, tables and divisions, where the compiler would warn
// or the program would not do what the source seems to say.
TEST(Analysis, WarnsAboutTextsTablesAndDivisions) {
  std::string source = said("\\q ?" "?/ \\400 \\x100 \\e\\(") +
                       "THE STATEMENT COMING FROM E, R, NONE IS LABELED ALT.\n"
                       "THE STATEMENT IGNORED IS / 0 IS LABELED D.\n";
  EXPECT_EQ(warningsFor(source),
            "warning: in function MAIN, statement T says a text where \\q is no escape; the backslash is "
            "dropped (write \\\\ for one)\n"
            "warning: in function MAIN, statement T says a text where ?" "?/ is no trigraph and is printed as it "
            "stands\n"
            "warning: in function MAIN, statement T says a text where \\400 is out of range, above \\377, and "
            "wraps to \\0, which cuts it short: nothing from there on is printed\n"
            "warning: in function MAIN, statement T says a text where \\x100 is out of range, above \\xFF, and "
            "wraps to \\0, which cuts it short: nothing from there on is printed\n"
            "warning: in function MAIN, table ALT lists R, which is no GOING FROM statement; the table has no "
            "entry for it\n"
            "warning: in function MAIN, table ALT lists NONE, but no GOING FROM statement of MAIN is labeled "
            "NONE; the table has no entry for it\n"
            "warning: in function MAIN, statement D divides by zero; the program stops there when it runs\n");
}

// The generated program prints a text up to its first U+0000, and a
// backslash before it escapes nothing that follows.
TEST(Analysis, WarnsAboutATextCutShort) {
  const std::string kCut =
      "warning: in function MAIN, statement T says a text where U+0000 cuts it short: nothing from there on is "
      "printed\n";
  EXPECT_EQ(warningsFor(said(std::string("a\0b", 3))), kCut);
  EXPECT_EQ(warningsFor(said(std::string("\0", 1))), kCut);
  EXPECT_EQ(warningsFor(said(std::string("a\\\0b", 4))), kCut);
  EXPECT_EQ(findingsFor(said(std::string("a\\\0b", 4)), frontend::Finding::Severity::Error),
            textError("the last backslash escapes the closing quote; write \\\\ for a backslash"));
}

// Every escape that cuts the printed text short, wraps to another byte or
// gives bytes that are no UTF-8 is told, each at its place; the escapes
// beside them that do none of this are not.
TEST(Analysis, TellsEveryEscapeThatCutsWrapsOrCannotBePrinted) {
  const std::string kCut = " cuts it short: nothing from there on is printed";
  const std::string kWrapCut = ", and wraps to \\0, which" + kCut;
  struct Case {
    std::string escape;
    std::string told;  // after "where ", empty for nothing
  };
  const Case cases[] = {
      {"\\0", "\\0" + kCut},
      {"\\000", "\\000" + kCut},
      {"\\x00", "\\x00" + kCut},
      {"\\x0000", "\\x0000" + kCut},
      {"\\u0000", "\\u0000" + kCut},
      {"\\U00000000", "\\U00000000" + kCut},
      {"\\400", "\\400 is out of range, above \\377" + kWrapCut},
      {"\\x100", "\\x100 is out of range, above \\xFF" + kWrapCut},
      {"\\x100000000", "\\x100000000 is out of range, above \\xFF" + kWrapCut},
      {"\\501", "\\501 is out of range, above \\377, and wraps to \\101"},
      {"\\x141", "\\x141 is out of range, above \\xFF, and wraps to \\x41"},
      {"\\U00110000", "\\U00110000 names no character, past U+10FFFF, and is printed as bytes that are no UTF-8"},
      {"\\U7FFFFFFF", "\\U7FFFFFFF names no character, past U+10FFFF, and is printed as bytes that are no UTF-8"},
      {"\\01", ""},
      {"\\x01", ""},
      {"\\u0001", ""},
      {"\\U0010FFFF", ""},
      {"\\377", ""},
      {"\\xFF", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escape);
    // Behind a word, so that the place shown is the escape's own.
    std::string source = said("ab " + c.escape + " cd");
    // The escape stands on line 5, behind the 25 characters of
    // THE STATEMENT SAYING "ab .
    std::string expected =
        c.told.empty() ? "" : "s.qnt:5:26: warning: in function MAIN, statement T says a text where " + c.told + "\n";
    EXPECT_EQ(placedWarningsFor(source), expected);
  }
}

// Each message as told: the place of its very word, the line, the caret,
// and a note where a second place belongs to it.
TEST(Analysis, TellsThePlaceOfTheWord) {
  std::string source = kSound + "THE STATEMENT STATING R,\n\tRX IS LABELED R.\n";
  std::u16string text = utf16(source);
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  frontend::DispatchIndexes indexes;
  frontend::Analysis analysis = frontend::analyze(program, indexes, text);
  frontend::SourceLines lines(text);
  std::string told;
  for (const frontend::Finding& finding : analysis.findings) told += frontend::findingText("f.qnt", lines, finding);
  EXPECT_EQ(told,
            "f.qnt:6:2: error: in function MAIN, statement R states RX, but no statement of MAIN is labeled RX\n"
            "\tRX IS LABELED R.\n"
            "\t^\n"
            "f.qnt:6:16: error: function MAIN has two statements labeled R\n"
            "\tRX IS LABELED R.\n"
            "\t              ^\n"
            "f.qnt:2:41: note: the first statement labeled R is here\n"
            "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
            "                                        ^\n");
  EXPECT_TRUE(analysis.hasErrors());
  EXPECT_FALSE(analysis.beyondLimits());
}

// A label borne again and again: each statement points at its own label,
// each note at the first one, after a list that the label follows.
TEST(Analysis, TellsEveryPlaceOfALabelBorneAgain) {
  std::string source = kSound + "THE STATEMENT STATING R, E, R IS LABELED X.\n";
  for (int i = 0; i < 3; ++i) source += "THE STATEMENT CALLING MAIN IS LABELED X.\n";
  std::u16string text = utf16(source);
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  frontend::Analysis analysis = frontend::analyze(program, text);
  frontend::SourceLines lines(text);
  std::string told;
  for (const frontend::Finding& finding : analysis.findings) told += frontend::findingText("f.qnt", lines, finding);
  std::string expected;
  for (int line = 6; line <= 8; ++line)
    expected += "f.qnt:" + std::to_string(line) + ":39: error: function MAIN has two statements labeled X\n"
                "THE STATEMENT CALLING MAIN IS LABELED X.\n"
                "                                      ^\n"
                "f.qnt:5:42: note: the first statement labeled X is here\n"
                "THE STATEMENT STATING R, E, R IS LABELED X.\n"
                "                                         ^\n";
  EXPECT_EQ(told, expected);
}

// Past the first 1,000 errors only their number is kept, and past the first
// 10,000 findings that of the warnings; an error after many warnings is still
// told, and so is the first past a size limit after many errors. The lines
// with the numbers come last, the errors' first.
TEST(Analysis, CountsTheMessagesPastTheFirstOnesErrorsBeforeWarnings) {
  auto repeated = [](int times, const std::string& head, const std::string& tail) {
    std::string out;
    for (int i = 0; i < times; ++i) out += head + std::to_string(i) + tail;
    return out;
  };
  const std::string warnings = repeated(10'002, "THE STATEMENT IGNORED IS / 0 IS LABELED D", ".\n");
  struct {
    std::string source;
    size_t told, errorsNotShown, warningsNotShown;
    std::string line;
    bool lastIsError, hasErrors = true;
  } kCases[] = {
      {kSound + repeated(1'000, "THE STATEMENT SAYING ", " IS LABELED R.\n"), 1'000, 0, 0, "", true},
      {kSound + repeated(1'002, "THE STATEMENT SAYING ", " IS LABELED R.\n"), 1'000, 2, 0,
       "f.qnt: note: 2 errors more not shown, after the first 1,000\n", true},
      {kSound + repeated(1'001, "THE STATEMENT STATING NONE IS LABELED S", ".\n"), 1'000, 1, 0,
       "f.qnt: note: 1 error more not shown, after the first 1,000\n", true},
      {kSound + repeated(1'003, "F", " IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS NONE.\n"), 1'000, 3, 0,
       "f.qnt: note: 3 errors more not shown, after the first 1,000\n", true},
      {kSound + repeated(10'001, "THE STATEMENT IGNORED IS / 0 IS LABELED D", ".\n") +
           "THE STATEMENT STATING NONE IS LABELED S.\n",
       10'001, 0, 1, "f.qnt: note: 1 warning more not shown, after the first 10,000\n", true},
      {kSound + warnings, 10'000, 0, 2, "f.qnt: note: 2 warnings more not shown, after the first 10,000\n", false,
       false},
      {kSound + repeated(1'001, "THE STATEMENT STATING NONE IS LABELED S", ".\n") + warnings, 10'000, 1, 1'002,
       "f.qnt: note: 1 error more not shown, after the first 1,000\n"
       "f.qnt: note: 1,002 warnings more not shown, after the first 10,000\n",
       false},
      // The limit's error is the last one kept, past the cap.
      {kSound + repeated(1'001, "THE STATEMENT STATING NONE IS LABELED S", ".\n") +
           "F IS A FUNCTION OF 20000 PARAMETERS THAT IMPLEMENTS FB.\n",
       1'001, 2, 0, "f.qnt: note: 2 errors more not shown, after the first 1,000\n", true},
  };
  for (const auto& c : kCases) {
    std::u16string text = utf16(c.source);
    frontend::Program program;
    frontend::parseProgram(program, text.data(), text.size());
    frontend::Analysis analysis = frontend::analyze(program, text);
    EXPECT_EQ(analysis.findings.size(), c.told) << c.line;
    EXPECT_EQ(analysis.errorsNotShown, c.errorsNotShown) << c.line;
    EXPECT_EQ(analysis.warningsNotShown, c.warningsNotShown) << c.line;
    EXPECT_EQ(analysis.notShownLine("f.qnt"), c.line);
    EXPECT_EQ(analysis.hasErrors(), c.hasErrors) << c.line;
    ASSERT_FALSE(analysis.findings.empty());
    EXPECT_EQ(analysis.findings.back().severity == frontend::Finding::Severity::Error, c.lastIsError) << c.line;
  }
}

}  // namespace

namespace {

// The size limits: past them the analysis says so and nothing may be
// written. The quadratic table: a label borne by 101 GOING FROM statements
// (an error in itself) and listed 9,901 times makes 1,000,001 entries.
TEST(Analysis, SizeLimitsStopTheWriting) {
  std::string going;
  for (int i = 0; i < 101; ++i) going += "THE STATEMENT GOING FROM R TO 0 IS LABELED E.\n";
  std::string list = "E";
  for (int i = 1; i < 9901; ++i) list += ", E";
  std::string list1m = "E";
  for (int i = 1; i < 1'000'000; ++i) list1m += ", E";
  std::string labels = "R";
  for (int i = 1; i <= 1'000'000; ++i) labels += ", R";
  std::string numbers = "1";
  for (int i = 1; i <= 1'000'000; ++i) numbers += " 1";
  // Three tables of 1,000,000 entries each: the third passes the limit of all.
  std::string tables;
  for (int t = 0; t < 3; ++t)
    tables += "THE STATEMENT COMING FROM " + list1m + " IS LABELED " + (t == 0 ? "BODY" : "T" + std::to_string(t)) +
              ".\n";
  const std::string kHead =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT THAT RETURNS 0 IS LABELED R.\n";
  struct {
    std::string source;
    std::string error;
  } kCases[] = {
      {kHead + going + "THE STATEMENT COMING FROM " + list + " IS LABELED BODY.\n",
       "error: in function MAIN, table BODY has 1,000,001 entries, past the limit of 1,000,000\n"},
      {kHead + "THE STATEMENT STATING " + labels + " IS LABELED S.\nTHE STATEMENT COMING FROM NONE IS LABELED BODY.\n",
       "error: in function MAIN, statement S states 1,000,001 labels, past the limit of 1,000,000\n"},
      {kHead + "THE STATEMENT CALLING MAIN " + numbers + " IS LABELED S.\n"
               "THE STATEMENT COMING FROM NONE IS LABELED BODY.\n",
       "error: in function MAIN, statement S passes 1,000,001 arguments, past the limit of 1,000,000\n"},
      {kHead + "THE STATEMENT COMING FROM " + labels + " IS LABELED BODY.\n",
       "error: in function MAIN, statement BODY lists 1,000,001 labels, past the limit of 1,000,000\n"},
      {kHead + "THE STATEMENT GOING FROM R TO 0 IS LABELED E.\n" + tables,
       "error: in function MAIN, table T2 brings the entries of all tables to 3,000,000, past the limit of "
       "2,000,000\n"},
      {kHead + "THE STATEMENT COMING FROM NONE IS LABELED BODY.\nIT USES 2147483647 LOCAL VARIABLES.\n",
       "error: function MAIN declares 2147483647 local variables, past the limit of 2,147,483,646\n"},
  };
  for (const auto& c : kCases) {
    std::u16string text = utf16(c.source);
    frontend::Program program;
    frontend::parseProgram(program, text.data(), text.size());
    frontend::Analysis analysis = frontend::analyze(program, text);
    EXPECT_TRUE(analysis.beyondLimits()) << c.error;
    std::string errors;
    for (const frontend::Finding& finding : analysis.findings)
      if (finding.beyondLimit) errors += frontend::findingLine(finding);
    EXPECT_EQ(errors, c.error);
  }
}

}  // namespace
