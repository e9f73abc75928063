/*
 * Hashes the labels and names of a parsed program into tables that are built once and then only
 * read. A COMING FROM list is resolved by walking its items from the head and looking up each
 * label, which gives the first GoingFrom statement bearing it; the rest follow by chain. Each walk
 * here passes over the items in that same order, so entry numbers agree between them. The tables
 * point into the model, so a function must be complete before its index is built and must outlive
 * it.
 */
#include "frontend/dispatch_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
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
// Equal units are equal bytes: one memcmp rather than a unit-by-unit compare.
bool same(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}
}  // namespace

GoingFromIndex::GoingFromIndex(const FunctionDecl& function) {
  for (const Statement* s = function.statements(); s; s = s->nextStatement())
    if (s->kind() == StatementKind::GoingFrom) going_.push_back(s);
  next_.assign(going_.size(), kNone);
  // More than twice as many slots as statements, rounded up to a power of two for the mask: 3
  // statements give 7, so 8 slots. At least one slot stays free, which is what ends a probe for an
  // unknown label.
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
      // The earlier statement becomes the head and links to the old one. Labels A, B, A leave slot
      // A at 0, with next_[0] = 2.
      if (same(going_[slots_[slot]]->label().view(), label.view())) {
        next_[i] = slots_[slot];
        slots_[slot] = static_cast<uint32_t>(i);
        break;
      }
    }
  }
  // Counted at chain heads only; the other places stay 0. For A, B, A this gives 2, 1, 0.
  bearers_.assign(going_.size(), 0);
  for (uint32_t head : slots_)
    if (head != kNone)
      for (uint32_t i = head; i != kNone; i = next_[i]) ++bearers_[head];
}

// A label listed twice counts twice, as the walk visits it twice.
int64_t GoingFromIndex::matchCount(const Statement& comingFrom) const {
  int64_t count = 0;
  for (const Item* item = comingFrom.itemList(); item; item = item->nextItem())
    count += bearers(first(item->payload().text));
  return count;
}

const Statement* GoingFromIndex::match(const Statement& comingFrom, int64_t n) const {
  if (n < 0) return nullptr;
  for (const Item* item = comingFrom.itemList(); item; item = item->nextItem()) {
    uint32_t head = first(item->payload().text);
    // Not passing this test means n is below the count, so head is a real place and the chain is
    // long enough for the n steps below. An unknown label counts 0 and is always passed over.
    if (n >= bearers(head)) {
      n -= bearers(head);
      continue;
    }
    uint32_t i = head;
    for (; n > 0; --n) i = next_[i];
    return going_[i];
  }
  return nullptr;
}

int64_t GoingFromIndex::matchNumber(const Statement& comingFrom, const Statement& going) const {
  int64_t before = 0;
  for (const Item* item = comingFrom.itemList(); item; item = item->nextItem()) {
    uint32_t head = first(item->payload().text);
    if (head != kNone && same(going_[head]->label().view(), going.label().view())) {
      // Its label's first place in the list is its first match, if any.
      int64_t n = before;
      for (uint32_t i = head; i != kNone; i = next_[i], ++n)
        if (going_[i] == &going) return n;
      // The chain holds every GoingFrom statement with this label, so a later listing of it could
      // not match either.
      return -1;
    }
    before += bearers(head);
  }
  return -1;
}

uint32_t GoingFromIndex::first(const Text& label) const {
  size_t mask = slots_.size() - 1;
  for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
    uint32_t i = slots_[slot];
    if (i == kNone || same(going_[i]->label().view(), label.view())) return i;
  }
}

ListedEntries GoingFromIndex::entriesOfLabel(const Statement& comingFrom, size_t listIndex) const {
  size_t items = 0;
  for (const Item* item = comingFrom.itemList(); item; item = item->nextItem()) ++items;
  ListedEntries entries;
  // A place past the list gives an empty range.
  if (listIndex >= items) return entries;
  // The head of the item list is the last label written.
  size_t fromHead = items - 1 - listIndex, at = 0;
  for (const Item* item = comingFrom.itemList(); item; item = item->nextItem(), ++at) {
    size_t count = static_cast<size_t>(bearers(first(item->payload().text)));
    if (at == fromHead) {
      entries.count = count;
      return entries;
    }
    entries.first += count;
  }
  return entries;
}

std::vector<ListedEntries> GoingFromIndex::listedEntries(const Statement& comingFrom) const {
  std::vector<ListedEntries> entries;
  size_t first = 0;
  for (const Item* item = comingFrom.itemList(); item; item = item->nextItem()) {
    size_t count = static_cast<size_t>(bearers(this->first(item->payload().text)));
    entries.push_back({first, count});
    first += count;
  }
  // The head of the item list is the last label written.
  std::reverse(entries.begin(), entries.end());
  return entries;
}

// Held by pointer, so a returned reference stays good while further functions are added.
const GoingFromIndex& DispatchIndexes::of(const FunctionDecl& function) {
  std::unique_ptr<GoingFromIndex>& index = indexes_[&function];
  if (!index) index = std::make_unique<GoingFromIndex>(function);
  return *index;
}

LabelIndex::LabelIndex(const FunctionDecl& function) {
  size_t count = function.statementCount();
  if (count == 0) return;
  // The records lie side by side, the first parsed lowest.
  first_ = function.statements() - (count - 1);
  // Half as many slots again as statements, and one more, so one always stays free: 4 statements
  // give 7, so 8 slots.
  slots_.assign(std::bit_ceil(count + count / 2 + 1), 0);
  size_t mask = slots_.size() - 1;
  for (size_t place = 0; place < count; ++place) {
    std::u16string_view label = first_[place].label().view();
    for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == 0) {
        slots_[slot] = static_cast<uint32_t>(place + 1);
        break;
      }
      if (same(first_[slots_[slot] - 1].label().view(), label)) {
        repeats_.push_back(static_cast<uint32_t>(place));  // the first keeps the label
        break;
      }
    }
  }
}

const Statement* LabelIndex::find(std::u16string_view label) const {
  // A function without statements has no slots, and the mask would wrap around.
  if (slots_.empty()) return nullptr;
  size_t mask = slots_.size() - 1;
  for (size_t slot = hashOf(label) & mask;; slot = (slot + 1) & mask) {
    uint32_t place = slots_[slot];
    if (place == 0) return nullptr;
    if (same(first_[place - 1].label().view(), label)) return &first_[place - 1];
  }
}

const LabelIndex& DispatchIndexes::labels(const FunctionDecl& function) {
  std::unique_ptr<LabelIndex>& labels = labels_[&function];
  if (!labels) labels = std::make_unique<LabelIndex>(function);
  return *labels;
}

// Built from the program of the first call; later calls return the same map, so one object serves
// one program.
const DispatchIndexes::Functions& DispatchIndexes::functions(const Program& program) {
  if (!functions_) {
    std::vector<const FunctionDecl*> list;
    for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) list.push_back(f);
    functions_ = std::make_unique<Functions>();
    // emplace leaves a name already present alone, so going from the back lets the function
    // deepest in the list keep a repeated name.
    for (size_t i = list.size(); i-- > 0;)
      if (list[i]->name.length != 0) functions_->emplace(list[i]->name.view(), list[i]);
  }
  return *functions_;
}

}  // namespace frontend
