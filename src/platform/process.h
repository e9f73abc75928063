#pragma once
// Starting other programs: by an argument vector and with no shell in
// between, so that no byte of an argument is ever read as anything but
// itself. Several children may run at once: start each, then wait for each.

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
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
  // The folder the child starts in; empty: ours.
  std::string workingFolder = {};
  // The folder the child starts in, as an open descriptor (folder.h), so
  // that no name is looked up again; -1: by workingFolder.
  int workingFolderFd = -1;
  // An argv[0] without a slash is looked up in our PATH (not in the child's
  // environment), as for a launcher named by the user.
  bool searchPath = false;
  // The child keeps our SIGXFSZ (ignored, after ignoreFileSizeSignal)
  // rather than starting with it at its default: for the host compiler,
  // which then meets a file-size limit as a write error that it tells,
  // instead of dying by the signal with an "internal compiler error".
  bool ignoreFileSizeSignal = false;
  // The signal mask the child starts with; null: ours from before the stop
  // signals were held back. For a caller that blocks signals to take them
  // by sigwaitinfo, which its children must not inherit.
  const sigset_t* signalMask = nullptr;
  // A descriptor that the child gets as its descriptor 3 (a folder handed
  // to it by "/proc/self/fd/3"); -1: none.
  int passedAs3 = -1;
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
  friend int waitProgram(ProgramHandle& program, int* signal);
  friend bool tryWaitProgram(ProgramHandle& program, int& status, int* signal);
  friend bool stopProgram(const ProgramHandle& program, int signal);
  pid_t pid_ = -1;
  bool ownGroup_ = false;
};

// Starts the program at the path argv[0] (PATH is searched only when
// options.searchPath asks) with `argv` as its arguments, after flushing
// standard output and standard error so that our lines come before the
// child's. When it cannot be started the
// handle is not running and lastError() tells why.
ProgramHandle spawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits for the child to end and returns its exit status, or -1 when it was
// killed by a signal or was never started; `signal`, when given, is set to
// the signal that killed it, or 0.
int waitProgram(ProgramHandle& program, int* signal = nullptr);

// "SIGKILL" for SIGKILL: the name of a signal as a message gives it.
std::string signalName(int signal);

// Whether `signal` is SIGKILL, which no program can catch: what the
// out-of-memory killer sends.
bool isOutrightKill(int signal);

// Ends this process by SIGTERM when its parent ends, as when the parent is
// killed (SIGKILL) and cannot stop it: a compile step that outlives its run
// would only go on building for nobody.
void endWithParent();

// Makes this process the one that adopts its descendants' orphans, so that
// what a killed child left running becomes this process's own child.
void adoptOrphans();

// Stops the adopted orphans that lead process groups of their own (the
// jobs of a killed child, each with its own children) by SIGKILL to the
// whole group, and reaps them. Children this process started and has not
// waited for yet are not touched.
void stopAdoptedGroups();

// Does not wait: true when the child has ended (or was never started), with
// `status` as waitProgram gives it (and `signal`, when given, as there);
// false while it runs.
bool tryWaitProgram(ProgramHandle& program, int& status, int* signal = nullptr);

// Sends `signal` to the running child, or to its whole process group when it
// leads one. False when there is no child to send it to.
bool stopProgram(const ProgramHandle& program, int signal);

// The environment for the host compiler, its linker and a compiler
// launcher, "NAME=value" each: from `environment` (as environ holds it) only
// what they need, so that nothing else reaches into every build (search
// paths, dependency files, a linker's reproduce tar, a compare-debug run).
// Kept are PATH (its absolute entries only, the standard one where that
// leaves none or it is unset), TMPDIR (made absolute against the working
// folder), HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME, TERM, the locale
// (LANG, LANGUAGE, LC_*), and the launcher's own variables: those that begin with
// the file name of `launcher` in capitals and "_" (CCACHE_ for ccache,
// DISTCC_ for distcc, other characters as "_").
std::vector<std::string> compilerEnvironment(const char* const* environment, std::string_view launcher = {});

// Becomes the program at the path argv[0] with `argv` as its arguments, our
// standard streams, environment and working folder, after flushing standard
// output and standard error; returns only when it cannot, lastError()
// telling why. The stop signals are at their defaults in it.
void replaceProcess(const std::vector<std::string>& argv);

// This process's own environment, as environ holds it.
const char* const* processEnvironment();

// The variable `name` of this process's environment, none when it is
// unset; and set to `value` (none: unset), for the children started from
// then on.
std::optional<std::string> environmentValue(const char* name);
void setEnvironmentValue(const char* name, const std::optional<std::string>& value);

// The program `name` (one without a slash) looked up in the absolute
// entries of our PATH (the standard one where it is unset or empty): a
// relative entry, or an empty one, would mean the working folder, and run
// whatever program a downloaded folder holds. The path found, or "" when
// there is none.
std::string findInPath(std::string_view name);

// Our PATH without its relative and empty entries; the standard one where
// that leaves nothing.
std::string absolutePath(std::string_view path);

// spawnProgram, then waitProgram.
int runProgram(const std::vector<std::string>& argv, const SpawnOptions& options = {});

}  // namespace platform
