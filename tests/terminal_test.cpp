// The report line on a terminal shows the source's control characters as
// their pictures, so that a source cannot drive the user's terminal; a file
// or a pipe gets the very bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// Runs the program with standard output on a fresh pseudo-terminal in raw
// mode (no line-end translation) and gives what the terminal received.
std::string runOnTerminal(const std::string& program, const std::string& arg, const ScratchDir& dir) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode;
  if (slave < 0 || tcgetattr(slave, &mode) != 0) throw std::runtime_error("no pty");
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (dup2(slave, 1) < 0 || dup2(null, 2) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), arg.c_str(), nullptr);
    _exit(127);
  }
  close(slave);
  std::string out;
  char buf[4096];
  // Once the child has ended and the terminal is drained, reads fail (EIO).
  for (ssize_t n; (n = read(master, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  close(master);
  waitpid(child, nullptr, 0);
  return out;
}

TEST(Terminal, ShowsTheControlCharactersOfTheReport) {
  struct Case {
    const char* name;
    std::string rest;   // after the program and its line feed, in the source
    std::string shown;  // what the terminal gets for it
  };
  const Case cases[] = {
      {"EscapeSequence", "\x1b[2J\x1b]0;title\x07", "\xE2\x90\x9B[2J\xE2\x90\x9B]0;title\xE2\x90\x87"},
      {"DeleteAndBackspace",
       "a\x7F\x08"
       "b",
       "a\xE2\x90\xA1\xE2\x90\x88"
       "b"},
      {"TabsAndLineBreaksStay", "x\ty\r\nz\n", "x\ty\r\nz\n"},
      {"LoneCarriageReturn", "x\ry", "x\xE2\x90\x8Dy"},
      // The C1 controls have no pictures: each is shown as its escape. The
      // character after them, U+00A0, is none.
      {"C1Controls", "\xC2\x80\xC2\x85\xC2\x9B" "2J\xC2\x9D" "0;t\xC2\x9C\xC2\x9F\xC2\xA0",
       "<U+0080><U+0085><U+009B>2J<U+009D>0;t<U+009C><U+009F>\xC2\xA0"},
      {"OtherTextStays",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeFile(dir / "s.qnt", utf16le("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                     "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n" +
                                     c.rest));
    // The rest cannot be read: an error, so nothing is compiled.
    std::string terminal = runOnTerminal(QUENTHAL_NOCOMPILE_EXE, "s.qnt", dir);
    EXPECT_EQ(terminal, "END OF CODE: \"\n" + c.shown + "\"\r\n");
    testing_support::RunResult piped = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"s.qnt"}, dir.path());
    EXPECT_EQ(piped.out, "END OF CODE: \"\n" + c.rest + "\"\r\n");
    EXPECT_EQ(piped.status, 1);
  }
}

}  // namespace
