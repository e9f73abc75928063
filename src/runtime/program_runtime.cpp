// Linked into every program that quenthal-cl builds, beside the translated
// A.CPP. It ends the program with a message on standard error and exit
// status 1 when the program goes wrong at run time:
// - the checks compiled into the statements (an index outside its array, a
//   division by zero or of INT_MIN by -1) call the handlers below, which
//   name the statement's place in the source file by the table of sites
//   that quenthal-cl appended to the translation;
// - a jump outside its dispatch table calls quenthal_bad_jump;
// - a stack overflow, which deep recursion gives, is caught as SIGSEGV;
// - memory that runs out (the wrapper's new) calls the new-handler;
// - output that cannot be written is found at exit.
// Whatever the program printed before reaches standard output first.
//
// Built by the same host compiler as the programs, with no sanitizer; the
// checks' own library is not linked, so that these handlers are the ones.

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <new>

extern "C" {
// From the translation; absent (null) in a program built some other way.
__attribute__((weak)) extern const char quenthal_source_file[];
__attribute__((weak)) extern const char quenthal_sites[];
}

namespace {

constexpr int kExitStatus = 1;
// Room for the longest path the system takes and the rest of the message.
constexpr size_t kMessageSize = PATH_MAX + 1024;

// The layout the compilers give the checks' data.
struct SourceLocation {
  const char* file;
  uint32_t line;
  uint32_t column;
};
struct TypeDescriptor {
  uint16_t kind;  // 0: integer
  uint16_t info;  // log2 of the width << 1, | 1 when signed
  char name[1];
};
struct OutOfBoundsData {
  SourceLocation location;
  const TypeDescriptor* arrayType;
  const TypeDescriptor* indexType;
};
struct OverflowData {
  SourceLocation location;
  const TypeDescriptor* type;
};

const char* sourceFile() { return quenthal_source_file != nullptr ? quenthal_source_file : "a"; }

void writeError(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDERR_FILENO, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

[[noreturn]] void stop(const char* message) {
  fflush(stdout);
  writeError(message, strlen(message));
  _exit(kExitStatus);
}

long long integerValue(const TypeDescriptor* type, uintptr_t handle) {
  unsigned width = 1u << (type->info >> 1);
  bool isSigned = (type->info & 1) != 0;
  uint64_t bits = handle;
  if (width > sizeof(uintptr_t) * 8) bits = *reinterpret_cast<const uint64_t*>(handle);
  if (width < 64) {
    bits &= (uint64_t{1} << width) - 1;
    if (isSigned && (bits >> (width - 1)) != 0) bits |= ~uint64_t{0} << width;
  }
  return isSigned ? static_cast<long long>(bits) : static_cast<long long>(bits & INT64_MAX);
}

// The site of A.CPP line `line`: "ALINE LINE COLUMN KIND SLOTS FUNCTION LABEL".
struct Site {
  long line = 0, column = 0, slots = 0;
  char kind = '?';
  char function[256] = "";
  char label[256] = "";
};

bool findSite(uint32_t aLine, Site& site) {
  if (quenthal_sites == nullptr) return false;
  for (const char* at = quenthal_sites; *at != '\0';) {
    const char* end = strchr(at, '\n');
    if (end == nullptr) return false;
    if (strtoul(at, nullptr, 10) == aLine &&
        sscanf(at, "%*u %ld %ld %c %ld %255s %255s", &site.line, &site.column, &site.kind, &site.slots,
               site.function, site.label) == 6)
      return true;
    at = end + 1;
  }
  return false;
}

// "FILE:LINE:COLUMN: runtime error: statement L of function F " or, with no
// site, the A.CPP place.
int writePlace(char* out, size_t size, const SourceLocation& location, Site& site, bool& found) {
  found = findSite(location.line, site);
  if (found && site.line > 0)
    return snprintf(out, size, "%s:%ld:%ld: runtime error: statement %s of function %s ", sourceFile(), site.line,
                    site.column, site.label, site.function);
  if (found)
    return snprintf(out, size, "%s:%u:%u: runtime error: statement %s of function %s ", location.file,
                    location.line, location.column, site.label, site.function);
  return snprintf(out, size, "%s:%u:%u: runtime error: a statement ", location.file, location.line,
                  location.column);
}

// Gives the length written, short of `size` even when the text was cut.
size_t placeOf(char* out, size_t size, const SourceLocation& location, Site& site, bool& found) {
  int used = writePlace(out, size, location, site, found);
  return used < 0 ? 0 : std::min(static_cast<size_t>(used), size - 1);
}

// The stack overflow's handler runs on a stack of its own.
alignas(16) char alternateStack[64 * 1024];
uintptr_t stackTop = 0;   // near the top of the main thread's stack
uintptr_t stackRoom = 0;  // how far below it the stack may reach

void onFault(int signal, siginfo_t* info, void*) {
  uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  // The guard page lies just below the lowest the stack may reach; allow a
  // generous margin for the frame that crossed it.
  if (address < stackTop && stackTop - address <= stackRoom + (1u << 20)) {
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
    const char* file = sourceFile();
    constexpr char kMessage[] = ": runtime error: stack overflow: the calls nest too deep\n";
    writeError(file, strlen(file));
    writeError(kMessage, sizeof kMessage - 1);
    _exit(kExitStatus);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

void onNoMemory() {
  char message[kMessageSize];
  snprintf(message, sizeof message, "%s: runtime error: out of memory for the local variables of a call\n", sourceFile());
  stop(message);
}

// A program whose output did not all arrive must not end with status 0.
void checkOutput() {
  errno = 0;
  bool flushed = fflush(stdout) == 0;
  if (flushed && !ferror(stdout)) return;
  char message[kMessageSize];
  snprintf(message, sizeof message, "%s: runtime error: the output cannot be written%s%s\n", sourceFile(),
           !flushed && errno != 0 ? ": " : "", !flushed && errno != 0 ? strerror(errno) : "");
  writeError(message, strlen(message));
  _exit(kExitStatus);
}

__attribute__((constructor)) void installRuntime() {
  std::set_new_handler(onNoMemory);
  atexit(checkOutput);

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

extern "C" {

[[noreturn]] void __ubsan_handle_out_of_bounds_abort(OutOfBoundsData* data, uintptr_t index) {
  char message[kMessageSize];
  Site site;
  bool found = false;
  size_t used = placeOf(message, sizeof message, data->location, site, found);
  long long value = integerValue(data->indexType, index);
  // The array's type is "'int [N]'": memory has 2817 cells, a call's local
  // variables as many as its function declares.
  const char* open = strchr(data->arrayType->name, '[');
  long bound = open != nullptr ? strtol(open + 1, nullptr, 10) : 0;
  const char* what = bound != 2817 ? "local variable" : found && site.slots == 2817 ? "memory cell or local variable"
                                                                                      : "memory cell";
  snprintf(message + used, sizeof message - used, "uses %s %lld, outside 0 to %ld\n", what,
           value, bound - 1);
  stop(message);
}

[[noreturn]] void __ubsan_handle_divrem_overflow_abort(OverflowData* data, uintptr_t left, uintptr_t right) {
  char message[kMessageSize];
  Site site;
  bool found = false;
  size_t used = placeOf(message, sizeof message, data->location, site, found);
  long long a = integerValue(data->type, left), b = integerValue(data->type, right);
  size_t room = sizeof message - used;
  const char* verb = site.kind == 'R' ? "takes the remainder of" : "divides";
  const char* by = site.kind == 'R' ? "divided by" : "by";
  if (b == 0)
    snprintf(message + used, room, "%s %lld %s zero\n", verb, a, by);
  else
    snprintf(message + used, room, "%s %lld %s %lld, whose quotient %lld does not fit in an int\n", verb, a, by, b,
             -a);
  stop(message);
}

// `site`, from the translation: "FUNCTION TABLE SIZE ALINE", then for each
// entry that leads outside "ENTRY NUMBER LINE COLUMN LABEL".
[[noreturn]] void quenthal_bad_jump(const char* site, int entry) {
  char function[256] = "?", table[256] = "?", label[256] = "?";
  long size = 0, aLine = 0, number = 0, line = 0, column = 0;
  sscanf(site, "%255s %255s %ld %ld", function, table, &size, &aLine);
  for (const char* at = strchr(site, '\n'); at != nullptr && at[1] != '\0'; at = strchr(at + 1, '\n')) {
    long e = -1;
    if (sscanf(at + 1, "%ld %ld %ld %ld %255s", &e, &number, &line, &column, label) == 5 && e == entry) break;
    strcpy(label, "?");
    line = 0;
  }
  char message[kMessageSize];
  if (line > 0)
    snprintf(message, sizeof message,
             "%s:%ld:%ld: runtime error: statement %s of function %s jumps to entry %ld of table %s, "
             "outside 0 to %ld\n",
             sourceFile(), line, column, label, function, number, table, size);
  else
    snprintf(message, sizeof message,
             "A.CPP:%ld:1: runtime error: entry %d of table %s of function %s jumps to entry %ld, outside 0 to %ld\n",
             aLine, entry, table, function, number, size);
  stop(message);
}

}  // extern "C"
