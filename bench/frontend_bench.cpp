// QUENTHAL's whole run with the compile step replaced by one that does
// nothing, so that a run measures the load, the parse and the writing of
// A.CPP and the host program. "--fixed-random" in front gives the cheer
// lines of "/O" a fixed sequence, so that two builds can be compared byte
// for byte; "--keep-host FILE" in front copies the host program's first
// unit to FILE (with QUENTHAL_UNITS=1, the whole program).

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"

int main(int argc, char** argv) {
  driver::Hooks hooks;
  std::vector<char*> args(argv, argv + argc);
  std::string keep;
  while (args.size() > 1) {
    if (std::strcmp(args[1], "--fixed-random") == 0) {
      args.erase(args.begin() + 1);
      hooks.drawRandom = [state = 12345u]() mutable {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
      };
    } else if (std::strcmp(args[1], "--keep-host") == 0 && args.size() > 2) {
      keep = args[2];
      args.erase(args.begin() + 1, args.begin() + 3);
    } else {
      break;
    }
  }
  hooks.compileStep = [&](const std::string& folder) {
    if (!keep.empty()) {
      std::ifstream in(folder + "/u0.cpp", std::ios::binary);
      std::ofstream out(keep, std::ios::binary);
      out << in.rdbuf();
    }
    return 0;
  };
  return driver::runQuenthal(static_cast<int>(args.size()), args.data(), hooks);
}
