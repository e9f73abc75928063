#pragma once
// How a run ends when it is told to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
// and how it meets a file-size limit. What is half made is taken away and
// the children are stopped, so that nothing half-written passes for whole.

#include <signal.h>
#include <sys/types.h>

namespace platform {

// A write past the file-size limit then fails with EFBIG, to be told,
// instead of the signal ending the process without a word. Children start
// with SIGXFSZ at its default.
void ignoreFileSizeSignal();

// The file-size limit (ulimit -f) in bytes, or 0 for none.
unsigned long long fileSizeLimit();

// Output to the terminal from a process group in the background goes on,
// under "stty tostop" too, rather than stopping it: SIGTTOU ignored, as
// the children started later keep it.
void ignoreTerminalOutputStop();

// The terminal's own interruptions (SIGINT, SIGQUIT) ignored from now on:
// for a process that waits for a child that takes them itself, as a
// debugger does, which the child started before keeps as they were.
void ignoreTerminalInterrupts();

// On one of the stop signals: forwards it to the running children (to the
// whole process group of a child that has one of its own) and waits for
// them, removes the file set by removeOnInterrupt and the folder set by
// removeFolderOnInterrupt, writes "<who>: interrupted by <SIGNAL>" on
// standard error unless `who` is null, and ends the process by that signal
// at its default action, so that the caller sees the usual status. A signal that was ignored when this is
// called (as under nohup) stays ignored. `who` must stay valid.
void stopOnInterrupt(const char* who);

// The file that an interruption removes, or null for none. The text must
// stay valid while it is set.
void removeOnInterrupt(const char* path);

// A private folder, held open as `folderFd`, that an interruption removes
// with every file in it, through the descriptor, and then under the name
// the descriptor has at that moment; -1 for none.
void removeFolderOnInterrupt(int folderFd);

// A folder held open as `folderFd` that a stop removes, with every file in
// it, only when the process that started this one has ended (a helper
// whose parent was killed cleans up after it; one started by hand leaves
// its folder alone); -1 for none.
void removeFolderWhenOrphaned(int folderFd);

// For folder.cpp, and a stop: every file in the folder open as `fd`, then
// the folder under the name its descriptor has now, if that still leads to
// it. Async-signal-safe.
void removeFolderThrough(int fd);

// For starting children (process.cpp): the children that an interruption
// stops. Between start and tracking the stop signals are held back, so that
// none is missed.
void trackChild(pid_t pid, bool ownGroup);
void untrackChild(pid_t pid);
bool isTrackedChild(pid_t pid);

class StopSignalsHeld {
 public:
  StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
  ~StopSignalsHeld();
  // The mask from before, for a child to start with.
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace platform
