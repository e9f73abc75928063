#pragma once
// One text that the editor holds, checked by the compiler's own front end,
// and the words of every item parsed as the parser reported them: what
// each was read as, which function's label or which function it names.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/model.h"
#include "frontend/source_check.h"
#include "frontend/source_words.h"
#include "lsp/positions.h"

namespace lsp {

// The semantic token types, in the legend's order.
enum class WordType : uint8_t { Keyword, Operator, Function, Label, Number, Text, Variable, Punctuation };
WordType typeOf(frontend::WordRole role);

// A word as the parser read it. Which function and statement it belongs to
// is its item's: a word keeps no more than its place, so that the words of
// a large text take a small multiple of it. A text has fewer than 2^31
// units (its source is under 4 GiB), a list fewer than 2^30 labels (each
// takes two units): the role takes the bits left over.
struct Word {
  Word() = default;
  Word(uint32_t offset, uint32_t length, uint32_t listIndex, frontend::WordRole role)
      : offset(offset & kMost), roleLow(static_cast<uint32_t>(role) & 1), length(length & kMost),
        roleMiddle((static_cast<uint32_t>(role) >> 1) & 1), listIndex(listIndex), roleHigh(static_cast<uint32_t>(role) >> 2) {}
  frontend::WordRole role() const { return static_cast<frontend::WordRole>(roleLow | roleMiddle << 1 | roleHigh << 2); }

  static constexpr uint32_t kMost = (uint32_t{1} << 31) - 1;
  uint32_t offset : 31 = 0;
  uint32_t roleLow : 1 = 0;
  uint32_t length : 31 = 0;
  uint32_t roleMiddle : 1 = 0;
  // In a list: the label's place in it, from 0 in source order.
  uint32_t listIndex : 30 = 0;
  uint32_t roleHigh : 2 = 0;
};
static_assert(sizeof(Word) == 12);

// Where an item stands, its kind, and the statement it is (a labeled
// statement) or the function it declares: which function the others
// belong to is the declaration's before them.
class ItemSpan {
 public:
  ItemSpan() : begin(0), kindLow(0), end(0), kindHigh(0) {}
  explicit ItemSpan(const frontend::SourceItem& item)
      : begin(item.begin),
        kindLow(static_cast<uint32_t>(item.kind) & 1),
        end(item.end),
        kindHigh(static_cast<uint32_t>(item.kind) >> 1),
        made_(item.kind == frontend::ItemKind::FunctionDecl ? static_cast<const void*>(item.function) : item.statement) {}

  frontend::ItemKind kind() const { return static_cast<frontend::ItemKind>(kindLow | kindHigh << 1); }
  const frontend::Statement* statement() const {
    return kind() == frontend::ItemKind::Statement ? static_cast<const frontend::Statement*>(made_) : nullptr;
  }
  // The function a declaration declares; none for other items.
  const frontend::FunctionDecl* declared() const {
    return kind() == frontend::ItemKind::FunctionDecl ? static_cast<const frontend::FunctionDecl*>(made_) : nullptr;
  }
  void setMade(const void* made) { made_ = made; }

  uint32_t begin : 31;  // its first word
  uint32_t kindLow : 1;
  uint32_t end : 31;  // behind its "." (behind its last word without one)
  uint32_t kindHigh : 1;

 private:
  const void* made_ = nullptr;
};
static_assert(sizeof(ItemSpan) == 16);

// In source order. The words are kept in blocks: a text of millions of
// words takes no room twice over while they are read.
struct Words {
  std::deque<Word> words;
  std::vector<ItemSpan> items;
};

class Document {
 public:
  Document(std::u16string text, int64_t version);

  // What a text edited from one held before keeps of it: its words and
  // items, and how many units at its start and at its end no edit touched.
  struct Before {
    Words read;
    size_t rest = 0;  // where its parse stopped
    size_t size = 0;
    size_t kept = 0;     // at its start
    size_t keptEnd = 0;  // at its end
  };
  // Its lines are those followed through the edits. The words of the
  // items no edit touched are kept, and only those between are read again.
  Document(std::u16string text, int64_t version, LineIndex lines, Before before);
  // The model holds views into the text: a Document stays where it is made.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::u16string& text() const { return text_; }
  // The text and its lines, taken for the next version: nothing else may
  // be asked of the document after.
  std::u16string takeText() { return std::move(text_); }
  LineIndex takeLines() { return std::move(lines_); }
  Before takeWords() { return {std::move(read_), check_->restOffset, text_.size(), 0, 0}; }
  int64_t version() const { return version_; }
  const frontend::SourceCheck& check() const { return *check_; }
  const LineIndex& lines() const { return lines_; }
  const std::deque<Word>& words() const { return read_.words; }
  const std::vector<ItemSpan>& items() const { return read_.items; }
  // In source order.
  const std::vector<const frontend::FunctionDecl*>& functions() const { return functions_; }

  // The word at `offset`, or the one that ends there; none between words.
  const Word* wordAt(size_t offset) const;
  // The item that holds `word`, and the function and the labeled statement
  // whose item that is (for a declaration's words the function declared);
  // none where there is none.
  const ItemSpan* itemOf(const Word& word) const;
  const frontend::FunctionDecl* functionOf(const Word& word) const;
  const frontend::Statement* statementOf(const Word& word) const;
  // The item that holds `offset`, or none.
  const ItemSpan* itemAt(size_t offset) const;
  // The function the item declares or belongs to, or none.
  const frontend::FunctionDecl* functionOf(const ItemSpan& item) const;
  // The function that the text at `offset` belongs to: the last declared
  // before it.
  const frontend::FunctionDecl* functionAt(size_t offset) const;

  // The word that declares what `word` names: the label after IS LABELED
  // of the statement of the word's function that bears it first, the name
  // of the first declaration of a function. None for other words and for
  // names that nothing declares.
  const Word* declarationOf(const Word& word) const;
  // Every word that names what `word` names (a label of the same function,
  // or a function), in source order; none when it names nothing.
  std::vector<const Word*> uses(const Word& word) const;

  // The dispatch table of `comingFrom`: how many entries it has, entry `n`
  // (none past its end), and the number of the first entry that is `going`
  // (-1 when none is). Each is found by the labels listed, without making
  // the entries: a table of a label borne and listed thousands of times
  // has millions.
  int64_t entryCount(const frontend::Statement& comingFrom) const;
  const frontend::Statement* entry(const frontend::Statement& comingFrom, int64_t n) const;
  int64_t entryNumber(const frontend::Statement& comingFrom, const frontend::Statement& going) const;
  // The entries that label `listIndex` of `comingFrom`'s list makes.
  frontend::ListedEntries entriesOfLabel(const frontend::Statement& comingFrom, uint32_t listIndex) const;
  // The entries of every label of `comingFrom`'s list, in source order.
  std::vector<frontend::ListedEntries> listedEntries(const frontend::Statement& comingFrom) const;
  // The table that a GOING FROM's TO counts in: the function's body when it
  // holds the entry, else the first table that does; none when none does.
  const frontend::Statement* tableOf(const frontend::Statement& goingFrom) const;
  // The statement of `function` labeled `label` first, or none.
  const frontend::Statement* statementLabeled(const frontend::FunctionDecl& function, std::u16string_view label) const;
  const frontend::FunctionDecl* functionNamed(std::u16string_view name) const;
  // The picture of every function's dispatch table, as DOT, titled `title`.
  std::string dispatchPicture(std::string_view title) const;
  // The word after IS LABELED of `statement`.
  const Word* labelWord(const frontend::Statement& statement) const;

 private:
  void index();
  // The words of `before`'s items that no edit touched, and those between
  // read again; false where they cannot be told apart. Where `before` has
  // no words, all are read.
  bool keepWords(Before& before);
  // The words as the check reports them, where keepWords cannot tell
  // them; `before`, the words there were, tells how many to make room for.
  void checkWithWords(Words before);

  std::u16string text_;
  int64_t version_;
  Words read_;
  std::unique_ptr<frontend::SourceCheck> check_;
  LineIndex lines_;
  std::vector<const frontend::FunctionDecl*> functions_;
  // The places in items() of the function declarations.
  std::vector<uint32_t> declarations_;
  std::unordered_map<std::u16string_view, const frontend::FunctionDecl*> byName_;
  struct Labels {
    bool made = false;
    std::unordered_map<std::u16string_view, const frontend::Statement*> first;
  };
  // Made for a function when first asked for: a change is answered
  // without them.
  mutable std::unordered_map<const frontend::FunctionDecl*, Labels> labels_;
};

}  // namespace lsp
