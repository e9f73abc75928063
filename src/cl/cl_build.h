#pragma once
// quenthal-cl, the build runner: given the folder in which quenthal wrote
// the host program's units (u0.cpp, u1.cpp, ...), it compiles them with the
// host C++ compiler in a bounded pool of jobs, each through the compiler
// launcher if one is set (ccache, distcc), links them with the program
// runtime, and puts the program in place as `a` in the working directory,
// under a temporary name renamed when whole. It reads no text of its own:
// what it builds is handed to it.
//   quenthal-cl FOLDER [TEMPORARY]

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clstep {

struct BuildSettings {
  size_t jobs = 1;                    // compiles at the same time
  std::vector<std::string> launcher;  // program and arguments; empty: none
};

// A launcher as CMake writes a list: the program (a path, or a name looked
// up in PATH), then its arguments, separated by ';'. Empty items are dropped.
std::vector<std::string> parseLauncher(std::string_view text);

// From QUENTHAL_JOBS (default: the processors this process may use) and
// QUENTHAL_CXX_LAUNCHER (default: the one configured). A bad value gives a
// message on standard error and nothing.
std::optional<BuildSettings> readSettings();

// The units in `folder`: u0.cpp, u1.cpp, ... up to the first missing.
size_t unitsIn(const std::string& folder);

// The host compiler's flags for a program's units: optimised, int
// arithmetic that wraps, and no warnings, so that no host compiler message
// ever reaches the user.
std::vector<std::string> hostFlags();

// The host compiler: QUENTHAL_CXX where it is set and not empty (a path, or
// a name looked up in PATH), else the one QUENTHAL was configured with.
std::string hostCompiler();

// QUENTHAL_CXXFLAGS (for every compile and the link) or QUENTHAL_LDFLAGS
// (for the link), split at blanks; no shell reads them.
std::vector<std::string> environmentFlags(const char* name);

// The faster linker's option for the link: -fuse-ld=mold where ld.mold is
// on PATH, else -fuse-ld=lld where ld.lld is, else the configured one (or
// none). Looked for when each program is built, so that an install works on
// a machine with neither.
std::string fastLinker();

// The host compiler's command lines: the compile of `unit` ("-": standard
// input) into `object`, and the link of `objects` with the program runtime
// into `output`, with `linker` (an -fuse-ld option, or empty for the
// compiler's default).
std::vector<std::string> compileArguments(const std::string& unit, const std::string& object);
std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output,
                                       const std::string& linker);
std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output);

// The program runtime that every program links, found relative to
// quenthal-cl; empty when its own folder is unknown.
std::string runtimeObject();

// Compiles the `units` units of `folder` there (each u<N>.o beside its
// u<N>.cpp, removed afterwards) and links them into `output`. Gives the
// exit status; a stop signal is raised again once the jobs are ended.
int buildUnits(const std::string& folder, size_t units, const std::string& output,
               const std::vector<std::string>& environment, const BuildSettings& settings);

// The whole step; returns the exit status.
int run(int argc, char** argv);

}  // namespace clstep
