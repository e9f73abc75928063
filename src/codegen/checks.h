#pragma once
// Checks made after the parse and before A.CPP is written: the faults that
// would pass the C++ compiler unreported and then make the generated program
// read or write outside its arrays. Each is told as one warning line on
// standard error; nothing here changes what is written to A.CPP.

#include <string>

#include "frontend/model.h"

namespace codegen {

// The warning lines for the whole program, in source order (empty when all
// is well):
// - a "TO" number outside 0 to N, N being the number of entries of a
//   dispatch table that holds the GoingFrom statement;
// - more parameters than local-variable slots (parameterCount above
//   localCount + 1);
// - a LocalVariable index outside 0 to localCount.
std::string checkProgram(const frontend::Program& program);

}  // namespace codegen
