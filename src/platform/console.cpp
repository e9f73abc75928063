#include "platform/console.h"

#include <cstdio>

namespace platform {

void consoleWrite(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void errorWrite(std::string_view bytes) {
  if (bytes.empty()) return;
  // What standard output holds was said first, so it goes out first.
  std::fflush(stdout);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

void consoleFlush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace platform
