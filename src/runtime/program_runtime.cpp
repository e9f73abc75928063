// Linked into every program that quenthal-cl builds, beside the host
// program that the code generator wrote. It holds `main`, which runs the
// program on a stack of its own, and ends the program with a message on
// standard error and exit status 1 when the program goes wrong at run time:
// - the checks written into the host program (a memory cell or local
//   variable outside its array, a division by zero or of INT_MIN by -1, a
//   jump outside its table, calls nested too deep, a parameter without a
//   slot, no memory for a call's local variables) call the q_stop_
//   functions below with the source place as C data;
// - a stack overflow that the checks did not foresee is caught as SIGSEGV;
// - output that cannot be written is found at exit.
// Whatever the program printed before reaches standard output first.
//
// Built by the same host compiler as the programs, with no sanitizer, from
// the interface that begins every unit of the host program.

#include "target/program_interface.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

q_address q_stack_floor = 0;
size_t q_heap_slots = 0;

// Told of a stop before its message, where a traced program sets it (the
// trace's own unit declares it; the other units know nothing of it).
extern "C" {
void (*q_stop_hook)(const q_site*) = nullptr;
}

namespace {

constexpr int kExitStatus = 1;
// The program's own stack; the depth it gives is told in docs/language.md.
constexpr size_t kStackSize = size_t{1} << 30;
static_assert(size_t{q_heap_slot_budget} * sizeof(int) == kStackSize, "the heap's slots count as the stack");
constexpr size_t kGuard = size_t{64} << 10;
// The most a call may use below the check of the stack that let it in: its
// frame, the few calls below it that check only the depth, and the C
// library's printf beneath them.
constexpr size_t kMargin = size_t{256} << 10;

void writeError(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDERR_FILENO, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// The source's name, as the compiler shows it: on a terminal with its
// control characters as their pictures (U+2400 + c, U+2421 for DEL) or, for
// C1, as "<U+009B>", so that a name cannot drive the terminal; elsewhere the
// very bytes. Safe in a signal handler: it only writes.
void writeSourceFile() {
  const char* name = q_source_file;
  size_t length = strlen(name);
  if (isatty(STDERR_FILENO) != 1) {
    writeError(name, length);
    return;
  }
  size_t run = 0;  // the start of the bytes shown as they are
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    bool c1 = c == 0xC2 && i + 1 < length && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
              static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (c >= 0x20 && c != 0x7F && !c1) continue;
    writeError(name + run, i - run);
    if (c1) {
      static const char kHex[] = "0123456789ABCDEF";
      auto code = static_cast<unsigned char>(name[++i]);
      char escape[] = {'<', 'U', '+', '0', '0', kHex[code >> 4], kHex[code & 0xF], '>'};
      writeError(escape, sizeof escape);
    } else {
      unsigned picture = c == 0x7F ? 0x2421 : 0x2400 + c;
      char bytes[] = {static_cast<char>(0xE0 | (picture >> 12)), static_cast<char>(0x80 | ((picture >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (picture & 0x3F))};
      writeError(bytes, sizeof bytes);
    }
    run = i + 1;
  }
  writeError(name + run, length - run);
}

// The message, of any length, on standard error after what the program
// printed; then the end.
[[noreturn]] void stopWith(const char* message) {
  fflush(stdout);
  writeError(message, strlen(message));
  _exit(kExitStatus);
}

// "FILE:LINE:COLUMN: runtime error: statement L of function F " (or
// "function F " for the declaration), then `rest`, formatted.
[[noreturn]] __attribute__((format(printf, 2, 3))) void stopAt(const q_site* site, const char* rest, ...) {
  if (q_stop_hook != nullptr) q_stop_hook(site);
  char* head = nullptr;
  char* tail = nullptr;
  int headLength = site->label != nullptr
                       ? asprintf(&head, ":%d:%d: runtime error: statement %s of function %s ", site->line,
                                  site->column, site->label, site->function)
                       : asprintf(&head, ":%d:%d: runtime error: function %s ", site->line, site->column,
                                  site->function);
  va_list args;
  va_start(args, rest);
  int tailLength = vasprintf(&tail, rest, args);
  va_end(args);
  fflush(stdout);
  if (headLength < 0 || tailLength < 0) {
    // No memory for the message: its words without the numbers.
    writeSourceFile();
    stopWith(": runtime error: the program stops\n");
  }
  writeSourceFile();
  writeError(head, static_cast<size_t>(headLength));
  stopWith(tail);
}

// The stack overflow's handler runs on a stack of its own.
alignas(16) char alternateStack[64 * 1024];
q_address stackLow = 0;  // the lowest the stack may reach

void onFault(int signal, siginfo_t* info, void*) {
  uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (stackLow != 0 && address < q_stack_floor + kMargin && address + (size_t{1} << 20) >= stackLow) {
    // What the program printed waits in stdout's buffer, whose bounds glibc
    // keeps in public fields; write(2) may be called here, fflush may not.
    const char* pending = stdout->_IO_write_base;
    if (pending != nullptr && stdout->_IO_write_ptr > pending) {
      size_t length = static_cast<size_t>(stdout->_IO_write_ptr - pending);
      while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, pending, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending += n;
        length -= static_cast<size_t>(n);
      }
    }
    constexpr char kMessage[] = ": runtime error: stack overflow: the calls nest too deep\n";
    writeSourceFile();
    writeError(kMessage, sizeof kMessage - 1);
    _exit(kExitStatus);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

// The signal stack that was there before ours: given back when the program
// returns, since a thread's end may free it (AddressSanitizer's does).
stack_t previousStack = {};

void catchFaults() {
  stack_t stack = {};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  if (sigaltstack(&stack, &previousStack) != 0) return;
  struct sigaction action = {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
}

// A program whose output did not all arrive must not end with status 0.
void checkOutput() {
  errno = 0;
  bool flushed = fflush(stdout) == 0;
  if (flushed && !ferror(stdout)) return;
  const char* reason = !flushed && errno != 0 ? strerror(errno) : nullptr;
  writeSourceFile();
  constexpr char kMessage[] = ": runtime error: the output cannot be written";
  writeError(kMessage, sizeof kMessage - 1);
  if (reason != nullptr) {
    writeError(": ", 2);
    writeError(reason, strlen(reason));
  }
  writeError("\n", 1);
  _exit(kExitStatus);
}

void* runProgram(void*) {
  catchFaults();
  q_program_main();
  if (previousStack.ss_sp != nullptr) sigaltstack(&previousStack, nullptr);
  return nullptr;
}

}  // namespace

extern "C" {

[[noreturn]] void q_stop_memory(const q_site* site, int cell, int last) {
  stopAt(site, "uses memory cell %d, outside 0 to %d\n", cell, last);
}

[[noreturn]] void q_stop_local(const q_site* site, int slot, int last) {
  stopAt(site, "uses local variable %d, outside 0 to %d\n", slot, last);
}

[[noreturn]] void q_stop_divide(const q_site* site, int left, int right, int remainder) {
  const char* verb = remainder ? "takes the remainder of" : "divides";
  const char* by = remainder ? "divided by" : "by";
  if (right == 0) stopAt(site, "%s %d %s zero\n", verb, left, by);
  stopAt(site, "%s %d %s %d, whose quotient %lld does not fit in an int\n", verb, left, by, right,
         -static_cast<long long>(left));
}

[[noreturn]] void q_stop_jump(const q_site* site, const char* table, int entry, int size) {
  stopAt(site, "jumps to entry %d of table %s, outside 0 to %d\n", entry, table, size);
}

// `what` is "calls FUNCTION" or "runs statement LABEL".
[[noreturn]] void q_stop_overflow(const q_site* site, const char* what) {
  stopAt(site, "%s: stack overflow: the calls nest too deep\n", what);
}

[[noreturn]] void q_stop_parameters(const q_site* site, int parameters, int slots) {
  // More parameters than slots: the parameters are always at least two.
  stopAt(site, "is called with %d parameters but has only %d local-variable %s\n", parameters, slots,
         slots == 1 ? "slot" : "slots");
}

// The local variables of a call too many for the stack, all 0.
int* q_locals(const q_site* site, int slots) {
  void* block = calloc(static_cast<size_t>(slots), sizeof(int));
  if (block == nullptr) stopAt(site, "has no memory for the local variables of a call\n");
  if (slots <= q_heap_slot_budget) q_heap_slots += static_cast<size_t>(slots);
  return static_cast<int*>(block);
}

void q_free_locals(int* block, int slots) {
  free(block);
  if (slots <= q_heap_slot_budget) q_heap_slots -= static_cast<size_t>(slots);
}

}  // extern "C"

int main() {
  atexit(checkOutput);
  // The program reads and writes its standard streams unlocked: only its
  // thread uses them while it runs; this one only after it has ended, and
  // a stop, on the program's own thread, ends the process at once.
  __fsetlocking(stdin, FSETLOCKING_BYCALLER);
  __fsetlocking(stdout, FSETLOCKING_BYCALLER);
  // The program runs on a stack of its own, much deeper than the usual one;
  // where the system gives none, on this thread's.
  void* stack = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (stack != MAP_FAILED) {
    uintptr_t low = reinterpret_cast<uintptr_t>(stack);
    pthread_attr_t attributes;
    pthread_t thread;
    if (mprotect(stack, kGuard, PROT_NONE) == 0 && pthread_attr_init(&attributes) == 0 &&
        pthread_attr_setstack(&attributes, stack, kStackSize) == 0) {
      stackLow = low + kGuard;
      q_stack_floor = stackLow + kMargin;
      if (pthread_create(&thread, &attributes, runProgram, nullptr) == 0) {
        pthread_join(thread, nullptr);
        return 0;
      }
    }
    munmap(stack, kStackSize);
  }
  // This thread's stack ends the limit's size below its top, which lies
  // above main()'s frame by the environment and the arguments: its bounds
  // as the system tells them.
  struct rlimit limit;
  size_t room = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                    ? static_cast<size_t>(limit.rlim_cur)
                    : size_t{8} << 20;
  char here;
  uintptr_t top = reinterpret_cast<uintptr_t>(&here);
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0 && size != 0) {
      top = reinterpret_cast<uintptr_t>(low) + size;
      if (size < room) room = size;
    }
    pthread_attr_destroy(&attributes);
  }
  size_t margin = room / 4 < kMargin ? room / 4 : kMargin;
  stackLow = top - room + (size_t{64} << 10);
  q_stack_floor = stackLow + margin;
  runProgram(nullptr);
  return 0;
}
