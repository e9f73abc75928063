// The top level: items each followed by ".", function and local-variable
// declarations, and the report line that shows the unparsed rest.

#include <gtest/gtest.h>

#include "frontend/parser.h"
#include "model_text.h"
#include "test_support.h"

namespace {

using testing_support::describe;
using testing_support::utf16;

// One source text with the two results expected of a single parse: the model that was built and
// the report of what was left over. Both are given in every case because a parse that stops early
// still keeps the items before the stop.
struct ParseCase {
  // Becomes the last part of the test's name through the generator at INSTANTIATE_TEST_SUITE_P, so
  // it must be unique in the table and made of letters and digits, without blanks.
  const char* name;
  // Carries no length, so the text ends at its first NUL; a source with a NUL inside needs a test
  // of its own, such as ReportEndsAtFirstNulUnit.
  const char* source;
  // One line per function, the last declared first: name/parameters/local variables->label of the
  // body. "F/0/10->B" is F with no parameters, 10 local variables and body B.
  const char* model;   // describe() of the function list
  // The rest stands between the quotes unchanged, line ends and leading blanks included; the
  // closing CR LF belongs to the report itself. Nothing left over gives empty quotes.
  const char* report;  // the whole report line
};

class DeclarationTest : public ::testing::TestWithParam<ParseCase> {};

// Parses each row of kCases into a fresh Program. For "F IS A FUNCTION OF 1 PARAMETER THAT
// IMPLEMENTS B  ; more" the item is kept although no dot follows, giving "F/1/0->B", and the
// report starts at the two blanks after B.
TEST_P(DeclarationTest, BuildsModelAndReportsRest) {
  const ParseCase& c = GetParam();
  std::u16string text = utf16(c.source);
  frontend::Program program;
  std::string report = frontend::parseProgram(program, text.data(), text.size());
  // Compared even when the report shows a rest, which pins down that a failed item adds no record
  // and leaves the earlier ones alone.
  EXPECT_EQ(describe(program), c.model);
  EXPECT_EQ(report, c.report);
}

// clang-format off
const ParseCase kCases[] = {
  {"EmptyText", "", "", "END OF CODE: \"\"\r\n"},
  {"OneFunction", "F IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS BODY.",
   "F/3/0->BODY\n", "END OF CODE: \"\"\r\n"},
  {"LineEndAfterLastDotIsShown", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\r\n",
   "F/0/0->B\n", "END OF CODE: \"\r\n\"\r\n"},
  {"MissingFinalDotKeepsItem", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B",
   "F/0/0->B\n", "END OF CODE: \"\"\r\n"},
  {"ItemNotFollowedByDot", "F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS B  ; more",
   "F/1/0->B\n", "END OF CODE: \"  ; more\"\r\n"},
  {"FailedItemShowsBlanksAfterDot", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n  junk.",
   "F/0/0->B\n", "END OF CODE: \"\n  junk.\"\r\n"},
  {"FunctionsInReverseOrder",
   "FIRST IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS A. SECOND IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS B.",
   "SECOND/2/0->B\nFIRST/0/0->A\n", "END OF CODE: \"\"\r\n"},
  {"SameNameTwiceGivesTwoRecords",
   "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS A. F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS B.",
   "F/1/0->B\nF/0/0->A\n", "END OF CODE: \"\"\r\n"},
  {"NoBeforeNumberAndWordsNeedNotAgree", "F IS A FUNCTION OF NO PARAMETER THAT IMPLEMENTS B. G IS A FUNCTION OF 1 PARAMETERS THAT IMPLEMENTS C.",
   "G/1/0->C\nF/0/0->B\n", "END OF CODE: \"\"\r\n"},
  {"KeywordsNeedNoBlanks", "F ISAFUNCTIONOF7PARAMETERSTHATIMPLEMENTS B.",
   "F/7/0->B\n", "END OF CODE: \"\"\r\n"},
  {"NameAgainstIsIsOneIdentifier", "FIS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.",
   "", "END OF CODE: \"FIS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\"\r\n"},
  {"LowerCaseKeywordFails", "F is A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.",
   "", "END OF CODE: \"F is A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\"\r\n"},
  {"LocalVariables", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. IT USES 10 LOCAL VARIABLES.",
   "F/0/10->B\n", "END OF CODE: \"\"\r\n"},
  {"SecondLocalDeclarationReplaces",
   "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. IT USES 4 LOCAL VARIABLES. IT USES 1 LOCAL VARIABLE.",
   "F/0/1->B\n", "END OF CODE: \"\"\r\n"},
  {"NoLocalVariables", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. IT USES 3 LOCAL VARIABLES. IT USES NO LOCAL VARIABLE.",
   "F/0/0->B\n", "END OF CODE: \"\"\r\n"},
  {"LocalsGoToCurrentFunction",
   "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS A. IT USES 2 LOCAL VARIABLES. G IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. IT USES 5 LOCAL VARIABLES.",
   "G/0/5->B\nF/0/2->A\n", "END OF CODE: \"\"\r\n"},
  {"ItIsTriedAsFunctionNameFirst", "IT IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. IT USES 2 LOCAL VARIABLES.",
   "IT/0/2->B\n", "END OF CODE: \"\"\r\n"},
  {"LocalsBeforeAnyFunctionFail", "IT USES 2 LOCAL VARIABLES. F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.",
   "", "END OF CODE: \"IT USES 2 LOCAL VARIABLES. F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\"\r\n"},
  {"StatementBeforeAnyFunctionFails", "THE STATEMENT THAT RETURNS 0 IS LABELED X.",
   "", "END OF CODE: \"THE STATEMENT THAT RETURNS 0 IS LABELED X.\"\r\n"},
  {"IncompleteDeclarationLeavesNothing", "F IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS .",
   "", "END OF CODE: \"F IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS .\"\r\n"},
  {"ReportStopsAtNul", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. rest\x01" "after",
   "F/0/0->B\n", "END OF CODE: \" rest\x01" "after\"\r\n"},
  {"ReportShowsNonAsciiAsUtf8", "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\xC3\xA4\xE2\x82\xAC",
   "F/0/0->B\n", "END OF CODE: \"\xC3\xA4\xE2\x82\xAC\"\r\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Declarations, DeclarationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Declarations, ReportEndsAtFirstNulUnit) {
  std::u16string text = utf16("F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B. shown");
  // Appended as a single unit, since a NUL written inside the literal would end the text there.
  text += u'\0';
  text += u"hidden";
  frontend::Program program;
  // The length passed is 64 units, with the NUL at index 57, so "hidden" is within the parser's
  // input and must still be absent from the report.
  EXPECT_EQ(frontend::parseProgram(program, text.data(), text.size()), "END OF CODE: \" shown\"\r\n");
}

// A high surrogate with no low one after it has no UTF-8 form, so the report must show U+FFFD, the
// bytes EF BF BD.
TEST(Declarations, ReportShowsLoneSurrogateAsReplacement) {
  std::u16string text = u"X";
  // Overwrites the one unit of the text, because UTF-8 input cannot express a lone surrogate.
  text[0] = 0xD800;
  frontend::Program program;
  EXPECT_EQ(frontend::parseProgram(program, text.data(), text.size()),
            "END OF CODE: \"\xEF\xBF\xBD\"\r\n");
}

TEST(Declarations, RestOffsetIsWhereTheReportBegins) {
  std::u16string text = utf16("F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.  oops");
  frontend::Program program;
  // Starts at a value other than the expected 51, so a call that never wrote the offset would fail
  // the test.
  size_t offset = 0;
  frontend::parseProgram(program, text.data(), text.size(), &offset);
  // The offset counts UTF-16 units and points just past the dot, at index 51, not at the "oops"
  // two blanks later.
  EXPECT_EQ(offset, text.find(u"  oops"));
}

}  // namespace
