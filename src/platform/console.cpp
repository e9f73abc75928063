#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

int gOutputError = 0;

// Standard output fails at a write or a flush; the first error is kept.
void noteOutputError() {
  if (gOutputError == 0 && std::ferror(stdout)) gOutputError = errno != 0 ? errno : EIO;
}

}  // namespace

void consoleWrite(std::string_view bytes) {
  errno = 0;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  noteOutputError();
}

void errorWrite(std::string_view bytes) {
  if (bytes.empty()) return;
  // What standard output holds was said first, so it goes out first.
  errno = 0;
  std::fflush(stdout);
  noteOutputError();
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

void consoleFlush() {
  errno = 0;
  std::fflush(stdout);
  noteOutputError();
  std::fflush(stderr);
}

bool consoleIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool errorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int consoleOutputError() {
  noteOutputError();
  return gOutputError;
}

}  // namespace platform
