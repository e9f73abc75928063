// A write to A.CPP that fails is told: "ERROR %d, unable to write output
// file\n" with the error code, nothing more is written, the file is closed,
// the compile step does not run and the exit status is 1.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

constexpr const char* kCompileMarker = "(compile step)\n";
constexpr const char* kReport = "END OF CODE: \"\"\r\n";
constexpr std::string_view kMainText = "\r\nint main(int argc,char*argv[])\r\n{\r\n   return MAIN();\r\n}\r\n";

// Two functions, a dispatch table, and two chunks larger than the
// ChunkBuffer, which go out in several writes each.
std::string source() {
  std::string labels, text(25000, 'x');
  for (int i = 0; i < 1500; ++i) labels += i ? ", TEXT" : "TEXT";
  return "F IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS T.\n"
         "THE STATEMENT THAT RETURNS NOT 0 IS LABELED R.\n"
         "THE STATEMENT GOING FROM R TO 1 IS LABELED G.\n"
         "THE STATEMENT COMING FROM G IS LABELED T.\n"
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"" + text + "\" IS LABELED TEXT.\n"
         "THE STATEMENT STATING " + labels + " IS LABELED MANY.\n"
         "THE STATEMENT GOING FROM TEXT TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.";
}

RunResult runNoCompile(const ScratchDir& dir, std::vector<std::string> args) {
  return testing_support::run(QUENTHAL_NOCOMPILE_EXE, args, dir.path());
}

// Every write in turn is made to fail: the first (the header), each chunk
// and piece of a streamed chunk, and the last (the main text). A.CPP then
// holds exactly what the writes before it gave.
TEST(WriteFailure, AtEveryWriteIsTold) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  RunResult whole = runNoCompile(dir, {"p.qnt"});
  ASSERT_EQ(whole.out, std::string(kReport) + kCompileMarker);
  const std::string full = readFile(dir / "A.CPP");

  size_t previous = 0;
  int writes = 0;
  for (;; ++writes) {
    ASSERT_LT(writes, 1000) << "the writes never ran out";
    RunResult r = runNoCompile(dir, {"--fail-writes-after", std::to_string(writes), "28", "p.qnt"});
    if (r.status == 0) {
      EXPECT_EQ(r.out, whole.out);
      break;
    }
    SCOPED_TRACE("failing write " + std::to_string(writes));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(kReport) + "ERROR 28, unable to write output file\n");
    EXPECT_EQ(r.err, "");
    std::string written = readFile(dir / "A.CPP");
    EXPECT_EQ(full.compare(0, written.size(), written), 0) << "A.CPP is what the good writes gave";
    if (writes == 0) {
      EXPECT_EQ(written, "") << "the header was the first write";
    } else {
      EXPECT_GT(written.size(), previous) << "each good write added its bytes";
    }
    previous = written.size();
  }
  EXPECT_EQ(full.size() - previous, kMainText.size()) << "the main text was the last write";
  EXPECT_GT(writes, 20);
}

TEST(WriteFailure, TellsTheCodeOfTheFailure) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  RunResult r = runNoCompile(dir, {"--fail-writes-after", "5", "5", "p.qnt"});
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 5, unable to write output file\n");
  EXPECT_EQ(r.status, 1);
}

// A real device that is always full: the whole QUENTHAL, compile step and
// all, stops at the first write and builds nothing.
TEST(WriteFailure, OnFullDevice) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  fs::create_symlink("/dev/full", dir / "A.CPP");
  RunResult r = testing_support::run(testing_support::quenthalExe(), {"p.qnt"}, dir.path());
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 28, unable to write output file\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "a")) << "the compile step did not run";
}

// The kernel refuses to let the file grow past a limit: the write that
// crosses it is cut short, the next one fails with EFBIG.
TEST(WriteFailure, AtFileSizeLimit) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  runNoCompile(dir, {"p.qnt"});
  const std::string full = readFile(dir / "A.CPP");
  RunResult r = runNoCompile(dir, {"--file-size-limit", "20000", "p.qnt"});
  ASSERT_NE(r.status, 77) << "setrlimit failed";
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 27, unable to write output file\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readFile(dir / "A.CPP"), full.substr(0, 20000));
}

// A small file system that fills up, where the machine lets us mount one.
TEST(WriteFailure, OnFullFileSystem) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  fs::create_directory(dir / "small");
  RunResult r = runNoCompile(dir, {"--tmpfs", "16384", (dir / "small").string(), "../p.qnt"});
  if (r.status == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 28, unable to write output file\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
