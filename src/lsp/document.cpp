#include "lsp/document.h"

#include <algorithm>
#include <initializer_list>

#include "frontend/keywords.h"
#include "frontend/operators.h"
#include "frontend/scanner.h"

namespace lsp {

namespace k = frontend::keyword;
using frontend::FunctionDecl;
using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;

namespace {

// Scans one parsed item again, word by word, with the parser's own scans
// and in the order its rules try them. The item is known to parse, and the
// model says which form it is, so every scan here matches as it did there.
class ItemWalker {
 public:
  ItemWalker(std::u16string_view text, std::vector<Word>& words)
      : cursor_(text.data(), text.size()), words_(words) {}

  void moveTo(uint32_t offset) { cursor_.position = cursor_.textStart + offset; }
  uint32_t offset() const { return static_cast<uint32_t>(cursor_.position - cursor_.textStart); }

  // function-decl = identifier "IS" "A" "FUNCTION" "OF" count
  //                 ( "PARAMETERS" | "PARAMETER" ) "THAT" "IMPLEMENTS" identifier
  void functionDecl(const FunctionDecl& function) {
    function_ = &function;
    statement_ = nullptr;
    identifier(WordType::Function, Role::DeclaredFunction);
    keywords({k::IS, k::A, k::FUNCTION, k::OF});
    count();
    if (!keyword(k::PARAMETERS)) keyword(k::PARAMETER);
    keywords({k::THAT, k::IMPLEMENTS});
    identifier(WordType::Label, Role::ImplementsLabel);
  }

  // local-variables = "IT" "USES" count ( "LOCAL" "VARIABLES" | "LOCAL" "VARIABLE" )
  bool localVariables(const FunctionDecl* function) {
    function_ = function;
    statement_ = nullptr;
    if (!keywords({k::IT, k::USES})) return false;
    count();
    keyword(k::LOCAL);
    if (!keyword(k::VARIABLES)) keyword(k::VARIABLE);
    return true;
  }

  // labeled-statement = "THE" "STATEMENT" statement "IS" "LABELED" identifier
  void labeledStatement(const FunctionDecl& function, const Statement& s) {
    function_ = &function;
    statement_ = &s;
    keywords({k::THE, k::STATEMENT});
    switch (s.kind()) {
      case StatementKind::Stating:
        keyword(k::STATING);
        labelList(Role::StatedLabel);
        break;
      case StatementKind::ComingFrom:
        keywords({k::COMING, k::FROM});
        labelList(Role::ListedLabel);
        break;
      case StatementKind::Calling:
        keyword(k::CALLING);
        identifier(WordType::Function, Role::CalledFunction);
        while (operand()) {
        }
        break;
      case StatementKind::GoingFrom:
        keywords({k::GOING, k::FROM});
        identifier(WordType::Label, Role::FromLabel);
        keyword(k::TO);
        number(Role::JumpTarget);
        break;
      case StatementKind::Returns:
        keywords({k::THAT, k::RETURNS});
        operand();
        break;
      case StatementKind::Reading:
        keyword(k::READING);
        namedOperand();
        break;
      case StatementKind::SayNumber:
      case StatementKind::SayChar:
        keyword(k::SAYING);
        operand();
        keywords({k::AS, k::CHAR});
        break;
      case StatementKind::SayText:
        keyword(k::SAYING);
        quotedText();
        break;
      default:  // the operator form
        namedOperand();
        // IS with NOT is the assignment; before another operator IS is
        // only the form's.
        keyword(k::IS, s.kind() == StatementKind::Assign ? WordType::Operator : WordType::Keyword);
        for (const frontend::Operator& op : frontend::kOperators)
          if (keyword(op.keyword, WordType::Operator)) break;
        operand();
        break;
    }
    keywords({k::IS, k::LABELED});
    identifier(WordType::Label, Role::DefinedLabel);
  }

  // The "." behind an item.
  void end() { keyword(k::END, WordType::Punctuation); }

 private:
  void add(uint32_t begin, WordType type, Role role = Role::None, uint32_t listIndex = 0) {
    Word word;
    word.offset = begin;
    word.length = offset() - begin;
    word.type = type;
    word.role = role;
    word.function = function_;
    word.statement = statement_;
    word.listIndex = listIndex;
    words_.push_back(word);
  }

  bool keyword(std::u16string_view text, WordType type = WordType::Keyword) {
    uint32_t begin = cursor_.offsetAfterBlanks();
    if (!cursor_.matchKeyword(text)) return false;
    add(begin, type);
    return true;
  }
  bool keywords(std::initializer_list<std::u16string_view> texts) {
    const char16_t* start = cursor_.position;
    size_t made = words_.size();
    for (std::u16string_view text : texts) {
      if (!keyword(text)) {
        cursor_.position = start;
        words_.resize(made);
        return false;
      }
    }
    return true;
  }
  bool identifier(WordType type, Role role, uint32_t listIndex = 0) {
    uint32_t begin = cursor_.offsetAfterBlanks();
    if (cursor_.scanIdentifier().empty()) return false;
    add(begin, type, role, listIndex);
    return true;
  }
  bool number(Role role = Role::None) {
    uint32_t begin = cursor_.offsetAfterBlanks();
    int32_t value = 0;
    if (!cursor_.scanNumber(value)) return false;
    add(begin, WordType::Number, role);
    return true;
  }
  // count = "NO" | number
  void count() {
    if (!keyword(k::NO)) number();
  }
  // label-list = identifier { "," identifier } [ "," ]
  void labelList(Role role) {
    for (uint32_t i = 0; identifier(WordType::Label, role, i); ++i)
      if (!keyword(k::COMMA, WordType::Punctuation)) break;
  }
  // named-operand = "IGNORED" | "IGNORE" | "NOT" ( "ANYTHING" | number ) | "NOTHING" | "ANYTHING"
  bool namedOperand() {
    if (keyword(k::IGNORED, WordType::Variable) || keyword(k::IGNORE, WordType::Variable)) return true;
    const char16_t* start = cursor_.position;
    size_t made = words_.size();
    if (keyword(k::NOT, WordType::Variable)) {
      if (keyword(k::ANYTHING, WordType::Variable)) return true;
      uint32_t begin = cursor_.offsetAfterBlanks();
      int32_t index = 0;
      if (cursor_.scanNumber(index)) {
        add(begin, WordType::Variable);
        return true;
      }
      cursor_.position = start;
      words_.resize(made);
    }
    return keyword(k::NOTHING, WordType::Variable) || keyword(k::ANYTHING, WordType::Variable);
  }
  // operand = named-operand | literal
  bool operand() { return namedOperand() || number(); }
  // '"' { any unit but '"' } '"'
  void quotedText() {
    cursor_.skipBlanks();
    uint32_t begin = offset();
    if (cursor_.position == cursor_.textEnd || *cursor_.position != k::QUOTE) return;
    ++cursor_.position;
    while (cursor_.position < cursor_.textEnd && *cursor_.position != k::QUOTE) ++cursor_.position;
    if (cursor_.position < cursor_.textEnd) ++cursor_.position;
    add(begin, WordType::Text);
  }

  frontend::SourceCursor cursor_;
  std::vector<Word>& words_;
  const FunctionDecl* function_ = nullptr;
  const Statement* statement_ = nullptr;
};

}  // namespace

Document::Document(std::u16string text, int64_t version)
    : text_(std::move(text)),
      version_(version),
      check_(std::make_unique<frontend::SourceCheck>(text_)),
      lines_(text_) {
  index();
}

// Walks the items in source order: the model gives where each declaration
// and statement begins; what lies between them is a local-variable
// declaration.
void Document::index() {
  for (const FunctionDecl* f = check_->program.functions(); f; f = f->nextFunction) functions_.push_back(f);
  std::reverse(functions_.begin(), functions_.end());

  struct Start {
    uint32_t offset;
    const FunctionDecl* function;
    const Statement* statement;
  };
  std::vector<Start> starts;
  for (const FunctionDecl* f : functions_) {
    byName_.emplace(f->name.view(), f);
    starts.push_back({f->sourceOffset, f, nullptr});
    size_t first = starts.size();
    Labels& labels = labels_[f];
    for (const Statement* s = f->statements(); s; s = s->nextStatement()) starts.push_back({s->sourceOffset, f, s});
    std::reverse(starts.begin() + static_cast<std::ptrdiff_t>(first), starts.end());
    for (size_t i = first; i < starts.size(); ++i) labels.first.emplace(starts[i].statement->label().view(), starts[i].statement);
  }
  // A function's statements follow its declaration, and the next
  // declaration follows them: the starts are in source order already.

  ItemWalker walker(text_, words_);
  uint32_t rest = static_cast<uint32_t>(check_->restOffset);
  size_t next = 0;
  const FunctionDecl* current = nullptr;
  frontend::SourceCursor blanks(text_.data(), text_.size());
  uint32_t at = 0;
  while (at < rest) {
    blanks.position = text_.data() + at;
    uint32_t begin = blanks.offsetAfterBlanks();
    if (begin >= rest) break;
    ItemSpan item;
    item.begin = begin;
    walker.moveTo(at);
    if (next < starts.size() && starts[next].offset == begin) {
      const Start& start = starts[next++];
      item.function = start.function;
      item.statement = start.statement;
      if (start.statement) {
        walker.labeledStatement(*start.function, *start.statement);
        labelWords_[start.statement] = words_.size() - 1;
      } else {
        current = start.function;
        item.declaration = true;
        walker.functionDecl(*start.function);
      }
    } else {
      item.function = current;
      if (!walker.localVariables(current)) break;
    }
    walker.end();
    item.end = walker.offset();
    items_.push_back(item);
    if (item.end <= at) break;
    at = item.end;
  }
}

const Word* Document::wordAt(size_t offset) const {
  auto after = std::upper_bound(words_.begin(), words_.end(), offset,
                                [](size_t at, const Word& word) { return at < word.offset; });
  if (after == words_.begin()) return nullptr;
  const Word& word = after[-1];
  return offset <= word.offset + word.length ? &word : nullptr;
}

const ItemSpan* Document::itemAt(size_t offset) const {
  auto after = std::upper_bound(items_.begin(), items_.end(), offset,
                                [](size_t at, const ItemSpan& item) { return at < item.begin; });
  if (after == items_.begin()) return nullptr;
  const ItemSpan& item = after[-1];
  return offset <= item.end ? &item : nullptr;
}

const FunctionDecl* Document::functionAt(size_t offset) const {
  auto after = std::upper_bound(items_.begin(), items_.end(), offset,
                                [](size_t at, const ItemSpan& item) { return at < item.begin; });
  if (after == items_.begin()) return nullptr;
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
  return found == labelWords_.end() ? nullptr : &words_[found->second];
}

namespace {
std::u16string_view wordText(const std::u16string& text, const Word& word) {
  return std::u16string_view(text).substr(word.offset, word.length);
}
}  // namespace

const Word* Document::declarationOf(const Word& word) const {
  std::u16string_view name = wordText(text_, word);
  if (word.type == WordType::Function) {
    const FunctionDecl* function = functionNamed(name);
    if (!function) return nullptr;
    return wordAt(function->sourceOffset);
  }
  if (word.type != WordType::Label || !word.function) return nullptr;
  const Statement* bearer = statementLabeled(*word.function, name);
  return bearer ? labelWord(*bearer) : nullptr;
}

std::vector<const Word*> Document::uses(const Word& word) const {
  std::vector<const Word*> found;
  if (word.type != WordType::Function && word.type != WordType::Label) return found;
  std::u16string_view name = wordText(text_, word);
  for (const Word& other : words_) {
    if (other.type != word.type || other.length != word.length) continue;
    if (word.type == WordType::Label && other.function != word.function) continue;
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

const Statement* Document::tableOf(const Statement& goingFrom) const {
  const ItemSpan* item = itemAt(goingFrom.sourceOffset);
  if (!item || !item->function) return nullptr;
  const FunctionDecl& function = *item->function;
  auto holds = [&](const Statement& table) { return entryNumber(table, goingFrom) >= 0; };
  const Statement* body = statementLabeled(function, function.implementingLabel.view());
  if (body && body->kind() == StatementKind::ComingFrom && holds(*body)) return body;
  std::vector<const Statement*> tables;
  for (const Statement* s = function.statements(); s; s = s->nextStatement())
    if (s->kind() == StatementKind::ComingFrom) tables.push_back(s);
  for (auto table = tables.rbegin(); table != tables.rend(); ++table)
    if (holds(**table)) return *table;
  return nullptr;
}

}  // namespace lsp
