#pragma once
// The settings of a program's build that the environment may give, read
// alike by quenthal (which plans the host program's units) and by
// quenthal-cl (which runs their compiles):
//   QUENTHAL_JOBS   compiles at the same time (default: the processors
//                   this process may use)
//   QUENTHAL_UNITS  the units to cut the program into (default: as many as
//                   its size pays for)

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr size_t kMaxBuildCount = 1024;

// A whole number from 1 to kMaxBuildCount, written in decimal digits alone.
std::optional<size_t> parseCount(std::string_view text);

// The processors this process may use, at least 1.
size_t processorCount();

struct BuildCounts {
  size_t jobs = 1;
  size_t units = 0;  // 0: not asked for
};

// From the environment. A bad value gives "WHO: NAME must be a whole number
// from 1 to 1024, not 'VALUE'" on standard error and nothing.
std::optional<BuildCounts> readBuildCounts(std::string_view who);

}  // namespace platform
