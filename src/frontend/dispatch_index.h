#pragma once
// The GoingFrom statements of a function by label: the entries that a COMING
// FROM statement gathers into its dispatch table; and the labels and
// functions by name: built once, for the analysis and the writers alike.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/model.h"

namespace frontend {

// The entries that one label of a COMING FROM list makes: their numbers
// run from `first`, `count` of them.
struct ListedEntries {
  size_t first = 0;
  size_t count = 0;
};

// The GoingFrom statements of one function by label, so that the matching
// walk costs one look-up per listed label rather than a pass over every
// statement. It gives the same matches in the same order as that pass.
class GoingFromIndex {
 public:
  explicit GoingFromIndex(const FunctionDecl& function);

  // Calls `visit` with each match of the matching walk of `comingFrom`: for
  // each listed label from the head of the item list, each GoingFrom
  // statement bearing it, in statement-list order.
  template <typename Visit>
  void forEachMatch(const Statement& comingFrom, Visit visit) const {
    for (const Item* item = comingFrom.itemList(); item; item = item->nextItem())
      for (uint32_t i = first(item->payload().text); i != kNone; i = next_[i]) visit(*going_[i]);
  }

  // The number of matches, by one look-up per listed label: a table of a
  // label borne by thousands and listed thousands of times is counted, and
  // can be refused, before any of its millions of entries is visited.
  int64_t matchCount(const Statement& comingFrom) const;
  // Match `n` (from 0) of the walk, or null past its end; the labels in
  // front of its own are passed over by their counts.
  const Statement* match(const Statement& comingFrom, int64_t n) const;
  // The number of the first match that is `going`, or -1 when none is.
  int64_t matchNumber(const Statement& comingFrom, const Statement& going) const;
  // The entries of label `listIndex` (from 0 in source order) of
  // `comingFrom`'s list. Entries are numbered from the end of the list.
  ListedEntries entriesOfLabel(const Statement& comingFrom, size_t listIndex) const;
  // The entries of every label of `comingFrom`'s list, in source order, by
  // one pass over it.
  std::vector<ListedEntries> listedEntries(const Statement& comingFrom) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t first(const Text& label) const;
  int64_t bearers(uint32_t first) const { return first == kNone ? 0 : bearers_[first]; }

  std::vector<const Statement*> going_;  // in statement-list order
  std::vector<uint32_t> next_;           // the next with the same label
  std::vector<uint32_t> bearers_;        // of the first of a label: how many bear it
  std::vector<uint32_t> slots_;          // open addressing: first of a label
};

// The first statement in source order bearing each label of one function:
// open addressing over the statements' places in the function, 4 bytes a
// slot, so that it can be kept for every function.
class LabelIndex {
 public:
  explicit LabelIndex(const FunctionDecl& function);
  // The first statement labeled `label`, or null.
  const Statement* find(std::u16string_view label) const;
  // The statements that bear a label which one before them bears, in
  // source order: found while the index is built, with no look-up each.
  size_t repeatCount() const { return repeats_.size(); }
  const Statement& repeat(size_t i) const { return first_[repeats_[i]]; }

 private:
  const Statement* first_ = nullptr;  // the function's first in source order
  std::vector<uint32_t> slots_;       // a place + 1; 0: free
  std::vector<uint32_t> repeats_;     // places
};

// The indexes of the program that the analysis builds and the writers of
// A.CPP and of the host program use again: each function's GoingFromIndex,
// its labels and the functions by name, each built on first use and kept.
class DispatchIndexes {
 public:
  using Functions = std::unordered_map<std::u16string_view, const FunctionDecl*>;

  const GoingFromIndex& of(const FunctionDecl& function);
  // The first statement in source order bearing each label of `function`.
  const LabelIndex& labels(const FunctionDecl& function);
  // The first function in source order of each name; the function of no
  // name (what follows a declaration that could not be read) is left out.
  const Functions& functions(const Program& program);

 private:
  std::unordered_map<const FunctionDecl*, std::unique_ptr<GoingFromIndex>> indexes_;
  std::unordered_map<const FunctionDecl*, std::unique_ptr<LabelIndex>> labels_;
  std::unique_ptr<Functions> functions_;
};

}  // namespace frontend
