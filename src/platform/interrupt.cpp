#include "platform/interrupt.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGQUIT";
  }
}

// What the handler reads; it may run at any moment, so only lock-free
// atomics. A child's slot holds what kill() takes: the pid, or minus the
// pid for a child that leads a process group.
constexpr int kMaxChildren = 32;
std::atomic<pid_t> gChildren[kMaxChildren];
std::atomic<const char*> gRemoval{nullptr};
std::atomic<int> gFolder{-1};  // a private folder to remove
std::atomic<const char*> gWho{nullptr};
std::atomic<int> gOrphanFolder{-1};  // removed once orphaned
std::atomic<pid_t> gParent{0};

}  // namespace

// Everything in the folder open as `fd` (files only), then the folder under
// the name the system gives its descriptor now, if that name still leads to
// it: with system calls alone, as a signal handler may.
void removeFolderThrough(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return;
  alignas(8) char block[4096];
  while (true) {
    long n = ::syscall(SYS_getdents64, fd, block, sizeof block);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const char* entry = block + at;
      unsigned short length;
      std::memcpy(&length, entry + 16, sizeof length);
      const char* name = entry + 19;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
      at += length;
    }
  }
  // "/proc/self/fd/N", written without the library.
  char link[32] = "/proc/self/fd/";
  char digits[12];
  int count = 0;
  for (unsigned value = static_cast<unsigned>(fd); count == 0 || value != 0; value /= 10)
    digits[count++] = static_cast<char>('0' + value % 10);
  size_t at = std::strlen(link);
  while (count > 0) link[at++] = digits[--count];
  link[at] = '\0';
  static char name[4096];
  ssize_t length = ::readlink(link, name, sizeof name - 1);
  if (length <= 0) return;
  name[length] = '\0';
  struct stat held, named;
  if (::fstat(fd, &held) == 0 && ::lstat(name, &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino)
    ::rmdir(name);
}

namespace {

void say(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// Only async-signal-safe calls from here on.
void onStopSignal(int signal) {
  for (std::atomic<pid_t>& slot : gChildren)
    if (pid_t target = slot.load(); target != 0) ::kill(target, signal);
  for (std::atomic<pid_t>& slot : gChildren) {
    pid_t target = slot.load();
    if (target == 0) continue;
    pid_t pid = target < 0 ? -target : target;
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (const char* path = gRemoval.load()) ::unlink(path);
  if (int folder = gFolder.load(); folder >= 0) removeFolderThrough(folder);
  if (int folder = gOrphanFolder.load(); folder >= 0 && ::getppid() != gParent.load()) removeFolderThrough(folder);
  if (const char* who = gWho.load()) {
    say(who);
    say(": interrupted by ");
    say(signalName(signal));
    say("\n");
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + signal);  // not reached: the signal ends the process
}

}  // namespace

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

unsigned long long fileSizeLimit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<unsigned long long>(limit.rlim_cur);
}

void ignoreTerminalOutputStop() { ::signal(SIGTTOU, SIG_IGN); }

void ignoreTerminalInterrupts() {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
}

void stopOnInterrupt(const char* who) {
  gWho.store(who);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // One stop at a time: a second signal waits until the first has ended us.
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kStopSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void removeOnInterrupt(const char* path) { gRemoval.store(path); }

void removeFolderOnInterrupt(int folderFd) { gFolder.store(folderFd); }

void removeFolderWhenOrphaned(int folderFd) {
  gOrphanFolder.store(-1);
  gParent.store(::getppid());
  gOrphanFolder.store(folderFd);
}

void trackChild(pid_t pid, bool ownGroup) {
  for (std::atomic<pid_t>& slot : gChildren) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, ownGroup ? -pid : pid)) return;
  }
}

void untrackChild(pid_t pid) {
  for (std::atomic<pid_t>& slot : gChildren)
    if (pid_t target = slot.load(); target == pid || target == -pid) slot.store(0);
}

bool isTrackedChild(pid_t pid) {
  for (std::atomic<pid_t>& slot : gChildren)
    if (pid_t target = slot.load(); target == pid || target == -pid) return true;
  return false;
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace platform
