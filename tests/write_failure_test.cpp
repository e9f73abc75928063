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
// ChunkBuffer, which go out in several writes each: A.CPP takes about five
// of the buffer's writes.
std::string source() {
  std::string labels, text(2 * 1024 * 1024, 'x');
  for (int i = 0; i < 150000; ++i) labels += i ? ", TEXT" : "TEXT";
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

// Every write in turn is made to fail: the first (which holds the header),
// each one of a full buffer or of a piece streamed through it, and the last
// (which ends with the main text). A.CPP then holds exactly what the writes
// before it gave. The host program's units are written after A.CPP is
// whole; a failure there is told on standard error.
TEST(WriteFailure, AtEveryWriteIsTold) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  RunResult whole = runNoCompile(dir, {"p.qnt"});
  ASSERT_EQ(whole.out, std::string(kReport) + kCompileMarker);
  const std::string full = readFile(dir / "A.CPP");

  size_t previous = 0;
  int writes = 0, hostWrites = 0;
  for (;; ++writes) {
    ASSERT_LT(writes, 1000) << "the writes never ran out";
    RunResult r = runNoCompile(dir, {"--fail-writes-after", std::to_string(writes), "28", "p.qnt"});
    if (r.status == 0) {
      EXPECT_EQ(r.out, whole.out);
      break;
    }
    SCOPED_TRACE("failing write " + std::to_string(writes));
    EXPECT_EQ(r.status, 1);
    std::string written = readFile(dir / "A.CPP");
    if (written == full) {
      ++hostWrites;
      EXPECT_EQ(r.out, kReport);
      EXPECT_TRUE(r.err.starts_with("quenthal: cannot write the program's units into ") &&
                  r.err.ends_with(": No space left on device\n"))
          << r.err;
      continue;
    }
    EXPECT_EQ(r.out, std::string(kReport) + "ERROR 28, unable to write output file\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(full.compare(0, written.size(), written), 0) << "A.CPP is what the good writes gave";
    if (writes == 0) {
      EXPECT_EQ(written, "") << "the header was the first write";
    } else {
      // A write of the host program's units, between two of A.CPP's, adds
      // nothing to it.
      EXPECT_GE(written.size(), previous) << "each good write added its bytes";
    }
    previous = written.size();
  }
  EXPECT_GE(full.size() - previous, kMainText.size()) << "the main text was in the last write";
  EXPECT_TRUE(full.ends_with(kMainText));
  EXPECT_GE(writes - hostWrites, 5);
  EXPECT_GE(hostWrites, 1);
}

TEST(WriteFailure, TellsTheCodeOfTheFailure) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  RunResult r = runNoCompile(dir, {"--fail-writes-after", "2", "5", "p.qnt"});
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

namespace {

// The real QUENTHAL under a file-size limit that it did not choose: the
// write past it fails and is told, rather than the signal ending the run
// without a word, and nothing is compiled.
TEST(WriteFailure, AtFileSizeLimitSetByTheCaller) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  testing_support::RunSetup setup;
  setup.fileSizeLimit = 20000;
  RunResult r = testing_support::run(testing_support::quenthalExe(), {"p.qnt"}, dir.path(), setup);
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 27, unable to write output file\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(fs::file_size(dir / "A.CPP"), 20000u);
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// Standard output that cannot be written: told on standard error, and the
// run ends with status 1 whatever it would have ended with.
TEST(WriteFailure, OnStandardOutputIsTold) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::vector<std::string> commandLines[] = {{"p.qnt"}, {}, {"missing.qnt"}};
  for (const std::vector<std::string>& args : commandLines) {
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    ScratchDir dir;
    writeFile(dir / "p.qnt", utf16le(source()));
    testing_support::RunSetup setup;
    setup.stdoutPath = "/dev/full";
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, args, dir.path(), setup);
    EXPECT_EQ(r.err, "quenthal: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace
