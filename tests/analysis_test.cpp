// The analysis after the parse: jump targets outside their dispatch table,
// more parameters than local-variable slots and local-variable indexes
// outside the slots. Each finding is one warning line on standard error and
// points at the item it is about; A.CPP and standard output stay as they
// are without the analysis.

#include <gtest/gtest.h>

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

std::string warningsFor(const std::string& source) {
  frontend::Program program;
  std::u16string text = utf16(source);
  frontend::parseProgram(program, text.data(), text.size());
  std::string lines;
  for (const frontend::Finding& finding : frontend::analyzeProgram(program))
    lines += frontend::findingLine(finding);
  return lines;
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
   "warning: in function MAIN, statement E1 jumps to entry 2 of table BODY, which has 1 entry\n"},
  {"EmptyTable", std::string(kMain) + kTable + "THE STATEMENT COMING FROM NONE IS LABELED BODY.\n", ""},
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
   "THE STATEMENT COMING FROM E0, E1 IS LABELED BODY.\n", ""},
  {"ParametersFillTheSlots", "F IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS T.\nIT USES 2 LOCAL VARIABLES.\n", ""},
  {"MoreParametersThanSlots", "F IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS T.\nIT USES 1 LOCAL VARIABLE.\n",
   "warning: function F has 3 parameters but only 2 local-variable slots\n"},
  {"OneParameterNoLocalsFits", "F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\n", ""},
  {"LocalCountWrappedBelowZero",
   "F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\nIT USES 4294967295 LOCAL VARIABLES.\n",
   "warning: function F has 1 parameter but only 0 local-variable slots\n"},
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
   "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n", ""},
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
    EXPECT_EQ(finding.severity, frontend::Finding::Severity::Warning);
    offsets.push_back(finding.sourceOffset);
  }
  auto at = [&](std::string_view item) { return static_cast<uint32_t>(source.find(item)); };
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, at("THE STATEMENT SAYING"), at("THE STATEMENT GOING")}));
}

}  // namespace
