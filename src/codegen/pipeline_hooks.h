#pragma once
// What a caller of the pipeline may put in place of the real thing (tests,
// benchmarks, the fuzz target): the random source of the cheer lines and the
// compile step. The driver takes them and hands the generator its part.

#include <functional>

namespace codegen {

struct PipelineHooks {
  std::function<int()> drawRandom;   // empty: rand()
  std::function<int()> compileStep;  // empty: the cl-compatible compile step
};

}  // namespace codegen
