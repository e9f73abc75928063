#include "codegen/dispatch_table.h"

#include <bit>
#include <functional>
#include <string_view>

#include "codegen/generator.h"
#include "codegen/templates.h"

namespace codegen {

namespace t = templates;
using frontend::FunctionDecl;
using frontend::Statement;
using frontend::StatementKind;

namespace {
size_t hashOf(const frontend::Text& text) { return std::hash<std::u16string_view>{}(text.view()); }
}  // namespace

GoingFromIndex::GoingFromIndex(const FunctionDecl& function) {
  for (const Statement* s = function.statements; s; s = s->nextStatement)
    if (s->kind == StatementKind::GoingFrom) going_.push_back(s);
  next_.assign(going_.size(), kNone);
  slots_.assign(std::bit_ceil(going_.size() * 2 + 1), kNone);
  size_t mask = slots_.size() - 1;
  // Walked from the back so that each label's chain runs in list order.
  for (size_t i = going_.size(); i-- > 0;) {
    const frontend::Text& label = going_[i]->label;
    for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == kNone) {
        slots_[slot] = static_cast<uint32_t>(i);
        break;
      }
      if (going_[slots_[slot]]->label.view() == label.view()) {
        next_[i] = slots_[slot];
        slots_[slot] = static_cast<uint32_t>(i);
        break;
      }
    }
  }
}

uint32_t GoingFromIndex::first(const frontend::Text& label) const {
  size_t mask = slots_.size() - 1;
  for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
    uint32_t i = slots_[slot];
    if (i == kNone || going_[i]->label.view() == label.view()) return i;
  }
}

void writeDispatchTable(Generator& gen, const FunctionDecl& function, const Statement& comingFrom,
                        const GoingFromIndex& index) {
  ChunkBuffer& out = gen.out;
  out.appendFormat(t::kFuncTableHead, {function.name.view(), function.name.view(), comingFrom.label.view()});
  index.forEachMatch(comingFrom, [&](const Statement& going) {
    out.appendFormat(t::kFuncTableEntry, {going.operandA.payload.text.view()});
  });
  out.append(t::kTableEnd);
  out.flushChunk();

  out.appendFormat(t::kPunkTableHead, {function.name.view(), comingFrom.label.view()});
  index.forEachMatch(comingFrom, [&](const Statement& going) {
    out.appendFormat(t::kPunkTableEntry, {going.operandB.payload.number});
  });
  out.append(t::kTableEnd);
  out.flushChunk();
}

}  // namespace codegen
