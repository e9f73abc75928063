// What a generated program does at run time when the source program goes
// wrong: every Memory and LocalVariable access outside its array, every
// division and remainder by zero or of INT_MIN by -1 and a recursion that
// uses up the stack end the program with a message and a non-zero status.
// The wrapping +, - and * are defined and pass.

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using testing_support::quenthalExe;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// MAIN with 2 local variables, running `statements` once, in order.
std::string program(const std::vector<std::string>& statements) {
  std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nIT USES 2 LOCAL VARIABLES.\n";
  std::string stating;
  for (size_t i = 0; i < statements.size(); ++i) {
    std::string label = "S" + std::to_string(i);
    source += "THE STATEMENT " + statements[i] + " IS LABELED " + label + ".\n";
    // A STATING runs its labels from the last written to the first.
    stating = label + (stating.empty() ? "" : ", ") + stating;
  }
  return source + "THE STATEMENT STATING " + stating + " IS LABELED RUN.\n" +
         "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n" +
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
}

// Compiles `source` with QUENTHAL and its compile step, then runs `a`.
RunResult compileAndRun(const std::string& source, std::string_view input = {}) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source));
  RunResult compiled = testing_support::run(quenthalExe(), {"p.qnt"}, dir.path());
  EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  return testing_support::run(dir / "a", {}, dir.path(), input);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> statements;
  const char* input;
  const char* message;  // found in standard error
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ProgramChecksTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProgramChecksTest, StopsWithMessage) {
  const FaultCase& c = GetParam();
  RunResult r = compileAndRun(program(c.statements), c.input);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "the fault stops the program before the next statement";
}

// 4294967295 and 2147483648 wrap to -1 and INT_MIN as they are read.
// clang-format off
const FaultCase kFaults[] = {
  {"MemoryReadAboveTop",   {"IGNORED IS NOT 2817", "SAYING NOTHING", "SAYING 1"}, "",
   "index 2817 out of bounds for type 'int [2817]'"},
  {"MemoryWriteBelowZero", {"IGNORED IS NOT 4294967295", "NOTHING IS NOT 7", "SAYING 1"}, "",
   "index -1 out of bounds for type 'int [2817]'"},
  {"LocalRead",            {"SAYING NOT 3", "SAYING 1"}, "", "index 3 out of bounds for type 'int [3]'"},
  {"LocalWrite",           {"READING NOT 4294967295", "SAYING 1"}, "x",
   "index -1 out of bounds for type 'int [3]'"},
  {"LocalInComparison",    {"NOT 0 IS == NOT 9", "SAYING 1"}, "", "index 9 out of bounds"},
  {"DivideByZero",         {"IGNORED IS NOT 5", "IGNORED IS / 0", "SAYING 1"}, "", "division by zero"},
  {"RemainderByZero",      {"NOT 1 IS NOT 0", "IGNORED IS NOT 5", "IGNORED IS % NOT 1", "SAYING 1"}, "",
   "division by zero"},
  {"MinDividedByMinusOne", {"IGNORED IS NOT 2147483648", "IGNORED IS / 4294967295", "SAYING 1"}, "",
   "division of -2147483648 by -1 cannot be represented"},
  {"MinRemainderMinusOne", {"NOT 0 IS NOT 2147483648", "NOT 0 IS % 4294967295", "SAYING 1"}, "",
   "division of -2147483648 by -1 cannot be represented"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ProgramChecks, ProgramChecksTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The array ends are where the checks begin: m[0], m[2816], lv[0] and lv[2]
// are fine, and so are +, - and * that wrap, and a division with no fault.
TEST(ProgramChecks, SoundAccessesAndWrappingPass) {
  RunResult r = compileAndRun(program({
      "IGNORED IS NOT 2816", "NOTHING IS NOT 11", "SAYING NOTHING",
      "IGNORED IS NOT 0", "NOTHING IS NOT 12", "SAYING NOTHING",
      "NOT 0 IS NOT 13", "NOT 2 IS NOT 14", "SAYING NOT 0", "SAYING NOT 2",
      "IGNORED IS NOT 2147483647", "IGNORED IS + 1", "SAYING IGNORED",
      "NOT 1 IS NOT 2147483648", "IGNORED IS NOT 0", "IGNORED IS - NOT 1", "SAYING IGNORED",
      "IGNORED IS NOT 2147483647", "IGNORED IS * 2", "SAYING IGNORED",
      "IGNORED IS NOT 2147483648", "IGNORED IS / 2", "SAYING IGNORED",
      "IGNORED IS NOT 4294967289", "IGNORED IS % 4", "SAYING IGNORED",
  }));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "11 12 13 14 -2147483648 -2147483648 -2 -1073741824 -3 ");
  EXPECT_EQ(r.err, "");
}

// MAIN calls itself for ever: the stack runs out, and the program says so.
TEST(ProgramChecks, DeepRecursionEndsWithMessage) {
  RunResult r = compileAndRun(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT CALLING MAIN IS LABELED AGAIN.\n"
      "THE STATEMENT GOING FROM AGAIN TO 0 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "stack overflow\n");
}

}  // namespace
