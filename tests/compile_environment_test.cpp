// The environment does not reach into the program: variables that would
// put foreign headers, libraries or tools into every build, or write files
// beside it, are kept from the host compiler, and a run without PATH (as
// under "env -i") still finds the compiler's own tools.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::run;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

const std::string kSayOk = utf16le(
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"ok\" IS LABELED SAY.\n"
    "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
    "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.");

// A folder of poison: headers that stop any compile that includes them,
// an assembler and a linker that fail, libraries that name what is not
// there.
void makePoison(const fs::path& dir) {
  fs::create_directories(dir);
  for (const char* header : {"stdio.h", "stdlib.h", "cstdio"})
    writeFile(dir / header, "#error poisoned header\n");
  for (const char* tool : {"as", "ld", "collect2"}) {
    writeFile(dir / tool, "#!/bin/sh\necho poisoned tool >&2\nexit 1\n");
    fs::permissions(dir / tool, fs::perms::owner_all);
  }
  for (const char* library : {"libstdc++.so", "libm.so", "libc.so", "libgcc_s.so"})
    writeFile(dir / library, "INPUT ( /nonexistent/poisoned.so )\n");
}

std::vector<std::string> ourEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) out.emplace_back(*e);
  return out;
}

struct PoisonCase {
  const char* variable;
  const char* value;  // below the poison folder
};

void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.variable; }

class PoisonedEnvironment : public ::testing::TestWithParam<PoisonCase> {};

TEST_P(PoisonedEnvironment, DoesNotReachTheProgram) {
  const PoisonCase& c = GetParam();
  ScratchDir dir;
  fs::path poison = dir / "poison";
  makePoison(poison);
  writeFile(dir / "s.qnt", kSayOk);
  std::vector<std::string> before;
  for (const fs::directory_entry& e : fs::directory_iterator(poison)) before.push_back(e.path().string());

  RunSetup setup;
  setup.environment = ourEnvironment();
  setup.environment->push_back(std::string(c.variable) + "=" + (poison / c.value).string());
  RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path(), setup);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(fs::exists(dir / "a"));
  EXPECT_EQ(run(dir / "a", {}, dir.path()).out, "ok");
  EXPECT_EQ(readFile(dir / "a").find(poison.string()), std::string::npos)
      << "the program names the poison folder";
  std::vector<std::string> after;
  for (const fs::directory_entry& e : fs::directory_iterator(poison)) after.push_back(e.path().string());
  EXPECT_EQ(after.size(), before.size()) << "a file was written into the poison folder";
}

// clang-format off
const PoisonCase kPoisonCases[] = {
  {"CPATH", ""},
  {"C_INCLUDE_PATH", ""},
  {"CPLUS_INCLUDE_PATH", ""},
  {"OBJC_INCLUDE_PATH", ""},
  {"OBJCPLUS_INCLUDE_PATH", ""},
  {"LIBRARY_PATH", ""},
  {"COMPILER_PATH", ""},
  {"GCC_EXEC_PREFIX", "/"},
  {"LD_RUN_PATH", ""},
  {"DEPENDENCIES_OUTPUT", "deps"},
  {"SUNPRO_DEPENDENCIES", "deps"},
  {"CCC_OVERRIDE_OPTIONS", "+-I/nonexistent/poisoned"},
  // Past any list of names to remove: the linker's reproduce tar, and a
  // second compile to compare (which fails a build from standard input).
  {"LLD_REPRODUCE", "repro.tar"},
  {"GCC_COMPARE_DEBUG", "1"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(CompileStep, PoisonedEnvironment, ::testing::ValuesIn(kPoisonCases),
                         [](const auto& info) { return std::string(info.param.variable); });

// Without PATH, or with an empty one, the host compiler looks for its tools
// where the system keeps them.
TEST(CompileStep, BuildsWithoutPath) {
  const std::vector<std::vector<std::string>> environments = {{}, {"PATH="}, {"PATH=", "HOME=/nonexistent"}};
  for (const std::vector<std::string>& environment : environments) {
    SCOPED_TRACE(environment.empty() ? "no environment" : environment.back());
    ScratchDir dir;
    writeFile(dir / "s.qnt", kSayOk);
    RunSetup setup;
    setup.environment = environment;
    RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path(), setup);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(run(dir / "a", {}, dir.path()).out, "ok");
  }
}

// Programs named as the host compiler's tools, each of which notes that it
// ran, in `dir`: a folder that brings its own linker along.
void makeToolsThatNote(const fs::path& dir, const fs::path& note) {
  fs::create_directories(dir);
  for (const char* tool : {"ld", "ld.lld", "ld.mold", "ld.gold", "ld.bfd", "as", "collect2", "launch"}) {
    writeFile(dir / tool, "#!/bin/sh\necho " + std::string(tool) + " >> '" + note.string() + "'\nexit 1\n");
    fs::permissions(dir / tool, fs::perms::owner_all);
  }
}

// A PATH entry that is relative, or empty (the working folder), finds no
// program of the working folder: not the linker, which runs where the
// compiles run, nor any tool the compiler looks up.
TEST(CompileStep, RelativePathEntriesRunNoProgramOfTheFolder) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  const std::string cases[] = {".:" + path, ":" + path, path + ":", path + "::/usr/bin", "bin:" + path,
                               "./bin:" + path};
  for (const std::string& value : cases) {
    SCOPED_TRACE("PATH=" + value);
    ScratchDir dir;
    makeToolsThatNote(dir.path(), dir / "ran");
    makeToolsThatNote(dir / "bin", dir / "ran");
    writeFile(dir / "s.qnt", kSayOk);
    RunSetup setup;
    setup.environment = ourEnvironment();
    std::erase_if(*setup.environment, [](const std::string& e) { return e.starts_with("PATH="); });
    setup.environment->push_back("PATH=" + value);
    RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path(), setup);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dir / "ran")) << readFile(dir / "ran");
    EXPECT_EQ(run(dir / "a", {}, dir.path()).out, "ok");
  }
}

// A launcher named without a slash is looked up in the absolute entries of
// PATH alone: the one a folder brings along is not run, and the run says so.
TEST(CompileStep, LauncherIsNotTakenFromTheWorkingFolder) {
  ScratchDir dir;
  makeToolsThatNote(dir.path(), dir / "ran");
  writeFile(dir / "s.qnt", kSayOk);
  RunSetup setup;
  setup.environment = ourEnvironment();
  std::erase_if(*setup.environment, [](const std::string& e) { return e.starts_with("PATH="); });
  setup.environment->push_back(std::string("PATH=.:") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin"));
  setup.environment->push_back("QUENTHAL_CXX_LAUNCHER=launch");
  RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path(), setup);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quenthal-cl: cannot run launch: No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir / "ran")) << readFile(dir / "ran");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// A relative TMPDIR is the folder of that name in the working folder, and no
// part of it is read as anything else: not as an option of the compiler or
// the linker, for a folder named "-o" or "-Wl,--verbose".
TEST(CompileStep, RelativeTemporaryFolder) {
  for (const char* name : {"-o", "-Wl,--verbose", "tmp", "./-c"}) {
    SCOPED_TRACE(std::string("TMPDIR=") + name);
    ScratchDir dir;
    fs::create_directory(dir / name);
    writeFile(dir / "s.qnt", kSayOk);
    RunSetup setup;
    setup.environment = ourEnvironment();
    std::erase_if(*setup.environment, [](const std::string& e) { return e.starts_with("TMPDIR="); });
    setup.environment->push_back(std::string("TMPDIR=") + name);
    RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path(), setup);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(run(dir / "a", {}, dir.path()).out, "ok");
    EXPECT_TRUE(fs::is_empty(dir / name));
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"A.CPP", "a", fs::path(name).filename().string(), "s.qnt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
}

}  // namespace
