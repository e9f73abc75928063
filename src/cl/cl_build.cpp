#include "cl/cl_build.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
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
#include "codegen/program_facts.h"
#include "platform/build_settings.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/process.h"

extern char** environ;

namespace clstep {
namespace {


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

std::string unitName(size_t unit) { return "u" + std::to_string(unit); }

// The program is built under a name of its own in its folder and renamed
// into place once whole, so that a failed or stopped build never leaves a
// half-written program, nor takes away the one that stood there.
class ProgramUnderConstruction {
 public:
  // Reserves "<output>.tmp.XXXXXX" beside `output`, or takes the one that
  // `given` names (quenthal makes it, so that it can take it away should
  // this process be killed); empty when it cannot.
  ProgramUnderConstruction(const std::string& output, const std::string& given) : output_(output) {
    // A stop between making the file and naming it for removal would leave it.
    platform::StopSignalsHeld held;
    std::string pattern = given.empty() ? output + ".tmp.XXXXXX" : given;
    if (given.empty()) {
      int fd = mkstemp(pattern.data());
      if (fd < 0) return;
      ::close(fd);
    } else {
      struct stat info;
      if (::lstat(pattern.c_str(), &info) != 0) return;
      if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return;
      }
    }
    temporary_ = pattern;
    platform::removeOnInterrupt(temporary_.c_str());
  }
  ProgramUnderConstruction(const ProgramUnderConstruction&) = delete;
  ProgramUnderConstruction& operator=(const ProgramUnderConstruction&) = delete;
  ~ProgramUnderConstruction() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    platform::removeOnInterrupt(nullptr);
  }

  const std::string& temporary() const { return temporary_; }

  // Gives the built program the mode that a linker gives a new one and
  // renames it into place; false, with errno set, when that fails.
  bool finish() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temporary_.c_str(), 0777 & ~mask) != 0 || ::rename(temporary_.c_str(), output_.c_str()) != 0)
      return false;
    platform::removeOnInterrupt(nullptr);
    temporary_.clear();
    return true;
  }

 private:
  std::string output_;
  std::string temporary_;
};

struct Attempt {
  int status = 0;
  std::string messages;  // everything the jobs wrote on standard error
  int stop = 0;          // the stop signal that ended it, or 0
};

Attempt buildIn(const std::string& folder, size_t units, const std::string& output,
                const std::vector<std::string>* environment, const BuildSettings& settings,
                const SignalGuard& guard) {
  Attempt attempt;
  std::vector<Job> compiles;
  std::vector<std::string> objects;
  for (size_t u = 0; u < units; ++u) {
    // Relative names in the folder: the cache key of a launcher such as
    // ccache must not hold the folder's name, which changes every run.
    std::string name = unitName(u);
    Job job{settings.launcher, folder, folder + "/" + name + ".err", environment};
    for (std::string& arg : compileArguments(name + ".cpp", name + ".o")) job.argv.push_back(std::move(arg));
    compiles.push_back(std::move(job));
    objects.push_back(folder + "/" + name + ".o");
  }

  std::vector<int> statuses;
  attempt.stop = runJobs(compiles, settings.jobs, guard, statuses);
  for (const Job& job : compiles) attempt.messages += readAll(job.errorFile);
  for (int status : statuses)
    if (status != 0 && attempt.status == 0) attempt.status = status;
  if (attempt.stop != 0 || attempt.status != 0) return attempt;

  // A faster linker that fails (one the host compiler does not know) is
  // tried no further: the compiler's own default links, and tells.
  std::string linker = fastLinker();
  for (bool fallback : {false, true}) {
    if (fallback && (linker.empty() || attempt.status == 0 || attempt.stop != 0)) break;
    Job link{linkArguments(objects, output, fallback ? "" : linker), "", folder + "/link.err", environment};
    attempt.stop = runJobs({link}, 1, guard, statuses);
    std::string told = readAll(link.errorFile);
    attempt.status = statuses[0];
    if (fallback || attempt.status == 0 || attempt.stop != 0 || linker.empty()) attempt.messages += told;
  }
  return attempt;
}

// Under a file-size limit a failed build is most likely a file that the
// compiler or the linker could not write past it: said in our words after
// theirs, which name only their own temporary files.
int toldFileSizeLimit(int status) {
  rlimit limit;
  if (status != 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    std::fprintf(stderr, "quenthal-cl: cannot write the program within the file-size limit (ulimit -f) of %llu bytes\n",
                 static_cast<unsigned long long>(limit.rlim_cur));
  return status;
}

// What the build wrote into the folder beside the units.
void removeBuildFiles(const std::string& folder, size_t units) {
  for (size_t u = 0; u < units; ++u)
    for (const char* end : {".o", ".err"}) ::unlink((folder + "/" + unitName(u) + end).c_str());
  ::unlink((folder + "/link.err").c_str());
}

}  // namespace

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
  std::optional<platform::BuildCounts> counts = platform::readBuildCounts("quenthal-cl");
  if (!counts) return std::nullopt;
  BuildSettings settings;
  settings.jobs = counts->jobs;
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

size_t unitsIn(const std::string& folder) {
  size_t units = 0;
  struct stat info;
  while (::stat((folder + "/" + unitName(units) + ".cpp").c_str(), &info) == 0 && S_ISREG(info.st_mode)) ++units;
  return units;
}

std::vector<std::string> hostFlags() { return {"-O2", "-fwrapv", "-w"}; }

std::string hostCompiler() {
  const char* named = std::getenv("QUENTHAL_CXX");
  if (named == nullptr || *named == '\0') return QUENTHAL_HOST_CXX;
  // The compiles run in the units' folder: a relative path means the
  // working folder, where the user named it.
  std::string compiler = named;
  if (compiler.find('/') != std::string::npos && compiler[0] != '/') {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(compiler, error);
    if (!error) compiler = absolute.string();
  }
  return compiler;
}

std::vector<std::string> environmentFlags(const char* name) {
  std::vector<std::string> flags;
  const char* value = std::getenv(name);
  std::istringstream words(value ? value : "");
  for (std::string word; words >> word;) flags.push_back(word);
  return flags;
}

std::string fastLinker() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::vector<std::string> entries;
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && folder[0] == '/') entries.push_back(folder);
  for (auto [program, option] : {std::pair{"ld.mold", "-fuse-ld=mold"}, {"ld.lld", "-fuse-ld=lld"}})
    for (const std::string& folder : entries) {
      std::error_code error;
      std::filesystem::file_status status = std::filesystem::status(folder + "/" + program, error);
      if (!error && std::filesystem::is_regular_file(status) &&
          (status.permissions() & std::filesystem::perms::others_exec) != std::filesystem::perms::none)
        return option;
    }
  return QUENTHAL_FAST_LINKER;
}

std::vector<std::string> compileArguments(const std::string& unit, const std::string& object) {
  std::vector<std::string> args{hostCompiler()};
  for (std::string& flag : hostFlags()) args.push_back(std::move(flag));
  for (std::string& flag : environmentFlags("QUENTHAL_CXXFLAGS")) args.push_back(std::move(flag));
  if (unit == "-") args.insert(args.end(), {"-x", "c++"});
  args.insert(args.end(), {"-c", unit, "-o", object});
  return args;
}

std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output,
                                       const std::string& linker) {
  std::vector<std::string> args{hostCompiler()};
  if (!linker.empty()) args.push_back(linker);
  for (const char* name : {"QUENTHAL_CXXFLAGS", "QUENTHAL_LDFLAGS"})
    for (std::string& flag : environmentFlags(name)) args.push_back(std::move(flag));
  args.insert(args.end(), objects.begin(), objects.end());
  args.insert(args.end(), {runtimeObject(), "-o", output});
  return args;
}

std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output) {
  return linkArguments(objects, output, fastLinker());
}

// The project's own program runtime, which quenthal-cl links into every
// program, where the install layout puts it relative to quenthal-cl; empty
// when the running executable's folder is not known.
std::string runtimeObject() {
  std::string folder = platform::executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_RUNTIME_FROM_COMPILE_STEP;
}


int buildUnits(const std::string& folder, size_t units, const std::string& output,
               const std::vector<std::string>& environment, const BuildSettings& settings) {
  SignalGuard guard;
  Attempt attempt = buildIn(folder, units, output, &environment, settings, guard);
  removeBuildFiles(folder, units);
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

int run(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: quenthal-cl FOLDER [TEMPORARY]\n", stderr);
    return 2;
  }
  std::string folder = argv[1];
  std::string given = argc == 3 ? argv[2] : "";
  size_t units = unitsIn(folder);
  if (units == 0) {
    std::fprintf(stderr, "quenthal-cl: no unit u0.cpp in '%s'\n", folder.c_str());
    return 2;
  }
  if (runtimeObject().empty()) {
    std::fputs("quenthal-cl: cannot find the folder of its own executable, so not the program runtime\n",
               stderr);
    return 2;
  }
  std::optional<BuildSettings> settings = readSettings();
  if (!settings) return 2;

  // The compiles run in process groups of their own, which an interruption
  // stops whole; quenthal says that it was interrupted. Away from the
  // terminal's foreground group, their messages must still reach the
  // terminal, under "stty tostop" too: SIGTTOU stays ignored in them.
  platform::stopOnInterrupt(nullptr);
  // Should quenthal be killed, nothing else takes its folder away.
  platform::removeFolderWhenOrphaned(folder.c_str());
  signal(SIGTTOU, SIG_IGN);
  const std::string output(codegen::program_facts::kProgramName);
  ProgramUnderConstruction program(output, given);
  if (program.temporary().empty()) {
    std::fprintf(stderr, "quenthal-cl: cannot create a temporary file beside '%s': %s\n", output.c_str(),
                 std::strerror(errno));
    return 2;
  }
  std::vector<std::string> environment =
      platform::compilerEnvironment(environ, settings->launcher.empty() ? "" : settings->launcher[0]);
  int status = buildUnits(folder, units, program.temporary(), environment, *settings);
  if (status != 0) return toldFileSizeLimit(status);
  if (program.finish()) return 0;
  std::fprintf(stderr, "quenthal-cl: cannot put the program in place as '%s': %s\n", output.c_str(),
               std::strerror(errno));
  return 1;
}

}  // namespace clstep
