// Runs that share a folder or a source. Two runs in one folder never build
// each other's program: while one holds A.CPP, through its compile step, the
// other is refused, and the program "a" appears whole or not at all. One
// source may be compiled in two folders at once.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "build_config.h"
#include "driver/build_step.h"
#include "driver/driver.h"
#include "build_runner/build_runner.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::run;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

const std::string kReport = "END OF CODE: \"\"\r\n";
const std::string kOutputHeld = "ERROR 16, unable to open output file for writing\n";

std::string textOf(int program) { return "run" + std::to_string(program); }

std::string sourceSaying(const std::string& text) {
  return utf16le(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"" +
      text +
      "\" IS LABELED SAY.\n"
      "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
      "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.");
}

// Runs started together in one folder, pairs of them at once, round after
// round. Each run
// is built or refused for the held A.CPP, never half-built; the program left
// is one that a successful run built, from the A.CPP that lies beside it,
// and no temporary file stays.
TEST(SameFolder, TwoRunsAtOnceNeverBuildEachOthersProgram) {
  ScratchDir dir;
  constexpr int kRounds = 6;
  constexpr int kRuns = 6;
  for (int p = 0; p < kRuns * kRounds; ++p) writeFile(dir / (textOf(p) + ".qnt"), sourceSaying(textOf(p)));

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunResult results[kRuns];
    std::vector<std::thread> runs;
    for (int k = 0; k < kRuns; ++k)
      runs.emplace_back(
          [&, k] { results[k] = run(quenthalExe(), {textOf(kRuns * round + k) + ".qnt"}, dir.path()); });
    for (std::thread& t : runs) t.join();

    std::set<std::string> built;
    for (int k = 0; k < kRuns; ++k) {
      const RunResult& r = results[k];
      if (r.status == 0) {
        EXPECT_EQ(r.out, kReport);
        built.insert(textOf(kRuns * round + k));
      } else {
        EXPECT_EQ(r.out, kReport + kOutputHeld) << r.err;
        EXPECT_EQ(r.status, 1);
      }
    }
    ASSERT_FALSE(built.empty());
    RunResult program = run(dir / "a", {}, dir.path());
    EXPECT_EQ(built.count(program.out), 1u) << program.out;
    EXPECT_NE(readFile(dir / "A.CPP").find("\"" + program.out + "\""), std::string::npos);

    std::vector<std::string> strays;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
      std::string name = e.path().filename().string();
      if (name != "A.CPP" && name != "a" && !name.ends_with(".qnt")) strays.push_back(name);
    }
    EXPECT_TRUE(strays.empty()) << strays.front();
  }
}

// The source is held only while it is read: while one run compiles it,
// another run in another folder reads the same file.
TEST(SameSource, IsCompiledInTwoFoldersAtOnce) {
  ScratchDir first, second;
  writeFile(first / "s.qnt", sourceSaying("both"));
  fs::path back = fs::current_path();
  fs::current_path(first.path());
  RunResult inner;
  driver::Hooks hooks;
  hooks.compileStep = [&](const std::string&) {
    inner = run(quenthalExe(), {(first / "s.qnt").string()}, second.path());
    return 0;
  };
  int status = driver::compileFile("s.qnt", false, hooks);
  fs::current_path(back);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(inner.out, kReport);
  EXPECT_EQ(inner.status, 0) << inner.err;
  EXPECT_EQ(run(second / "a", {}, second.path()).out, "both");
}

// The linker that the host compiler runs first for a small program, by the
// name it looks up.
std::string linkerName() {
  std::string first = build_runner::firstLink(0).linker;
  return first.starts_with("-fuse-ld=") ? "ld." + std::string(first.substr(9)) : "ld";
}

// `name` in the absolute entries of PATH, or "".
std::string inPath(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find(':', at), path.size());
    fs::path candidate = fs::path(path.substr(at, end - at)) / name;
    if (candidate.is_absolute() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

// The environment, with `tools` first in PATH and TMPDIR set to `tmp`.
std::vector<std::string> environmentWith(const fs::path& tools, const fs::path& tmp) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!entry.starts_with("PATH=") && !entry.starts_with("TMPDIR=")) out.push_back(entry);
  }
  out.push_back("PATH=" + tools.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  out.push_back("TMPDIR=" + tmp.string());
  return out;
}

// The built program is put in place as the very file the link wrote: a
// name swapped for a link to another of the user's files, once the link is
// done (as another user who may write the folder can do), neither gives
// that file the program's mode nor becomes `a`. The link is followed by the
// swap, made by a linker that does it; from a TMPDIR on this file system
// and from one on another (where the program is copied).
TEST(SharedFolder, TheProgramIsPutInPlaceAsTheFileTheLinkWrote) {
  std::string real = inPath(linkerName());
  if (real.empty()) GTEST_SKIP() << "no " << linkerName() << " in PATH";
  struct Case {
    const char* name;
    bool swap;
    fs::path tmp;  // empty: a folder beside the working folder
  };
  std::vector<Case> cases = {{"swapped", true, {}}, {"not swapped", false, {}}};
  if (fs::is_directory("/dev/shm")) {
    cases.push_back({"swapped, from another file system", true, "/dev/shm"});
    cases.push_back({"not swapped, from another file system", false, "/dev/shm"});
  }
  mode_t mask = umask(022);
  umask(mask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::path tmp = c.tmp.empty() ? dir / "tmp" : c.tmp / ("quenthal-test-" + dir.path().filename().string());
    fs::create_directories(tmp);
    writeFile(dir / "s.qnt", sourceSaying("ok"));
    writeFile(dir / "id_rsa", "secret");
    fs::permissions(dir / "id_rsa", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "tools");
    std::string swap = c.swap ? "out=; next=\n"
                                "for arg in \"$@\"; do [ -n \"$next\" ] && out=$arg; next=; "
                                "[ \"$arg\" = -o ] && next=1; done\n"
                                "rm -f \"$out\" && ln -s '" + (dir / "id_rsa").string() + "' \"$out\"\n"
                              : "";
    writeFile(dir / "tools" / linkerName(), "#!/bin/sh\n'" + real + "' \"$@\" || exit $?\n" + swap);
    fs::permissions(dir / "tools" / linkerName(), fs::perms::owner_all);
    RunSetup setup;
    setup.environment = environmentWith(dir / "tools", tmp);
    RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path(), setup);
    struct stat key;
    ASSERT_EQ(lstat((dir / "id_rsa").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(dir / "id_rsa"), "secret");
    if (c.swap) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "quenthal-cl: cannot put the program in place as 'a': Too many levels of symbolic links\n");
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a")));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      struct stat program;
      ASSERT_EQ(lstat((dir / "a").c_str(), &program), 0);
      EXPECT_TRUE(S_ISREG(program.st_mode));
      EXPECT_EQ(program.st_mode & 07777, 0777u & ~mask);
      EXPECT_EQ(run(dir / "a", {}, dir.path()).out, "ok");
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
      EXPECT_FALSE(e.path().filename().string().starts_with("a.tmp")) << e.path();
    EXPECT_TRUE(fs::is_empty(tmp));
    if (!c.tmp.empty()) fs::remove_all(tmp);
  }
}

// The folder that whoever may write a TMPDIR without the sticky bit
// (a CI job's shared temporary folder) meets: the name of the private
// folder, once made, is renamed aside and replaced by a link to another's
// folder with units of its own. The program is still built from the units
// written, and the other folder is left as it was.
TEST(SharedTemporaryFolder, TheUnitsWrittenAreTheOnesBuilt) {
  ScratchDir dir;
  fs::create_directory(dir / "tmp");
  fs::permissions(dir / "tmp", fs::perms::all);
  fs::create_directory(dir / "other");
  writeFile(dir / "other" / "id_rsa", "secret");
  writeFile(dir / "s.qnt", sourceSaying("ours"));
  std::string tmp = (dir / "tmp").string();
  ScopedEnv env{{"TMPDIR", tmp.c_str()}};
  driver::Hooks hooks;
  hooks.compileStep = [&](const std::string& folder) {
    fs::path made = fs::directory_iterator(dir / "tmp")->path();
    std::string unit = readFile(made / "u0.cpp");
    unit.replace(unit.find("\"ours\""), 6, "\"evil\"");
    writeFile(dir / "other" / "u0.cpp", unit);
    fs::rename(made, dir / "tmp" / "aside");
    fs::create_directory_symlink(dir / "other", made);
    return driver::runBuildRunner(folder);
  };
  fs::path back = fs::current_path();
  fs::current_path(dir.path());
  testing::internal::CaptureStdout();
  int status = driver::compileFile("s.qnt", false, hooks);
  testing::internal::GetCapturedStdout();
  fs::current_path(back);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run(dir / "a", {}, dir.path()).out, "ours");
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "other")) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"id_rsa", "u0.cpp"}));
  // Ours went, wherever it was put; the other's link stays.
  EXPECT_FALSE(fs::exists(dir / "tmp" / "aside"));
}

// The same swap while a compile runs, and then an interruption: what is
// taken away is the private folder, through its descriptor, and nothing in
// the folder the name now leads to.
TEST(SharedTemporaryFolder, AnInterruptionEmptiesNoOtherFolder) {
  ScratchDir dir;
  fs::create_directory(dir / "tmp");
  fs::permissions(dir / "tmp", fs::perms::all);
  fs::create_directory(dir / "other");
  writeFile(dir / "other" / "id_rsa", "secret");
  writeFile(dir / "s.qnt", sourceSaying("ours"));
  // The launcher makes the swap, then interrupts quenthal, its
  // runner's parent, and waits to be stopped.
  std::string launcher = (dir / "launch").string();
  writeFile(launcher, "#!/bin/sh\nhere=$(pwd -P)\nmv \"$here\" \"$here.aside\" && ln -s '" +
                          (dir / "other").string() + "' \"$here\"\n"
                          "kill -INT \"$(cut -d' ' -f4 /proc/$PPID/stat)\"\nexec sleep infinity\n");
  fs::permissions(launcher, fs::perms::owner_all);
  std::string tmp = (dir / "tmp").string();
  ScopedEnv env{{"TMPDIR", tmp.c_str()}, {"QUENTHAL_UNITS", "1"}, {"QUENTHAL_CXX_LAUNCHER", launcher.c_str()}};
  RunResult r = run(quenthalExe(), {"s.qnt"}, dir.path());
  EXPECT_EQ(r.status, 128 + 2) << r.err;
  ASSERT_TRUE(fs::exists(dir / "other" / "id_rsa"));
  EXPECT_EQ(readFile(dir / "other" / "id_rsa"), "secret");
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "tmp"))
    EXPECT_TRUE(fs::is_symlink(e.symlink_status())) << e.path();
  EXPECT_FALSE(fs::exists(dir / "a"));
}

}  // namespace
