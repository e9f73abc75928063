#pragma once
// The STATINGs of a function that reach themselves: a STATING runs the
// statements it lists, so one that lists itself, or lists one that comes
// back to it through other STATINGs, nests its calls without end and can
// only stop with the stack overflow when it runs.

#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace frontend {

// One cycle of the "states" graph: each statement states the next, the
// last states the first. The first is the cycle's earliest statement in
// the source; each group of STATINGs that reach each other gives one.
using StatingCycle = std::vector<const Statement*>;

// `statements` in source order; `byLabel` the statement that each label
// names. In source order of their first statements.
std::vector<StatingCycle> statingCycles(const std::vector<const Statement*>& statements, const LabelIndex& byLabel);

}  // namespace frontend
