#pragma once
// Where the parse stopped. The report line shows the whole unparsed rest,
// which says little in a large file; this warning names the spot.

#include <cstddef>
#include <string>
#include <string_view>

#include "frontend/analysis.h"

namespace frontend {

// When the rest from `restOffset` on holds anything but blanks: the warning
// about the first unit of the rest that is not a blank. Otherwise false.
bool stopFinding(std::u16string_view text, size_t restOffset, Finding& finding);

// The same warning as told: "FILE:LINE:COLUMN: warning: the source cannot be
// read past this point", the source line and a caret under the column, each
// ended by "\n" (lines end at line feeds, columns count UTF-16 units from 1);
// empty when only blanks are left. `fileName` is printed as the very bytes
// given.
std::string stopWarning(std::string_view fileName, std::u16string_view text, size_t restOffset);

}  // namespace frontend
