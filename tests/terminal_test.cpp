// The report line on a terminal shows the source's control characters as
// their pictures, so that a source cannot drive the user's terminal; a file
// or a pipe gets the very bytes. The file name is shown the same way
// wherever it is written: the ERROR lines, the messages on standard error,
// and the built program's own stop.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// Runs the program with standard output (or, with `errorOnTerminal`,
// standard error) on a fresh pseudo-terminal in raw mode (no line-end
// translation) and the other on /dev/null, and gives what the terminal
// received.
std::string runOnTerminal(const std::string& program, const std::vector<std::string>& args, const ScratchDir& dir,
                          bool errorOnTerminal = false) {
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
    if (dup2(errorOnTerminal ? null : slave, 1) < 0 || dup2(errorOnTerminal ? slave : null, 2) < 0 ||
        chdir(dir.path().c_str()) != 0)
      _exit(126);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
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
    std::string terminal = runOnTerminal(QUENTHAL_NOCOMPILE_EXE, {"s.qnt"}, dir);
    EXPECT_EQ(terminal, "END OF CODE: \"\n" + c.shown + "\"\r\n");
    testing_support::RunResult piped = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"s.qnt"}, dir.path());
    EXPECT_EQ(piped.out, "END OF CODE: \"\n" + c.rest + "\"\r\n");
    EXPECT_EQ(piped.status, 1);
  }
}

// A file name of an escape sequence that would retitle the terminal, a bell
// and a C1 control, shown as their pictures and escape.
constexpr std::string_view kName = "n\x1b]0;t\x07\xC2\x9B.qnt";
constexpr std::string_view kShownName = "n\xE2\x90\x9B]0;t\xE2\x90\x87<U+009B>.qnt";

TEST(Terminal, ShowsTheControlCharactersOfTheFileName) {
  const std::string name(kName), shownName(kShownName);
  struct Case {
    const char* name;
    std::string source;  // the file's bytes; none: there is no file
    bool onError;        // the name is looked for on standard error, else on standard output
    std::string begins;  // what that stream begins with, the name as NAME
  };
  const Case cases[] = {
      {"cannot open", "", false, "ERROR 2, unable to open file 'NAME'\n"},
      {"not UTF-16LE", "MAIN IS A FUNCTION.\n", false, "ERROR "},
      {"the encoding hint", "MAIN IS A FUNCTION.\n", true, "hint: NAME looks like UTF-8 text"},
      {"a message at a place",
       utf16le("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT COMING FROM NOWHERE IS "
               "LABELED BODY.\nWRONG.\n"),
       true, "NAME:2:27: warning: "},
      {"a message about the file", utf16le("F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n"), true, "NAME:1:"},
      {"the cause of a failed load", "", true, "quenthal: cannot open NAME: there is no NAME in "},
      {"a cut-off end", std::string("\xFF\xFE" "A", 3), true, "NAME:1:1: error: the file has an odd number of bytes"},
  };
  auto named = [](std::string text, const std::string& as) {
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, as);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (!c.source.empty()) writeFile(dir / name, c.source);
    std::string terminal = runOnTerminal(QUENTHAL_NOCOMPILE_EXE, {name}, dir, c.onError);
    testing_support::RunResult piped = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {name}, dir.path());
    const std::string& bytes = c.onError ? piped.err : piped.out;
    EXPECT_EQ(terminal.find_first_of("\x1b\x07"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("\xC2\x9B"), std::string::npos) << terminal;
    EXPECT_TRUE(terminal.starts_with(named(c.begins, shownName))) << terminal;
    EXPECT_NE(terminal.find(shownName), std::string::npos) << terminal;
    // Elsewhere the very bytes, and the shown name nowhere.
    EXPECT_TRUE(bytes.starts_with(named(c.begins, name))) << bytes;
    EXPECT_EQ(bytes.find(shownName), std::string::npos) << bytes;
  }
}

// The built program's stop at run time names the source as the compiler
// does.
TEST(Terminal, ShowsTheControlCharactersOfTheFileNameAtRunTime) {
  const std::string name(kName), shownName(kShownName);
  ScratchDir dir;
  writeFile(dir / name, utf16le("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                "THE STATEMENT IGNORED IS / 0 IS LABELED D.\n"
                                "THE STATEMENT GOING FROM D TO 1 IS LABELED E.\n"
                                "THE STATEMENT COMING FROM E IS LABELED BODY.\n"));
  testing_support::RunResult built = testing_support::run(testing_support::quenthalExe(), {name}, dir.path());
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  const std::string stop = ":2:1: runtime error: statement D of function MAIN divides 0 by zero\n";
  EXPECT_EQ(runOnTerminal((dir / "a").string(), {}, dir, true), shownName + stop);
  testing_support::RunResult piped = testing_support::run(dir / "a", {}, dir.path());
  EXPECT_EQ(piped.err, name + stop);
  EXPECT_EQ(piped.status, 1);
}

}  // namespace
