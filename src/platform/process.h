#pragma once
// Starting other programs: by an argument vector and with no shell in
// between, so that no byte of an argument is ever read as anything but
// itself. Several children may run at once: start each, then wait for each.

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Where a child's standard streams come from; -1 leaves it ours.
struct SpawnOptions {
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
  // The child's environment, "NAME=value" each; null: ours.
  const std::vector<std::string>* environment = nullptr;
  // The child leads a process group of its own, so that an interruption
  // (platform/interrupt.h) stops it with everything it started.
  bool ownProcessGroup = false;
};

// A started child. A child that is never waited for is waited for when its
// handle goes, so that none is left behind.
class ProgramHandle {
 public:
  ProgramHandle() = default;
  ProgramHandle(const ProgramHandle&) = delete;
  ProgramHandle& operator=(const ProgramHandle&) = delete;
  ProgramHandle(ProgramHandle&& other) noexcept;
  ProgramHandle& operator=(ProgramHandle&& other) noexcept;
  ~ProgramHandle();

  // False when the child could not be started (or was waited for already).
  bool running() const { return pid_ > 0; }

 private:
  friend ProgramHandle spawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options);
  friend int waitProgram(ProgramHandle& program);
  pid_t pid_ = -1;
};

// Starts the program at the path argv[0] (PATH is not searched) with `argv`
// as its arguments, after flushing standard output and standard error so
// that our lines come before the child's. When it cannot be started the
// handle is not running and lastError() tells why.
ProgramHandle spawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits for the child to end and returns its exit status, or -1 when it was
// killed by a signal or was never started.
int waitProgram(ProgramHandle& program);

// spawnProgram, then waitProgram.
int runProgram(const std::vector<std::string>& argv, const SpawnOptions& options = {});

}  // namespace platform
