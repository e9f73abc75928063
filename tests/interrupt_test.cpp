// A run told to stop (Ctrl-C, SIGTERM) while A.CPP is written or compiled:
// it says so in one line, leaves no half-written A.CPP and no half-built or
// temporary program, stops the compile step and all it started, and ends by
// the signal it was sent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/process.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Many statements, each with its cheer line under /O, so that A.CPP goes
// out in many writes.
std::string longSource() {
  std::string text = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
  for (int i = 0; i < 400; ++i)
    text += "THE STATEMENT SAYING \"" + std::string(100, 'x') + "\" IS LABELED S" + std::to_string(i) + ".\n";
  return text +
         "THE STATEMENT GOING FROM S0 TO 1 IS LABELED E0.\nTHE STATEMENT COMING FROM E0 IS LABELED BODY.";
}

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

enum class Moment { WritingAcpp, Compiling };

struct InProcessCase {
  const char* name;
  Moment moment;
  int signal;
};

void PrintTo(const InProcessCase& c, std::ostream* os) { *os << c.name; }

class InterruptedRun : public ::testing::TestWithParam<InProcessCase> {};

// The run goes on in a child of the test, which the signal ends; the hooks
// send it at the chosen moment: once A.CPP's function is written but not
// yet the file's end, or while a compile step that would never end by
// itself has started.
TEST_P(InterruptedRun, TellsItRemovesWhatIsHalfMadeAndStopsTheCompileStep) {
  const InProcessCase& c = GetParam();
  ScratchDir dir;
  writeFile(dir / "s.qnt", utf16le(longSource()));
  writeFile(dir / "A.CPP", "an older A.CPP");
  int compileStepOut[2];
  ASSERT_EQ(pipe2(compileStepOut, O_CLOEXEC), 0);

  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(compileStepOut[0]);
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.path().c_str()) != 0)
      _exit(126);
    driver::Hooks hooks;
    hooks.drawRandom = [] { return 0; };
    hooks.functionWritten = [&] {
      if (c.moment == Moment::WritingAcpp) raise(c.signal);
    };
    hooks.compileStep = [&](const std::string&) {
      // sleep itself, with no shell in between: a shell that the signal
      // reaches before it has started its command catches it and starts
      // the command all the same, which then never ends.
      platform::ProgramHandle fake =
          platform::spawnProgram({"/bin/sleep", "infinity"}, {.stdoutFd = compileStepOut[1], .ownProcessGroup = true});
      close(compileStepOut[1]);
      if (c.moment == Moment::Compiling) raise(c.signal);
      return platform::waitProgram(fake);
    };
    char program[] = "quenthal", option[] = "/O", source[] = "s.qnt";
    char* argv[] = {program, option, source, nullptr};
    _exit(driver::runQuenthal(3, argv, hooks));
  }
  close(compileStepOut[1]);
  // The end of the fake compile step's output: it has been stopped, or it
  // never started.
  std::string finished = readAll(compileStepOut[0]);
  close(compileStepOut[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(readFile(dir / "err"),
            std::string("quenthal: interrupted by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") + "\n");
  EXPECT_EQ(readFile(dir / "out"), "END OF CODE: \"\"\r\n");
  EXPECT_EQ(finished, "");
  if (c.moment == Moment::WritingAcpp) {
    EXPECT_FALSE(fs::exists(dir / "A.CPP"));
  } else {
    std::string acpp = readFile(dir / "A.CPP");
    EXPECT_TRUE(acpp.ends_with("   return MAIN();\r\n}\r\n")) << acpp.size();
  }
}

// clang-format off
const InProcessCase kInProcessCases[] = {
  {"SigintWhileAcppIsWritten",  Moment::WritingAcpp, SIGINT},
  {"SigtermWhileAcppIsWritten", Moment::WritingAcpp, SIGTERM},
  {"SigintWhileCompiling",      Moment::Compiling,   SIGINT},
  {"SigtermWhileCompiling",     Moment::Compiling,   SIGTERM},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Interrupt, InterruptedRun, ::testing::ValuesIn(kInProcessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with standard error closed (2>&-), the run opens nothing in its
// place: the interruption's line goes nowhere rather than into A.CPP, which
// stays whole.
TEST(Interrupt, WithStandardErrorClosedAcppTakesNoMessage) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", utf16le(longSource()));
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, 1) < 0 || close(out) != 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    close(2);
    driver::Hooks hooks;
    hooks.drawRandom = [] { return 0; };
    hooks.compileStep = [](const std::string&) {
      raise(SIGTERM);
      return 0;
    };
    char program[] = "quenthal", source[] = "s.qnt";
    char* argv[] = {program, source, nullptr};
    _exit(driver::runQuenthal(2, argv, hooks));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(readFile(dir / "out"), "END OF CODE: \"\"\r\n");
  std::string acpp = readFile(dir / "A.CPP");
  EXPECT_TRUE(acpp.ends_with("   return MAIN();\r\n}\r\n")) << acpp.substr(acpp.size() - 100);
}

struct RealRunCase {
  const char* name;
  bool wholeGroup;  // as Ctrl-C on a terminal sends it, or to quenthal alone
  int signal;
};

void PrintTo(const RealRunCase& c, std::ostream* os) { *os << c.name; }

class InterruptedCompileStep : public ::testing::TestWithParam<RealRunCase> {};

// The real compile step, stopped once it has begun to build the program:
// the older program stays as it was, no temporary file is left, and every
// process it started has ended (none holds standard error any more). The
// host compiler that stands in tells through a FIFO that it has started,
// then waits to be stopped, so that the stop comes while it builds however
// fast or slow the machine is.
TEST_P(InterruptedCompileStep, LeavesTheOlderProgramAndNoTemporaryFile) {
  const RealRunCase& c = GetParam();
  ScratchDir dir, tools;
  writeFile(dir / "s.qnt", utf16le(longSource()));
  writeFile(dir / "a", "an older program");
  std::string fifo = (tools / "started").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::path compiler = tools / "slow-c++";
  writeFile(compiler, "#!/bin/sh\necho started > '" + fifo + "'\nexec sleep 600\n");
  fs::permissions(compiler, fs::perms::owner_all);
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(err[1], 2) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    setenv("QUENTHAL_CXX", compiler.c_str(), 1);
    execl(testing_support::quenthalExe().c_str(), "quenthal", "s.qnt", nullptr);
    _exit(127);
  }
  close(err[1]);
  setpgid(child, child);

  // Waits until the compile has begun.
  int started = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(started, 0);
  char line[16];
  EXPECT_GT(read(started, line, sizeof line), 0);
  close(started);
  kill(c.wholeGroup ? -child : child, c.signal);
  std::string messages = readAll(err[0]);
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << "\n" << messages;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(messages,
            std::string("quenthal: interrupted by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") + "\n");
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"A.CPP", "a", "s.qnt"}));
  EXPECT_TRUE(readFile(dir / "a") == "an older program") << "the program was replaced";
}

// clang-format off
const RealRunCase kRealRunCases[] = {
  {"CtrlC",             true,  SIGINT},
  {"SigtermToQuenthal", false, SIGTERM},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Interrupt, InterruptedCompileStep, ::testing::ValuesIn(kRealRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
