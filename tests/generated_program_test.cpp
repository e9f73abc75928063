// Programs that run: sources built by quenthal with its real compile step
// (quenthal-cl and the host C++ compiler), then run, as a user would.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "test_support.h"

namespace {

using testing_support::RunResult;
using testing_support::ScratchDir;

// One source built into the program `a` in a folder of its own.
class BuiltProgram {
 public:
  explicit BuiltProgram(std::string_view source) {
    testing_support::writeFile(dir_ / "source.qnt", testing_support::utf16le(source));
    compile_ = testing_support::run(testing_support::quenthalExe(), {"source.qnt"}, dir_.path());
  }
  const RunResult& compile() const { return compile_; }
  RunResult run(std::string_view input = {}) const {
    return testing_support::run(dir_ / "a", {}, dir_.path(), input);
  }

 private:
  ScratchDir dir_;
  RunResult compile_;
};

// Lists are written last-first and run first-last: a STATING runs its labels
// from the one written last, and a COMING FROM numbers its entries from the
// label written last.
constexpr std::string_view kSayCallState =
    "SHOW IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS SHOWBODY.\n"
    "IT USES 2 LOCAL VARIABLES.\n"
    "THE STATEMENT SAYING NOT 0 IS LABELED SAYFIRST.\n"
    "THE STATEMENT SAYING NOT 1 IS LABELED SAYSECOND.\n"
    "THE STATEMENT SAYING NOT 2 IS LABELED SAYTHIRD.\n"
    "THE STATEMENT THAT RETURNS 1 IS LABELED YIELDONE.\n"
    // Prints the parameters in order, then yields 1: the jump to the end.
    "THE STATEMENT STATING YIELDONE, SAYTHIRD, SAYSECOND, SAYFIRST IS LABELED SHOWALL.\n"
    "THE STATEMENT GOING FROM SHOWALL TO 1 IS LABELED SHOWENTRY.\n"
    "THE STATEMENT COMING FROM SHOWENTRY IS LABELED SHOWBODY.\n"

    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING 42 IS LABELED SAYNUMBER.\n"
    "THE STATEMENT IGNORED IS NOT 0 IS LABELED ZEROACC.\n"
    "THE STATEMENT IGNORED IS - 5 IS LABELED NEGATE.\n"
    "THE STATEMENT SAYING IGNORED IS LABELED SAYACC.\n"
    "THE STATEMENT IGNORED IS NOT 2147483647 IS LABELED LARGEST.\n"
    "THE STATEMENT IGNORED IS + 1 IS LABELED INCREMENT.\n"
    "THE STATEMENT SAYING 65 AS CHAR IS LABELED SAYCHAR.\n"
    "THE STATEMENT SAYING 322 AS CHAR IS LABELED SAYLOWBYTE.\n"
    "THE STATEMENT SAYING \"Hello, world!\\n\" IS LABELED SAYTEXT.\n"
    "THE STATEMENT SAYING \"\" IS LABELED SAYEMPTY.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
    "THE STATEMENT THAT RETURNS 1 IS LABELED YIELDONE.\n"
    "THE STATEMENT SAYING 121 AS CHAR IS LABELED SAYY.\n"
    "THE STATEMENT SAYING 110 AS CHAR IS LABELED SAYN.\n"
    // 42, then -5, then 2147483647 + 1 wrapping, then A, B, the text.
    "THE STATEMENT STATING YIELDZERO, SAYEMPTY, SAYTEXT, SAYLOWBYTE, SAYCHAR, SAYACC, INCREMENT,"
    " LARGEST, SAYACC, NEGATE, ZEROACC, SAYNUMBER IS LABELED SAYINGS.\n"
    "THE STATEMENT CALLING SHOW 1 2 3 IS LABELED CALLSHOW.\n"
    "THE STATEMENT STATING YIELDZERO, SAYY IS LABELED YES.\n"
    "THE STATEMENT STATING YIELDZERO, SAYN IS LABELED NO.\n"
    // The first label written gives the value: 1, then 0.
    "THE STATEMENT STATING YIELDONE, YIELDZERO IS LABELED VALUEONE.\n"
    "THE STATEMENT STATING YIELDZERO, YIELDONE IS LABELED VALUEZERO.\n"
    "THE STATEMENT GOING FROM SAYINGS TO 7 IS LABELED E0.\n"
    // A CALLING yields 0, so entry 2 runs.
    "THE STATEMENT GOING FROM CALLSHOW TO 3 IS LABELED E1.\n"
    "THE STATEMENT GOING FROM YES TO 7 IS LABELED E2.\n"
    // 1: jumps over entry 4.
    "THE STATEMENT GOING FROM VALUEONE TO 5 IS LABELED E3.\n"
    "THE STATEMENT GOING FROM NO TO 7 IS LABELED E4.\n"
    // 0: goes on with entry 6.
    "THE STATEMENT GOING FROM VALUEZERO TO 7 IS LABELED E5.\n"
    "THE STATEMENT GOING FROM YES TO 7 IS LABELED E6.\n"
    "THE STATEMENT COMING FROM E6, E5, E4, E3, E2, E1, E0 IS LABELED BODY.\n";

TEST(GeneratedProgram, SaysCallsAndStates) {
  BuiltProgram program(kSayCallState);
  ASSERT_EQ(program.compile().status, 0) << program.compile().out << program.compile().err;
  RunResult r = program.run();
  EXPECT_EQ(r.out,
            "42 -5 -2147483648 AB" "Hello, world!\n"  // the three SAYING forms
            "3 2 1 "                                 // SHOW(3, 2, 1) from CALLING SHOW 1 2 3
            "y"                                      // the call yielded 0
            "y");                                    // STATING took its first label's value
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

constexpr std::string_view kLoopRecurseRead =
    // DOWN(n) calls DOWN(n - 1) down to 0, then prints n and its accumulator,
    // n - 1 (1 at 0): each call has its own slots and accumulator.
    "DOWN IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS DOWNBODY.\n"
    "IT USES 1 LOCAL VARIABLE.\n"
    "THE STATEMENT NOT 0 IS == 0 IS LABELED ATZERO.\n"
    "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOADN.\n"
    "THE STATEMENT IGNORED IS - 1 IS LABELED DECREMENT.\n"
    "THE STATEMENT NOT 1 IS NOT IGNORED IS LABELED SAVELESS.\n"
    "THE STATEMENT CALLING DOWN NOT 1 IS LABELED CALLDOWN.\n"
    "THE STATEMENT STATING CALLDOWN, SAVELESS, DECREMENT, LOADN IS LABELED GODOWN.\n"
    "THE STATEMENT SAYING NOT 0 IS LABELED SAYN.\n"
    "THE STATEMENT SAYING IGNORED IS LABELED SAYACC.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
    "THE STATEMENT STATING YIELDZERO, SAYACC, SAYN IS LABELED SHOW.\n"
    "THE STATEMENT GOING FROM ATZERO TO 2 IS LABELED D0.\n"
    "THE STATEMENT GOING FROM GODOWN TO 3 IS LABELED D1.\n"
    "THE STATEMENT GOING FROM SHOW TO 3 IS LABELED D2.\n"
    "THE STATEMENT COMING FROM D2, D1, D0 IS LABELED DOWNBODY.\n"

    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "IT USES 1 LOCAL VARIABLE.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
    "THE STATEMENT NOT 0 IS NOT 0 IS LABELED ZEROCOUNT.\n"
    "THE STATEMENT STATING YIELDZERO, ZEROCOUNT IS LABELED START.\n"
    "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOADCOUNT.\n"
    "THE STATEMENT IGNORED IS + 1 IS LABELED INCREMENT.\n"
    "THE STATEMENT NOT 0 IS NOT IGNORED IS LABELED SAVECOUNT.\n"
    "THE STATEMENT SAYING NOT 0 IS LABELED SAYCOUNT.\n"
    "THE STATEMENT IGNORED IS < 5 IS LABELED BELOWFIVE.\n"
    "THE STATEMENT STATING BELOWFIVE, SAYCOUNT, SAVECOUNT, INCREMENT, LOADCOUNT"
    " IS LABELED COUNTSTEP.\n"
    "THE STATEMENT CALLING DOWN 3 IS LABELED RECURSE.\n"
    "THE STATEMENT READING NOT 0 IS LABELED READ.\n"
    "THE STATEMENT NOT 0 IS >= 0 IS LABELED NOTEND.\n"
    "THE STATEMENT STATING NOTEND, SAYCOUNT, READ IS LABELED READSTEP.\n"
    "THE STATEMENT GOING FROM START TO 4 IS LABELED ENTRY0.\n"
    // Jumps to itself while the count, after its increase, is below 5.
    "THE STATEMENT GOING FROM COUNTSTEP TO 1 IS LABELED ENTRY1.\n"
    "THE STATEMENT GOING FROM RECURSE TO 4 IS LABELED ENTRY2.\n"
    // Reads and prints bytes until it has printed the -1 of the end.
    "THE STATEMENT GOING FROM READSTEP TO 3 IS LABELED ENTRY3.\n"
    "THE STATEMENT COMING FROM ENTRY3, ENTRY2, ENTRY1, ENTRY0 IS LABELED BODY.\n";

TEST(GeneratedProgram, LoopsRecursesAndReads) {
  BuiltProgram program(kLoopRecurseRead);
  ASSERT_EQ(program.compile().status, 0) << program.compile().out << program.compile().err;
  const std::string before = "1 2 3 4 5 "  // the entry that jumps to itself
                             "0 1 1 0 2 1 3 2 ";  // DOWN(0) to DOWN(3)
  struct Case {
    std::string_view input;
    std::string_view read;
  };
  const Case cases[] = {
      {"A\xff", "65 255 -1 "},  // bytes as unsigned, then -1 at the end
      {"", "-1 "},
  };
  for (const Case& c : cases) {
    RunResult r = program.run(c.input);
    EXPECT_EQ(r.out, before + std::string(c.read)) << c.input;
    EXPECT_EQ(r.status, 0);
  }
}

// 100 divided by the first digit read; then 7 stored into and read back from
// the cell 2752 plus the second byte read ('@' gives 2816, the last cell).
constexpr std::string_view kFaults =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "IT USES 1 LOCAL VARIABLE.\n"
    "THE STATEMENT READING NOT 0 IS LABELED READDIVISOR.\n"
    "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOADDIVISOR.\n"
    "THE STATEMENT IGNORED IS - 48 IS LABELED DIGITVALUE.\n"
    "THE STATEMENT NOT 0 IS NOT IGNORED IS LABELED SAVEDIVISOR.\n"
    "THE STATEMENT IGNORED IS NOT 100 IS LABELED HUNDRED.\n"
    "THE STATEMENT IGNORED IS / NOT 0 IS LABELED DIVIDE.\n"
    "THE STATEMENT SAYING IGNORED IS LABELED SAYACC.\n"
    "THE STATEMENT READING NOT 1 IS LABELED READINDEX.\n"
    "THE STATEMENT IGNORED IS NOT NOT 1 IS LABELED LOADINDEX.\n"
    "THE STATEMENT IGNORED IS + 2752 IS LABELED ADDBASE.\n"
    "THE STATEMENT NOTHING IS NOT 7 IS LABELED STORE.\n"
    "THE STATEMENT SAYING NOTHING IS LABELED SAYCELL.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
    "THE STATEMENT STATING YIELDZERO, SAYCELL, STORE, ADDBASE, LOADINDEX, READINDEX, SAYACC,"
    " DIVIDE, HUNDRED, SAVEDIVISOR, DIGITVALUE, LOADDIVISOR, READDIVISOR IS LABELED RUN.\n"
    "THE STATEMENT GOING FROM RUN TO 1 IS LABELED ENTRY.\n"
    "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.\n";

TEST(GeneratedProgram, ADivisionByZeroOrAMemoryIndexOf2817StopsTheProgram) {
  BuiltProgram program(kFaults);
  ASSERT_EQ(program.compile().status, 0) << program.compile().out << program.compile().err;

  RunResult fine = program.run("5@");
  EXPECT_EQ(fine.out, "20 7 ");
  EXPECT_EQ(fine.status, 0);

  // The stop names the statement's place in source.qnt; what was printed
  // before it is kept.
  struct Case {
    std::string_view input;
    std::string_view out;
    std::string_view err;
  };
  const Case faults[] = {
      {"0@", "", "source.qnt:8:1: runtime error: statement DIVIDE of function MAIN divides 100 by zero\n"},
      {"5A", "20 ",
       "source.qnt:13:1: runtime error: statement STORE of function MAIN uses memory cell 2817, outside 0 to "
       "2816\n"},
  };
  for (const Case& c : faults) {
    RunResult r = program.run(c.input);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
    EXPECT_EQ(r.out, c.out) << c.input;  // it stopped there
  }
}

// Literals that wrap to negative numbers after every operator, "-" above
// all (A.CPP says "_=_--1" there), compute what the source says.
TEST(GeneratedProgram, NegativeLiteralsAfterEveryOperator) {
  std::string source = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
  std::string stating;
  int n = 0;
  auto add = [&](const std::string& statement) {
    std::string label = "S" + std::to_string(n++);
    source += "THE STATEMENT " + statement + " IS LABELED " + label + ".\n";
    stating = label + (stating.empty() ? "" : ", ") + stating;
  };
  for (const char* op : {"-", "+", "*", "/", "%", "<", "<=", ">", ">=", "!=", "=="}) {
    add("IGNORED IS NOT 5");
    add(std::string("IGNORED IS ") + op + " 4294967295");
    add("SAYING IGNORED");
  }
  add("IGNORED IS NOT 5");
  add("IGNORED IS - 2147483648");
  add("SAYING IGNORED");
  add("IGNORED IS NOT 4294967295");
  add("SAYING IGNORED");
  source += "THE STATEMENT STATING " + stating + " IS LABELED RUN.\n" +
            "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\nTHE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  BuiltProgram program(source);
  ASSERT_EQ(program.compile().status, 0) << program.compile().err;
  RunResult r = program.run();
  EXPECT_EQ(r.out, "6 4 -5 -5 0 0 0 1 1 1 0 -2147483643 -1 ");
  EXPECT_EQ(r.status, 0) << r.err;
}

// A STATING of 3000 labels, which the host program runs as a loop over a
// table of its items rather than written out, runs them in its order and
// yields the value of the one listed first: 0 here, so that entry 1 runs
// next.
TEST(GeneratedProgram, ALongStatingRunsInOrderAndYieldsItsFirstLabel) {
  std::string labels;
  for (int i = 0; i < 1500; ++i) labels += ", PA, PB";
  BuiltProgram program(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"a\" IS LABELED PA.\n"
      "THE STATEMENT SAYING \"b\" IS LABELED PB.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
      "THE STATEMENT SAYING \"x\" IS LABELED X.\n"
      "THE STATEMENT STATING R" + labels + " IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 2 IS LABELED E0.\n"
      "THE STATEMENT GOING FROM X TO 2 IS LABELED E1.\n"
      "THE STATEMENT COMING FROM E1, E0 IS LABELED BODY.\n");
  ASSERT_EQ(program.compile().status, 0) << program.compile().err;
  std::string expected;
  for (int i = 0; i < 1500; ++i) expected += "ba";
  RunResult r = program.run();
  EXPECT_EQ(r.out, expected + "x");
  EXPECT_EQ(r.status, 0) << r.err;
}

// A table of 3000 entries, which the host program runs as a loop over its
// entries rather than written out: each jump taken in order, the one that
// leads outside stops there with its place, the output before it kept.
TEST(GeneratedProgram, ALargeTableRunsItsEntriesAndStopsAtAJumpOutside) {
  constexpr int kEntries = 3000, kBad = 2000;
  std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n"
      "THE STATEMENT SAYING IGNORED IS LABELED SAY.\n";
  std::string listed;
  for (int k = 0; k < kEntries; ++k) {
    std::string to = std::to_string(k == kBad ? kEntries + 7 : k + 1);
    source += "THE STATEMENT GOING FROM " + std::string(k % 1000 == 999 ? "SAY" : "INC") + " TO " + to +
              " IS LABELED G" + std::to_string(k) + ".\n";
    listed = "G" + std::to_string(k) + (k ? ", " : "") + listed;
  }
  source += "THE STATEMENT COMING FROM " + listed + " IS LABELED BODY.\n";
  BuiltProgram program(source);
  ASSERT_EQ(program.compile().status, 0) << program.compile().err;
  RunResult r = program.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "999 1998 ");
  EXPECT_EQ(r.err, "source.qnt:" + std::to_string(kBad + 4) +
                       ":1: runtime error: statement G2000 of function MAIN jumps to entry 3007 of table BODY, "
                       "outside 0 to 3000\n");
}

}  // namespace
