/*
 * Reads how many compiles and units a build is to have, from two environment variables.
 * readBuildCounts puts in the defaults first, then lets readCount overwrite each one with what
 * parseCount accepts. One bad value makes the whole result empty, so a caller never gets half-read
 * settings.
 */
#include "platform/build_settings.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace platform {
namespace {

// The count in the environment variable `name`, if set and not empty.
bool readCount(std::string_view who, const char* name, size_t& count) {
  const char* value = std::getenv(name);
  // Unset or empty is no error: `count` keeps the default that the caller put there.
  if (value == nullptr || *value == '\0') return true;
  std::optional<size_t> parsed = parseCount(value);
  if (!parsed) {
    errorWrite(std::string(who) + ": " + name + " must be a whole number from 1 to " +
               std::to_string(kMaxBuildCount) + ", not '" + value + "'\n");
    return false;
  }
  count = *parsed;
  return true;
}

}  // namespace

std::optional<size_t> parseCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Held just past the limit: read by its value, however many digits.
    value = std::min(value * 10 + static_cast<size_t>(c - '0'), kMaxBuildCount + 1);
  }
  // 2000 arrives here as 1025 and is refused, as is 0; "007" passes as 7.
  if (value < 1 || value > kMaxBuildCount) return std::nullopt;
  return value;
}

size_t processorCount() {
  cpu_set_t set;
  // The affinity mask comes first, as it may allow fewer processors than are online.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<size_t>(CPU_COUNT(&set));
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<size_t>(online) : 1;
}

std::optional<BuildCounts> readBuildCounts(std::string_view who) {
  BuildCounts counts;
  // The default is capped too, so that it keeps the range a given value must have.
  counts.jobs = std::min(processorCount(), kMaxBuildCount);
  if (!readCount(who, "QUENTHAL_JOBS", counts.jobs) || !readCount(who, "QUENTHAL_UNITS", counts.units))
    return std::nullopt;
  return counts;
}

}  // namespace platform
