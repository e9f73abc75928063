#pragma once
// Dispatch tables: the entries that a COMING FROM statement gathers from the
// GoingFrom statements of its function.

#include <cstdint>
#include <vector>

#include "frontend/model.h"

namespace codegen {

// The GoingFrom statements of one function by label, so that the matching
// walk costs one look-up per listed label rather than a pass over every
// statement. It gives the same matches in the same order as that pass.
class GoingFromIndex {
 public:
  explicit GoingFromIndex(const frontend::FunctionDecl& function);

  // Calls `visit` with each match of the matching walk of `comingFrom`: for
  // each listed label from the head of the item list, each GoingFrom
  // statement bearing it, in statement-list order.
  template <typename Visit>
  void forEachMatch(const frontend::Statement& comingFrom, Visit visit) const {
    for (const frontend::Operand* item = comingFrom.itemList; item; item = item->nextItem)
      for (uint32_t i = first(item->payload.text); i != kNone; i = next_[i]) visit(*going_[i]);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t first(const frontend::Text& label) const;

  std::vector<const frontend::Statement*> going_;  // in statement-list order
  std::vector<uint32_t> next_;                     // the next with the same label
  std::vector<uint32_t> slots_;                    // open addressing: first of a label
};


struct Generator;

// Writes the func_ and punk_ table methods of `comingFrom`, as two chunks.
void writeDispatchTable(Generator& gen, const frontend::FunctionDecl& function,
                        const frontend::Statement& comingFrom, const GoingFromIndex& index);

}  // namespace codegen
