#pragma once
// The analysis that follows the parse: the faults that would pass the C++
// compiler unreported and then make the generated program read or write
// outside its arrays. It reads the model and changes nothing; the driver
// tells each finding on standard error, and A.CPP is written as it would be
// without them.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace frontend {

struct Finding {
  enum class Severity { Warning, Error };
  Severity severity = Severity::Warning;
  // Where the item that the finding is about begins (its sourceOffset).
  uint32_t sourceOffset = 0;
  std::string message;
};

// The findings for the whole program, in source order (none when all is
// well):
// - a "TO" number outside 0 to N, N being the number of entries of a
//   dispatch table that holds the GoingFrom statement (at the GoingFrom);
// - more parameters than local-variable slots, parameterCount above
//   localCount + 1 (at the function);
// - a LocalVariable index outside 0 to localCount (at the statement).
// The dispatch tables' entries come from `indexes`, which the generator
// then uses again.
std::vector<Finding> analyzeProgram(const Program& program, DispatchIndexes& indexes);
std::vector<Finding> analyzeProgram(const Program& program);

// The line that tells a finding: "warning: MESSAGE\n".
std::string findingLine(const Finding& finding);

}  // namespace frontend
