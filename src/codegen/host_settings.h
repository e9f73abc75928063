#pragma once
// The variants of the host program that a tool asks for; the ordinary build
// takes none of them and its units are as they would be without this.

#include <cstddef>
#include <string>

namespace codegen {

struct HostSettings {
  // For a debugger: every statement's, entry's and function's code under a
  // #line of its source place in `lineFile` (the name the debugger finds
  // the source's UTF-8 copy under), and the local-variable slots and the
  // accumulator under the source's own words, NOT and IGNORED.
  bool debugLines = false;
  std::string lineFile;
  // Every statement that runs tells its place, its value and where the
  // dispatch goes on, on standard error, in `traceLimit` lines at most (0:
  // no limit), the source's name given as `traceFile`.
  bool trace = false;
  size_t traceLimit = 0;
  std::string traceFile;
  // Every source function that would have STATINGs of their own function
  // has them as a table run by one loop instead, not only where there are
  // many (a test's, which runs such programs without large sources).
  bool statingTables = false;
};

}  // namespace codegen
