// Linked into every program that quenthal-cl builds, beside the translated
// A.CPP (which it leaves untouched): a stack overflow, which deep recursion
// in a source program gives, ends the program with a message instead of a
// bare "Segmentation fault". Any other fault keeps its default action.
//
// Built by the same host compiler as the programs, with no sanitizer, and
// kept to what a signal handler may call.

#include <signal.h>
#include <stdint.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr char kMessage[] = "stack overflow\n";
constexpr int kExitStatus = 1;

// The handler runs on a stack of its own: the program's one is used up.
alignas(16) char alternateStack[64 * 1024];
uintptr_t stackTop = 0;    // near the top of the main thread's stack
uintptr_t stackRoom = 0;   // how far below it the stack may reach

void onFault(int signal, siginfo_t* info, void*) {
  uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  // The guard page lies just below the lowest the stack may reach; allow a
  // generous margin for the frame that crossed it.
  if (address < stackTop && stackTop - address <= stackRoom + (1u << 20)) {
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    _exit(kExitStatus);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

__attribute__((constructor)) void installStackGuard() {
  char here;
  stackTop = reinterpret_cast<uintptr_t>(&here);
  struct rlimit limit;
  stackRoom = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                  ? static_cast<uintptr_t>(limit.rlim_cur)
                  : static_cast<uintptr_t>(1) << 32;

  stack_t stack = {};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  if (sigaltstack(&stack, nullptr) != 0) return;
  struct sigaction action = {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
}

}  // namespace
