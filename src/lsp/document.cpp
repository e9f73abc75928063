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
  return WordType::Keyword;
}

namespace {

// Whether the parse read every item: nothing but blanks follows where it
// stopped.
bool readWhole(std::u16string_view text, size_t restOffset) {
  for (size_t i = restOffset; i < text.size(); ++i)
    if (!frontend::isBlank(text[i])) return false;
  return true;
}

}  // namespace

Document::Document(std::u16string text, int64_t version)
    : text_(std::move(text)),
      version_(version),
      check_(std::make_unique<frontend::SourceCheck>(text_, &read_)),
      lines_(text_) {
  whole_ = readWhole(text_, check_->restOffset);
  index();
}

Document::Document(std::u16string text, int64_t version, LineIndex lines, Before before)
    : text_(std::move(text)), version_(version), lines_(std::move(lines)) {
  lines_.moveTo(text_);
  if (before.whole) {
    // Checked without the words first: where every item is read, those of
    // the items no edit touched stand, moved.
    check_ = std::make_unique<frontend::SourceCheck>(text_);
    whole_ = readWhole(text_, check_->restOffset);
    if (whole_ && keepWords(before)) {
      index();
      return;
    }
    check_.reset();
  }
  // The room of the words before is kept: an edit changes few words.
  read_ = std::move(before.read);
  size_t count = read_.words.size();
  read_.words.clear();
  read_.items.clear();
  read_.words.reserve(count + count / 16);
  check_ = std::make_unique<frontend::SourceCheck>(text_, &read_);
  whole_ = readWhole(text_, check_->restOffset);
  index();
}

namespace {

// `v` with its elements from `from` to `to` replaced by `by`, those behind
// moved once.
template <typename T>
void replaceRange(std::vector<T>& v, size_t from, size_t to, std::vector<T>& by) {
  size_t removed = to - from;
  if (by.size() <= removed) {
    std::copy(by.begin(), by.end(), v.begin() + static_cast<std::ptrdiff_t>(from));
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from + by.size()), v.begin() + static_cast<std::ptrdiff_t>(to));
  } else {
    std::copy(by.begin(), by.begin() + static_cast<std::ptrdiff_t>(removed), v.begin() + static_cast<std::ptrdiff_t>(from));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(to), by.begin() + static_cast<std::ptrdiff_t>(removed), by.end());
  }
}

}  // namespace

bool Document::keepWords(Before& before) {
  std::vector<ItemSpan>& items = before.read.items;
  std::vector<Word>& words = before.read.words;
  const int64_t shift = static_cast<int64_t>(text_.size()) - static_cast<int64_t>(before.size);
  // Kept at the start: the items that end with their "." before the first
  // unit edited, so that what the parse looked at behind them stands too.
  size_t first = 0;
  while (first < items.size() && items[first].end < before.kept && text_[items[first].end - 1] == u'.') ++first;
  size_t from = first == 0 ? 0 : items[first - 1].end;
  // Kept at the end may be those that begin behind the last unit edited.
  size_t keptFrom = before.size - before.keptEnd;
  size_t last = static_cast<size_t>(
      std::lower_bound(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(), keptFrom,
                       [](const ItemSpan& item, size_t at) { return item.begin < at; }) -
      items.begin());

  // The items between, read as the parse reads them, until one begins
  // where a kept one does.
  frontend::SourceWords between;
  frontend::Program scratch;
  if (first > 0) scratch.declareFunction(u"", 0, u"", 0);
  frontend::SourceCursor cursor(text_.data(), text_.size());
  cursor.position = text_.data() + from;
  frontend::Parser parser(cursor, scratch);
  parser.reportWordsTo(&between);
  for (;;) {
    int64_t at = cursor.offsetAfterBlanks();
    if (static_cast<size_t>(at) == text_.size()) {
      last = items.size();
      break;
    }
    while (last < items.size() && static_cast<int64_t>(items[last].begin) + shift < at) ++last;
    if (last < items.size() && static_cast<int64_t>(items[last].begin) + shift == at) break;
    if (!parser.parseItem()) return false;
    if (!parser.parseItemEnd()) {
      if (cursor.offsetAfterBlanks() != text_.size()) return false;
      last = items.size();
      break;
    }
  }

  auto wordIndex = [&](size_t offset) {
    return static_cast<size_t>(std::lower_bound(words.begin(), words.end(), offset,
                                                [](const Word& w, size_t at) { return w.offset < at; }) -
                               words.begin());
  };
  size_t firstWord = wordIndex(from);
  size_t lastWord = last < items.size() ? wordIndex(items[last].begin) : words.size();
  size_t movedItems = items.size() - last, movedWords = words.size() - lastWord;
  replaceRange(items, first, last, between.items);
  replaceRange(words, firstWord, lastWord, between.words);

  // Every item and word now names the new model's function and statement,
  // found by where they begin; those behind the edits move.
  std::vector<const FunctionDecl*> functions;
  for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) functions.push_back(f);
  std::reverse(functions.begin(), functions.end());
  std::vector<const Statement*> statements;
  for (const FunctionDecl* f : functions) {
    size_t had = statements.size();
    for (const Statement* s = f->statements(); s; s = s->nextStatement()) statements.push_back(s);
    std::reverse(statements.begin() + static_cast<std::ptrdiff_t>(had), statements.end());
  }
  auto byOffset = [](const auto* a, const auto* b) { return a->sourceOffset < b->sourceOffset; };
  if (!std::is_sorted(functions.begin(), functions.end(), byOffset))
    std::sort(functions.begin(), functions.end(), byOffset);
  if (!std::is_sorted(statements.begin(), statements.end(), byOffset))
    std::sort(statements.begin(), statements.end(), byOffset);
  for (size_t i = items.size() - movedItems; i < items.size(); ++i) {
    items[i].begin = static_cast<uint32_t>(items[i].begin + shift);
    items[i].end = static_cast<uint32_t>(items[i].end + shift);
  }
  for (size_t i = words.size() - movedWords; i < words.size(); ++i)
    words[i].offset = static_cast<uint32_t>(words[i].offset + shift);
  size_t nextFunction = 0, nextStatement = 0, word = 0;
  const FunctionDecl* current = nullptr;
  for (ItemSpan& item : items) {
    item.statement = nullptr;
    if (item.kind == frontend::ItemKind::FunctionDecl) {
      if (nextFunction == functions.size() || functions[nextFunction]->sourceOffset != item.begin) return false;
      current = functions[nextFunction++];
    } else if (item.kind == frontend::ItemKind::Statement) {
      if (nextStatement == statements.size() || statements[nextStatement]->sourceOffset != item.begin) return false;
      item.statement = statements[nextStatement++];
    }
    if (!current) return false;
    item.function = current;
    for (; word < words.size(); ++word) {
      Word& w = words[word];
      if (w.offset >= item.end) break;
      if (w.offset < item.begin) return false;
      w.function = item.function;
      w.statement = item.statement;
    }
  }
  if (word != words.size() || nextFunction != functions.size() || nextStatement != statements.size()) return false;
  read_ = std::move(before.read);
  return true;
}

// The words and items are the parser's, up to where it stopped; here they
// are only looked up.
void Document::index() {
  for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) functions_.push_back(f);
  std::reverse(functions_.begin(), functions_.end());
  for (const FunctionDecl* f : functions_) {
    byName_.emplace(f->name.view(), f);
    labels_[f];
  }
}

const Word* Document::wordAt(size_t offset) const {
  const std::vector<Word>& words = read_.words;
  auto after = std::upper_bound(words.begin(), words.end(), offset,
                                [](size_t at, const Word& word) { return at < word.offset; });
  if (after == words.begin()) return nullptr;
  const Word& word = after[-1];
  return offset <= word.offset + word.length ? &word : nullptr;
}

const ItemSpan* Document::itemAt(size_t offset) const {
  const std::vector<ItemSpan>& items = read_.items;
  auto after = std::upper_bound(items.begin(), items.end(), offset,
                                [](size_t at, const ItemSpan& item) { return at < item.begin; });
  if (after == items.begin()) return nullptr;
  const ItemSpan& item = after[-1];
  return offset <= item.end ? &item : nullptr;
}

const FunctionDecl* Document::functionAt(size_t offset) const {
  const std::vector<ItemSpan>& items = read_.items;
  auto after = std::upper_bound(items.begin(), items.end(), offset,
                                [](size_t at, const ItemSpan& item) { return at < item.begin; });
  if (after == items.begin()) return nullptr;
  return after[-1].function;
}

const Statement* Document::statementLabeled(const FunctionDecl& function, std::u16string_view label) const {
  auto labels = labels_.find(&function);
  if (labels == labels_.end()) return nullptr;
  if (!labels->second.made) {
    std::vector<const Statement*> statements;
    for (const Statement* s = function.statements(); s; s = s->nextStatement()) statements.push_back(s);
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
  const std::vector<Word>& words = read_.words;
  auto word = std::lower_bound(words.begin(), words.end(), item->begin,
                               [](const Word& w, size_t at) { return w.offset < at; });
  for (; word != words.end() && word->offset <= item->end; ++word)
    if (word->role == WordRole::LabelDeclared && word->statement == &statement) return &*word;
  return nullptr;
}

namespace {
std::u16string_view wordText(const std::u16string& text, const Word& word) {
  return std::u16string_view(text).substr(word.offset, word.length);
}
}  // namespace

const Word* Document::declarationOf(const Word& word) const {
  std::u16string_view name = wordText(text_, word);
  if (frontend::namesFunction(word.role)) {
    const FunctionDecl* function = functionNamed(name);
    if (!function) return nullptr;
    return wordAt(function->sourceOffset);
  }
  if (!frontend::namesLabel(word.role) || !word.function) return nullptr;
  const Statement* bearer = statementLabeled(*word.function, name);
  return bearer ? labelWord(*bearer) : nullptr;
}

std::vector<const Word*> Document::uses(const Word& word) const {
  std::vector<const Word*> found;
  WordType type = typeOf(word.role);
  if (type != WordType::Function && type != WordType::Label) return found;
  std::u16string_view name = wordText(text_, word);
  for (const Word& other : read_.words) {
    if (typeOf(other.role) != type || other.length != word.length) continue;
    if (type == WordType::Label && other.function != word.function) continue;
    if (wordText(text_, other) == name) found.push_back(&other);
  }
  return found;
}

namespace {
const frontend::GoingFromIndex* indexOf(const Document& document, frontend::SourceCheck& check,
                                        const Statement& comingFrom) {
  const ItemSpan* item = document.itemAt(comingFrom.sourceOffset);
  if (!item || !item->function) return nullptr;
  return &check.indexes.of(*item->function);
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
  if (!item || !item->function) return nullptr;
  const FunctionDecl& function = *item->function;
  auto holds = [&](const Statement& table) { return entryNumber(table, goingFrom) >= 0; };
  const Statement* body = statementLabeled(function, function.implementingLabel.view());
  if (body && frontend::rowOf(body->kind()).isTable && holds(*body)) return body;
  std::vector<const Statement*> tables;
  for (const Statement* s = function.statements(); s; s = s->nextStatement())
    if (frontend::rowOf(s->kind()).isTable) tables.push_back(s);
  for (auto table = tables.rbegin(); table != tables.rend(); ++table)
    if (holds(**table)) return *table;
  return nullptr;
}

}  // namespace lsp
