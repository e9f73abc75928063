/*
 * Starts child programs through posix_spawn and tracks each by a handle that owns its pid until
 * the child is waited for, be it by a blocking wait, a poll or the handle's destructor. Starting
 * registers the pid with the stop-signal layer and waiting takes it out again, so both must go
 * through these functions. Failures are reported through the layer's last error, not errno. Beside
 * that, the code can replace the running process, stop orphaned process groups it has inherited,
 * and build the PATH and environment that a compiler is given.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {

// The pid moves and leaves -1 behind, so the source has nothing to wait for and one child is never
// waited for twice.
ProgramHandle::ProgramHandle(ProgramHandle&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ownGroup_(other.ownGroup_) {}

ProgramHandle& ProgramHandle::operator=(ProgramHandle&& other) noexcept {
  if (this != &other) {
    // The child held so far is waited for before its pid is overwritten, since it would otherwise
    // stay a zombie and stay tracked. The assignment therefore blocks until that child ends.
    waitProgram(*this);
    pid_ = std::exchange(other.pid_, -1);
    ownGroup_ = other.ownGroup_;
  }
  return *this;
}

// Blocks while the child still runs; a caller that can't wait that long must stop it first.
ProgramHandle::~ProgramHandle() { waitProgram(*this); }

// Builds the child's descriptors, folder and signal state, then spawns. Each step runs only while
// `code` is still 0, so the first failure is the one reported and the cleanup below is reached on
// either outcome. On failure the returned handle isn't running.
ProgramHandle spawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
  ProgramHandle program;
  if (argv.empty()) {
    setLastError(EINVAL);
    return program;
  }
  // The pointers borrow the strings of `argv`, and the closing null ends the list as exec
  // requires.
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
  // A negative descriptor leaves that stream inherited. These copies come before the one onto 3,
  // so a stream that is itself taken from 3 is read before 3 is replaced.
  for (auto [from, to] : streams)
    if (from >= 0 && code == 0) code = posix_spawn_file_actions_adddup2(&actions, from, to);
  // A descriptor that is 3 already is passed through a copy: dup2 onto
  // itself would leave it to close on exec.
  int passed = options.passedAs3 == 3 ? fcntl(3, F_DUPFD_CLOEXEC, 4) : options.passedAs3;
  if (code == 0 && options.passedAs3 >= 0 && passed < 0) code = errno;
  if (code == 0 && passed >= 0) code = posix_spawn_file_actions_adddup2(&actions, passed, 3);
  // An open folder takes precedence over a folder given by name.
  if (code == 0 && options.workingFolderFd >= 0)
    code = posix_spawn_file_actions_addfchdir_np(&actions, options.workingFolderFd);
  else if (code == 0 && !options.workingFolder.empty())
    code = posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
  // A child starts with SIGPIPE and SIGXFSZ (unless asked) at their
  // defaults, whatever we chose for ours, and with the signal mask we had before holding the stop
  // signals back, unless the caller names one.
  StopSignalsHeld held;
  // Signals ignored by the parent stay ignored across exec, which is why they must be listed here
  // to return to their defaults.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  if (!options.ignoreFileSizeSignal) sigaddset(&defaults, SIGXFSZ);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.ownProcessGroup) flags |= POSIX_SPAWN_SETPGROUP;
  if (code == 0) code = posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The stop signals are blocked at this point, and a child inheriting that mask would not react
  // to them.
  const sigset_t* mask = options.signalMask ? options.signalMask : &held.previous();
  if (code == 0) code = posix_spawnattr_setsigmask(&attributes, mask);
  // Group 0 makes the child leader of a new group whose number is its own pid; stopProgram relies
  // on this when it signals the negated pid.
  if (code == 0 && options.ownProcessGroup) code = posix_spawnattr_setpgroup(&attributes, 0);
  if (code == 0) code = posix_spawnattr_setflags(&attributes, flags);

  // An environment that is given but empty starts the child with no variables, while one not given
  // passes on our own.
  std::vector<char*> environment;
  if (options.environment) {
    for (const std::string& entry : *options.environment)
      environment.push_back(const_cast<char*>(entry.c_str()));
    environment.push_back(nullptr);
  }
  // Our pending output goes out first, so that it comes before what the child writes to the same
  // place.
  consoleFlush();
  std::fflush(nullptr);
  pid_t pid = -1;
  char* const* envp = options.environment ? environment.data() : environ;
  if (code == 0 && options.searchPath)
    code = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp);
  else if (code == 0)
    code = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Closes only the copy made when the descriptor was already 3; the caller's own stays open.
  if (passed >= 0 && passed != options.passedAs3) ::close(passed);
  if (code != 0) {
    setLastError(code);
    return program;
  }
  // The stop signals are still held here, so none can be handled between the start of the child
  // and its registration.
  trackChild(pid, options.ownProcessGroup);
  program.pid_ = pid;
  program.ownGroup_ = options.ownProcessGroup;
  return program;
}

// Returns only on failure, with the last error set and the signal settings put back.
void replaceProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    setLastError(EINVAL);
    return;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Exec discards the process's memory, and with it whatever is still buffered.
  consoleFlush();
  std::fflush(nullptr);
  // What we chose to ignore is the program's to meet at its default; the
  // handlers go by themselves.
  struct sigaction previousPipe, previousSize, byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, &previousPipe);
  sigaction(SIGXFSZ, &byDefault, &previousSize);
  ::execv(args[0], args.data());
  // Saved at once, because the calls that restore the signals may change errno.
  int code = errno;
  sigaction(SIGPIPE, &previousPipe, nullptr);
  sigaction(SIGXFSZ, &previousSize, nullptr);
  setLastError(code);
}

// Gives the exit code, or -1 when the child was ended by a signal, the wait failed or nothing was
// running; `signal` tells the first case from the others. The handle is emptied before the wait,
// so a second call returns -1 without touching a pid that may since belong to another process.
int waitProgram(ProgramHandle& program, int* signal) {
  if (signal) *signal = 0;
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
  if (signal && WIFSIGNALED(status)) *signal = WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Signal 15 gives "SIGTERM"; a number without an abbreviation gives a text such as "signal 99".
std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

// SIGKILL can't be caught, so a program ended by it had no chance to clean up after itself.
bool isOutrightKill(int signal) { return signal == SIGKILL; }

void endWithParent() {
  // Read before the request, so that the check after it can notice a parent that ended in between.
  pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // A parent gone before the request was made is told by the new one.
  if (getppid() != parent) raise(SIGTERM);
}

// Descendants whose parent dies are handed to this process instead of to init, which is how
// stopAdoptedGroups comes to find them among its children.
void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Looks through /proc for children of this process that lead their own group and weren't
// registered by spawnProgram, then ends those groups and reaps the leaders. Tracked children are
// left alone, as their handles still have to wait for them.
void stopAdoptedGroups() {
  const pid_t self = getpid();
  std::vector<pid_t> leaders;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::ifstream file(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // "pid (comm) state ppid pgrp ...": the name may hold anything, so the
    // fields are read from behind its last ')'.
    size_t close = stat.rfind(')');
    // A process that ended since the folder was listed gives an empty text and is passed over
    // here.
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, group = 0;
    // For "42 (a) b) S 7 42" the part read is " S 7 42": state S, parent 7, group 42, so process
    // 42 leads its group.
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) != 3) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (parent == self && group == pid && !isTrackedChild(pid)) leaders.push_back(pid);
  }
  // SIGTERM first, so that a compiler takes its own temporary files away;
  // what is still there after a few seconds is killed.
  for (pid_t pid : leaders) ::kill(-pid, SIGTERM);
  // At most 100 rounds of 50 ms, about five seconds; leaders that have ended are reaped and
  // dropped from the list on the way.
  for (int wait = 0; wait < 100 && !leaders.empty(); ++wait) {
    std::erase_if(leaders, [](pid_t pid) {
      int status;
      return ::waitpid(pid, &status, WNOHANG) == pid;
    });
    if (!leaders.empty()) ::usleep(50 * 1000);
  }
  for (pid_t pid : leaders) {
    ::kill(-pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Polls without blocking: false means the child still runs and the handle keeps it. True means
// there is nothing left to wait for, with `status` at -1 unless the child exited by itself.
bool tryWaitProgram(ProgramHandle& program, int& status, int* signal) {
  status = -1;
  if (signal) *signal = 0;
  if (!program.running()) return true;
  int raw = 0;
  pid_t ended;
  while ((ended = waitpid(program.pid_, &raw, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (ended == 0) return false;
  if (ended < 0)
    setLastError(errno);
  else if (WIFEXITED(raw))
    status = WEXITSTATUS(raw);
  else if (signal && WIFSIGNALED(raw))
    *signal = WTERMSIG(raw);
  untrackChild(std::exchange(program.pid_, -1));
  return true;
}

bool stopProgram(const ProgramHandle& program, int signal) {
  // This check matters for more than the result: an emptied handle holds -1, and kill with -1
  // addresses every process we may signal.
  if (!program.running()) return false;
  if (::kill(program.ownGroup_ ? -program.pid_ : program.pid_, signal) == 0) return true;
  setLastError(errno);
  return false;
}

namespace {
constexpr std::string_view kStandardPath = "/usr/local/bin:/usr/bin:/bin";
}

// Keeps the entries that begin with a slash, in their order. "bin:/usr/bin::/opt/x" becomes
// "/usr/bin:/opt/x"; the empty entry goes too, since it stands for the working folder. If nothing
// remains, the standard path is returned, so the result is never empty.
std::string absolutePath(std::string_view path) {
  std::string out;
  while (true) {
    size_t end = path.find(':');
    std::string_view entry = path.substr(0, end);
    if (entry.starts_with('/')) out.append(out.empty() ? "" : ":").append(entry);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return out.empty() ? std::string(kStandardPath) : out;
}

const char* const* processEnvironment() { return environ; }

// Tells an unset variable (no value) from one set to an empty text, so that setEnvironmentValue
// can restore either state.
std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

void setEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

// Returns the first match in PATH order, or an empty text. Relative entries are left out, so a
// program in the working folder isn't picked up through them.
std::string findInPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view entries = path != nullptr && *path != '\0' ? path : kStandardPath;
  std::string absolute = absolutePath(entries);
  for (std::string_view rest = absolute;;) {
    size_t end = rest.find(':');
    std::string candidate = std::string(rest.substr(0, end)) + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
  }
}

// Passes on a short list of variables, the locale ones and those carrying the launcher's prefix,
// and drops the rest. The result always has exactly one PATH.
std::vector<std::string> compilerEnvironment(const char* const* environment, std::string_view launcher) {
  static constexpr std::string_view kNeeded[] = {"PATH",           "TMPDIR",          "HOME", "XDG_CACHE_HOME",
                                                 "XDG_CONFIG_HOME", "TERM",           "LANG", "LANGUAGE"};
  std::string launcherPrefix;
  if (!launcher.empty()) {
    // The file name alone counts: "/opt/my-tool" gives "MY_TOOL_". Without a slash, rfind's npos
    // plus 1 wraps to 0 and the whole name is taken.
    for (char c : launcher.substr(launcher.rfind('/') + 1))
      launcherPrefix += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
    launcherPrefix += '_';
  }
  std::vector<std::string> out;
  bool hasPath = false;
  for (const char* const* e = environment; e && *e; ++e) {
    std::string_view entry = *e;
    size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = entry.substr(0, equals), value = entry.substr(equals + 1);
    bool needed = std::find(std::begin(kNeeded), std::end(kNeeded), name) != std::end(kNeeded) ||
                  name.starts_with("LC_") || (!launcherPrefix.empty() && name.starts_with(launcherPrefix));
    if (!needed) continue;
    if (name == "PATH") {
      // The first PATH that isn't empty wins; if there is none, the standard one is added at the
      // end.
      if (hasPath || value.empty()) continue;
      hasPath = true;
      // The compiles and the link run in a folder of their own: a relative
      // entry would find nothing meant, and one that means the working
      // folder would run a linker that a downloaded folder brings along.
      out.push_back("PATH=" + absolutePath(value));
      continue;
    }
    if (name == "TMPDIR" && !value.empty() && !value.starts_with('/')) {
      // As for our own folder: what the user named, from where it was named.
      std::error_code error;
      std::filesystem::path absolute = std::filesystem::absolute(std::string(value), error);
      if (!error) {
        out.push_back("TMPDIR=" + absolute.lexically_normal().string());
        continue;
      }
    }
    out.emplace_back(entry);
  }
  if (!hasPath) out.push_back("PATH=" + std::string(kStandardPath));
  return out;
}

// A failed start leaves a handle that isn't running, so the wait returns -1 at once and the last
// error from the start stands.
int runProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
  ProgramHandle program = spawnProgram(argv, options);
  return waitProgram(program);
}

}  // namespace platform
