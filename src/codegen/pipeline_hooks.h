#pragma once
// What a caller of the pipeline may put in place of the real thing (tests,
// benchmarks, the fuzz target): the random source of the cheer lines and the
// compile step, and a call while A.CPP is written. The driver takes them and
// hands the generator its part.

#include <functional>
#include <string>

namespace codegen {

struct PipelineHooks {
  std::function<int()> drawRandom;   // empty: rand()
  // Called as each function of A.CPP is written, before the file is whole
  // (where a test interrupts the run).
  std::function<void()> functionWritten;
  // Given the folder that holds the host program's units; empty: the build
  // runner quenthal-cl.
  std::function<int(const std::string& hostFolder)> compileStep;
  // The host program's STATINGs are tables wherever they would be functions
  // of their own (HostSettings::statingTables).
  bool statingTables = false;
};

}  // namespace codegen
