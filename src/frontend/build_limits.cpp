/*
 * Turns a source's size into pair and table-entry budgets, and parameter counts into pair costs.
 */
#include "frontend/build_limits.h"

namespace frontend {

int64_t parameterPairsAllowed(uint64_t sourceBytes) {
  return kBaseParameterPairs + static_cast<int64_t>(sourceBytes / 1024) * kParameterPairsPerKiB;
}

int64_t parametersAllowed(uint64_t sourceBytes) {
  int64_t pairs = parameterPairsAllowed(sourceBytes);
  int64_t n = 0;
  // Builds the rounded-down root bit by bit from the top; n stays below 2^31, so the square fits
  // int64_t.
  for (int64_t step = int64_t{1} << 30; step != 0; step >>= 1)
    if ((n + step) * (n + step) <= pairs) n += step;
  return n;
}

int64_t functionPairs(int64_t parameters) { return parameters * parameters; }

// Rounds down: one argument costs 0, two cost 1.
int64_t callPairs(int64_t arguments) { return arguments * arguments / 3; }

int64_t tableEntriesAllowed(uint64_t sourceBytes) {
  return kBaseTableEntries + static_cast<int64_t>(sourceBytes);
}

}  // namespace frontend
