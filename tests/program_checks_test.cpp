// What a generated program does at run time when the source program goes
// wrong: every Memory and LocalVariable access outside its array, every
// division and remainder by zero or of INT_MIN by -1, a jump outside its
// dispatch table, a recursion that uses up the stack or the memory, and
// output that cannot be written end the program with status 1 and a message
// that names the place in the source; what it printed before comes first.
// The wrapping +, - and * are defined and pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "test_support.h"

namespace {

using testing_support::quenthalExe;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// MAIN with 2 local variables, running `statements` once, in order; the
// first statement is on line 3 of the source.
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

// Compiles `source` as p.qnt with QUENTHAL and its compile step, then runs
// `a`, through the shell command `run` when one is given.
RunResult compileAndRun(const std::string& source, std::string_view input = {}, const std::string& run = {}) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source));
  RunResult compiled = testing_support::run(quenthalExe(), {"p.qnt"}, dir.path());
  EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  if (!run.empty()) return testing_support::run("/bin/sh", {"-c", run}, dir.path(), input);
  return testing_support::run(dir / "a", {}, dir.path(), input);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> statements;
  const char* input;
  const char* out;
  const char* err;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ProgramChecksTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProgramChecksTest, StopsWithMessage) {
  const FaultCase& c = GetParam();
  RunResult r = compileAndRun(program(c.statements), c.input);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.out) << "the fault stops the program before the next statement";
}

// 4294967295 and 2147483648 wrap to -1 and INT_MIN as they are read.
// clang-format off
const FaultCase kFaults[] = {
  {"MemoryReadAboveTop",   {"IGNORED IS NOT 2817", "SAYING NOTHING", "SAYING 1"}, "", "",
   "p.qnt:4:1: runtime error: statement S1 of function MAIN uses memory cell 2817, outside 0 to 2816\n"},
  {"MemoryWriteBelowZero", {"SAYING 6", "IGNORED IS NOT 4294967295", "NOTHING IS NOT 7", "SAYING 1"}, "", "6 ",
   "p.qnt:5:1: runtime error: statement S2 of function MAIN uses memory cell -1, outside 0 to 2816\n"},
  {"LocalRead",            {"SAYING NOT 3", "SAYING 1"}, "", "",
   "p.qnt:3:1: runtime error: statement S0 of function MAIN uses local variable 3, outside 0 to 2\n"},
  {"LocalWrite",           {"READING NOT 4294967295", "SAYING 1"}, "x", "",
   "p.qnt:3:1: runtime error: statement S0 of function MAIN uses local variable -1, outside 0 to 2\n"},
  {"LocalInComparison",    {"SAYING \"so far\"", "NOT 0 IS == NOT 9", "SAYING 1"}, "", "so far",
   "p.qnt:4:1: runtime error: statement S1 of function MAIN uses local variable 9, outside 0 to 2\n"},
  {"DivideByZero",         {"IGNORED IS NOT 5", "IGNORED IS / 0", "SAYING 1"}, "", "",
   "p.qnt:4:1: runtime error: statement S1 of function MAIN divides 5 by zero\n"},
  {"RemainderByZero",      {"NOT 1 IS NOT 0", "IGNORED IS NOT 5", "IGNORED IS % NOT 1", "SAYING 1"}, "", "",
   "p.qnt:5:1: runtime error: statement S2 of function MAIN takes the remainder of 5 divided by zero\n"},
  {"MinDividedByMinusOne", {"IGNORED IS NOT 2147483648", "IGNORED IS / 4294967295", "SAYING 1"}, "", "",
   "p.qnt:4:1: runtime error: statement S1 of function MAIN divides -2147483648 by -1, whose quotient "
   "2147483648 does not fit in an int\n"},
  {"MinRemainderMinusOne", {"NOT 0 IS NOT 2147483648", "NOT 0 IS % 4294967295", "SAYING 1"}, "", "",
   "p.qnt:4:1: runtime error: statement S1 of function MAIN takes the remainder of -2147483648 divided by -1, "
   "whose quotient 2147483648 does not fit in an int\n"},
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

// A table of one entry: TO 0 and TO 1 are its entry and its end; a larger
// TO, or one that wraps below 0, leads outside, and the jump stops there
// (QUENTHAL warns about it when it compiles).
TEST(ProgramChecks, AJumpOutsideItsTableStops) {
  struct Case {
    const char* to;
    int status;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"1", 0, "1 ", ""},
      {"5", 1, "1 ",
       "p.qnt:4:1: runtime error: statement G1 of function MAIN jumps to entry 5 of table BODY, outside 0 to 1\n"},
      {"4294967295", 1, "1 ",
       "p.qnt:4:1: runtime error: statement G1 of function MAIN jumps to entry -1 of table BODY, outside 0 to 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    RunResult r = compileAndRun(std::string("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                            "THE STATEMENT SAYING 1 IS LABELED ONE.\n\n"
                                            "THE STATEMENT GOING FROM ONE TO ") +
                                c.to + " IS LABELED G1.\nTHE STATEMENT COMING FROM G1 IS LABELED BODY.\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// MAIN prints, then DEEP calls itself for ever: first the stack runs out,
// and with local variables of 4 MB a call, under a limit of the address
// space, the memory; each ends with a message at the call that could not
// be made, or at the function whose call had no memory, and the text
// printed before is not lost. A recursion that never ends must end so,
// never as a loop that never ends: DEEP's call is its last act.
TEST(ProgramChecks, DeepRecursionEndsWithMessage) {
  auto source = [](const char* locals) {
    return std::string(
               "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
               "THE STATEMENT SAYING \"before\" IS LABELED HELLO.\n"
               "THE STATEMENT CALLING DEEP IS LABELED GO.\n"
               "THE STATEMENT STATING GO, HELLO IS LABELED RUN.\n"
               "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
               "DEEP IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS DBODY.\n"
               "IT USES ") +
           locals +
           " LOCAL VARIABLES.\n"
           "THE STATEMENT CALLING DEEP IS LABELED AGAIN.\n"
           "THE STATEMENT GOING FROM AGAIN TO 0 IS LABELED D0.\n"
           "THE STATEMENT COMING FROM D0 IS LABELED DBODY.\n";
  };
  RunResult stack = compileAndRun(source("1"));
  EXPECT_EQ(stack.status, 1);
  EXPECT_EQ(stack.out, "before");
  EXPECT_EQ(stack.err,
            "p.qnt:9:1: runtime error: statement AGAIN of function DEEP calls DEEP: stack overflow: the calls nest "
            "too deep\n");

  RunResult memory = compileAndRun(source("1000000"), {}, "ulimit -v 300000; exec ./a");
  EXPECT_EQ(memory.status, 1);
  EXPECT_EQ(memory.out, "before");
  EXPECT_EQ(memory.err, "p.qnt:7:1: runtime error: function DEEP has no memory for the local variables of a call\n");
}

// MAIN says "before", then calls DEEP, of `locals` local variables, which
// calls itself without end; with `after`, DEEP says "after" once its call
// returns, so that no host compiler can turn the call into a jump.
std::string endlessRecursion(const std::string& locals, bool after) {
  std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"before\" IS LABELED HELLO.\n"
      "THE STATEMENT CALLING DEEP IS LABELED GO.\n"
      "THE STATEMENT STATING GO, HELLO IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
      "DEEP IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS DBODY.\n"
      "IT USES " + locals + " LOCAL VARIABLES.\n"
      "THE STATEMENT CALLING DEEP IS LABELED AGAIN.\n";
  if (!after)
    return source + "THE STATEMENT GOING FROM AGAIN TO 0 IS LABELED D0.\nTHE STATEMENT COMING FROM D0 IS LABELED DBODY.\n";
  return source +
         "THE STATEMENT SAYING \"after\" IS LABELED AFTER.\n"
         "THE STATEMENT STATING AFTER, AGAIN IS LABELED BOTH.\n"
         "THE STATEMENT GOING FROM BOTH TO 1 IS LABELED D0.\n"
         "THE STATEMENT COMING FROM D0 IS LABELED DBODY.\n";
}

constexpr char kDeepCallsDeep[] =
    "p.qnt:9:1: runtime error: statement AGAIN of function DEEP calls DEEP: stack overflow: the calls nest too deep\n";

// The slots of a call of more than 256 come from the heap; a recursion of
// such calls ends when they hold as much as the stack, with the message of
// the stack overflow, rather than when the memory runs out (or the system
// ends the program for lack of it). The memory limit lets a program that
// took more than that stop with a message of its own.
TEST(ProgramChecks, ARecursionOfSlotsOnTheHeapEndsAsOneOnTheStack) {
  for (const char* locals : {"256", "4999"}) {
    RunResult r = compileAndRun(endlessRecursion(locals, false), {}, "ulimit -v 3000000; exec ./a");
    EXPECT_EQ(r.status, 1) << locals;
    EXPECT_EQ(r.out, "before") << locals;
    EXPECT_EQ(r.err, kDeepCallsDeep) << locals;
  }
}

// A call of more slots than the stack would hold is not counted against
// it: called from a function whose slots are on the heap too, it runs.
TEST(ProgramChecks, ACallOfMoreSlotsThanTheStackHoldsRuns) {
  RunResult r = compileAndRun(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "IT USES 299 LOCAL VARIABLES.\n"
      "THE STATEMENT CALLING BIG IS LABELED GO.\n"
      "THE STATEMENT GOING FROM GO TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
      "BIG IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BBODY.\n"
      "IT USES 270000000 LOCAL VARIABLES.\n"
      "THE STATEMENT SAYING \"big\" IS LABELED HELLO.\n"
      "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED B0.\n"
      "THE STATEMENT COMING FROM B0 IS LABELED BBODY.\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "big");
  EXPECT_EQ(r.err, "");
}

// Where the program's own stack cannot be mapped, it runs on the system's,
// above whose end lie the environment and the arguments: however much of
// it they take, the recursion ends with the message.
TEST(ProgramChecks, ARecursionOnTheSystemStackEndsWithMessageWhateverTheEnvironment) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(endlessRecursion("1", true)));
  RunResult compiled = testing_support::run(quenthalExe(), {"p.qnt"}, dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  for (int kilobytes : {0, 600, 1500}) {
    // Variables of 100 KB each: no one string may be much larger.
    std::string run = "x=$(printf '%0100000d' 0); i=0; while [ $((i * 100)) -lt " + std::to_string(kilobytes) +
                      " ]; do export V$i=$x; i=$((i + 1)); done; ulimit -v 1000000; exec ./a";
    RunResult r = testing_support::run("/bin/sh", {"-c", run}, dir.path());
    EXPECT_EQ(r.status, 1) << kilobytes << " KB";
    EXPECT_EQ(r.out, "before") << kilobytes << " KB";
    EXPECT_EQ(r.err, kDeepCallsDeep) << kilobytes << " KB";
  }
}

// Output that cannot be written is an error, found at the end at the latest;
// a program that prints nothing loses nothing there.
TEST(ProgramChecks, UnwritableOutputFails) {
  struct Case {
    std::vector<std::string> statements;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {{"SAYING 1"}, 1, "p.qnt: runtime error: the output cannot be written: No space left on device\n"},
      {{"IGNORED IS NOT 1"}, 0, ""},
  };
  for (const Case& c : cases) {
    RunResult r = compileAndRun(program(c.statements), {}, "exec ./a >/dev/full");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// A STATING that reaches itself runs for ever in A.CPP, as a recursion of
// its statement methods: here it stops at the stack's end, at the STATING
// that ran itself once too often, the output before it kept.
TEST(ProgramChecks, AStatingThatReachesItselfStops) {
  RunResult r = compileAndRun(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"once\" IS LABELED HELLO.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED COUNT.\n"
      "THE STATEMENT STATING AGAIN, COUNT IS LABELED AGAIN.\n"
      "THE STATEMENT STATING AGAIN, HELLO IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "once");
  EXPECT_EQ(r.err,
            "p.qnt:4:1: runtime error: statement AGAIN of function MAIN runs statement AGAIN: stack overflow: the "
            "calls nest too deep\n");
}

// Two STATINGs that state each other, the first listed in two places: the
// stop names the STATING that ran the first once too often.
TEST(ProgramChecks, StatingsThatStateEachOtherStopAtTheOneThatRanTheOtherAgain) {
  RunResult r = compileAndRun(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"once\" IS LABELED HELLO.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED COUNT.\n"
      "THE STATEMENT STATING BACK, COUNT IS LABELED THERE.\n"
      "THE STATEMENT STATING THERE, COUNT IS LABELED BACK.\n"
      "THE STATEMENT STATING THERE, HELLO IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "once");
  EXPECT_EQ(r.err,
            "p.qnt:5:1: runtime error: statement BACK of function MAIN runs statement THERE: stack overflow: the "
            "calls nest too deep\n");
}

// A recursion that also calls functions that cannot reach themselves, and
// one through another function: every call checks the depth, and every
// round passes a call that checks the stack too, so each stops with a
// message at a call: the deepest, or one that checks the stack.
TEST(ProgramChecks, ARecursionThroughOtherFunctionsStops) {
  const std::string head =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"before\" IS LABELED HELLO.\n"
      "THE STATEMENT CALLING DEEP IS LABELED GO.\n"
      "THE STATEMENT STATING GO, HELLO IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  // C1 calls C2 ... C6 calls nothing, so that a call of C1 runs six deep.
  std::string chain;
  for (int k = 1; k <= 6; ++k) {
    std::string name = "C" + std::to_string(k);
    chain += name + " IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS " + name + "BODY.\n" +
             (k < 6 ? "THE STATEMENT CALLING C" + std::to_string(k + 1) : std::string("THE STATEMENT IGNORED IS + 1")) +
             " IS LABELED " + name + "GO.\nTHE STATEMENT GOING FROM " + name + "GO TO 1 IS LABELED " + name +
             "E0.\nTHE STATEMENT COMING FROM " + name + "E0 IS LABELED " + name + "BODY.\n";
  }
  auto deep = [](const std::string& calls) {
    return "DEEP IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS DBODY.\n" + calls +
           "THE STATEMENT STATING AGAIN, FIRST IS LABELED BOTH.\n"
           "THE STATEMENT GOING FROM BOTH TO 0 IS LABELED D0.\n"
           "THE STATEMENT COMING FROM D0 IS LABELED DBODY.\n";
  };
  auto stop = [](int line, const std::string& label, const std::string& function, const std::string& callee) {
    return "p.qnt:" + std::to_string(line) + ":1: runtime error: statement " + label + " of function " + function +
           " calls " + callee + ": stack overflow: the calls nest too deep\n";
  };
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> stops;  // where it may stop, as the stack or the depth runs out first
  };
  const Case cases[] = {
      {"calls itself and a chain",
       head + deep("THE STATEMENT CALLING C1 IS LABELED FIRST.\nTHE STATEMENT CALLING DEEP IS LABELED AGAIN.\n") + chain,
       {stop(30, "C5GO", "C5", "C6"), stop(9, "AGAIN", "DEEP", "DEEP"), stop(14, "C1GO", "C1", "C2")}},
      {"calls itself through OTHER",
       head + deep("THE STATEMENT CALLING C6 IS LABELED FIRST.\nTHE STATEMENT CALLING OTHER IS LABELED AGAIN.\n") +
           "OTHER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS OBODY.\n"
           "THE STATEMENT CALLING DEEP IS LABELED BACK.\n"
           "THE STATEMENT GOING FROM BACK TO 0 IS LABELED O0.\n"
           "THE STATEMENT COMING FROM O0 IS LABELED OBODY.\n" +
           chain,
       {stop(9, "AGAIN", "DEEP", "OTHER"), stop(14, "BACK", "OTHER", "DEEP")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = compileAndRun(c.source);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "before");
    EXPECT_NE(std::find(c.stops.begin(), c.stops.end(), r.err), c.stops.end()) << r.err;
  }
}

// More parameters than slots: A.CPP's copies would write past `lv`; the
// call stops at the function's declaration instead (QUENTHAL warns about it
// when it compiles).
TEST(ProgramChecks, AParameterWithoutASlotStops) {
  RunResult r = compileAndRun(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING 1 IS LABELED FIRST.\n"
      "THE STATEMENT CALLING THREE 1 2 3 IS LABELED CALL.\n"
      "THE STATEMENT STATING CALL, FIRST IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
      "THREE IS A FUNCTION OF 3 PARAMETERS THAT IMPLEMENTS TBODY.\n"
      "THE STATEMENT SAYING NOT 0 IS LABELED SAY.\n"
      "THE STATEMENT GOING FROM SAY TO 1 IS LABELED T0.\n"
      "THE STATEMENT COMING FROM T0 IS LABELED TBODY.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1 ");
  EXPECT_EQ(r.err, "p.qnt:7:1: runtime error: function THREE is called with 3 parameters but has only 1 "
                   "local-variable slot\n");
}

// Names of any length reach the message whole: a function and labels of a
// thousand letters, in a stop at a memory cell and at a jump.
TEST(ProgramChecks, LongNamesComeWhole) {
  const std::string f(1000, 'F'), s(1000, 'S'), g(1000, 'G'), t(1000, 'T');
  std::string source = f + " IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS " + t + ".\n"
                       "THE STATEMENT SAYING IGNORED IS LABELED " + s + ".\n"
                       "THE STATEMENT GOING FROM " + s + " TO 9 IS LABELED " + g + ".\n"
                       "THE STATEMENT COMING FROM " + g + " IS LABELED " + t + ".\n"
                       "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                       "THE STATEMENT CALLING " + f + " IS LABELED CALL.\n"
                       "THE STATEMENT GOING FROM CALL TO 1 IS LABELED E0.\n"
                       "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  RunResult r = compileAndRun(source);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "0 ");
  EXPECT_EQ(r.err, "p.qnt:3:1: runtime error: statement " + g + " of function " + f + " jumps to entry 9 of table " +
                       t + ", outside 0 to 1\n");
}

// A source deep in folders gives a message longer than a short buffer holds:
// it comes whole, each check alike.
TEST(ProgramChecks, ALongSourcePathComesWhole) {
  struct Case {
    std::vector<std::string> statements;
    const char* tail;
  };
  const Case cases[] = {
      {{"SAYING NOT 3"}, ":3:1: runtime error: statement S0 of function MAIN uses local variable 3, outside 0 to 2\n"},
      {{"IGNORED IS NOT 5", "IGNORED IS / 0"}, ":4:1: runtime error: statement S1 of function MAIN divides 5 by zero\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string path;
    for (int i = 0; i < 6; ++i) path += std::string(200, 'd') + "/";
    std::filesystem::create_directories(dir / path);
    path += "p.qnt";
    writeFile(dir / path, utf16le(program(c.statements)));
    RunResult compiled = testing_support::run(quenthalExe(), {path}, dir.path());
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    RunResult r = testing_support::run(dir / "a", {}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path + c.tail);
  }
}

}  // namespace
