// A.CPP as a file: it never takes the place of the source, it refuses a file
// that is held, it replaces an old A.CPP whole, and a failed write or compile
// is reported with exit status 1.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::run;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

const fs::path kNoCompile = QUENTHAL_NOCOMPILE_EXE;

constexpr std::string_view kProgram =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"ok\" IS LABELED SAY.\n"
    "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
    "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.";
constexpr std::string_view kReport = "END OF CODE: \"\"\r\n";
constexpr std::string_view kOpenError = "ERROR 16, unable to open output file for writing\n";

// The source itself reached as A.CPP, by its name or through a link: the
// refusal comes before anything is truncated.
TEST(OutputFile, TheSourceIsNeverTakenForAcpp) {
  struct Case {
    const char* how;
    void (*make)(const ScratchDir&, const std::string& bytes);
  };
  const Case cases[] = {
      {"named A.CPP", [](const ScratchDir& d, const std::string& b) { writeFile(d / "A.CPP", b); }},
      {"symlink", [](const ScratchDir& d, const std::string& b) {
         writeFile(d / "source.qnt", b);
         fs::create_symlink("source.qnt", d / "A.CPP");
       }},
      {"hard link", [](const ScratchDir& d, const std::string& b) {
         writeFile(d / "source.qnt", b);
         fs::create_hard_link(d / "source.qnt", d / "A.CPP");
       }},
  };
  const std::string source = utf16le(kProgram);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ScratchDir dir;
    c.make(dir, source);
    testing_support::RunResult r = run(quenthalExe(), {"A.CPP"}, dir.path());
    EXPECT_EQ(r.out, std::string(kReport) + std::string(kOpenError));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / "A.CPP"), source);
    EXPECT_FALSE(fs::exists(dir / "a"));
  }
}

TEST(OutputFile, AnAcppThatCannotBeCreatedIsLeftAsItWas) {
  {
    // Another process holds it locked.
    ScratchDir dir;
    writeFile(dir / "source.qnt", utf16le(kProgram));
    writeFile(dir / "A.CPP", "held elsewhere");
    int fd = ::open((dir / "A.CPP").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    testing_support::RunResult r = run(kNoCompile, {"source.qnt"}, dir.path());
    ::close(fd);
    EXPECT_EQ(r.out, std::string(kReport) + std::string(kOpenError));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / "A.CPP"), "held elsewhere");
  }
  {
    ScratchDir dir;
    writeFile(dir / "source.qnt", utf16le(kProgram));
    fs::create_directory(dir / "A.CPP");
    testing_support::RunResult r = run(kNoCompile, {"source.qnt"}, dir.path());
    EXPECT_EQ(r.out, std::string(kReport) + "ERROR " + std::to_string(EISDIR) +
                         ", unable to open output file for writing\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::is_directory(dir / "A.CPP"));
  }
}

TEST(OutputFile, AnExistingAcppIsReplacedWhole) {
  fs::path cases = testing_support::testsDir() / "cases";
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le(readFile(cases / "table_no_entries.txt")));
  writeFile(dir / "A.CPP", std::string(100000, '#'));
  testing_support::RunResult r = run(kNoCompile, {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir / "A.CPP"), readFile(cases / "table_no_entries.acpp"));
}

// A write that fails, as on a full disk, is reported, and what could not be
// written is not compiled.
TEST(OutputFile, AFailedWriteIsReportedAndNothingIsCompiled) {
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le(kProgram));
  fs::path back = fs::current_path();
  fs::current_path(dir.path());

  bool compiled = false;
  driver::Hooks hooks;
  hooks.compileStep = [&] {
    compiled = true;
    return 0;
  };
  platform::failWritesAfter(2, ENOSPC);
  testing::internal::CaptureStdout();
  int status = driver::compileFile("source.qnt", false, hooks);
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  platform::failWritesAfter(0, 0);
  fs::current_path(back);

  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, std::string(kReport) + "ERROR " + std::to_string(ENOSPC) + ", unable to write output file\n");
  EXPECT_FALSE(compiled);
}

// The real compile step. A program without MAIN does not link: the
// compiler's messages reach the console, naming the line of A.CPP, and
// quenthal ends with status 1.
TEST(CompileStep, AFailingCompileEndsWithStatusOne) {
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le("HELPER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                        "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY."));
  testing_support::RunResult r = run(quenthalExe(), {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.starts_with(kReport)) << r.out;
  EXPECT_FALSE(fs::exists(dir / "a"));

  std::string acpp = readFile(dir / "A.CPP");
  size_t at = acpp.find("   return MAIN();");
  ASSERT_NE(at, std::string::npos);
  std::string line = std::to_string(1 + std::count(acpp.begin(), acpp.begin() + at, '\n'));
  EXPECT_NE((r.out + r.err).find("A.CPP:" + line + ":"), std::string::npos) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("MAIN"), std::string::npos);
}

// A source named a.cpp is not what the compile step builds: it finds the
// A.CPP that quenthal wrote. It leaves nothing behind but the program.
TEST(CompileStep, BuildsTheAcppThatWasWrittenAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  writeFile(dir / "a.cpp", utf16le(kProgram));
  testing_support::RunResult r = run(quenthalExe(), {"a.cpp"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, kReport);

  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.CPP", "a", "a.cpp"}));

  testing_support::RunResult program = run(dir / "a", {}, dir.path());
  EXPECT_EQ(program.out, "ok");
  EXPECT_EQ(program.status, 0);
}

}  // namespace
