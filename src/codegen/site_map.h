#pragma once
// The site map: where in the source each statement of A.CPP lies, for the
// compile step, which builds it into the program so that a run-time error
// names the source's file, line and column rather than A.CPP's.
//
// A text of lines: "QUENTHAL-SITES 1", the source file's name (a backslash
// escapes a backslash and "n" a line feed), then in A.CPP's order
//   S KIND LINE COLUMN SLOTS FUNCTION LABEL   a statement that a run-time
//       check may stop (KIND: D a division, R a remainder, S any other;
//       SLOTS: its function's local-variable slots);
//   T COUNT FUNCTION LABEL                    a dispatch table, followed by
//   E LINE COLUMN LABEL                       the GOING FROM of each entry.
// Lines and columns count from 1, columns in UTF-16 units as the other
// messages do.

#include <string>
#include <string_view>

#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace codegen {

// The tables' entries come from `indexes`, shared with the analysis and the
// generator.
std::string siteMap(const frontend::Program& program, frontend::DispatchIndexes& indexes, std::u16string_view source,
                    std::string_view fileName);

}  // namespace codegen
