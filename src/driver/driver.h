#pragma once
// The compiler driver: the command line, loading the source file, and the
// run of the front end and the code generator.

#include <string>

#include "codegen/generator.h"

namespace driver {

// What a caller may put in place of the real thing (tests, benchmarks).
struct DriverHooks {
  std::function<int()> drawRandom;   // empty: rand()
  std::function<int()> compileStep;  // empty: the cl-compatible compile step
};

// The program entry: seeds rand() from the clock, walks the arguments and
// compiles the file named last. Returns the exit status.
int runQuenthal(int argc, char** argv, const DriverHooks& hooks = {});

// Loads, checks, parses and generates one file; returns the exit status.
// `fileName` is the very bytes given on the command line.
int compileFile(const std::string& fileName, bool cheerLinesEnabled, const DriverHooks& hooks);

}  // namespace driver
