#pragma once
// The compiler driver: the command line, loading the source file, and the
// pipeline: parse, analysis, A.CPP, compile step.

#include <string>

#include "codegen/pipeline_hooks.h"

namespace driver {

using Hooks = codegen::PipelineHooks;

// The program entry: seeds rand() from the clock, walks the arguments and
// compiles the file named last. Returns the exit status.
int runQuenthal(int argc, char** argv, const Hooks& hooks = {});

// Loads, parses, analyses, generates and compiles one file; returns the exit
// status. `fileName` is the very bytes given on the command line.
int compileFile(const std::string& fileName, bool cheerLinesEnabled, const Hooks& hooks);

}  // namespace driver
