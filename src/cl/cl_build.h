#pragma once
// Building a large program as several translation units at once: the units
// compile in a bounded pool of jobs, each through the compiler launcher if
// one is set (ccache, distcc), then link with the program runtime.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace clstep {

// A private folder in platform::temporaryBase(), removed with everything
// in it.
using TempFolder = platform::PrivateFolder;

struct BuildSettings {
  size_t jobs = 1;   // compiles at the same time
  size_t units = 0;  // 0: as many as the program's size pays for
  std::vector<std::string> launcher;  // program and arguments; empty: none
};

// A whole number from 1 to 1024, written in decimal digits alone.
std::optional<size_t> parseCount(std::string_view text);

// A launcher as CMake writes a list: the program (a path, or a name looked
// up in PATH), then its arguments, separated by ';'. Empty items are dropped.
std::vector<std::string> parseLauncher(std::string_view text);

// From QUENTHAL_JOBS (default: the processors this process may use),
// QUENTHAL_UNITS and QUENTHAL_CXX_LAUNCHER (default: the one configured).
// A bad value gives a message on standard error and nothing.
std::optional<BuildSettings> readSettings();

// The units for a text of `statements` statement methods: one below the
// size where splitting pays, never more than the jobs.
size_t unitCount(size_t statements, const BuildSettings& settings);

// Builds `output` from the translated text of the file `sourceName` (in the
// working folder) as `settings` ask. Nothing when
// the one-unit build from standard input is the one to run: a small program
// without launcher, or a split build whose units failed or said anything,
// so that the one unit gives the messages exactly as it always has.
// The compiles and the link run with `environment` ("NAME=value" entries).
std::optional<int> buildUnits(const std::string& translated, const std::string& sourceName,
                              const std::string& output, const std::vector<std::string>& environment,
                              const BuildSettings& settings);

}  // namespace clstep
