#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {

ProgramHandle::ProgramHandle(ProgramHandle&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ProgramHandle& ProgramHandle::operator=(ProgramHandle&& other) noexcept {
  if (this != &other) {
    waitProgram(*this);
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

ProgramHandle::~ProgramHandle() { waitProgram(*this); }

ProgramHandle spawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
  ProgramHandle program;
  if (argv.empty()) {
    setLastError(EINVAL);
    return program;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int code = posix_spawn_file_actions_init(&actions); code != 0) {
    setLastError(code);
    return program;
  }
  if (int code = posix_spawnattr_init(&attributes); code != 0) {
    posix_spawn_file_actions_destroy(&actions);
    setLastError(code);
    return program;
  }
  int code = 0;
  const std::pair<int, int> streams[] = {
      {options.stdinFd, STDIN_FILENO}, {options.stdoutFd, STDOUT_FILENO}, {options.stderrFd, STDERR_FILENO}};
  for (auto [from, to] : streams)
    if (from >= 0 && code == 0) code = posix_spawn_file_actions_adddup2(&actions, from, to);
  // A child starts with SIGPIPE and SIGXFSZ at their defaults, whatever we
  // chose for ours, and with the signal mask we had before holding the stop
  // signals back.
  StopSignalsHeld held;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.ownProcessGroup) flags |= POSIX_SPAWN_SETPGROUP;
  if (code == 0) code = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (code == 0) code = posix_spawnattr_setsigmask(&attributes, &held.previous());
  if (code == 0 && options.ownProcessGroup) code = posix_spawnattr_setpgroup(&attributes, 0);
  if (code == 0) code = posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> environment;
  if (options.environment) {
    for (const std::string& entry : *options.environment)
      environment.push_back(const_cast<char*>(entry.c_str()));
    environment.push_back(nullptr);
  }
  consoleFlush();
  std::fflush(nullptr);
  pid_t pid = -1;
  if (code == 0)
    code = posix_spawn(&pid, args[0], &actions, &attributes, args.data(),
                       options.environment ? environment.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (code != 0) {
    setLastError(code);
    return program;
  }
  trackChild(pid, options.ownProcessGroup);
  program.pid_ = pid;
  return program;
}

int waitProgram(ProgramHandle& program) {
  if (!program.running()) return -1;
  pid_t pid = std::exchange(program.pid_, -1);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      setLastError(errno);
      untrackChild(pid);
      return -1;
    }
  }
  untrackChild(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
  ProgramHandle program = spawnProgram(argv, options);
  return waitProgram(program);
}

}  // namespace platform
