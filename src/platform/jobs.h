#pragma once
// A pool of jobs, as the compiles of a build: at most so many run at once,
// each in a process group of its own and with its standard error in a file
// of the folder it runs in. The stop signals and the jobs' ends are waited
// for outside any handler, so that a stop ends every job, and the caller
// takes away what they made, before the process ends by that signal.

#include <cstddef>
#include <string>
#include <vector>

#include <signal.h>

#include "platform/folder.h"

namespace platform {

struct Job {
  std::vector<std::string> argv;  // argv[0] a path: nothing is looked up
  std::string errorFile;          // in the folder: the job's standard error
};

struct JobEnd {
  int status = 0;      // its exit status, or -1 when it did not exit
  int signal = 0;      // the signal that ended it, or 0
  int startError = 0;  // why it could not be started, or 0
};

class JobPool {
 public:
  // Holds back the stop signals that are not ignored, and SIGCHLD, until
  // it goes; the jobs start with the signal mask from before.
  JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;
  ~JobPool() { restore(); }

  // Runs `jobs` in `folder` with `environment`, at most `limit` at a time,
  // their standard input /dev/null; `ends` gets how each ended. Gives the
  // stop signal that ended the run early, every job stopped by then, or 0.
  int run(const std::vector<Job>& jobs, const Folder& folder, const std::vector<std::string>& environment,
          size_t limit, std::vector<JobEnd>& ends);

  // Lets the held signals through again.
  void restore();

 private:
  bool isStop(int sig) const { return sigismember(&stops_, sig) == 1; }
  int pendingStop() const;

  sigset_t waited_, stops_, old_;
  bool restored_ = false;
};

// Ends this process by `signal`, with the handler that was set for it
// (which takes away what else is half made); gives 128 + signal should the
// process live on.
int raiseAgain(int signal);

}  // namespace platform
