/*
 * Appends a COMING FROM statement's two tables to the writer's buffer, one after the other,
 * walking the index's matches once for each; entries pair up by position, so both walks must keep
 * one order.
 */
#include "codegen/dispatch_table.h"

#include "codegen/generator.h"
#include "codegen/templates.h"

namespace codegen {

namespace t = templates;
using frontend::FunctionDecl;
using frontend::Statement;

void writeDispatchTable(AcppWriter& gen, const FunctionDecl& function, const Statement& comingFrom,
                        const frontend::GoingFromIndex& index) {
  ChunkBuffer& out = gen.out;
  out.fill<t::kFuncTableHead>(function.name.view(), function.name.view(), comingFrom.label().view());
  index.forEachMatch(comingFrom, [&](const Statement& going) {
    out.fill<t::kFuncTableEntry>(going.operandA().payload.text.view());
  });
  out.append(t::kTableEnd);

  out.fill<t::kPunkTableHead>(function.name.view(), comingFrom.label().view());
  index.forEachMatch(comingFrom, [&](const Statement& going) {
    // Written as it stands, even when outside 0 to the number of matches; checkTable only warns.
    out.fill<t::kPunkTableEntry>(going.operandB().payload.number);
  });
  out.append(t::kTableEnd);
}

}  // namespace codegen
