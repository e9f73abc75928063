/*
 * Runs a list of programs side by side with their stop signals blocked, so ends and stops are
 * taken synchronously rather than in a handler. The pool's constructor blocks the signals, and the
 * run loop fills free slots, sleeps until a signal comes, and then reaps. A stop taken in the loop
 * is consumed: the caller gets its number, cleans up, restores the mask and only then raises it
 * again.
 */
#include "platform/jobs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/process.h"

namespace platform {
namespace {

struct Running {
  ProgramHandle program;
  // Jobs end in any order, so each keeps its place in `ends`.
  size_t index;
};

// The job in a process group of its own, so that a stop reaches the
// compiler's own children too. Not running, with the reason in `end`, when
// it cannot start.
ProgramHandle startJob(const Job& job, const Folder& folder, const std::vector<std::string>& environment,
                       const sigset_t& mask, JobEnd& end) {
  ProgramHandle program;
  int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int error = input < 0 ? errno : 0;
  int errors = createFileIn(folder, job.errorFile);
  // The first failure is the one reported.
  if (errors < 0 && error == 0) error = lastError();
  if (error == 0) {
    program = spawnProgram(job.argv, {.stdinFd = input,
                                      .stderrFd = errors,
                                      .environment = &environment,
                                      .ownProcessGroup = true,
                                      .workingFolderFd = folder.descriptor(),
                                      .ignoreFileSizeSignal = true,
                                      .signalMask = &mask});
    if (!program.running()) error = lastError();
  }
  if (input >= 0) ::close(input);
  if (errors >= 0) ::close(errors);
  if (error != 0) end = {.status = -1, .signal = 0, .startError = error};
  return program;
}

void noteEnd(JobEnd& end, int status, int signal) {
  end.status = status;
  end.signal = signal;
}

// Ends every running job: SIGTERM to its group, SIGKILL to what is left
// after a few seconds, and reaps them all.
void stopJobs(std::vector<Running>& running) {
  for (const Running& job : running) stopProgram(job.program, SIGTERM);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += 5;
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  int status;
  while (!running.empty()) {
    std::erase_if(running, [&](Running& job) { return tryWaitProgram(job.program, status); });
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds are compared, so the grace is between four and five seconds: begun at 10.9, it
    // ends at 15.0.
    if (running.empty() || now.tv_sec >= deadline.tv_sec) break;
    timespec step = {0, 50 * 1000 * 1000};
    // SIGCHLD is blocked by the pool, so an end cuts this sleep short; otherwise the loop looks
    // again after 50 ms.
    sigtimedwait(&child, nullptr, &step);
  }
  for (Running& job : running) {
    stopProgram(job.program, SIGKILL);
    waitProgram(job.program);
  }
  running.clear();
}

}  // namespace

JobPool::JobPool() {
  sigemptyset(&waited_);
  sigemptyset(&stops_);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction now = {};
    // A signal ignored when the process started stays ignored.
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaddset(&stops_, sig);
    sigaddset(&waited_, sig);
  }
  // Reaped here: an inherited SIG_IGN would reap the children unseen.
  signal(SIGCHLD, SIG_DFL);
  sigaddset(&waited_, SIGCHLD);
  sigprocmask(SIG_BLOCK, &waited_, &old_);
}

int JobPool::pendingStop() const {
  timespec now = {0, 0};
  // A zero timeout makes this a poll; a signal found is no longer pending afterwards.
  int sig = sigtimedwait(&stops_, nullptr, &now);
  return sig > 0 ? sig : 0;
}

void JobPool::restore() {
  if (restored_) return;
  restored_ = true;
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

// After a stop, jobs cut short or never started keep zeros in `ends`, so the result must be looked
// at first.
int JobPool::run(const std::vector<Job>& jobs, const Folder& folder, const std::vector<std::string>& environment,
                 size_t limit, std::vector<JobEnd>& ends) {
  ends.assign(jobs.size(), {});
  std::vector<Running> running;
  size_t next = 0;
  while (next < jobs.size() || !running.empty()) {
    if (int sig = pendingStop()) {
      stopJobs(running);
      return sig;
    }
    while (next < jobs.size() && running.size() < std::max<size_t>(limit, 1)) {
      ProgramHandle program = startJob(jobs[next], folder, environment, old_, ends[next]);
      if (program.running()) running.push_back({std::move(program), next});
      ++next;
    }
    // When every start failed there is no child to send SIGCHLD, and waiting would hang.
    if (running.empty()) continue;
    siginfo_t info;
    int sig = sigwaitinfo(&waited_, &info);
    if (sig < 0) continue;
    if (isStop(sig)) {
      stopJobs(running);
      return sig;
    }
    // Pending SIGCHLDs merge into one, so every running job is tried, not just one.
    std::erase_if(running, [&](Running& job) {
      int status, signal;
      if (!tryWaitProgram(job.program, status, &signal)) return false;
      noteEnd(ends[job.index], status, signal);
      return true;
    });
  }
  return 0;
}

// While `signal` is still blocked it would only stay pending, so JobPool::restore() comes first.
int raiseAgain(int signal) {
  raise(signal);
  return 128 + signal;
}

}  // namespace platform
