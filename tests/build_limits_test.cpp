// What a source may make the build cost grows with its size: parameters,
// which cost the host compiler about the square of their number per
// function and per call, are held to a budget of parameter pairs, and past
// it nothing is written. And the STATINGs that reach themselves, which can
// only stop with the stack overflow, are told before anything runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "frontend/analysis.h"
#include "frontend/build_limits.h"
#include "frontend/parser.h"
#include "test_support.h"

namespace {

using testing_support::utf16;

struct Told {
  std::string limits;    // "error: ..." lines of the findings past a limit
  std::string warnings;  // "s.qnt:LINE:COLUMN: warning: ..." first lines
  bool beyondLimits = false;
};

Told analyzed(const std::string& source) {
  std::u16string text = utf16(source);
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  frontend::Analysis analysis = frontend::analyze(program, text);
  frontend::SourceLines lines(text);
  Told told;
  told.beyondLimits = analysis.beyondLimits();
  for (const frontend::Finding& finding : analysis.findings) {
    if (finding.beyondLimit) told.limits += frontend::findingLine(finding);
    if (finding.severity != frontend::Finding::Severity::Warning) continue;
    std::string text = frontend::findingText("s.qnt", lines, finding);
    told.warnings += text.substr(0, text.find('\n') + 1);
  }
  return told;
}

// The size of the source the test's text becomes: the mark, then UTF-16.
std::string bytesOf(const std::string& source) { return std::to_string(2 + 2 * utf16(source).size()); }

std::string grouped(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

const std::string kMain =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
    "THE STATEMENT GOING FROM R TO 0 IS LABELED E.\n"
    "THE STATEMENT COMING FROM E IS LABELED BODY.\n";

std::string function(const std::string& name, int parameters, int locals) {
  return name + " IS A FUNCTION OF " + std::to_string(parameters) + " PARAMETERS THAT IMPLEMENTS T.\nIT USES " +
         std::to_string(locals) + " LOCAL VARIABLES.\nTHE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
         "THE STATEMENT GOING FROM R TO 0 IS LABELED E.\nTHE STATEMENT COMING FROM E IS LABELED T.\n";
}

std::string calling(const std::string& name, int arguments) {
  std::string out = "THE STATEMENT CALLING " + name;
  for (int i = 0; i < arguments; ++i) out += " 1";
  return out + " IS LABELED C.\n";
}

// A text of `units` units, which costs the build next to nothing: what
// makes a source large without parameters.
std::string padding(size_t units) {
  return "PAD IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\nTHE STATEMENT SAYING \"" + std::string(units, 'x') +
         "\" IS LABELED S.\nTHE STATEMENT GOING FROM S TO 0 IS LABELED E.\nTHE STATEMENT COMING FROM E IS LABELED T.\n";
}

TEST(BuildLimits, TheBudgetGrowsWithTheSource) {
  EXPECT_EQ(frontend::parametersAllowed(0), 512);
  EXPECT_EQ(frontend::parametersAllowed(1023), 512);
  // 1,000 parameters need 1,000,000 pairs: 721 KiB of source.
  EXPECT_EQ(frontend::parametersAllowed(721 * 1024 - 1), 999);
  EXPECT_EQ(frontend::parametersAllowed(721 * 1024), 1000);
  EXPECT_EQ(frontend::parametersAllowed(uint64_t{4} << 30), 65'537);
}

// Each case: the source, then the limit error it gets ("" for none); the
// byte counts are filled in for "{B}".
TEST(BuildLimits, ParametersAreHeldToThePairsOfTheSourcesSize) {
  std::string tenThousand = kMain + function("F", 10'000, 10'000);
  std::string tenOfThem = kMain;
  for (int i = 0; i < 10; ++i) tenOfThem += function("F" + std::to_string(i), 10'000, 10'000);
  std::string twoOf400 = kMain + function("F", 400, 400) + function("G", 400, 400);
  std::string called = kMain + function("F", 500, 500) + "G IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n" +
                       calling("F", 500) + "THE STATEMENT GOING FROM C TO 0 IS LABELED E.\n"
                       "THE STATEMENT COMING FROM E IS LABELED T.\n";
  struct {
    const char* name;
    std::string source;
    std::string error;
  } kCases[] = {
      {"the issue's 632 bytes", tenThousand,
       "error: function F declares 10,000 parameters, past the limit of 512 for a source of {B} bytes\n"},
      {"ten such, told once", tenOfThem,
       "error: function F0 declares 10,000 parameters, past the limit of 515 for a source of {B} bytes\n"},
      {"512 fit any source", kMain + function("F", 512, 512), ""},
      {"each fits, both do not", twoOf400,
       "error: function G declares 400 parameters, which bring the parameter pairs of the program to 320,000, past "
       "the limit of 263,168 for a source of {B} bytes\n"},
      {"a call costs a third more", called,
       "error: in function G, statement C passes 500 arguments, which bring the parameter pairs of the program to "
       "333,333, past the limit of 265,216 for a source of {B} bytes\n"},
      // A call that cannot compile costs the host compiler nothing.
      {"an undeclared callee", kMain + "G IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\n" + calling("H", 5'000) +
                                   "THE STATEMENT GOING FROM C TO 0 IS LABELED E.\nTHE STATEMENT COMING FROM E IS "
                                   "LABELED T.\n",
       ""},
      {"1,000 in 721 KiB", kMain + function("F", 1'000, 1'000) + padding(721 * 512), ""},
      {"1,000 in 720 KiB", kMain + function("F", 1'000, 1'000) + padding(720 * 512 - 600),
       "error: function F declares 1,000 parameters, past the limit of 999 for a source of {B} bytes\n"},
  };
  for (const auto& c : kCases) {
    std::string error = c.error;
    if (size_t at = error.find("{B}"); at != std::string::npos) error.replace(at, 3, grouped(bytesOf(c.source)));
    Told told = analyzed(c.source);
    EXPECT_EQ(told.limits, error) << c.name;
    EXPECT_EQ(told.beyondLimits, !error.empty()) << c.name;
  }
}

// Entries multiply only where a label is borne twice; then they are held
// to 65,536 and one per byte of the source, all tables together.
TEST(BuildLimits, TableEntriesAreHeldToTheSourcesSize) {
  auto program = [](int bearers, int listed) {
    std::string source =
        "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT THAT RETURNS 0 IS LABELED R.\n";
    for (int i = 0; i < bearers; ++i) source += "THE STATEMENT GOING FROM R TO 0 IS LABELED E.\n";
    source += "THE STATEMENT COMING FROM E";
    for (int i = 1; i < listed; ++i) source += ", E";
    return source + " IS LABELED BODY.\n";
  };
  std::string refused = program(100, 1'000);  // 100,000 entries
  EXPECT_EQ(analyzed(refused).limits,
            "error: in function MAIN, table BODY brings the entries of all tables to 100,000, past the limit of " +
                grouped(std::to_string(65'536 + std::stoll(bytesOf(refused)))) + " for a source of " +
                grouped(bytesOf(refused)) + " bytes\n");
  Told taken = analyzed(program(60, 1'000));  // 60,000
  EXPECT_EQ(taken.limits, "");
  EXPECT_FALSE(taken.beyondLimits);
}

TEST(BuildLimits, TellsEachStatingThatReachesItself) {
  std::string ring = kMain;
  for (int i = 0; i < 20; ++i)
    ring += "THE STATEMENT STATING L" + std::to_string((i + 1) % 20) + " IS LABELED L" + std::to_string(i) + ".\n";
  struct {
    const char* name;
    std::string source;
    std::string warnings;
  } kCases[] = {
      {"itself", kMain + "THE STATEMENT STATING R, X IS LABELED X.\n",
       "s.qnt:5:39: warning: in function MAIN, statement X states itself: when it runs, it can only stop with "
       "\"stack overflow: the calls nest too deep\"\n"},
      // Told once, at the earliest; X2 only leads into the cycle.
      {"through others",
       kMain + "THE STATEMENT STATING R, Y IS LABELED X2.\nTHE STATEMENT STATING Y IS LABELED X.\n"
               "THE STATEMENT STATING R, Z IS LABELED Y.\nTHE STATEMENT STATING X, R IS LABELED Z.\n",
       "s.qnt:6:36: warning: in function MAIN, statement X states itself through Y, then Z: when it runs, it can "
       "only stop with \"stack overflow: the calls nest too deep\"\n"},
      {"the shortest way back", kMain + "THE STATEMENT STATING A, B IS LABELED X.\nTHE STATEMENT STATING X IS "
                                        "LABELED A.\nTHE STATEMENT STATING A IS LABELED B.\n",
       "s.qnt:5:39: warning: in function MAIN, statement X states itself through A: when it runs, it can only stop "
       "with \"stack overflow: the calls nest too deep\"\n"},
      {"two cycles", kMain + "THE STATEMENT STATING B IS LABELED A.\nTHE STATEMENT STATING A IS LABELED B.\n"
                             "THE STATEMENT STATING C IS LABELED C.\n",
       "s.qnt:5:36: warning: in function MAIN, statement A states itself through B: when it runs, it can only stop "
       "with \"stack overflow: the calls nest too deep\"\n"
       "s.qnt:7:36: warning: in function MAIN, statement C states itself: when it runs, it can only stop with "
       "\"stack overflow: the calls nest too deep\"\n"},
      {"a long one, named in part", ring,
       "s.qnt:5:37: warning: in function MAIN, statement L0 states itself through L1, then L2, then L3, then L4, "
       "then L5, then L6, then L7, then L8, then 11 others: when it runs, it can only stop with \"stack overflow: "
       "the calls nest too deep\"\n"},
      // No cycle: a chain, a STATING of what is no STATING, one of a table,
      // labels that are not there, another function's label of the same name.
      {"none", kMain + "THE STATEMENT STATING B, R IS LABELED A.\nTHE STATEMENT STATING R, R IS LABELED B.\n"
                       "THE STATEMENT STATING NOBODY IS LABELED N.\n"
                       "G IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS T.\nTHE STATEMENT STATING A IS LABELED X.\n"
                       "THE STATEMENT THAT RETURNS 0 IS LABELED A.\nTHE STATEMENT GOING FROM X TO 0 IS LABELED E.\n"
                       "THE STATEMENT COMING FROM E IS LABELED T.\n",
       ""},
  };
  for (const auto& c : kCases) {
    Told told = analyzed(c.source);
    std::string warnings;
    for (size_t at = 0; at < told.warnings.size();) {
      size_t end = told.warnings.find('\n', at) + 1;
      std::string line = told.warnings.substr(at, end - at);
      if (line.find("states itself") != std::string::npos) warnings += line;
      at = end;
    }
    EXPECT_EQ(warnings, c.warnings) << c.name;
    EXPECT_FALSE(told.beyondLimits) << c.name;
  }
}

// A chain of 300,000 STATINGs, the last stating the first: found without a
// frame per STATING, and told once.
TEST(BuildLimits, FindsACycleOfManyStatingsWithoutRecursion) {
  const int kCount = 300'000;
  std::string source = kMain;
  for (int i = 0; i < kCount; ++i)
    source += "THE STATEMENT STATING S" + std::to_string((i + 1) % kCount) + " IS LABELED S" + std::to_string(i) + ".\n";
  Told told = analyzed(source);
  EXPECT_EQ(told.warnings,
            "s.qnt:5:37: warning: in function MAIN, statement S0 states itself through S1, then S2, then S3, then "
            "S4, then S5, then S6, then S7, then S8, then 299,991 others: when it runs, it can only stop with "
            "\"stack overflow: the calls nest too deep\"\n");
}

}  // namespace

namespace {

// STATINGs that each state the four before them run 4^n statements, so the
// host program cannot write them all out: what it writes of them stays
// within a bounded multiple of the source.
TEST(BuildLimits, StatingsThatStateEachOtherWriteABoundedHostProgram) {
  std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\n";
  std::vector<std::string> names{"INC", "Z", "INC", "Z"};
  for (int i = 0; i < 60; ++i) {
    std::string list;
    for (size_t k = names.size() - 4; k < names.size(); ++k) list += (list.empty() ? "" : ", ") + names[k];
    names.push_back("S" + std::to_string(i));
    source += "THE STATEMENT STATING " + list + " IS LABELED " + names.back() + ".\n";
  }
  source += "THE STATEMENT STATING Z, S59 IS LABELED RUN.\n"
            "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
            "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  testing_support::ScratchDir dir;
  std::string bytes = testing_support::utf16le(source);
  testing_support::writeFile(dir / "p.qnt", bytes);
  std::filesystem::create_directory(dir / "host");
  testing_support::ScopedEnv units{{"QUENTHAL_UNITS", "1"}};
  testing_support::RunResult r =
      testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"--keep-host", (dir / "host").string(), "p.qnt"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  uintmax_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "host")) written += entry.file_size();
  // 7.8 MB, a thousand times the source, before the STATINGs' items were
  // counted against the budget; about 120 times then; 3 times since each
  // STATING listed in several places is written once.
  EXPECT_LT(written, 200 * bytes.size());
}

}  // namespace

namespace {

// The host program's units of `source`, one after another.
// The functions a host program defines, behind the runtime's interface
// (whose own inline checks are none of the program's): each a line that
// opens a body and begins as a function does.
size_t hostFunctions(const std::string& host) {
  size_t from = host.find("#define QUENTHAL_PROGRAM_INTERFACE_H");
  from = from == std::string::npos ? 0 : host.find("\n#endif", from);
  size_t n = 0;
  for (size_t at = from == std::string::npos ? 0 : from, end; at < host.size(); at = end + 1) {
    end = host.find('\n', at);
    if (end == std::string::npos) end = host.size();
    std::string_view line(host.data() + at, end - at);
    if ((line.starts_with("static ") || line.starts_with("void ")) && line.ends_with(") {")) ++n;
  }
  return n;
}

std::string hostProgramOf(const std::string& source) {
  testing_support::ScratchDir dir;
  testing_support::writeFile(dir / "p.qnt", testing_support::utf16le(source));
  std::filesystem::create_directory(dir / "host");
  testing_support::ScopedEnv units{{"QUENTHAL_UNITS", "1"}};
  testing_support::RunResult r =
      testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"--keep-host", (dir / "host").string(), "p.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::string text;
  for (int unit = 0; std::filesystem::exists(dir / "host" / ("u" + std::to_string(unit) + ".cpp")); ++unit)
    text += testing_support::readFile(dir / "host" / ("u" + std::to_string(unit) + ".cpp"));
  return text;
}

size_t occurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

std::string repeated(const std::string& item, int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? ", " : "") + item;
  return list;
}

// A function F of n parameters, for the CALLINGs of n arguments.
std::string functionOf(int n) {
  return "F IS A FUNCTION OF " + std::to_string(n) + " PARAMETERS THAT IMPLEMENTS FB.\nIT USES " +
         std::to_string(n) + " LOCAL VARIABLES.\nTHE STATEMENT THAT RETURNS 0 IS LABELED FZ.\n"
         "THE STATEMENT GOING FROM FZ TO 1 IS LABELED FE.\nTHE STATEMENT COMING FROM FE IS LABELED FB.\n";
}

const std::string kMainHead = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
const std::string kMainTail =
    "THE STATEMENT GOING FROM S TO 1 IS LABELED E.\nTHE STATEMENT COMING FROM E IS LABELED BODY.\n";

// Statements listed many times, each shape at a size n: its host program
// grows with the source at a few bytes per byte, as an ordinary program's
// does, however often the statements are listed. `once` is a piece of the
// code that a statement listed n times must write only once.
TEST(BuildLimits, StatementsListedManyTimesWriteAHostProgramThatGrowsWithTheSource) {
  struct Shape {
    const char* name;
    std::function<std::string(int)> source;
    std::function<std::string(int)> once;
  };
  auto letters = [](int n) { return std::string(static_cast<size_t>(40 * n), 'x'); };
  const Shape kShapes[] = {
      {"a CALLING of n arguments listed n times",
       [](int n) {
         std::string args;
         for (int i = 0; i < n; ++i) args += " " + std::to_string(i + 1000);
         return functionOf(n) + kMainHead + "THE STATEMENT CALLING F" + args + " IS LABELED C.\n" +
                "THE STATEMENT STATING " + repeated("C", n) + " IS LABELED S.\n" + kMainTail;
       },
       [](int n) { return "= " + std::to_string(n + 999) + ";"; }},
      {"a CALLING of n arguments run by n entries",
       [](int n) {
         std::string args, entries, list;
         for (int i = 0; i < n; ++i) {
           args += " " + std::to_string(i + 1000);
           entries += "THE STATEMENT GOING FROM C TO 0 IS LABELED E" + std::to_string(i) + ".\n";
           list = "E" + std::to_string(i) + (i ? ", " : "") + list;
         }
         return functionOf(n) + kMainHead + "THE STATEMENT CALLING F" + args + " IS LABELED C.\n" + entries +
                "THE STATEMENT COMING FROM " + list + " IS LABELED BODY.\n";
       },
       [](int n) { return "= " + std::to_string(n + 999) + ";"; }},
      {"a text of 40n letters listed n times",
       [&](int n) {
         return kMainHead + "THE STATEMENT SAYING \"" + letters(n) + "\" IS LABELED T.\n" +
                "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT STATING Z, " + repeated("T", n) +
                " IS LABELED S.\n" + kMainTail;
       },
       letters},
      {"a text listed once by a STATING listed n times",
       [&](int n) {
         return kMainHead + "THE STATEMENT SAYING \"" + letters(n) + "\" IS LABELED T.\n" +
                "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT STATING Z, T IS LABELED U.\n" +
                "THE STATEMENT STATING Z, " + repeated("U", n) + " IS LABELED S.\n" + kMainTail;
       },
       letters},
      {"a chain of n STATINGs that each state the next twice",
       [](int n) {
         std::string chain;
         for (int i = 0; i < n; ++i) {
           std::string next = i + 1 < n ? "L" + std::to_string(i + 1) : "INC";
           chain += "THE STATEMENT STATING " + next + ", " + next + " IS LABELED L" + std::to_string(i) + ".\n";
         }
         return kMainHead + "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n" + chain +
                "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT STATING Z, L0 IS LABELED S.\n" +
                kMainTail;
       },
       nullptr},
  };
  // An ordinary program writes less than a byte of host program per byte
  // of source, a CALLING's arguments about 7; the copies wrote 20 to 240.
  constexpr double kBytesPerByte = 10;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const int n = 25;
    std::string small = shape.source(n), large = shape.source(4 * n);
    std::string smallHost = hostProgramOf(small), largeHost = hostProgramOf(large);
    // UTF-16: two bytes a character.
    double grown = static_cast<double>(largeHost.size() - smallHost.size()) / (2.0 * (large.size() - small.size()));
    EXPECT_LT(grown, kBytesPerByte) << smallHost.size() << " and " << largeHost.size() << " bytes";
    if (shape.once) {
      EXPECT_EQ(occurrences(largeHost, shape.once(4 * n)), 1u);
    }
  }
}

// The host compiler pays for each function of the host program about as
// much as for several KB of ordinary source: a chain of STATINGs that each
// state the next twice has at most one function per STATING (each written
// once, called from both places), never one per place it is run from.
TEST(BuildLimits, AChainOfStatingsHasAtMostOneHostFunctionEach) {
  auto chain = [](int n) {
    std::string links;
    for (int i = 0; i < n; ++i) {
      std::string next = i + 1 < n ? "L" + std::to_string(i + 1) : "INC";
      links += "THE STATEMENT STATING " + next + ", " + next + " IS LABELED L" + std::to_string(i) + ".\n";
    }
    return kMainHead + "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n" + links +
           "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT STATING Z, L0 IS LABELED S.\n" + kMainTail;
  };
  for (int n : {10, 100, 400}) {
    SCOPED_TRACE(n);
    std::string host = hostProgramOf(chain(n));
    size_t functions = hostFunctions(host);
    // u_MAIN, and one for each of the n STATINGs at most.
    EXPECT_LE(functions, static_cast<size_t>(n) + 1);
    EXPECT_GE(functions, 1u);
  }
}

// However many STATINGs are listed in several places, in one function or
// spread over many, the host program's functions stay as many: past a few
// the STATINGs are rows of a table that one loop of their function runs.
TEST(BuildLimits, StatingsListedInSeveralPlacesAddNoHostFunctionsPastAFew) {
  // `functions` source functions, each a chain of `n` STATINGs that each
  // state the next twice, MAIN calling them all.
  auto chains = [](int functions, int n) {
    std::string source, calls, list;
    for (int f = 0; f < functions; ++f) {
      std::string name = "F" + std::to_string(f);
      source += name + " IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n";
      for (int i = 0; i < n; ++i) {
        std::string next = i + 1 < n ? "L" + std::to_string(i + 1) : "INC";
        source += "THE STATEMENT STATING " + next + ", " + next + " IS LABELED L" + std::to_string(i) + ".\n";
      }
      source += "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT STATING Z, L0 IS LABELED S.\n" + kMainTail;
      calls += "THE STATEMENT CALLING " + name + " IS LABELED C" + std::to_string(f) + ".\n";
      list = "C" + std::to_string(f) + (f ? ", " : "") + list;
    }
    return source + kMainHead + calls + "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\n" +
           "THE STATEMENT STATING Z, " + list + " IS LABELED S.\n" + kMainTail;
  };
  struct Shape {
    const char* name;
    int functions, n;
  };
  const Shape shapes[] = {{"one function", 1, 300}, {"forty functions", 40, 20}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    size_t few = hostFunctions(hostProgramOf(chains(shape.functions, shape.n)));
    size_t many = hostFunctions(hostProgramOf(chains(shape.functions, 4 * shape.n)));
    EXPECT_GT(few, static_cast<size_t>(shape.functions));
    EXPECT_LE(many, few);
  }
}

// Where the parse stops early, A.CPP is made of what it read, and the
// messages of every item read on past the stop. Both come from the one
// reading: a count past the limit that held at the stop is told and keeps
// A.CPP from being written, however a later IT USES replaces it, and one
// past the limit after the stop keeps it from being written as it is told.
TEST(BuildLimits, WhatIsToldPastAStopDecidesWhatIsWritten) {
  const std::string head = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
  const std::string body = "THE STATEMENT COMING FROM NONE IS LABELED BODY.\n";
  const std::string past = "s.qnt:%d:9: error: function MAIN declares 2147483647 local variables, past the limit of "
                           "2,147,483,646\n";
  auto at = [&](int line) {
    std::string out = past;
    out.replace(out.find("%d"), 2, std::to_string(line));
    return out;
  };
  struct {
    const char* name;
    std::string before, after;  // the counts before and after the stray "."
    std::string limitTold;      // the first line of the error past the limit, or empty
  } kCases[] = {
      {"PastTheLimitAtTheStop", "2147483647 LOCAL VARIABLES", "1 LOCAL VARIABLE", at(3)},
      {"PastTheLimitAfterTheStop", "1 LOCAL VARIABLE", "2147483647 LOCAL VARIABLES", at(5)},
      {"WithinTheLimitOnBothSides", "1 LOCAL VARIABLE", "2 LOCAL VARIABLES", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string rest = "\n.\nIT USES " + c.after + ".\n";
    testing_support::ScratchDir dir;
    testing_support::writeFile(dir / "s.qnt", testing_support::utf16le(head + body + "IT USES " + c.before + "." + rest));
    testing_support::RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"s.qnt"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "END OF CODE: \"" + rest + "\"\r\n");
    // The stray "." is told in every case; it stops the parse.
    EXPECT_NE(r.err.find("s.qnt:4:1: error: expected "), std::string::npos) << r.err;
    if (c.limitTold.empty()) {
      EXPECT_EQ(r.err.find("past the limit"), std::string::npos) << r.err;
      EXPECT_TRUE(std::filesystem::exists(dir / "A.CPP")) << "an error leaves A.CPP to look into";
    } else {
      EXPECT_NE(r.err.find(c.limitTold), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("past the limit"), r.err.rfind("past the limit")) << "told once: " << r.err;
      EXPECT_FALSE(std::filesystem::exists(dir / "A.CPP")) << "past a limit nothing is written";
    }
  }
}

}  // namespace
