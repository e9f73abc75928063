#pragma once
// A DOT picture drawn as SVG by Graphviz's dot, which is no part of this
// toolchain: it is looked up where it is installed and run on a file in a
// private temporary folder, which goes with everything in it.

#include <string>
#include <string_view>

namespace graph {

// Where dot is not installed.
inline constexpr std::string_view kDotMissing =
    "drawing SVG needs Graphviz's dot, which is not installed (on Debian: apt-get install graphviz); "
    "--dot writes the picture as DOT without it";

struct Rendered {
  bool ok = false;
  std::string svg;
  // Why there is none, when !ok: kDotMissing, or what went wrong.
  std::string error;
};

// dot's path in PATH's absolute entries, or "" when it is not installed.
std::string findDot();

// `dot` drawn by the dot at `dotProgram` (findDot()'s). What dot tells on
// standard error reaches ours.
Rendered renderSvg(std::string_view dot, const std::string& dotProgram);

}  // namespace graph
