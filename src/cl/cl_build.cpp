#include "cl/cl_build.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "build_config.h"
#include "cl/cl_translate.h"
#include "cl/cl_units.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace clstep {
namespace {

constexpr size_t kMaxCount = 1024;
// Measured on a 15-core machine: from a few hundred statements in several
// functions the split pays many times over; a program as small as the
// quicksort sample stays one unit, as it always was. Fewer statements per
// unit than this would only add compiles of the head.
constexpr size_t kSplitFrom = 200;
constexpr size_t kStatementsPerUnit = 50;
constexpr std::string_view kUnitFolder = "units";

// While a build runs, the signals that stop it and SIGCHLD are blocked and
// taken by sigwaitinfo, so that a stop is handled outside any handler:
// children killed, the folder removed, then the signal raised again.
class SignalGuard {
 public:
  SignalGuard() {
    sigemptyset(&waited_);
    sigemptyset(&stops_);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      struct sigaction now = {};
      // A signal ignored when quenthal-cl started stays ignored.
      if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
      sigaddset(&stops_, sig);
      sigaddset(&waited_, sig);
    }
    // Reaped here: an inherited SIG_IGN would reap the children unseen.
    signal(SIGCHLD, SIG_DFL);
    sigaddset(&waited_, SIGCHLD);
    sigprocmask(SIG_BLOCK, &waited_, &old_);
  }
  ~SignalGuard() { restore(); }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  const sigset_t& childMask() const { return old_; }
  const sigset_t& waited() const { return waited_; }
  bool isStop(int sig) const { return sigismember(&stops_, sig) == 1; }
  // A stop signal that came while nothing was waited for, or 0.
  int pendingStop() const {
    timespec now = {0, 0};
    int sig = sigtimedwait(&stops_, nullptr, &now);
    return sig > 0 ? sig : 0;
  }
  void restore() {
    if (restored_) return;
    restored_ = true;
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t waited_, stops_, old_;
  bool restored_ = false;
};

struct Job {
  std::vector<std::string> argv;
  std::string folder;     // where it runs; empty: here
  std::string errorFile;  // its standard error
  const std::vector<std::string>* environment = nullptr;
};

void appendToFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// Each job in a process group of its own, so that a stop reaches the
// compiler's own children too. Gives a handle that is not running, with a
// message in the job's error file, when the job cannot start.
platform::ProgramHandle spawnJob(const Job& job, const sigset_t& mask) {
  platform::ProgramHandle program;
  int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int error = input < 0 ? errno : 0;
  int errors = open(job.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errors < 0 && error == 0) error = errno;
  if (error == 0) {
    program = platform::spawnProgram(job.argv, {.stdinFd = input,
                                                .stderrFd = errors,
                                                .environment = job.environment,
                                                .ownProcessGroup = true,
                                                .workingFolder = job.folder,
                                                .searchPath = true,
                                                .ignoreFileSizeSignal = true,
                                                .signalMask = &mask});
    if (!program.running()) error = platform::lastError();
  }
  if (input >= 0) close(input);
  if (errors >= 0) close(errors);
  if (error != 0)
    appendToFile(job.errorFile,
                 "quenthal-cl: cannot run " + job.argv[0] + ": " + std::strerror(error) + "\n");
  return program;
}

int exitStatus(int status) { return status < 0 ? 1 : status; }

struct Running {
  platform::ProgramHandle program;
  size_t index;
};

// Ends every running job: SIGTERM to its group, SIGKILL to what is left
// after a few seconds, and reaps them all.
void stopJobs(std::vector<Running>& running) {
  for (const Running& job : running) platform::stopProgram(job.program, SIGTERM);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += 5;
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  int status;
  while (!running.empty()) {
    std::erase_if(running, [&](Running& job) { return platform::tryWaitProgram(job.program, status); });
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (running.empty() || now.tv_sec >= deadline.tv_sec) break;
    timespec step = {0, 50 * 1000 * 1000};
    sigtimedwait(&child, nullptr, &step);
  }
  for (Running& job : running) {
    platform::stopProgram(job.program, SIGKILL);
    platform::waitProgram(job.program);
  }
  running.clear();
}

// Runs the jobs, at most `limit` at a time; their exit statuses go into
// `statuses`. Gives the stop signal that ended the run early, or 0.
int runJobs(const std::vector<Job>& jobs, size_t limit, const SignalGuard& guard,
            std::vector<int>& statuses) {
  statuses.assign(jobs.size(), 0);
  std::vector<Running> running;
  size_t next = 0;
  while (next < jobs.size() || !running.empty()) {
    if (int sig = guard.pendingStop()) {
      stopJobs(running);
      return sig;
    }
    while (next < jobs.size() && running.size() < limit) {
      platform::ProgramHandle program = spawnJob(jobs[next], guard.childMask());
      if (!program.running()) statuses[next] = 127;
      else running.push_back({std::move(program), next});
      ++next;
    }
    if (running.empty()) continue;
    siginfo_t info;
    int sig = sigwaitinfo(&guard.waited(), &info);
    if (sig < 0) continue;
    if (guard.isStop(sig)) {
      stopJobs(running);
      return sig;
    }
    std::erase_if(running, [&](Running& job) {
      int status;
      if (!platform::tryWaitProgram(job.program, status)) return false;
      statuses[job.index] = exitStatus(status);
      return true;
    });
  }
  return 0;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Attempt {
  int status = 0;
  std::string messages;  // everything the jobs wrote on standard error
  int stop = 0;          // the stop signal that ended it, or 0
  size_t units = 0;      // the units written
};

// Writes each unit that `split` makes into the folder as it comes, and
// gives the count, or 0 when one could not be written.
using UnitSplit = std::function<size_t(const std::function<bool(std::string_view)>&)>;

Attempt buildIn(const TempFolder& folder, const UnitSplit& split, const std::string& output,
                const std::vector<std::string>* environment, const BuildSettings& settings,
                const SignalGuard& guard) {
  Attempt attempt;
  std::vector<Job> compiles;
  std::vector<std::string> objects;
  bool written = true;
  size_t count = split([&](std::string_view unit) {
    // Relative names in the folder: the cache key of a launcher such as
    // ccache must not hold the folder's name, which changes every run.
    std::string name = std::string(kUnitFolder) + "/u" + std::to_string(objects.size());
    std::ofstream out(folder.path() + "/" + name + ".cpp", std::ios::binary);
    out << unit;
    out.close();
    objects.push_back(folder.path() + "/" + name + ".o");
    return written = static_cast<bool>(out);
  });
  attempt.units = objects.size();
  if (written && objects.empty()) return attempt;  // the split made nothing to build
  if (!written || count == 0) {
    attempt.status = 2;
    attempt.messages = "quenthal-cl: cannot write a unit into " + folder.path() + "\n";
    return attempt;
  }
  for (size_t u = 0; u < count; ++u) {
    std::string name = std::string(kUnitFolder) + "/u" + std::to_string(u);
    Job job{settings.launcher, folder.path(), folder.path() + "/" + name + ".err", environment};
    job.argv.push_back(QUENTHAL_HOST_CXX);
    for (std::string& flag : hostFlags()) job.argv.push_back(std::move(flag));
    for (const std::string& rest : {std::string("-c"), name + ".cpp", std::string("-o"), name + ".o"})
      job.argv.push_back(rest);
    compiles.push_back(std::move(job));
  }

  std::vector<int> statuses;
  attempt.stop = runJobs(compiles, settings.jobs, guard, statuses);
  for (const Job& job : compiles) attempt.messages += readAll(job.errorFile);
  for (int status : statuses)
    if (status != 0 && attempt.status == 0) attempt.status = status;
  if (attempt.stop != 0 || attempt.status != 0) return attempt;

  Job link{{QUENTHAL_HOST_CXX}, "", folder.path() + "/" + std::string(kUnitFolder) + "/link.err",
           environment};
  if (*QUENTHAL_FAST_LINKER) link.argv.push_back(QUENTHAL_FAST_LINKER);
  // No sanitizer flags: their library would stand in for the program
  // runtime's handlers of the checks.
  link.argv.insert(link.argv.end(), objects.begin(), objects.end());
  link.argv.push_back(runtimeObject());
  link.argv.push_back("-o");
  link.argv.push_back(output);
  attempt.stop = runJobs({link}, 1, guard, statuses);
  attempt.messages += readAll(link.errorFile);
  attempt.status = statuses[0];
  return attempt;
}

size_t processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<size_t>(CPU_COUNT(&set));
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<size_t>(online) : 1;
}

// The count in the environment variable `name`, if set and not empty.
bool readCount(const char* name, size_t& count) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return true;
  std::optional<size_t> parsed = parseCount(value);
  if (!parsed) {
    std::fprintf(stderr, "quenthal-cl: %s must be a whole number from 1 to %zu, not '%s'\n", name,
                 kMaxCount, value);
    return false;
  }
  count = *parsed;
  return true;
}

}  // namespace

std::optional<size_t> parseCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Held just past the limit: read by its value, however many digits.
    value = std::min(value * 10 + static_cast<size_t>(c - '0'), kMaxCount + 1);
  }
  if (value < 1 || value > kMaxCount) return std::nullopt;
  return value;
}

std::vector<std::string> parseLauncher(std::string_view text) {
  std::vector<std::string> items;
  while (true) {
    size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

std::optional<BuildSettings> readSettings() {
  BuildSettings settings;
  settings.jobs = std::min(processors(), kMaxCount);
  if (!readCount("QUENTHAL_JOBS", settings.jobs) || !readCount("QUENTHAL_UNITS", settings.units))
    return std::nullopt;
  // Set, even to nothing, the variable overrides the configured launcher.
  const char* launcher = std::getenv("QUENTHAL_CXX_LAUNCHER");
  settings.launcher = parseLauncher(launcher ? launcher : QUENTHAL_CXX_LAUNCHER);
  // The compiles run in the units' folder: a relative path means the
  // working folder, where the user named it.
  if (!settings.launcher.empty() && settings.launcher[0].find('/') != std::string::npos &&
      settings.launcher[0][0] != '/') {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(settings.launcher[0], error);
    if (!error) settings.launcher[0] = absolute.string();
  }
  return settings;
}

size_t unitCount(size_t statements, const BuildSettings& settings) {
  if (settings.units != 0) return settings.units;
  if (statements < kSplitFrom) return 1;
  return std::min(settings.jobs, std::max<size_t>(2, statements / kStatementsPerUnit));
}

std::optional<int> buildUnits(const std::string& translated, const std::string& sourceName,
                              const std::string& output, const std::vector<std::string>& environment,
                              const BuildSettings& settings) {
  size_t wanted = settings.units != 0 ? settings.units : unitCount(countStatements(translated), settings);
  // One unit without a launcher is the one-unit build from standard input.
  if (wanted < 2 && settings.launcher.empty()) return std::nullopt;
  // A text laid out otherwise stays one unit, the text itself: without a
  // launcher, that is the one-unit build from standard input.
  bool declined = false;
  UnitSplit units = [&](const std::function<bool(std::string_view)>& emit) {
    return splitUnitsInto(translated, wanted, [&](std::string_view unit) {
      if (settings.launcher.empty() && unit.data() == translated.data()) {
        declined = true;
        return false;
      }
      return emit(unit);
    });
  };
  UnitSplit whole = [&](const std::function<bool(std::string_view)>& emit) {
    return emit(translated) ? size_t{1} : size_t{0};
  };

  SignalGuard guard;
  TempFolder folder("quenthal-cl");
  if (folder.path().empty()) {
    std::fprintf(stderr, "quenthal-cl: cannot create a temporary folder in %s: %s\n",
                 platform::temporaryBase().c_str(), std::strerror(errno));
    return 2;
  }
  // The compiler shows each message's source line from the file that #line
  // names, relative to where it runs: A.CPP is found there too. Everything
  // the build writes goes into a folder beside it, so that no name of the
  // build's own can lead through the link onto the source.
  std::error_code linkError;
  if (mkdir((folder.path() + "/" + std::string(kUnitFolder)).c_str(), 0700) != 0) {
    std::fprintf(stderr, "quenthal-cl: cannot create a folder in %s: %s\n", folder.path().c_str(),
                 std::strerror(errno));
    return 2;
  }
  std::filesystem::create_symlink(std::filesystem::absolute(sourceName, linkError),
                                  folder.path() + "/" + sourceName, linkError);
  Attempt attempt = buildIn(folder, units, output, &environment, settings, guard);
  if (declined) {
    folder.remove();
    return std::nullopt;
  }
  if (attempt.stop == 0 && attempt.units > 1 && (attempt.status != 0 || !attempt.messages.empty())) {
    // The one unit says it exactly as it would have without the split.
    if (settings.launcher.empty()) return std::nullopt;
    attempt = buildIn(folder, whole, output, &environment, settings, guard);
  }
  folder.remove();
  if (attempt.stop != 0) {
    // The stop is raised again with the handler that was there before, which
    // takes away what else is half made and ends the process by the signal.
    guard.restore();
    raise(attempt.stop);
    return 128 + attempt.stop;
  }
  std::fputs(attempt.messages.c_str(), stderr);
  return attempt.status;
}

}  // namespace clstep
