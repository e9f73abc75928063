// A program built as several units behaves exactly as the one-unit build:
// the same messages at compile time, the same output, stop messages and exit
// status when it runs. And the build's own settings, and the files of the
// build runner, which no way of ending leaves behind.

#include "build_config.h"
#include "build_runner/build_runner.h"
#include "codegen/host_program.h"
#include "platform/build_settings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

TEST(BuildSettings, ParseCount) {
  struct Case {
    const char* text;
    std::optional<size_t> count;
  };
  const Case cases[] = {{"1", 1},           {"15", 15},         {"1024", 1024},     {"0008", 8},
                        {"0", std::nullopt}, {"1025", std::nullopt}, {"", std::nullopt},
                        {"-3", std::nullopt}, {"+3", std::nullopt},  {" 4", std::nullopt},
                        {"4 ", std::nullopt}, {"4x", std::nullopt},  {"0x10", std::nullopt},
                        {"99999999999999999999", std::nullopt},
                        // By value, whatever the zeros in front.
                        {"00001", 1}, {"000000000000000000001024", 1024}, {"0000", std::nullopt},
                        {"000000000000000000001025", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(platform::parseCount(c.text), c.count) << '"' << c.text << '"';
}

TEST(BuildSettings, ParseLauncher) {
  struct Case {
    const char* text;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"", {}},
      {"ccache", {"ccache"}},
      {"/usr/bin/distcc", {"/usr/bin/distcc"}},
      {"ccache;distcc", {"ccache", "distcc"}},
      {";env;;A=1 B;", {"env", "A=1 B"}},  // spaces belong to the item
  };
  for (const Case& c : cases) EXPECT_EQ(build_runner::parseLauncher(c.text), c.argv) << '"' << c.text << '"';
}

TEST(BuildSettings, UnitCount) {
  struct Case {
    size_t statements, jobs, units, expected;
  };
  const Case cases[] = {
      {100, 15, 0, 1},     // small: one unit, as always
      {199, 15, 0, 1},
      {200, 15, 0, 4},
      {10000, 15, 0, 15},  // never more than the jobs
      {10000, 1, 0, 1},
      {300, 2, 0, 2},
      {10, 15, 6, 6},      // asked for: as asked
      {10000, 15, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codegen::HostProgram::plannedUnits(c.statements, c.jobs, c.units), c.expected)
        << c.statements << " statements, " << c.jobs << " jobs, " << c.units << " units";
  }
}

// The linker is chosen by the objects' size, and the link is lean unless
// the user's own flags reach it.
TEST(BuildSettings, FirstLink) {
  const long long from = build_runner::kFastLinkFrom;
  const std::string small = build_runner::smallLinker(), fast = build_runner::fastLinker();
  struct Case {
    long long bytes;
    const char* cxxflags;
    const char* ldflags;
    std::string linker;
    bool lean;
  };
  const Case cases[] = {
      {0, "", "", small, true},
      {from - 1, "", "", small, true},
      {from, "", "", fast, true},
      {from * 8, "", "", fast, true},
      {0, "-g", "", small, false},
      {from, "", "-Wl,-Map=x.map", fast, false},
      {0, "  ", " ", small, true},  // blanks give no flag
  };
  for (const Case& c : cases) {
    ts::ScopedEnv env{{"QUENTHAL_CXXFLAGS", c.cxxflags}, {"QUENTHAL_LDFLAGS", c.ldflags}};
    build_runner::LinkChoice got = build_runner::firstLink(c.bytes);
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, '" + c.cxxflags + "', '" + c.ldflags + "'");
    EXPECT_EQ(got.linker, c.linker);
    EXPECT_EQ(got.lean, c.lean);
    std::vector<std::string> args = build_runner::linkArguments({"u0.o"}, "a.linked", got);
    bool leanArgs = std::find(args.begin(), args.end(), "-nodefaultlibs") != args.end();
    EXPECT_EQ(leanArgs, c.lean);
    EXPECT_EQ(std::find(args.begin(), args.end(), "-lc") != args.end(), c.lean);
  }
  // The whole default link names no linker and keeps every library.
  std::vector<std::string> whole = build_runner::linkArguments({"u0.o"}, "a.linked", {});
  for (const std::string& arg : whole) {
    EXPECT_FALSE(arg.starts_with("-fuse-ld=")) << arg;
    EXPECT_NE(arg, "-nodefaultlibs");
  }
}

fs::path clExe() { return ts::layoutUnder(ts::buildDir()).compileStep; }

// A launcher that notes each compile in the file COUNT_COMPILES_FILE names,
// then runs it.
fs::path countingLauncher(const ts::ScratchDir& dir) {
  fs::path script = dir / "count-compiles";
  // Its variable is named after it, as the compiler's environment keeps a
  // launcher's own variables only.
  ts::writeFile(script, "#!/bin/sh\necho \"$*\" >> \"$COUNT_COMPILES_FILE\"\nexec \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

size_t linesIn(const fs::path& file) {
  if (!fs::exists(file)) return 0;
  std::string text = ts::readFile(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// FUNCTIONS functions of STEPS statements each, which each print what their
// steps make of their argument, all called by MAIN: a program that any
// split deals out over many units.
struct Generated {
  std::string source;
  std::string output;
};

Generated manyFunctions(int functions, int steps) {
  Generated g;
  const char* ops[] = {"+", "-", "*"};
  for (int f = 0; f < functions; ++f) {
    std::string name = "F" + std::to_string(f);
    g.source += name + " IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS BODY.\nIT USES 1 LOCAL VARIABLE.\n";
    g.source += "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED S0.\n";
    uint32_t value = static_cast<uint32_t>(f);
    std::string listed;
    for (int s = 1; s <= steps; ++s) {
      int op = (s + f) % 3, operand = (s * 7 + f) % 13 + 1;
      g.source += "THE STATEMENT IGNORED IS " + std::string(ops[op]) + " " + std::to_string(operand) +
                  " IS LABELED S" + std::to_string(s) + ".\n";
      uint32_t b = static_cast<uint32_t>(operand);
      value = op == 0 ? value + b : op == 1 ? value - b : value * b;
      listed = "S" + std::to_string(s) + ", " + listed;
    }
    g.source += "THE STATEMENT SAYING IGNORED IS LABELED SAY.\n"
                "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
                "THE STATEMENT STATING YIELDZERO, SAY, " + listed + "S0 IS LABELED RUN.\n"
                "THE STATEMENT GOING FROM RUN TO 1 IS LABELED ENTRY0.\n"
                "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";
    g.output += std::to_string(static_cast<int32_t>(value)) + " ";
  }
  g.source += "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
  std::string calls;
  for (int f = 0; f < functions; ++f) {
    g.source += "THE STATEMENT CALLING F" + std::to_string(f) + " " + std::to_string(f) +
                " IS LABELED C" + std::to_string(f) + ".\n";
    calls = "C" + std::to_string(f) + ", " + calls;
  }
  g.source += "THE STATEMENT SAYING 10 AS CHAR IS LABELED SAYLF.\n"
              "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
              "THE STATEMENT STATING YIELDZERO, SAYLF, " + calls.substr(0, calls.size() - 2) +
              " IS LABELED RUN.\n"
              "THE STATEMENT GOING FROM RUN TO 1 IS LABELED ENTRY0.\n"
              "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";
  g.output += "\n";
  return g;
}

// Stops at run time on a cell of m out of bounds.
constexpr std::string_view kStopsAtRunTime =
    "HELPER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
    "THE STATEMENT GOING FROM YIELDZERO TO 1 IS LABELED ENTRY0.\n"
    "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n"
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING 65 AS CHAR IS LABELED SAYA.\n"
    "THE STATEMENT IGNORED IS NOT 5000 IS LABELED FAR.\n"
    "THE STATEMENT SAYING NOTHING IS LABELED SAYFAR.\n"
    "THE STATEMENT CALLING HELPER IS LABELED CALLHELPER.\n"
    "THE STATEMENT STATING SAYFAR, FAR, CALLHELPER, SAYA IS LABELED RUN.\n"
    "THE STATEMENT GOING FROM RUN TO 1 IS LABELED ENTRY0.\n"
    "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";

// Calls a function that no one defines: the host compiler's error.
constexpr std::string_view kFailsToCompile =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT CALLING NOWHERE 1 IS LABELED CALLNOWHERE.\n"
    "THE STATEMENT GOING FROM CALLNOWHERE TO 1 IS LABELED ENTRY0.\n"
    "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n"
    "HELPER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.\n"
    "THE STATEMENT GOING FROM YIELDZERO TO 1 IS LABELED ENTRY0.\n"
    "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";

struct Outcome {
  ts::RunResult compile, program;
  size_t compiles = 0;  // host-compiler calls through the launcher
};

Outcome build(const std::string& sourceBytes, const char* units, bool launcher, std::string_view input) {
  ts::ScratchDir dir;
  ts::writeFile(dir / "source.qnt", sourceBytes);
  std::string script = countingLauncher(dir).string(), compiles = (dir / "compiles").string();
  ts::ScopedEnv env{{"QUENTHAL_UNITS", units},
                    {"QUENTHAL_CXX_LAUNCHER", launcher ? script.c_str() : ""},
                    {"COUNT_COMPILES_FILE", compiles.c_str()},
                    // A stack trace (which the sanitizer run asks for) names
                    // addresses and folders that differ from build to build.
                    {"UBSAN_OPTIONS", nullptr}};
  Outcome o;
  o.compile = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
  if (fs::exists(dir / "a")) o.program = ts::run(dir / "a", {}, dir.path(), input);
  o.compiles = linesIn(compiles);
  return o;
}

void expectSame(const Outcome& one, const Outcome& split) {
  EXPECT_EQ(split.compile.status, one.compile.status);
  EXPECT_EQ(split.compile.out, one.compile.out);
  EXPECT_EQ(split.compile.err, one.compile.err);
  EXPECT_EQ(split.program.status, one.program.status);
  EXPECT_EQ(split.program.out, one.program.out);
  EXPECT_EQ(split.program.err, one.program.err);
}

// A launcher named by a relative path is the one in the working folder,
// though the compiles run in a folder of their own.
TEST(LauncherBuild, ARelativePathIsFoundInTheWorkingFolder) {
  ts::ScratchDir dir;
  ts::writeFile(dir / "source.qnt", ts::utf16le(manyFunctions(3, 20).source));
  fs::create_directory(dir / "tools");
  fs::rename(countingLauncher(dir), dir / "tools" / "count-compiles");
  std::string compiles = (dir / "compiles").string();
  ts::ScopedEnv env{{"QUENTHAL_UNITS", "2"},
                    {"QUENTHAL_CXX_LAUNCHER", "tools/count-compiles"},
                    {"COUNT_COMPILES_FILE", compiles.c_str()}};
  ts::RunResult r = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(linesIn(compiles), 2u);
}

TEST(SplitBuild, BehavesAsTheOneUnitBuild) {
  struct Case {
    std::string name;
    std::string source;  // UTF-16LE
    std::string input;
  };
  std::vector<Case> cases;
  for (const char* sample : {"hello", "fizzbuzz", "factorial", "echo", "primes", "quicksort"}) {
    fs::path path = ts::testsDir().parent_path() / "samples" / sample / (std::string(sample) + ".qnt");
    cases.push_back({sample, ts::readFile(path), "some input\n"});
  }
  cases.push_back({"stops at run time", ts::utf16le(kStopsAtRunTime), ""});
  cases.push_back({"fails to compile", ts::utf16le(kFailsToCompile), ""});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome one = build(c.source, "1", false, c.input);
    ASSERT_EQ(one.compile.status == 0, c.name != "fails to compile") << one.compile.err;
    for (bool launcher : {false, true}) {
      SCOPED_TRACE(launcher ? "through a launcher" : "without launcher");
      Outcome split = build(c.source, "4", launcher, c.input);
      expectSame(one, split);
      // A program that would not compile is stopped by the analysis before
      // any unit is compiled; the others' functions were compiled apart, as
      // many units as there are functions, up to the four asked for.
      if (launcher && c.name != "fails to compile") {
        bool several = c.name == "quicksort" || c.name == "factorial" || c.name == "stops at run time";
        EXPECT_EQ(split.compiles >= 2u, several) << split.compiles;
      }
    }
  }
  Outcome stop = build(ts::utf16le(kStopsAtRunTime), "4", false, "");
  // The stop is told at the source's place, from a unit of its own.
  EXPECT_EQ(stop.program.err,
            "source.qnt:8:1: runtime error: statement SAYFAR of function MAIN uses memory cell 5000, outside 0 "
            "to 2816\n");
}

TEST(SplitBuild, ALargeProgramSplitByItsSize) {
  Generated g = manyFunctions(5, 34);  // 204 statement methods: just past where splitting starts
  std::string source = ts::utf16le(g.source);
  Outcome one = build(source, "1", true, "");
  ASSERT_EQ(one.compile.status, 0) << one.compile.err;
  EXPECT_EQ(one.compiles, 1u);
  EXPECT_EQ(one.program.out, g.output);
  // As many units as the jobs: the size alone decides to split.
  ts::ScopedEnv jobs{{"QUENTHAL_JOBS", "3"}};
  Outcome split = build(source, "", true, "");
  EXPECT_EQ(split.compiles, 3u);
  expectSame(one, split);
}

// quenthal-cl started on its own in `dir`, on the units in its folder "units".
pid_t startCl(const ts::ScratchDir& dir) {
  std::string exe = clExe().string(), arg = "units";
  char* argv[] = {exe.data(), arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "cl.err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int error = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Waits for the thing, however long a busy machine takes: a test that hangs
// is stopped by its time limit, and run again before it counts as failed.
void waitFor(const std::function<bool()>& done) {
  while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool ended(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::string stat = ts::readFile("/proc/" + std::to_string(pid) + "/stat");
  return stat.find(") Z") != std::string::npos;
}

// The host program of three functions, in three units, as QUENTHAL writes
// them into `folder`.
void writeUnits(const fs::path& folder) {
  ts::ScratchDir dir;
  ts::writeFile(dir / "source.qnt", ts::utf16le(manyFunctions(2, 3).source));
  fs::create_directory(folder);
  ts::ScopedEnv env{{"QUENTHAL_UNITS", "3"}};
  ts::RunResult r = ts::run(QUENTHAL_NOCOMPILE_EXE, {"--keep-host", folder.string(), "source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder / "u2.cpp"));
}

// A launcher script named `launch` in the folder, with `body` after its
// first line; its variables are LAUNCH_*.
std::string launchScript(const ts::ScratchDir& dir, const std::string& body) {
  std::string script = (dir / "launch").string();
  ts::writeFile(script, "#!/bin/sh\n" + body + "\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// No file of the build is left: neither the program's temporary beside it
// nor anything in the temporary folder.
void expectNothingLeft(const ts::ScratchDir& dir) {
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("a.")) << entry.path();
}

// The launcher pids that LAUNCH_PIDS collected, one a line.
std::vector<pid_t> launchedPids(const fs::path& file) {
  std::string text = ts::readFile(file);
  std::vector<pid_t> pids;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of(" \n", at);
    pids.push_back(static_cast<pid_t>(std::stol(text.substr(at, end - at))));
    at = end + 1;
  }
  return pids;
}

// A compile step killed by a signal (the out-of-memory killer, kill -9)
// says nothing itself: quenthal tells it, stops the compiles it left
// running, and takes away what it left.
TEST(CompileStep, KilledBySignalIsTold) {
  ts::ScratchDir dir;
  fs::create_directory(dir / "tmp");
  ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
  // The second compile kills the step, while the first runs on.
  std::string script = launchScript(
      dir, "echo $$ >> \"$LAUNCH_PIDS\"; [ \"$(wc -l < \"$LAUNCH_PIDS\")\" -ge 2 ] && kill -KILL $PPID; "
           "exec sleep infinity");
  std::string tmp = (dir / "tmp").string(), pids = (dir / "pids").string();
  ts::ScopedEnv env{{"QUENTHAL_UNITS", "2"},
                    {"QUENTHAL_JOBS", "2"},
                    {"QUENTHAL_CXX_LAUNCHER", script.c_str()},
                    {"TMPDIR", tmp.c_str()},
                    {"LAUNCH_PIDS", pids.c_str()}};
  ts::RunResult r = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("quenthal: the compile step was killed by SIGKILL\n")) << r.err;
  EXPECT_FALSE(fs::exists(dir / "a"));
  // quenthal has ended: the compile it stopped is gone, not orphaned.
  for (pid_t pid : launchedPids(pids)) EXPECT_TRUE(ended(pid)) << pid;
  expectNothingLeft(dir);
}

// quenthal killed (kill -9) while its compile step builds: the step ends
// too, with the compiles it started, rather than build on for nobody.
TEST(CompileStep, EndsWithItsRun) {
  ts::ScratchDir dir;
  fs::create_directory(dir / "tmp");
  ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
  std::string script = launchScript(dir, "echo $PPID $$ >> \"$LAUNCH_PIDS\"; exec sleep infinity");
  std::string tmp = (dir / "tmp").string(), pids = (dir / "pids").string();
  ts::ScopedEnv env{{"QUENTHAL_UNITS", "2"},
                    {"QUENTHAL_CXX_LAUNCHER", script.c_str()},
                    {"TMPDIR", tmp.c_str()},
                    {"LAUNCH_PIDS", pids.c_str()}};
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  platform::ProgramHandle quenthal = platform::spawnProgram(
      {ts::quenthalExe().string(), "source.qnt"},
      {.stdinFd = null, .stdoutFd = null, .stderrFd = null, .workingFolder = dir.path().string()});
  close(null);
  ASSERT_TRUE(quenthal.running());
  waitFor([&] { return linesIn(pids) == 2; });  // the compiles have started
  platform::stopProgram(quenthal, SIGKILL);
  platform::waitProgram(quenthal);
  std::vector<pid_t> started = launchedPids(pids);
  ASSERT_EQ(started.size(), 4u) << ts::readFile(pids);
  // The step and its compiles: waited for, as they end only once told.
  for (pid_t pid : started) waitFor([&] { return ended(pid); });
  // The step took away quenthal's folder of units and the program's
  // temporary, which nobody else would.
  expectNothingLeft(dir);
}

TEST(SplitBuild, LeavesNoFileBehind) {
  enum class End { Success, Fails, NoLauncher, Terminated, Interrupted, Quit };
  struct Case {
    const char* name;
    const char* launcher;  // body of the launcher script
    End end;
  };
  const Case cases[] = {
      {"success", "exec \"$@\"", End::Success},
      {"a failing compile", "exit 3", End::Fails},
      {"a launcher that is not there", nullptr, End::NoLauncher},
      {"SIGTERM", "echo $$ >> \"$LAUNCH_PIDS\"; exec sleep infinity", End::Terminated},
      {"SIGINT", "echo $$ >> \"$LAUNCH_PIDS\"; exec sleep infinity", End::Interrupted},
      {"SIGQUIT", "echo $$ >> \"$LAUNCH_PIDS\"; exec sleep infinity", End::Quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ts::ScratchDir dir;
    fs::create_directory(dir / "tmp");
    writeUnits(dir / "units");
    std::string script = (dir / "launch").string(), pids = (dir / "pids").string();
    if (c.launcher) {
      ts::writeFile(script, std::string("#!/bin/sh\n") + c.launcher + "\n");
      fs::permissions(script, fs::perms::owner_all);
    }
    std::string tmp = (dir / "tmp").string();
    ts::ScopedEnv env{{"QUENTHAL_UNITS", "3"},
                      {"QUENTHAL_CXX_LAUNCHER", script.c_str()},
                      {"TMPDIR", tmp.c_str()},
                      {"LAUNCH_PIDS", pids.c_str()}};
    pid_t cl = startCl(dir);
    ASSERT_GT(cl, 0);
    int stop = c.end == End::Terminated     ? SIGTERM
               : c.end == End::Interrupted ? SIGINT
               : c.end == End::Quit        ? SIGQUIT
                                           : 0;
    if (stop) {
      waitFor([&] { return linesIn(pids) == 3; });  // the compiles have started
      kill(cl, stop);
    }
    int status = 0;
    ASSERT_EQ(waitpid(cl, &status, 0), cl);
    if (stop) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), stop);
      std::string text = ts::readFile(pids);
      for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        pid_t child = std::stoi(text.substr(at));
        waitFor([&] { return ended(child); });
      }
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status) == 0, c.end == End::Success) << ts::readFile(dir / "cl.err");
      EXPECT_EQ(fs::exists(dir / "a"), c.end == End::Success);
    }
    if (c.end == End::NoLauncher) {
      // Once for each of the three compiles.
      std::string line = "quenthal-cl: cannot run " + script + ": No such file or directory\n";
      EXPECT_EQ(ts::readFile(dir / "cl.err"), line + line + line);
    }
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    // Of the build, only the units it was given are left, and the program
    // where it was made whole.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "units"))
      left.push_back(entry.path().filename().string());
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().starts_with("a.")) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"u0.cpp", "u1.cpp", "u2.cpp"}));
  }
}

// quenthal, which plans the units, and quenthal-cl, which runs the
// compiles, each refuse a bad count before anything is built.
TEST(SplitBuild, RefusesBadSettings) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {{"QUENTHAL_JOBS", "0"},     {"QUENTHAL_JOBS", "many"}, {"QUENTHAL_JOBS", "-2"},
                        {"QUENTHAL_JOBS", "2000"},  {"QUENTHAL_UNITS", "1.5"}, {"QUENTHAL_UNITS", " 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    ts::ScratchDir dir;
    writeUnits(dir / "units");
    ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
    ts::ScopedEnv env{{c.name, c.value}};
    std::string message = std::string(" must be a whole number from 1 to 1024, not '") + c.value + "'\n";
    ts::RunResult q = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
    EXPECT_EQ(q.status, 1);
    EXPECT_EQ(q.err, std::string("quenthal: ") + c.name + message);
    ts::RunResult r = ts::run(clExe(), {"units"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("quenthal-cl: ") + c.name + message);
    EXPECT_FALSE(fs::exists(dir / "a"));
  }
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = std::min(dirs.find(':', at), dirs.size());
    if (end > at && access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The program's output, built twice through ccache in folders of different
// names: the second build comes from the cache, unit for unit.
TEST(LauncherBuild, CcacheServesAnUnchangedProgramFromItsCache) {
  if (!onPath("ccache")) GTEST_SKIP() << "ccache is not installed";
  ts::ScratchDir cache;
  std::string cacheDir = cache.path().string();
  ts::ScopedEnv env{{"CCACHE_DIR", cacheDir.c_str()}, {"QUENTHAL_JOBS", "3"}};
  auto hits = [&] {
    ts::RunResult stats = ts::run("/bin/sh", {"-c", "ccache --print-stats"}, cache.path());
    EXPECT_EQ(stats.status, 0) << stats.err;
    size_t count = 0;
    for (const char* key : {"\ndirect_cache_hit\t", "\npreprocessed_cache_hit\t"}) {
      size_t at = ("\n" + stats.out).find(key);
      if (at != std::string::npos) count += std::stoul(("\n" + stats.out).substr(at + std::strlen(key)));
    }
    return count;
  };
  Generated g = manyFunctions(6, 40);
  std::string source = ts::utf16le(g.source);
  for (size_t round = 0; round < 2; ++round) {
    SCOPED_TRACE("build " + std::to_string(round + 1));
    ts::ScratchDir dir;
    ts::writeFile(dir / "source.qnt", source);
    ts::ScopedEnv launcher{{"QUENTHAL_UNITS", "3"}, {"QUENTHAL_CXX_LAUNCHER", "ccache"}};
    ts::RunResult compile = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
    ASSERT_EQ(compile.status, 0) << compile.err;
    EXPECT_EQ(compile.err, "");
    EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, g.output);
    EXPECT_EQ(hits(), round == 0 ? 0u : 3u);
  }
}

// A distcc daemon of this test's own on a port of 127.0.0.1, in a process
// group of its own; stopped, and its workers reaped, at the end.
class Daemon {
 public:
  // Another program may take the free port before the daemon binds it: the
  // daemon then ends, and is started again on another port.
  Daemon(const fs::path& log) : log_(log) {
    for (int attempt = 0; attempt < 20 && pid_ <= 0; ++attempt) start();
  }
  ~Daemon() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    // The group's members, the workers too (this process reaps orphans).
    int status;
    while (waitpid(-pid_, &status, 0) > 0) {
    }
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  // The daemon has bound its port and takes connections.
  bool listening() const { return pid_ > 0; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_) + "/2"; }
  size_t compiles() const {
    std::string log = ts::readFile(log_);
    size_t count = 0;
    for (size_t at = 0; (at = log.find("COMPILE_OK", at)) != std::string::npos; ++at) ++count;
    return count;
  }

 private:
  void start() {
    // A free port, which the daemon takes up right after.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    port_ = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
    close(probe);
    // Started as root it runs as a user of its own, which writes the log.
    ts::writeFile(log_, "");
    fs::permissions(log_, fs::perms::all);
    std::vector<std::string> args{"distccd", "--daemon", "--no-detach", "--allow", "127.0.0.1",
                                  "--listen", "127.0.0.1", "--port", std::to_string(port_),
                                  "--jobs", "2", "--log-level", "info", "--log-file", log_.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    bool spawned = port_ != 0 && posix_spawnp(&pid, "distccd", &actions, &attr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (!spawned) return;
    // Its log says when it has bound the port and its workers wait; a
    // daemon that could not bind it ends.
    bool ended = false;
    waitFor([&] {
      int status;
      ended = waitpid(pid, &status, WNOHANG) == pid;
      return ended || ts::readFile(log_).find("daemon started") != std::string::npos;
    });
    if (!ended) pid_ = pid;
  }

  fs::path log_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

TEST(LauncherBuild, DistccSpreadsTheUnitsOverItsHosts) {
  if (!onPath("distcc") || !onPath("distccd")) GTEST_SKIP() << "distcc is not installed";
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  ts::ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(dir / "state");
  Daemon first(dir / "first.log"), second(dir / "second.log");
  ASSERT_TRUE(first.listening());
  ASSERT_TRUE(second.listening());

  Generated g = manyFunctions(8, 40);
  ts::writeFile(dir / "source.qnt", ts::utf16le(g.source));
  std::string hosts = first.host() + " " + second.host(), state = (dir / "state").string();
  // Four units at once: two for each host's two slots.
  ts::ScopedEnv env{{"DISTCC_HOSTS", hosts.c_str()},
                    {"DISTCC_DIR", state.c_str()},
                    {"QUENTHAL_CXX_LAUNCHER", "distcc"},
                    {"QUENTHAL_UNITS", "4"},
                    {"QUENTHAL_JOBS", "4"}};
  ts::RunResult compile = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
  ASSERT_EQ(compile.status, 0) << compile.err;
  EXPECT_EQ(compile.err, "");
  EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, g.output);
  EXPECT_GE(first.compiles(), 1u) << ts::readFile(dir / "first.log");
  EXPECT_GE(second.compiles(), 1u) << ts::readFile(dir / "second.log");
  EXPECT_EQ(first.compiles() + second.compiles(), 4u);
}

// A compile that fails is told in our words where its own say nothing, or
// it was ended by a signal: which compile, and how it ended. The launcher
// fails the compile of the second unit of two, the first is a real one.
TEST(CompileStep, FailuresAreToldInOurWords) {
  struct Case {
    const char* name;
    const char* failure;  // what the launcher does for u1.cpp
    std::string err;
  };
  const Case cases[] = {
      {"killed by SIGKILL", "kill -KILL $$",
       "quenthal-cl: the compile of u1.cpp was killed by SIGKILL, perhaps for lack of memory\n"},
      {"killed by SIGSEGV", "kill -SEGV $$", "quenthal-cl: the compile of u1.cpp was killed by SIGSEGV\n"},
      {"no message", "exit 3", "quenthal-cl: the compile of u1.cpp failed with status 3 and no message\n"},
      {"its own words", "echo 'u1.cpp:1:1: error: something' >&2; exit 1", "u1.cpp:1:1: error: something\n"},
      {"no room, in its words",
       "echo 'cc1plus: fatal error: cannot write /tmp/ccX.s: No space left on device' >&2; exit 1",
       "quenthal-cl: the compile of u1.cpp failed: the temporary folder TMP is full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ts::ScratchDir dir;
    fs::create_directory(dir / "tmp");
    ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
    std::string script =
        launchScript(dir, std::string("case \"$*\" in *u1.cpp*) ") + c.failure + ";; esac\nexec \"$@\"");
    std::string tmp = (dir / "tmp").string();
    ts::ScopedEnv env{{"QUENTHAL_UNITS", "2"}, {"QUENTHAL_CXX_LAUNCHER", script.c_str()}, {"TMPDIR", tmp.c_str()}};
    ts::RunResult r = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
    EXPECT_EQ(r.status, 1);
    std::string err = c.err;
    if (size_t at = err.find("TMP"); at != std::string::npos) err.replace(at, 3, tmp);
    EXPECT_EQ(r.err, err);
    EXPECT_FALSE(fs::exists(dir / "a"));
    expectNothingLeft(dir);
  }
}

// A temporary folder too small for the compiler's files: named as full,
// with none of the compiler's words about files the user never made.
TEST(CompileStep, AFullTemporaryFolderIsNamed) {
  ts::ScratchDir dir;
  fs::create_directory(dir / "tmp");
  std::string source = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n", listed;
  for (int i = 0; i < 300; ++i) {
    source += "THE STATEMENT SAYING \"line " + std::to_string(i) + "\" IS LABELED S" + std::to_string(i) + ".\n";
    listed = "S" + std::to_string(i) + (listed.empty() ? "" : ", ") + listed;
  }
  source += "THE STATEMENT STATING " + listed + " IS LABELED RUN.\n"
            "THE STATEMENT GOING FROM RUN TO 1 IS LABELED ENTRY.\nTHE STATEMENT COMING FROM ENTRY IS LABELED BODY.";
  ts::writeFile(dir / "source.qnt", ts::utf16le(source));
  std::string tmp = (dir / "tmp").string();
  // A small file system of its own, in a mount namespace of its own (as a
  // user of its own where not privileged); 77 where that is not allowed.
  std::string script = "mount -t tmpfs -o size=64k none '" + tmp + "' || exit 77\nTMPDIR='" + tmp +
                       "' QUENTHAL_UNITS=1 exec '" + ts::quenthalExe().string() + "' source.qnt\n";
  if (!fs::exists("/usr/bin/unshare")) GTEST_SKIP() << "no unshare here";
  ts::RunResult r = ts::run("/usr/bin/unshare", {geteuid() == 0 ? "-m" : "-Urm", "sh", "-c", script}, dir.path());
  if (r.status == 77 || r.err.starts_with("unshare:")) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quenthal-cl: the compile of u0.cpp failed: the temporary folder " + tmp + " is full\n");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// Split, the compiles write no assembly file, and the folder may fill at
// the link instead, where the linker's own words are cut short by the full
// folder that holds its error file: named as full all the same.
TEST(LinkStep, AFullTemporaryFolderIsNamed) {
  ts::ScratchDir dir;
  fs::create_directory(dir / "tmp");
  Generated g = manyFunctions(8, 40);
  ts::writeFile(dir / "source.qnt", ts::utf16le(g.source));
  std::string tmp = (dir / "tmp").string();
  std::string script = "mount -t tmpfs -o size=52k none '" + tmp + "' || exit 77\nTMPDIR='" + tmp +
                       "' QUENTHAL_UNITS=2 exec '" + ts::quenthalExe().string() + "' source.qnt\n";
  if (!fs::exists("/usr/bin/unshare")) GTEST_SKIP() << "no unshare here";
  ts::RunResult r = ts::run("/usr/bin/unshare", {geteuid() == 0 ? "-m" : "-Urm", "sh", "-c", script}, dir.path());
  if (r.status == 77 || r.err.starts_with("unshare:")) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.status, 1);
  // What is left of the linker's words follows.
  EXPECT_TRUE(r.err.starts_with("quenthal-cl: the link failed: the temporary folder " + tmp + " is full\n")) << r.err;
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// The linker chosen first that dies (as a fast one can under a memory
// limit, where it starts a thread for each processor): the default linker
// links the program instead, and none of the first one's words are shown.
// A small program's first is ld.gold, found on PATH like any other.
TEST(LinkStep, AFirstLinkerThatDiesGivesWayToTheDefault) {
  ts::ScratchDir dir;
  fs::create_directory(dir / "tools");
  fs::path linker = dir / "tools" / "ld.gold";
  ts::writeFile(linker, "#!/bin/sh\necho 'PLEASE submit a bug report' >&2\nkill -ABRT $$\n");
  fs::permissions(linker, fs::perms::owner_all);
  ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
  std::string path = (dir / "tools").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  ts::ScopedEnv env{{"PATH", path.c_str()}};
  ASSERT_EQ(build_runner::firstLink(0).linker, "-fuse-ld=gold");
  ts::RunResult r = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "A");
}

// A lean link that lacks what the units need from the C++ library (here a
// compiler that puts <iostream> in every unit): the whole default link
// follows, silently, and the program runs. The one call that compiles and
// links the unit is lean too; then the compile and the lean link run apart.
TEST(LinkStep, ALeanLinkThatLacksALibraryGivesWayToTheWholeOne) {
  ts::ScratchDir dir;
  fs::path links = dir / "links";
  fs::path compiler = dir / "cxx-with-iostream";
  ts::writeFile(compiler, "#!/bin/sh\n"
                          "case \" $* \" in *' -c '*) exec c++ -include iostream \"$@\";; esac\n"
                          "echo \"$*\" >> '" + links.string() + "'\nexec c++ -include iostream \"$@\"\n");
  fs::permissions(compiler, fs::perms::owner_all);
  ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
  ts::ScopedEnv env{{"QUENTHAL_CXX", compiler.c_str()}, {"QUENTHAL_CXXFLAGS", nullptr}, {"QUENTHAL_LDFLAGS", nullptr}};
  ts::RunResult r = ts::run(ts::quenthalExe(), {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "A");
  std::string tried = ts::readFile(links);
  ASSERT_EQ(std::count(tried.begin(), tried.end(), '\n'), 3) << tried;
  size_t cut = tried.find('\n'), last = tried.rfind('\n', tried.size() - 2);
  // The first compiles the unit itself: it links no object of it.
  EXPECT_EQ(tried.substr(0, cut).find("u0.o"), std::string::npos) << tried;
  for (std::string lean : {tried.substr(0, cut), tried.substr(cut + 1, last - cut)})
    EXPECT_NE(lean.find("-nodefaultlibs"), std::string::npos) << tried;
  EXPECT_EQ(tried.substr(last + 1).find("-nodefaultlibs"), std::string::npos) << tried;
}

// Under the memory limit of a shared build host the program is built.
TEST(LinkStep, UnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps more than the limit for itself";
#endif
  ts::ScratchDir dir;
  ts::writeFile(dir / "source.qnt", ts::utf16le(kStopsAtRunTime));
  ts::RunResult r = ts::run("/bin/sh", {"-c", "ulimit -v 2000000 && exec '" + ts::quenthalExe().string() +
                                                  "' source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "A");
}

}  // namespace
