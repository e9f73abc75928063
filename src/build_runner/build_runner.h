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

// The host compiler's flags for a program's units: optimised, no warnings,
// so that no host compiler message ever reaches the user, and no file for
// the assembly.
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

// The linker that starts quickest, for the programs too small to pay for a
// fast one's start: -fuse-ld=gold where ld.gold is on PATH, else none (the
// compiler's default).
std::string smallLinker();

// Objects of at least this many bytes in all are linked by the fast linker:
// below it, its own start (ld.lld's is some 20 ms) costs more than it saves
// over ld.gold, and over the default linker from half of it.
inline constexpr long long kFastLinkFrom = 8ll * 1024 * 1024;

// How a program is linked. The default, LinkChoice{}, is the host
// compiler's own whole link; that is also what follows when another fails.
struct LinkChoice {
  std::string linker;  // a -fuse-ld= option; empty: the compiler's default
  // Only the C library and the compiler's support library, which is all
  // the units and the program runtime use, rather than the C++ library's
  // as well: searched through, the C++ library is most of a small link.
  bool lean = false;
  bool operator==(const LinkChoice&) const = default;
};

// The first try for objects of `objectBytes` bytes in all: the small linker
// below kFastLinkFrom, the fast one from there, and lean where neither
// QUENTHAL_CXXFLAGS nor QUENTHAL_LDFLAGS gives the link anything of the
// user's (which may need what the whole link brings).
LinkChoice firstLink(long long objectBytes);

// The host compiler's command lines: the compile of `unit` ("-": standard
// input) into `object`, and the link of `objects` with the program runtime
// into `output`, as `choice` says.
std::vector<std::string> compileArguments(const std::string& unit, const std::string& object);
std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output,
                                       const LinkChoice& choice);
// One command line that compiles `unit` and links it with the program
// runtime into `output`, as `choice` says: a one-unit program's build, which
// starts the compiler's driver once instead of twice.
std::vector<std::string> compileAndLinkArguments(const std::string& unit, const std::string& output,
                                                 const LinkChoice& choice);

// A one-unit program below this many bytes of host program, with no
// launcher, is compiled and linked by one call, by the small linker: its
// object is far below kFastLinkFrom. Past it, or when that call fails, the
// compile and the link run apart, and a failure is told by the one of them
// that fails.
inline constexpr long long kOneCallBelow = kFastLinkFrom / 8;

// The program runtime that every program links, found relative to
// quenthal-cl; empty when its own folder is unknown.
std::string runtimeObject();

// The whole step; returns the exit status.
int run(int argc, char** argv);

}  // namespace build_runner
