// A write to A.CPP that fails is told: "ERROR %d, unable to write output
// file\n" with the error code, nothing more is written, the half-written
// file is removed, so that it cannot pass for a whole one, the compile step
// does not run and the exit status is 1.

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

// The line on standard error beside "unable to write output file": the file,
// the folder of the run, and why.
std::string notWritten(const fs::path& folder, const std::string& cause) {
  return "quenthal: cannot write A.CPP in " + fs::canonical(folder).string() + ": " + cause +
         "; the part written is removed\n";
}

// Every write in turn is made to fail: the first (which holds the header),
// each one of a full buffer or of a piece streamed through it, and the last
// (which ends with the main text). A.CPP, which an older whole one stood
// for, is then gone. The host program's units are written after A.CPP is
// whole (and between its writes, in blocks); a failure there is told on
// standard error, A.CPP whole.
TEST(WriteFailure, AtEveryWriteIsTold) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  RunResult whole = runNoCompile(dir, {"p.qnt"});
  ASSERT_EQ(whole.out, std::string(kReport) + kCompileMarker);
  const std::string full = readFile(dir / "A.CPP");

  int writes = 0, hostWrites = 0;
  for (;; ++writes) {
    ASSERT_LT(writes, 1000) << "the writes never ran out";
    writeFile(dir / "A.CPP", full);
    RunResult r = runNoCompile(dir, {"--fail-writes-after", std::to_string(writes), "28", "p.qnt"});
    if (r.status == 0) {
      EXPECT_EQ(r.out, whole.out);
      break;
    }
    SCOPED_TRACE("failing write " + std::to_string(writes));
    EXPECT_EQ(r.status, 1);
    if (r.out == kReport) {
      ++hostWrites;
      EXPECT_EQ(readFile(dir / "A.CPP"), full);
      EXPECT_TRUE(r.err.starts_with("quenthal: cannot write the program's units into ") &&
                  r.err.ends_with(": No space left on device\n"))
          << r.err;
      continue;
    }
    EXPECT_EQ(r.out, std::string(kReport) + "ERROR 28, unable to write output file\n");
    EXPECT_EQ(r.err, notWritten(dir.path(), "No space left on device"));
    EXPECT_FALSE(fs::exists(dir / "A.CPP")) << "a half-written A.CPP is left";
  }
  EXPECT_EQ(readFile(dir / "A.CPP"), full);
  EXPECT_TRUE(full.ends_with(kMainText));
  EXPECT_GE(writes - hostWrites, 5);
  EXPECT_GE(hostWrites, 1);
}

TEST(WriteFailure, TellsTheCodeOfTheFailure) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  RunResult r = runNoCompile(dir, {"--fail-writes-after", "2", "5", "p.qnt"});
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 5, unable to write output file\n");
  EXPECT_EQ(r.err, notWritten(dir.path(), "Input/output error"));
  EXPECT_EQ(r.status, 1);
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
  EXPECT_EQ(r.err, notWritten(dir.path(), "the file-size limit (ulimit -f) is reached"));
  EXPECT_EQ(r.status, 1);
  EXPECT_GT(full.size(), 20000u);
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
}

// A small file system that fills up, where the machine lets us mount one.
TEST(WriteFailure, OnFullFileSystem) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  fs::create_directory(dir / "small");
  RunResult r = runNoCompile(dir, {"--tmpfs", "16384", (dir / "small").string(), "../p.qnt"});
  if (r.status == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 28, unable to write output file\n");
  EXPECT_EQ(r.err, notWritten(dir / "small", "No space left on device"));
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
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// A limit that A.CPP and the host program's unit fit in but the compiler's
// files do not: the compiler is told of it as a write error, not killed by
// the signal (which it would call its own internal error), and the compile
// step says what stopped it.
TEST(WriteFailure, FileSizeLimitThatTheCompilerMeets) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                   "THE STATEMENT SAYING \"ok\" IS LABELED SAY.\n"
                                   "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
                                   "THE STATEMENT COMING FROM ENTRY IS LABELED BODY."));
  testing_support::RunSetup setup;
  setup.fileSizeLimit = 8192;
  RunResult r = testing_support::run(testing_support::quenthalExe(), {"p.qnt"}, dir.path(), setup);
  EXPECT_EQ(r.out, kReport);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("internal compiler error"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("quenthal-cl: cannot write the program within the file-size limit (ulimit -f) of "
                              "8192 bytes\n"))
      << r.err;
  EXPECT_TRUE(readFile(dir / "A.CPP").ends_with(kMainText));
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// Whether the compiler or the linker meets the limit, the build says so in
// our words alone: none of theirs about files the user never made, and no
// crash dump of a linker that died of it.
TEST(WriteFailure, FileSizeLimitToldInOurWordsAlone) {
  for (unsigned long long limit : {8192ull, 10240ull, 12288ull}) {
    SCOPED_TRACE(limit);
    ScratchDir dir;
    writeFile(dir / "p.qnt", utf16le("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                     "THE STATEMENT SAYING \"ok\" IS LABELED SAY.\n"
                                     "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
                                     "THE STATEMENT COMING FROM ENTRY IS LABELED BODY."));
    testing_support::RunSetup setup;
    setup.fileSizeLimit = limit;
    RunResult r = testing_support::run(testing_support::quenthalExe(), {"p.qnt"}, dir.path(), setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quenthal-cl: cannot write the program within the file-size limit (ulimit -f) of " +
                         std::to_string(limit) + " bytes\n");
    EXPECT_FALSE(fs::exists(dir / "a"));
  }
}

// Standard output that cannot be written: told on standard error, and the
// run ends with status 1 whatever it would have ended with.
TEST(WriteFailure, OnStandardOutputIsTold) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::vector<std::string> commandLines[] = {{"p.qnt"}, {}, {"missing.qnt"}};
  constexpr std::string_view kLost = "quenthal: cannot write to standard output: No space left on device\n";
  for (const std::vector<std::string>& args : commandLines) {
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    ScratchDir dir;
    writeFile(dir / "p.qnt", utf16le(source()));
    testing_support::RunSetup setup;
    setup.stdoutPath = "/dev/full";
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, args, dir.path(), setup);
    // A file that cannot be loaded is told on standard error first.
    std::string missing = args == std::vector<std::string>{"missing.qnt"}
                              ? "quenthal: cannot open missing.qnt: there is no missing.qnt in " +
                                    fs::canonical(dir.path()).string() + "\n"
                              : "";
    EXPECT_EQ(r.err, missing + std::string(kLost));
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace

namespace {

// A temporary folder that cannot be made stops the run before A.CPP is
// written; units that cannot be written stop it once A.CPP is whole (see
// AtEveryWriteIsTold).
TEST(WriteFailure, TemporaryFolderThatCannotBeMade) {
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(source()));
  writeFile(dir / "not-a-folder", "");
  const std::string base = (dir / "not-a-folder").string();
  testing_support::RunSetup setup;
  setup.environment = std::vector<std::string>{"TMPDIR=" + base, "PATH=/usr/bin:/bin"};
  RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"p.qnt"}, dir.path(), setup);
  EXPECT_EQ(r.out, kReport);
  EXPECT_EQ(r.err, "quenthal: cannot create a temporary folder in " + base + ": Not a directory\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
}

}  // namespace
