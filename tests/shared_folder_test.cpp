// Runs that share a folder or a source. Two runs in one folder never build
// each other's program: while one holds A.CPP, through its compile step, the
// other is refused, and the program "a" appears whole or not at all. One
// source may be compiled in two folders at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::run;
using testing_support::RunResult;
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

}  // namespace
