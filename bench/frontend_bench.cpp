// QUENTHAL's whole run with the compile step replaced by one that does
// nothing, so that a run measures the load, the parse and the writing of
// A.CPP. "--fixed-random" in front gives the cheer lines of "/O" a fixed
// sequence, so that two builds can be compared byte for byte.

#include <cstring>
#include <vector>

#include "driver/driver.h"

int main(int argc, char** argv) {
  driver::Hooks hooks;
  hooks.compileStep = [] { return 0; };
  std::vector<char*> args(argv, argv + argc);
  if (args.size() > 1 && std::strcmp(args[1], "--fixed-random") == 0) {
    args.erase(args.begin() + 1);
    hooks.drawRandom = [state = 12345u]() mutable {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 16) & 0x7FFF);
    };
  }
  return driver::runQuenthal(static_cast<int>(args.size()), args.data(), hooks);
}
