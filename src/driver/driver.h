#pragma once
// The compiler driver: the command line, loading the source file, and the
// pipeline: parse, analysis, A.CPP, compile step.

#include <string>
#include <string_view>

#include "codegen/host_settings.h"
#include "codegen/pipeline_hooks.h"

namespace driver {

using Hooks = codegen::PipelineHooks;

// The program entry: seeds rand() from the clock, walks the arguments and
// compiles the file named last. Returns the exit status.
int runQuenthal(int argc, char** argv, const Hooks& hooks = {});

// Loads, parses, analyses, generates and compiles one file; returns the exit
// status. `fileName` is the very bytes given on the command line.
int compileFile(const std::string& fileName, bool cheerLinesEnabled, const Hooks& hooks);

struct CompileOptions {
  bool cheerLinesEnabled = false;
  // The report line on standard output.
  bool report = true;
  // Where A.CPP and the program are written, and the host program's units
  // beside them: a folder of the caller's own, which it takes away (a
  // PrivateFolder's reach(), so that no name swapped meanwhile leads
  // elsewhere). Empty:
  // A.CPP and the program in the working folder, the units in a private one.
  std::string outputFolder;
  // A variant of the host program (for a debugger, a trace); A.CPP is the
  // same.
  codegen::HostSettings host;
};

// The same, for a tool that builds a source in a folder of its own (qnt):
// the file is read from the working folder, the rest is written in
// `options.outputFolder`, and the working folder is ours again on return.
int compileFile(const std::string& fileName, const CompileOptions& options, const Hooks& hooks = {});

// The project's version, as CMake's project() gives it.
std::string_view version();

}  // namespace driver
