#pragma once
// quenthal-cl, the build runner: given the folder in which quenthal wrote
// the host program's units (u0.cpp, u1.cpp, ...), it compiles them there
// with the host C++ compiler in a bounded pool of jobs, each through the
// compiler launcher if one is set (ccache, distcc), links them there with
// the program runtime, and puts the program in place as `a` in the working
// directory. The folder is opened once and reached through that descriptor
// alone. It reads no text of its own: what it builds is handed to it.
//   quenthal-cl FOLDER [TEMPORARY]

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder.h"

namespace build_runner {

struct BuildSettings {
  size_t jobs = 1;                    // compiles at the same time
  std::vector<std::string> launcher;  // program and arguments; empty: none
};

// A launcher as CMake writes a list: the program (a path, or a name looked
// up in PATH), then its arguments, separated by ';'. Empty items are dropped.
std::vector<std::string> parseLauncher(std::string_view text);

// From QUENTHAL_JOBS (default: the processors this process may use) and
// QUENTHAL_CXX_LAUNCHER (default: the one configured), the launcher made a
// path: a relative one from the working folder, a name from the absolute
// entries of PATH. A bad value gives a message on standard error and nothing.
std::optional<BuildSettings> readSettings();

// The units in `folder`: u0.cpp, u1.cpp, ... up to the first missing.
size_t unitsIn(const platform::Folder& folder);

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
// into `output`, with the fastest linker at hand unless `fastLinker` is false.
std::vector<std::string> compileArguments(const std::string& unit, const std::string& object);
std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output,
                                       bool fastLinker = true);

// The program runtime that every program links, found relative to
// quenthal-cl; empty when its own folder is unknown.
std::string runtimeObject();

// The whole step; returns the exit status.
int run(int argc, char** argv);

}  // namespace build_runner
