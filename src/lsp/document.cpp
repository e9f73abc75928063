#include "lsp/document.h"

#include <algorithm>

#include "frontend/dispatch_index.h"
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

Document::Document(std::u16string text, int64_t version)
    : text_(std::move(text)),
      version_(version),
      check_(std::make_unique<frontend::SourceCheck>(text_, &read_)),
      lines_(text_) {
  index();
}

Document::Document(std::u16string text, int64_t version, LineIndex lines, size_t wordsBefore)
    : text_(std::move(text)), version_(version), lines_(std::move(lines)) {
  lines_.moveTo(text_);
  // An edit changes few words: room for as many as before, and a little
  // more, spares the vector its doubling.
  read_.words.reserve(wordsBefore + wordsBefore / 16);
  check_ = std::make_unique<frontend::SourceCheck>(text_, &read_);
  index();
}

// The words and items are the parser's, up to where it stopped; here they
// are only looked up.
void Document::index() {
  for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) functions_.push_back(f);
  std::reverse(functions_.begin(), functions_.end());
  for (const FunctionDecl* f : functions_) {
    byName_.emplace(f->name.view(), f);
    std::vector<const Statement*> statements;
    for (const Statement* s = f->statements(); s; s = s->nextStatement()) statements.push_back(s);
    Labels& labels = labels_[f];
    for (auto s = statements.rbegin(); s != statements.rend(); ++s) labels.first.emplace((*s)->label().view(), *s);
  }
  for (size_t i = 0; i < read_.words.size(); ++i)
    if (read_.words[i].role == WordRole::LabelDeclared) labelWords_[read_.words[i].statement] = i;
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
  auto found = labels->second.first.find(label);
  return found == labels->second.first.end() ? nullptr : found->second;
}

const FunctionDecl* Document::functionNamed(std::u16string_view name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

const Word* Document::labelWord(const Statement& statement) const {
  auto found = labelWords_.find(&statement);
  return found == labelWords_.end() ? nullptr : &read_.words[found->second];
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
