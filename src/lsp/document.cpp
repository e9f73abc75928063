/*
 * Ties the words and items of one text to the model that the front end's check makes of it, and
 * answers lookups by offset, label and function. Both constructors run the check first, then have
 * keepWords splice the old words with those read again; where that fails, checkWithWords repeats
 * the check with the parser reporting its words. index() comes last, since it reads both the model
 * and the finished items. The lookups by offset are binary searches, so they rest on words and
 * items staying in source order. Questions about dispatch tables go through indexOf to the index
 * that the check holds for the statement's function.
 */
#include "lsp/document.h"

#include <algorithm>

#include "frontend/dispatch_index.h"
#include "frontend/parser.h"
#include "frontend/scanner.h"
#include "frontend/statement_kinds.h"
#include "graph/dispatch_graph.h"

namespace lsp {

using frontend::FunctionDecl;
using frontend::Statement;
using frontend::WordRole;

WordType typeOf(WordRole role) {
  switch (role) {
    case WordRole::Keyword: return WordType::Keyword;
    case WordRole::Operator: return WordType::Operator;
    case WordRole::Punctuation: return WordType::Punctuation;
    case WordRole::FunctionDeclared:
    case WordRole::FunctionCalled: return WordType::Function;
    case WordRole::LabelDeclared:
    case WordRole::LabelImplemented:
    case WordRole::LabelStated:
    case WordRole::LabelListed:
    case WordRole::LabelFrom: return WordType::Label;
    case WordRole::Count:
    case WordRole::JumpTarget:
    case WordRole::Literal: return WordType::Number;
    case WordRole::Operand: return WordType::Variable;
    case WordRole::Text: return WordType::Text;
  }
  // Reached by a value that matches none of the cases above; the switch has no default.
  return WordType::Keyword;
}

// lines_ is declared after text_ in the class, so text_ already holds the moved string when the
// lines are made from it.
Document::Document(std::u16string text, int64_t version) : text_(std::move(text)), version_(version), lines_(text_) {
  // Checked without the words first: they are read item by item, and held
  // as they come.
  check_ = std::make_unique<frontend::SourceCheck>(text_);
  // With nothing held before, keepWords finds no item to keep and reads the whole text from 0.
  Before none{{}, 0, 0, 0, 0};
  if (!keepWords(none)) checkWithWords({});
  index();
}

Document::Document(std::u16string text, int64_t version, LineIndex lines, Before before)
    : text_(std::move(text)), version_(version), lines_(std::move(lines)) {
  // The text has just been moved into this object, and a short string's units move with it, so the
  // line index is given the text at its final place.
  lines_.moveTo(text_);
  check_ = std::make_unique<frontend::SourceCheck>(text_);
  // keepWords may have changed before.read by the time it fails. That does no harm here:
  // checkWithWords takes from it no more than the number of words.
  if (!keepWords(before)) checkWithWords(std::move(before.read));
  index();
}

namespace {

Word compact(const frontend::SourceWord& word) { return {word.offset, word.length, word.listIndex, word.role}; }

// The words and items of `from` added to `to`, and `from` emptied.
void takeOver(frontend::SourceWords& from, std::deque<Word>& words, std::vector<ItemSpan>& items) {
  for (const frontend::SourceWord& word : from.words) words.push_back(compact(word));
  for (const frontend::SourceItem& item : from.items) items.emplace_back(item);
  // Clearing a vector leaves its room allocated, so the next batch of words fills the same
  // storage.
  from.words.clear();
  from.items.clear();
}

}  // namespace

void Document::checkWithWords(Words before) {
  // The model of the first check is let go before the second is made, so that the two are not held
  // at once.
  check_.reset();
  frontend::SourceWords read;
  // Room for as many words as before and a little more: an edit changes few.
  read.words.reserve(before.words.size() + before.words.size() / 16);
  // The old words have served their purpose once their number is known, and are freed before the
  // parse needs room. With 1600 words before, room was made for 1600 + 100 = 1700.
  before = {};
  check_ = std::make_unique<frontend::SourceCheck>(text_, &read);
  read_ = {};
  takeOver(read, read_.words, read_.items);
}

namespace {

// `v` with its elements from `from` to `to` replaced by those of `by`.
template <typename V>
void replaceRange(V& v, size_t from, size_t to, V& by) {
  // When everything is replaced the two containers trade contents and no element is copied; this
  // is the case on a first reading, where `v` is empty.
  if (from == 0 && to == v.size()) {
    v.swap(by);
    return;
  }
  size_t removed = to - from;
  auto at = v.begin() + static_cast<std::ptrdiff_t>(from);
  // Overwrites in place as far as the two lengths agree, so that the tail moves once at most.
  // Replacing places 2 to 5 by two elements writes 2 and 3 and erases 4; by four elements it
  // writes 2, 3 and 4 and inserts the last before 5.
  if (by.size() <= removed) {
    std::copy(by.begin(), by.end(), at);
    v.erase(at + static_cast<std::ptrdiff_t>(by.size()), v.begin() + static_cast<std::ptrdiff_t>(to));
  } else {
    std::copy(by.begin(), by.begin() + static_cast<std::ptrdiff_t>(removed), at);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(to), by.begin() + static_cast<std::ptrdiff_t>(removed), by.end());
  }
}

// Words read at a time before they are kept in their small form.
constexpr size_t kWordsAtATime = 4096;

}  // namespace

// Needs check_ made for text_ already, as the result is measured against its model. On success
// read_ holds the spliced words and items; on failure read_ is untouched, but `before` may be
// partly spliced and is no longer a true record of the old text.
bool Document::keepWords(Before& before) {
  std::vector<ItemSpan>& items = before.read.items;
  std::deque<Word>& words = before.read.words;
  // Signed, since a text may shrink. From 100 units to 97 the shift is -3, and an untouched item
  // that began at 60 now begins at 57.
  const int64_t shift = static_cast<int64_t>(text_.size()) - static_cast<int64_t>(before.size);
  // Kept at the start: the items that end with their "." before the first
  // unit edited, so that what the parse looked at behind them stands too.
  size_t first = 0;
  while (first < items.size() && items[first].end < before.kept && text_[items[first].end - 1] == u'.') ++first;
  // This offset is the same in the old text and the new, because it lies before the first edit. An
  // item that ends exactly at `kept` is read again, as the unit right behind it may have changed.
  size_t from = first == 0 ? 0 : items[first - 1].end;
  // Kept at the end may be those that begin behind the last unit edited.
  size_t keptFrom = before.size - before.keptEnd;
  // These are still offsets of the old text: with a size of 100 and 30 units kept at the end, the
  // first candidate begins at 70 or later. The search starts at `first`, so no item is counted as
  // kept at both ends.
  size_t last = static_cast<size_t>(
      std::lower_bound(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(), keptFrom,
                       [](const ItemSpan& item, size_t at) { return item.begin < at; }) -
      items.begin());

  // The items between, read as the parse reads them, until one begins
  // where a kept one does.
  std::deque<Word> betweenWords;
  std::vector<ItemSpan> betweenItems;
  if (items.empty()) {
    // All are read: the items are the model's, and a local-variable count
    // for some of its functions.
    size_t most = 0;
    for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) {
      most += 2;
      for (const Statement* s = f->statements(); s; s = s->nextStatement()) ++most;
    }
    betweenItems.reserve(most);
  }
  frontend::SourceWords reading;
  // The cursor spans the whole text and just its position is moved, so the offsets it gives can be
  // compared with those of the items without adding `from`.
  frontend::SourceCursor cursor(text_.data(), text_.size());
  cursor.position = text_.data() + from;
  bool functionBefore = first > 0, done = false, resumed = false;
  while (!done) {
    // A few thousand words at a time, each time with a model of their own
    // that goes with them: the words are kept small, and no second model
    // of a large text is made. What is read depends only on whether a
    // function is declared before.
    frontend::Program scratch;
    if (functionBefore) scratch.declareFunction(u"", 0, u"", 0);
    frontend::Parser parser(cursor, scratch);
    parser.reportWordsTo(&reading);
    while (!done && reading.words.size() < kWordsAtATime) {
      int64_t at = cursor.offsetAfterBlanks();
      // At the end of the text no old item is left to join, so all from `first` on are replaced.
      if (static_cast<size_t>(at) == text_.size()) {
        last = items.size();
        done = true;
        break;
      }
      while (last < items.size() && static_cast<int64_t>(items[last].begin) + shift < at) ++last;
      // The old start plus the shift is the place in the new text. With a shift of -3, the item
      // that began at 60 is joined when the reading stands at 57. Items whose place the reading
      // has already passed were dropped just above, as when an edit makes one item run on into the
      // next.
      if (last < items.size() && static_cast<int64_t>(items[last].begin) + shift == at) {
        resumed = true;
        done = true;
      } else if (!parser.parseItem() || !parser.parseItemEnd()) {
        // Where the parse stops: an item it cannot read has no words, one
        // without its "." has them.
        last = items.size();
        done = true;
      }
    }
    functionBefore = functionBefore || scratch.currentFunction() != nullptr;
    takeOver(reading, betweenWords, betweenItems);
  }
  // The parse stops where the check's did: behind the items kept, where it
  // went on at one; else where this reading stopped.
  size_t stop = resumed ? static_cast<size_t>(static_cast<int64_t>(before.rest) + shift)
                        : static_cast<size_t>(cursor.position - text_.data());
  // A different stopping place means that these words do not describe what the check parsed, so
  // the caller has to take the parser's own report.
  if (stop != check_->restOffset) return false;

  auto wordIndex = [&](size_t offset) {
    return static_cast<size_t>(std::lower_bound(words.begin(), words.end(), offset,
                                                [](const Word& w, size_t at) { return w.offset < at; }) -
                               words.begin());
  };
  // Item bounds become word bounds here, before anything is spliced or shifted: the words still
  // carry old offsets, and so do `from` and the old items.
  size_t firstWord = wordIndex(from);
  size_t lastWord = last < items.size() ? wordIndex(items[last].begin) : words.size();
  // Counted from the back, because the splice changes the indexes of the kept tail but not its
  // length.
  size_t movedItems = items.size() - last, movedWords = words.size() - lastWord;
  replaceRange(items, first, last, betweenItems);
  replaceRange(words, firstWord, lastWord, betweenWords);
  // The items in front of the tail already have offsets of the new text: the first ones did not
  // move, and those between were read from it.
  for (size_t i = items.size() - movedItems; i < items.size(); ++i) {
    items[i].begin = static_cast<uint32_t>(items[i].begin + shift);
    items[i].end = static_cast<uint32_t>(items[i].end + shift);
  }
  for (auto w = words.end() - static_cast<std::ptrdiff_t>(movedWords); w != words.end(); ++w)
    w->offset = static_cast<uint32_t>(w->offset + shift);

  // Every item now names the new model's function and statement, found by
  // where it begins.
  std::vector<const FunctionDecl*> functions;
  for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) functions.push_back(f);
  std::reverse(functions.begin(), functions.end());
  std::vector<const Statement*> statements;
  for (const FunctionDecl* f : functions) {
    // Marks where this function's statements start, so that the reversal leaves those of earlier
    // functions alone.
    size_t had = statements.size();
    for (const Statement* s = f->statements(); s; s = s->nextStatement()) statements.push_back(s);
    std::reverse(statements.begin() + static_cast<std::ptrdiff_t>(had), statements.end());
  }
  auto byOffset = [](const auto* a, const auto* b) { return a->sourceOffset < b->sourceOffset; };
  // The walk below takes functions and statements in step with the items, so both must ascend by
  // offset. Testing first costs one pass and avoids a sort when the reversed lists are already in
  // order.
  if (!std::is_sorted(functions.begin(), functions.end(), byOffset))
    std::sort(functions.begin(), functions.end(), byOffset);
  if (!std::is_sorted(statements.begin(), statements.end(), byOffset))
    std::sort(statements.begin(), statements.end(), byOffset);
  size_t nextFunction = 0, nextStatement = 0;
  const FunctionDecl* current = nullptr;
  for (ItemSpan& item : items) {
    // Until now a kept item points into the model of the text before, and one just read into a
    // scratch model that ended with its batch. Clearing first means that neither pointer survives,
    // also for items that are neither a declaration nor a statement.
    item.setMade(nullptr);
    if (item.kind() == frontend::ItemKind::FunctionDecl) {
      if (nextFunction == functions.size() || functions[nextFunction]->sourceOffset != item.begin) return false;
      current = functions[nextFunction++];
      item.setMade(current);
    } else if (item.kind() == frontend::ItemKind::Statement) {
      if (nextStatement == statements.size() || statements[nextStatement]->sourceOffset != item.begin) return false;
      item.setMade(statements[nextStatement++]);
    }
    // An item in front of the first declaration belongs to no function, and the splice is given
    // up.
    if (!current) return false;
  }
  // Both lists must be used up: a function or statement left over has no item.
  if (nextFunction != functions.size() || nextStatement != statements.size()) return false;
  read_ = std::move(before.read);
  return true;
}

// The words and items are the parser's, up to where it stopped; here they
// are only looked up.
void Document::index() {
  for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) functions_.push_back(f);
  std::reverse(functions_.begin(), functions_.end());
  // Going in source order, emplace keeps the first function of a name and ignores later ones. The
  // empty entry in labels_ marks the function as one of this document; statementLabeled fills it
  // when asked.
  for (const FunctionDecl* f : functions_) {
    byName_.emplace(f->name.view(), f);
    labels_[f];
  }
  // The places are added in ascending order, which the binary search in functionOf needs.
  for (size_t i = 0; i < read_.items.size(); ++i)
    if (read_.items[i].kind() == frontend::ItemKind::FunctionDecl) declarations_.push_back(static_cast<uint32_t>(i));
}

// `item` must be an element of read_.items and not a copy, because its place is worked out from
// its address. With declarations at places 0 and 5, the item at place 3 finds 5 as the next one
// and takes the function at 0.
const FunctionDecl* Document::functionOf(const ItemSpan& item) const {
  if (const FunctionDecl* declared = item.declared()) return declared;
  // The declaration before it.
  auto place = static_cast<uint32_t>(&item - read_.items.data());
  auto after = std::upper_bound(declarations_.begin(), declarations_.end(), place);
  return after == declarations_.begin() ? nullptr : read_.items[after[-1]].declared();
}

// A word at 10 of length 4 answers for 10 to 14, so a cursor right behind it still finds it. If
// another word begins at 14, that one is chosen, being the last that begins at or before the
// offset.
const Word* Document::wordAt(size_t offset) const {
  const std::deque<Word>& words = read_.words;
  auto after = std::upper_bound(words.begin(), words.end(), offset,
                                [](size_t at, const Word& word) { return at < word.offset; });
  if (after == words.begin()) return nullptr;
  const Word& word = after[-1];
  return offset <= size_t{word.offset} + word.length ? &word : nullptr;
}

const ItemSpan* Document::itemOf(const Word& word) const {
  const ItemSpan* item = itemAt(word.offset);
  // itemAt also accepts the offset right behind an item, but a word that begins there is not part
  // of it.
  return item && word.offset < item->end ? item : nullptr;
}

const FunctionDecl* Document::functionOf(const Word& word) const {
  const ItemSpan* item = itemOf(word);
  return item ? functionOf(*item) : nullptr;
}

const Statement* Document::statementOf(const Word& word) const {
  const ItemSpan* item = itemOf(word);
  return item ? item->statement() : nullptr;
}

const ItemSpan* Document::itemAt(size_t offset) const {
  const std::vector<ItemSpan>& items = read_.items;
  auto after = std::upper_bound(items.begin(), items.end(), offset,
                                [](size_t at, const ItemSpan& item) { return at < item.begin; });
  if (after == items.begin()) return nullptr;
  const ItemSpan& item = after[-1];
  // An offset in the blanks between two items lies past the end of the first and gets none.
  return offset <= item.end ? &item : nullptr;
}

// Unlike itemAt this does not test the item's end, so blanks and unparsed text behind an item
// still count to the function before them.
const FunctionDecl* Document::functionAt(size_t offset) const {
  const std::vector<ItemSpan>& items = read_.items;
  auto after = std::upper_bound(items.begin(), items.end(), offset,
                                [](size_t at, const ItemSpan& item) { return at < item.begin; });
  if (after == items.begin()) return nullptr;
  return functionOf(after[-1]);
}

const Statement* Document::statementLabeled(const FunctionDecl& function, std::u16string_view label) const {
  auto labels = labels_.find(&function);
  if (labels == labels_.end()) return nullptr;
  if (!labels->second.made) {
    std::vector<const Statement*> statements;
    for (const Statement* s = function.statements(); s; s = s->nextStatement()) statements.push_back(s);
    // Walked from the back of the newest-first list, so emplace keeps the first statement in
    // source order that bears a label. The map is filled once per function, even from this const
    // method, as labels_ is mutable.
    for (auto s = statements.rbegin(); s != statements.rend(); ++s) labels->second.first.emplace((*s)->label().view(), *s);
    labels->second.made = true;
  }
  auto found = labels->second.first.find(label);
  return found == labels->second.first.end() ? nullptr : found->second;
}

const FunctionDecl* Document::functionNamed(std::u16string_view name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

// Found among the words of the item the statement begins.
const Word* Document::labelWord(const Statement& statement) const {
  const ItemSpan* item = itemAt(statement.sourceOffset);
  if (!item) return nullptr;
  // The offset alone is not enough: the item found must have been made into this very statement.
  if (!item || item->statement() != &statement) return nullptr;
  const std::deque<Word>& words = read_.words;
  auto word = std::lower_bound(words.begin(), words.end(), item->begin,
                               [](const Word& w, size_t at) { return w.offset < at; });
  for (; word != words.end() && word->offset < item->end; ++word)
    if (word->role() == WordRole::LabelDeclared) return &*word;
  return nullptr;
}

namespace {
std::u16string_view wordText(const std::u16string& text, const Word& word) {
  return std::u16string_view(text).substr(word.offset, word.length);
}
}  // namespace

const Word* Document::declarationOf(const Word& word) const {
  std::u16string_view name = wordText(text_, word);
  if (frontend::namesFunction(word.role())) {
    const FunctionDecl* function = functionNamed(name);
    if (!function) return nullptr;
    return wordAt(function->sourceOffset);
  }
  // A label is looked up within the function of the word, so the same label in two functions leads
  // to two different places.
  const FunctionDecl* function = functionOf(word);
  if (!frontend::namesLabel(word.role()) || !function) return nullptr;
  const Statement* bearer = statementLabeled(*function, name);
  return bearer ? labelWord(*bearer) : nullptr;
}

// One pass over all words, with the cheap tests of type and length before the text is compared and
// the item searched. Roles are compared by their type, so a label listed and a label declared
// match, and the word itself is among those found.
std::vector<const Word*> Document::uses(const Word& word) const {
  std::vector<const Word*> found;
  WordType type = typeOf(word.role());
  if (type != WordType::Function && type != WordType::Label) return found;
  std::u16string_view name = wordText(text_, word);
  const FunctionDecl* function = functionOf(word);
  for (const Word& other : read_.words) {
    if (typeOf(other.role()) != type || other.length != word.length) continue;
    if (wordText(text_, other) != name) continue;
    if (type == WordType::Label && functionOf(other) != function) continue;
    found.push_back(&other);
  }
  return found;
}

namespace {
// The index belongs to a function, so the statement's function is found first, by the item at its
// offset. The const methods below can pass a check that is not const, since constness of the
// Document does not reach through the unique_ptr.
const frontend::GoingFromIndex* indexOf(const Document& document, frontend::SourceCheck& check,
                                        const Statement& comingFrom) {
  const ItemSpan* item = document.itemAt(comingFrom.sourceOffset);
  const FunctionDecl* function = item ? document.functionOf(*item) : nullptr;
  if (!function) return nullptr;
  return &check.indexes.of(*function);
}
}  // namespace

int64_t Document::entryCount(const Statement& comingFrom) const {
  const frontend::GoingFromIndex* index = indexOf(*this, *check_, comingFrom);
  return index ? index->matchCount(comingFrom) : 0;
}

const Statement* Document::entry(const Statement& comingFrom, int64_t n) const {
  const frontend::GoingFromIndex* index = indexOf(*this, *check_, comingFrom);
  return index ? index->match(comingFrom, n) : nullptr;
}

int64_t Document::entryNumber(const Statement& comingFrom, const Statement& going) const {
  const frontend::GoingFromIndex* index = indexOf(*this, *check_, comingFrom);
  // Entry numbers are never negative when found, so -1 serves both for a statement without an
  // index and for an entry that is not there; tableOf relies on this.
  return index ? index->matchNumber(comingFrom, going) : -1;
}

frontend::ListedEntries Document::entriesOfLabel(const Statement& comingFrom, uint32_t listIndex) const {
  const frontend::GoingFromIndex* index = indexOf(*this, *check_, comingFrom);
  return index ? index->entriesOfLabel(comingFrom, listIndex) : frontend::ListedEntries{};
}

std::vector<frontend::ListedEntries> Document::listedEntries(const Statement& comingFrom) const {
  const frontend::GoingFromIndex* index = indexOf(*this, *check_, comingFrom);
  return index ? index->listedEntries(comingFrom) : std::vector<frontend::ListedEntries>{};
}

std::string Document::dispatchPicture(std::string_view title) const {
  graph::GraphOptions options;
  options.title = title;
  // Every function: there is a picture even of a program of none.
  return graph::dispatchGraph(check_->program, check_->indexes, check_->analysis, options).value_or(std::string());
}

const Statement* Document::tableOf(const Statement& goingFrom) const {
  const ItemSpan* item = itemAt(goingFrom.sourceOffset);
  if (!item || !functionOf(*item)) return nullptr;
  const FunctionDecl& function = *functionOf(*item);
  auto holds = [&](const Statement& table) { return entryNumber(table, goingFrom) >= 0; };
  const Statement* body = statementLabeled(function, function.implementingLabel.view());
  if (body && frontend::rowOf(body->kind()).isTable && holds(*body)) return body;
  // The statements come newest first; collecting the tables and walking them from the back makes
  // the first in the source win when several hold the entry.
  std::vector<const Statement*> tables;
  for (const Statement* s = function.statements(); s; s = s->nextStatement())
    if (frontend::rowOf(s->kind()).isTable) tables.push_back(s);
  for (auto table = tables.rbegin(); table != tables.rend(); ++table)
    if (holds(**table)) return *table;
  return nullptr;
}

}  // namespace lsp
