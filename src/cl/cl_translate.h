#pragma once
// quenthal-cl: the cl-compatible compile step. Given "a.cpp", it finds the
// file without regard to case, as cl does on its platform, turns the
// compiler-specific forms of a generated translation unit into standard C++
// (line for line, so that the host compiler's messages name the right lines),
// adds the checks and the table of places that the program runtime reports
// run-time errors with, and has the host C++ compiler build the executable "a".

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clstep {

// The name in `folder` that equals `name` without regard to ASCII case. When
// several do, the all-upper-case spelling (the one QUENTHAL creates) wins,
// then `name` as given, then the first in byte order.
std::optional<std::string> findSource(const std::string& folder, const std::string& name);

// What follows A.CPP's last line in the translation: the definitions of the
// checked jumps and the places of the statements.
inline constexpr std::string_view kTrailerStart = "// run-time sites\n";

// The translation of A.CPP, fed in blocks of any size and handed on in
// blocks to `sink`:
// - `#include <windows.h>` becomes an empty line;
// - each bare entry of a func_ table becomes `&CLASS::func_X`;
// - the dispatch loop's jump goes through a member that stops the program
//   when the jump leads outside its table;
// - `_=X--N` (a subtraction of a negative literal) becomes `_=X- -N`;
// - a long STATING's comma expression becomes a sequence of statements;
// - a #line directive in front names `fileName` and keeps the line numbers,
//   and the trailer after the last line holds the run-time sites.
// `siteMap`, when given, is the map that quenthal wrote for this A.CPP: it
// gives the source places of the statements; without it the sites name
// A.CPP's own lines.
class Translator {
 public:
  using Sink = std::function<void(std::string_view)>;
  Translator(std::string_view fileName, std::FILE* siteMap, Sink sink);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  void feed(std::string_view block);
  // The last line (also without a line end) and the trailer.
  void finish();

 private:
  struct State;
  State* state_;
};

// The whole translation of `source` at once.
std::string translate(std::string_view source, std::string_view fileName, std::FILE* siteMap = nullptr);

// The host compiler's arguments: the first compiles the translation read
// from standard input into `object`, the second links it with the program
// runtime into `output`. The checks are compiled in, but the sanitizer's
// library is not linked: the program runtime handles what they report.
std::vector<std::string> compileArguments(const std::string& object);
std::vector<std::string> linkArguments(const std::string& object, const std::string& output);

// The host compiler's flags for a program's code. The link takes none of
// them: the program runtime handles what the checks report.
std::vector<std::string> hostFlags();

// The program runtime that every program links, found relative to
// quenthal-cl; empty when its own folder is unknown.
std::string runtimeObject();

// The whole step; returns the exit status. The executable is `name` without
// its extension; a name that has none, or whose executable would be the
// source file under another name, is refused (status 2).
//   quenthal-cl [--sites=MAP] FILE.cpp
int run(int argc, char** argv);

}  // namespace clstep
