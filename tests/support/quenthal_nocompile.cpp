// quenthal with the compile step replaced by one that succeeds at once, so
// that tests see the real report line and the real A.CPP without a C++
// compiler run.
//
// The random source is fixed: a first argument "--draws=N,N,..." gives the
// numbers that the draws return, in order; without it there are none. A draw
// beyond the list, or a number left over, is reported on standard error and
// ends the run with status 3, so every run checks how many draws were made.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"

int main(int argc, char** argv) {
  constexpr std::string_view kDraws = "--draws=";
  std::vector<int> draws;
  if (argc > 1 && std::string_view(argv[1]).starts_with(kDraws)) {
    std::string list(std::string_view(argv[1]).substr(kDraws.size()));
    for (size_t at = 0; at < list.size();) {
      size_t comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      draws.push_back(std::atoi(list.substr(at, comma - at).c_str()));
      at = comma + 1;
    }
    argv[1] = argv[0];
    ++argv;
    --argc;
  }

  size_t next = 0;
  size_t beyond = 0;
  driver::DriverHooks hooks;
  hooks.drawRandom = [&] {
    if (next < draws.size()) return draws[next++];
    ++beyond;
    return 0;
  };
  hooks.compileStep = [] { return 0; };
  int status = driver::runQuenthal(argc, argv, hooks);

  if (beyond != 0 || next != draws.size()) {
    std::fprintf(stderr, "quenthal_nocompile: %zu draws made, %zu given\n", next + beyond,
                 draws.size());
    return 3;
  }
  return status;
}
