/*
 * Makes one line-based text that ties statements of A.CPP to their places in the source. A single
 * walk over the functions and their statements decides the order of the output: `mayStop` picks
 * the statements that get an S line, and each ComingFrom becomes a T line followed by its matches
 * from the shared dispatch index. `placeOf` turns stored offsets into line and column for both.
 */
#include "codegen/site_map.h"

#include "frontend/diagnostics.h"
#include "frontend/dispatch_index.h"
#include "platform/text.h"

namespace codegen {
namespace {

using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;

// These two kinds become array elements in A.CPP, `m[_]` and `lv[n]`, so only they bring an index
// to check.
bool addressed(const frontend::Operand& operand) {
  return operand.kind == OperandKind::Memory || operand.kind == OperandKind::LocalVariable;
}

// Whether a check in the statement's method can stop the program: an index
// into memory or the local variables, or a division.
bool mayStop(const Statement& s) {
  switch (s.kind()) {
    case StatementKind::Divide:
    case StatementKind::Remainder:
      return true;
    case StatementKind::SayNumber:
    case StatementKind::SayChar:
    case StatementKind::Returns:
    case StatementKind::Reading:
      return addressed(s.operandA());
    case StatementKind::Calling:
      // The arguments stand in the item list, not in operand A or B; one indexed argument is
      // enough.
      for (const frontend::Item* item = s.itemList(); item; item = item->nextItem())
        if (addressed(item->operand())) return true;
      return false;
    case StatementKind::SayText:
    case StatementKind::Stating:
    case StatementKind::GoingFrom:
    case StatementKind::ComingFrom:
      return false;
    default:
      return addressed(s.operandA()) || addressed(s.operandB());
  }
}

// "LINE COLUMN" of a source offset.
std::string placeOf(const frontend::SourceLines& lines, uint32_t offset) {
  frontend::SourceLines::Place place = lines.placeOf(offset);
  return std::to_string(place.line) + ' ' + std::to_string(place.column);
}

}  // namespace

std::string siteMap(const frontend::Program& program, frontend::DispatchIndexes& indexes, std::u16string_view source,
                    std::string_view fileName) {
  std::string out = "QUENTHAL-SITES 1\n";
  // The name must stay on one line and be recoverable, so `a\b` is written `a\\b`.
  for (char c : fileName) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  out += '\n';
  frontend::SourceLines lines(source);
  for (const frontend::FunctionDecl* f = program.functions(); f; f = f->nextFunction) {
    std::string function = platform::toUtf8(f->name.view());
    // Three locals give 4 slots. The sum is unsigned so that a count of 2147483647 wraps instead
    // of overflowing a signed integer.
    std::string slots = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(f->localCount) + 1u));
    for (const Statement* s = f->statements(); s; s = s->nextStatement()) {
      if (s->kind() == StatementKind::ComingFrom) {
        const frontend::GoingFromIndex& index = indexes.of(*f);
        std::string entries;
        size_t count = 0;
        // The entries are collected apart because their count has to come before them; without a
        // match the line reads `T 0` and no E line follows.
        index.forEachMatch(*s, [&](const Statement& going) {
          entries += "E " + placeOf(lines, going.sourceOffset) + ' ' + platform::toUtf8(going.label().view()) + '\n';
          ++count;
        });
        out += "T " + std::to_string(count) + ' ' + function + ' ' + platform::toUtf8(s->label().view()) + '\n';
        out += entries;
      } else if (mayStop(*s)) {
        char kind = s->kind() == StatementKind::Divide ? 'D' : s->kind() == StatementKind::Remainder ? 'R' : 'S';
        out += std::string("S ") + kind + ' ' + placeOf(lines, s->sourceOffset) + ' ' + slots + ' ' + function + ' ' +
               platform::toUtf8(s->label().view()) + '\n';
      }
    }
  }
  return out;
}

}  // namespace codegen
