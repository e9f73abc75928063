#pragma once
// quenthal-cl: the cl-compatible compile step. Given "a.cpp", it finds the
// file without regard to case, as cl does on its platform, turns the two
// compiler-specific forms of a generated translation unit into standard C++
// (line for line, so that the host compiler's messages name the right lines)
// and has the host C++ compiler build the executable "a".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clstep {

// The name in `folder` that equals `name` without regard to ASCII case. When
// several do, the all-upper-case spelling (the one QUENTHAL creates) wins,
// then `name` as given, then the first in byte order.
std::optional<std::string> findSource(const std::string& folder, const std::string& name);

// The text handed to the host compiler: `#include <windows.h>` becomes an
// empty line and each bare entry of a func_ table `&CLASS::func_X`; a #line
// directive in front names `fileName` and keeps the line numbers.
std::string translate(std::string_view source, std::string_view fileName);

// The host compiler's flags for a program's code, at compile and link.
std::vector<std::string> hostFlags();

// The program runtime that every program links, found relative to
// quenthal-cl; empty when its own folder is unknown.
std::string runtimeObject();

// The host compiler's arguments, reading the source from standard input.
std::vector<std::string> compilerArguments(const std::string& output);

// The environment that the host compiler runs in, "NAME=value" each: ours
// without the variables that would reach into every build (search paths for
// headers, libraries and the compiler's own tools, dependency files, an
// embedded library path, rewritten options), and with the standard PATH
// where ours has none or an empty one.
std::vector<std::string> compilerEnvironment(const char* const* environment);

// The whole step; returns the exit status. The executable is `name` without
// its extension; a name that has none, or whose executable would be the
// source file under another name, is refused (status 2).
int run(int argc, char** argv);

}  // namespace clstep
