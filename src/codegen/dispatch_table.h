#pragma once
// Dispatch tables: the func_ and punk_ tables of a COMING FROM statement,
// made of the entries that frontend::GoingFromIndex finds for it.

#include "frontend/dispatch_index.h"

namespace codegen {

struct AcppWriter;

// Writes the func_ and punk_ table methods of `comingFrom`.
void writeDispatchTable(AcppWriter& gen, const frontend::FunctionDecl& function,
                        const frontend::Statement& comingFrom, const frontend::GoingFromIndex& index);

}  // namespace codegen
