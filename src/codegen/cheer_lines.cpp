/*
 * Walks the program's functions and their statements, storing an index into the cheer lines under
 * the address of each statement drawn.
 */
#include "codegen/cheer_lines.h"

#include <iterator>

#include "codegen/templates.h"

namespace codegen {

CheerLines CheerLines::draw(const frontend::Program& program, const std::function<int()>& drawRandom) {
  constexpr int kLines = static_cast<int>(std::size(templates::kCheerLines));
  CheerLines cheers;
  for (const frontend::FunctionDecl* f = program.functions(); f; f = f->nextFunction) {
    for (const frontend::Statement* s = f->statements(); s; s = s->nextStatement()) {
      if (s->kind() == frontend::StatementKind::ComingFrom) continue;
      if (drawRandom() % 50 != 5) continue;
      int message = drawRandom() % kLines;
      // The remainder takes the draw's sign: -3 becomes 3, clear of the -1 that of() returns for
      // no line.
      if (message < 0) message = -message;
      cheers.lines_.emplace(s, message);
    }
  }
  return cheers;
}

}  // namespace codegen
