// Starting programs by an argument vector: exit statuses, arguments that
// reach the child byte for byte, standard streams from given descriptors,
// and several children running at once.

#include "platform/folder.h"
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using platform::ProgramHandle;
using platform::runProgram;
using platform::spawnProgram;
using platform::waitProgram;

// Both ends close on exec: the child gets only the end it is handed.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
  }
  void closeWrite() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  std::string readAll() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  int fds[2] = {-1, -1};
};

TEST(RunProgram, GivesTheExitStatus) {
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  const Case cases[] = {
      {{"/bin/true"}, 0},
      {{"/bin/false"}, 1},
      {{"/bin/sh", "-c", "exit 42"}, 42},
      {{"/bin/sh", "-c", "kill -KILL $$"}, -1},
      {{"/nonexistent-folder-of-quenthal-tests/program"}, -1},
      // A bare name is a path in the working directory: PATH is not searched.
      {{"true"}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? std::string("(no arguments)") : c.argv.back());
    EXPECT_EQ(runProgram(c.argv), c.status);
  }
}

TEST(SpawnProgram, SaysWhyAProgramDidNotStart) {
  ProgramHandle missing = spawnProgram({"/nonexistent-folder-of-quenthal-tests/program"});
  EXPECT_FALSE(missing.running());
  EXPECT_EQ(platform::lastError(), ENOENT);
  ProgramHandle folder = spawnProgram({"/"});
  EXPECT_FALSE(folder.running());
  EXPECT_EQ(platform::lastError(), EACCES);
}

// No shell reads the arguments: quotes, $(...), backquotes, ; and bytes that
// are no UTF-8 reach the child as they stand.
TEST(SpawnProgram, HandsOverArgumentsByteForByte) {
  const std::vector<std::string> args = {"it's", "\"a\" $(touch run1) `touch run2`; touch run3", "",
                                         "\xE9\xFF", "*"};
  Pipe out;
  std::vector<std::string> argv = {"/bin/sh", "-c", "printf '%s|' \"$@\"", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramHandle child = spawnProgram(argv, {.stdoutFd = out.fds[1]});
  out.closeWrite();
  ASSERT_TRUE(child.running());
  EXPECT_EQ(waitProgram(child), 0);
  std::string expected;
  for (const std::string& a : args) expected += a + "|";
  EXPECT_EQ(out.readAll(), expected);
  EXPECT_FALSE(child.running());
}

// Each child reads its own input and writes its own output, all started
// before any is waited for, and waited for in any order.
TEST(SpawnProgram, RunsSeveralChildrenAtOnce) {
  const std::vector<std::string> inputs = {"first\n", "second", "", "last\r\n"};
  std::vector<Pipe> in(inputs.size()), out(inputs.size());
  std::vector<ProgramHandle> children;
  for (size_t i = 0; i < inputs.size(); ++i) {
    children.push_back(spawnProgram({"/bin/sh", "-c", "cat; exit " + std::to_string(i + 3)},
                                    {.stdinFd = in[i].fds[0], .stdoutFd = out[i].fds[1]}));
    in[i].closeRead();
    out[i].closeWrite();
    ASSERT_TRUE(children.back().running());
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    ASSERT_EQ(write(in[i].fds[1], inputs[i].data(), inputs[i].size()), static_cast<ssize_t>(inputs[i].size()));
    in[i].closeWrite();
  }
  for (size_t i = inputs.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    EXPECT_EQ(waitProgram(children[i]), static_cast<int>(i + 3));
    EXPECT_EQ(out[i].readAll(), inputs[i]);
  }
}

// We may ignore SIGPIPE for our own writes, and SIGXFSZ so that a write past
// the file-size limit fails instead; a child starts with both at their
// defaults all the same.
TEST(SpawnProgram, StartsTheChildWithSigpipeAtItsDefault) {
  for (int signal : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(signal);
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, &before);
    Pipe out;
    ProgramHandle child =
        spawnProgram({"/bin/grep", "^SigIgn:", "/proc/self/status"}, {.stdoutFd = out.fds[1]});
    out.closeWrite();
    EXPECT_EQ(waitProgram(child), 0);
    sigaction(signal, &before, nullptr);
    std::string line = out.readAll();
    ASSERT_TRUE(line.starts_with("SigIgn:")) << line;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (signal - 1)), 0u) << line;
  }
}

// What the host compiler, its linker and its launcher see of the
// environment: what they need, taken from ours, and nothing else; a standard
// PATH where ours has none.
TEST(CompilerEnvironment, KeepsOnlyWhatTheCompilerAndItsLauncherNeed) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::vector<const char*> given;
    std::string_view launcher;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"LANG=de_DE.UTF-8", "PATH=/opt/bin:/usr/bin", "TMPDIR=/var/tmp", "HOME=/home/u", "TERM=xterm",
        "LANGUAGE=de", "LC_ALL=C", "LC_MESSAGES=C", "XDG_CACHE_HOME=/c", "XDG_CONFIG_HOME=/f"},
       "",
       {"LANG=de_DE.UTF-8", "PATH=/opt/bin:/usr/bin", "TMPDIR=/var/tmp", "HOME=/home/u", "TERM=xterm",
        "LANGUAGE=de", "LC_ALL=C", "LC_MESSAGES=C", "XDG_CACHE_HOME=/c", "XDG_CONFIG_HOME=/f"}},
      {{}, "", {"PATH=/usr/local/bin:/usr/bin:/bin"}},
      {{"PATH=", "LC_ALL=C"}, "", {"LC_ALL=C", "PATH=/usr/local/bin:/usr/bin:/bin"}},
      // Whatever else reaches into a build, named or not.
      {{"CPATH=/x", "LIBRARY_PATH=/x", "GCC_EXEC_PREFIX=/x", "LD_RUN_PATH=/x", "LLD_REPRODUCE=/x.tar",
        "GCC_COMPARE_DEBUG=1", "LD_PRELOAD=/x.so", "MAKEFLAGS=-j9", "PATHS=/x", "SOMETHING_NEW=1", "NOEQUALS",
        "PATH=/bin"},
       "",
       {"PATH=/bin"}},
      // The launcher's own variables, by its file name.
      {{"CCACHE_DIR=/cache", "DISTCC_HOSTS=h", "CCACHE=1", "PATH=/bin"}, "/usr/bin/ccache",
       {"CCACHE_DIR=/cache", "PATH=/bin"}},
      {{"CCACHE_DIR=/cache", "DISTCC_HOSTS=h", "DISTCC_VERBOSE=1", "PATH=/bin"}, "distcc",
       {"DISTCC_HOSTS=h", "DISTCC_VERBOSE=1", "PATH=/bin"}},
      {{"MY_CC_WRAPPER_LOG=/l", "PATH=/bin"}, "tools/my-cc.wrapper", {"MY_CC_WRAPPER_LOG=/l", "PATH=/bin"}},
      // The compiles and the link run in a folder of their own: no entry
      // that means the working folder, or one relative to it.
      {{"PATH=.:/usr/bin::bin:./x:/bin:"}, "", {"PATH=/usr/bin:/bin"}},
      {{"PATH=.:bin"}, "", {"PATH=/usr/local/bin:/usr/bin:/bin"}},
      {{"TMPDIR=-o", "PATH=/bin"}, "", {"TMPDIR=" + cwd + "/-o", "PATH=/bin"}},
      {{"TMPDIR=./t/../-Wl,--verbose", "PATH=/bin"}, "", {"TMPDIR=" + cwd + "/-Wl,--verbose", "PATH=/bin"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> environment = c.given;
    environment.push_back(nullptr);
    EXPECT_EQ(platform::compilerEnvironment(environment.data(), c.launcher), c.expected) << c.launcher;
  }
}

// A child may be given an environment of its own, and a process group of
// its own, whose leader it is.
TEST(SpawnProgram, GivesTheChildItsEnvironmentAndProcessGroup) {
  const std::vector<std::string> environment = {"ONLY=this"};
  Pipe out;
  const std::string script = "echo \"$ONLY ${HOME-unset}\"; cut -d' ' -f5 /proc/$$/stat; echo $$";
  ProgramHandle child =
      spawnProgram({"/bin/sh", "-c", script},
                   {.stdoutFd = out.fds[1], .environment = &environment, .ownProcessGroup = true});
  out.closeWrite();
  EXPECT_EQ(waitProgram(child), 0);
  std::string text = out.readAll();
  size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.substr(0, first), "this unset");
  std::string rest = text.substr(first + 1);
  size_t second = rest.find('\n');
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_EQ(std::stol(rest.substr(0, second)), std::stol(rest.substr(second + 1))) << text;
}

// A child may start in a folder of its own; one that is missing keeps it
// from starting at all rather than leaving it where we are.
TEST(SpawnProgram, StartsTheChildInItsWorkingFolder) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenthal-process.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = std::filesystem::canonical(pattern).string();
  struct Case {
    std::string workingFolder;
    bool starts;
    std::string output;
  };
  const Case cases[] = {
      {folder, true, folder + "\n"},
      {"", true, std::filesystem::current_path().string() + "\n"},
      {folder + "/missing", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workingFolder);
    Pipe out;
    ProgramHandle child =
        spawnProgram({"/bin/sh", "-c", "pwd -P"}, {.stdoutFd = out.fds[1], .workingFolder = c.workingFolder});
    out.closeWrite();
    ASSERT_EQ(child.running(), c.starts);
    if (!c.starts) {
      EXPECT_EQ(platform::lastError(), ENOENT);
    }
    EXPECT_EQ(waitProgram(child), c.starts ? 0 : -1);
    EXPECT_EQ(out.readAll(), c.output);
  }
  std::filesystem::remove(folder);
}

// A child may start in a folder held open, and be handed it as its
// descriptor 3: the folder it was opened as, whatever its name is by then.
TEST(SpawnProgram, StartsTheChildInAFolderHeldOpen) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenthal-process.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string made = std::filesystem::canonical(pattern).string(), moved = made + ".moved";
  platform::Folder folder = platform::openFolder(made);
  ASSERT_TRUE(folder.isOpen());
  std::filesystem::rename(made, moved);
  std::filesystem::create_directory(made);
  Pipe out;
  ProgramHandle child = spawnProgram({"/bin/sh", "-c", "pwd -P; cd /proc/self/fd/3 && pwd -P"},
                                     {.stdoutFd = out.fds[1], .workingFolderFd = folder.descriptor(),
                                      .passedAs3 = folder.descriptor()});
  out.closeWrite();
  EXPECT_EQ(waitProgram(child), 0);
  EXPECT_EQ(out.readAll(), moved + "\n" + moved + "\n");
  std::filesystem::remove(made);
  std::filesystem::remove(moved);
}

// Asked to, a bare name is looked up in our PATH, whatever PATH the child's
// own environment holds; a name with a slash stays a path.
TEST(SpawnProgram, SearchesPathForABareNameWhenAsked) {
  const std::vector<std::string> noPath = {"PATH=/nonexistent-folder-of-quenthal-tests"};
  struct Case {
    std::vector<std::string> argv;
    const std::vector<std::string>* environment;
    int status;
  };
  const Case cases[] = {
      {{"true"}, nullptr, 0},
      {{"sh", "-c", "exit 7"}, nullptr, 7},
      {{"true"}, &noPath, 0},
      {{"/bin/false"}, nullptr, 1},
      {{"./true"}, nullptr, -1},
      {{"no-such-program-of-quenthal-tests"}, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    EXPECT_EQ(runProgram(c.argv, {.environment = c.environment, .searchPath = true}), c.status);
  }
}

// A caller that blocks signals to take them by sigwaitinfo names the mask
// its children start with; otherwise they start with ours.
TEST(SpawnProgram, StartsTheChildWithTheSignalMaskItIsGiven) {
  sigset_t ours, before, empty, usr2;
  sigemptyset(&ours);
  sigaddset(&ours, SIGUSR1);
  sigprocmask(SIG_BLOCK, &ours, &before);
  sigemptyset(&empty);
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  struct Case {
    const char* name;
    const sigset_t* signalMask;
    bool usr1Blocked, usr2Blocked;
  };
  const Case cases[] = {
      {"ours", nullptr, true, false},
      {"empty", &empty, false, false},
      {"SIGUSR2", &usr2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe out;
    ProgramHandle child = spawnProgram({"/bin/grep", "^SigBlk:", "/proc/self/status"},
                                       {.stdoutFd = out.fds[1], .signalMask = c.signalMask});
    out.closeWrite();
    EXPECT_EQ(waitProgram(child), 0);
    std::string line = out.readAll();
    ASSERT_TRUE(line.starts_with("SigBlk:")) << line;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ((mask >> (SIGUSR1 - 1)) & 1, c.usr1Blocked ? 1u : 0u) << line;
    EXPECT_EQ((mask >> (SIGUSR2 - 1)) & 1, c.usr2Blocked ? 1u : 0u) << line;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Polling gives the same status as waiting, once, and leaves the handle
// done; a handle that never started is done from the first.
TEST(TryWaitProgram, GivesTheExitStatusOnceTheChildHasEnded) {
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  const Case cases[] = {
      {{"/bin/true"}, 0},
      {{"/bin/sh", "-c", "exit 42"}, 42},
      {{"/bin/sh", "-c", "kill -KILL $$"}, -1},
      {{"/nonexistent-folder-of-quenthal-tests/program"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    ProgramHandle child = spawnProgram(c.argv);
    int status = 1000;
    while (!platform::tryWaitProgram(child, status)) usleep(1000);
    EXPECT_EQ(status, c.status);
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(platform::tryWaitProgram(child, status));
    EXPECT_EQ(status, -1);
  }
}

// A running child is not done; stopping one that leads a process group
// reaches what it started too, which would otherwise write "late" into the
// pipe that both hold.
TEST(StopProgram, StopsTheChildWithItsProcessGroup) {
  Pipe out;
  ProgramHandle child = spawnProgram({"/bin/sh", "-c", "(sleep infinity; echo late) & echo started; wait"},
                                     {.stdoutFd = out.fds[1], .ownProcessGroup = true});
  out.closeWrite();
  ASSERT_TRUE(child.running());
  char first[8] = {};
  ASSERT_EQ(read(out.fds[0], first, sizeof first), 8);
  EXPECT_EQ(std::string(first, sizeof first), "started\n");
  int status = 1000;
  EXPECT_FALSE(platform::tryWaitProgram(child, status));
  EXPECT_TRUE(child.running());
  EXPECT_TRUE(platform::stopProgram(child, SIGTERM));
  EXPECT_EQ(waitProgram(child), -1);
  EXPECT_EQ(out.readAll(), "");
  EXPECT_FALSE(platform::stopProgram(child, SIGTERM));
}

}  // namespace
