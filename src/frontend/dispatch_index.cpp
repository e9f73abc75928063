#include "frontend/dispatch_index.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace frontend {

namespace {
// FNV-1a over the units, with the high bits folded down for the mask: labels
// are short, and this costs a fraction of hashing their bytes as a string.
size_t hashOf(std::u16string_view text) {
  uint64_t h = 0xcbf29ce484222325u;
  for (char16_t c : text) h = (h ^ c) * 0x100000001b3u;
  return static_cast<size_t>(h ^ (h >> 32));
}
size_t hashOf(const Text& text) { return hashOf(text.view()); }
}  // namespace

GoingFromIndex::GoingFromIndex(const FunctionDecl& function) {
  for (const Statement* s = function.statements(); s; s = s->nextStatement())
    if (s->kind() == StatementKind::GoingFrom) going_.push_back(s);
  next_.assign(going_.size(), kNone);
  slots_.assign(std::bit_ceil(going_.size() * 2 + 1), kNone);
  size_t mask = slots_.size() - 1;
  // Walked from the back so that each label's chain runs in list order.
  for (size_t i = going_.size(); i-- > 0;) {
    const Text& label = going_[i]->label();
    for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == kNone) {
        slots_[slot] = static_cast<uint32_t>(i);
        break;
      }
      if (going_[slots_[slot]]->label().view() == label.view()) {
        next_[i] = slots_[slot];
        slots_[slot] = static_cast<uint32_t>(i);
        break;
      }
    }
  }
}

uint32_t GoingFromIndex::first(const Text& label) const {
  size_t mask = slots_.size() - 1;
  for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
    uint32_t i = slots_[slot];
    if (i == kNone || going_[i]->label().view() == label.view()) return i;
  }
}

const GoingFromIndex& DispatchIndexes::of(const FunctionDecl& function) {
  std::unique_ptr<GoingFromIndex>& index = indexes_[&function];
  if (!index) index = std::make_unique<GoingFromIndex>(function);
  return *index;
}

const DispatchIndexes::Labels& DispatchIndexes::labels(const FunctionDecl& function) {
  std::unique_ptr<Labels>& labels = labels_[&function];
  if (!labels) {
    // The list runs from the last statement; in source order the first of
    // a label keeps it.
    std::vector<const Statement*> statements;
    statements.reserve(function.statementCount());
    for (const Statement* s = function.statements(); s; s = s->nextStatement()) statements.push_back(s);
    labels = std::make_unique<Labels>();
    labels->reserve(statements.size());
    for (size_t i = statements.size(); i-- > 0;) labels->emplace(statements[i]->label().view(), statements[i]);
  }
  return *labels;
}

const DispatchIndexes::Functions& DispatchIndexes::functions(const Program& program) {
  if (!functions_) {
    std::vector<const FunctionDecl*> list;
    for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) list.push_back(f);
    functions_ = std::make_unique<Functions>();
    for (size_t i = list.size(); i-- > 0;)
      if (list[i]->name.length != 0) functions_->emplace(list[i]->name.view(), list[i]);
  }
  return *functions_;
}

}  // namespace frontend
