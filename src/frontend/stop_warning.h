#pragma once
// Where the parse stopped. The report line shows the whole unparsed rest,
// which says little in a large file; this warning names the spot.

#include <cstddef>
#include <string>
#include <string_view>

namespace frontend {

// When the rest from `restOffset` on holds anything but blanks: the line
// "FILE:LINE:COLUMN: warning: the source cannot be read past this point",
// the source line and a caret under the column, each ended by "\n". LINE and
// COLUMN (from 1; lines end at line feeds, columns count UTF-16 units) are
// those of the first unit of the rest that is not a blank. Otherwise empty.
// `fileName` is printed as the very bytes given.
std::string stopWarning(std::string_view fileName, std::u16string_view text, size_t restOffset);

}  // namespace frontend
