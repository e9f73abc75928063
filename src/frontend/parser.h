#pragma once
// The backtracking recursive-descent parser. Every rule returns a success
// flag; when it fails, it has set the SourceCursor back to where it began and
// left the model unchanged, so the caller can try its next alternative.

#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/keywords.h"
#include "frontend/model.h"
#include "frontend/scanner.h"
#include "frontend/source_words.h"

namespace frontend {

// Parses the whole text into `program` and returns the report line,
// "END OF CODE: \"...\"\r\n", with the unparsed rest. `restOffset`, when
// given, receives where the rest begins, in units from the start.
std::string parseProgram(Program& program, const char16_t* text, size_t length,
                         size_t* restOffset = nullptr);

// The line shown for the rest of the text from `rest` on: up to textEnd, or
// the first U+0000 before it.
std::string reportLine(const SourceCursor& rest);
std::string reportLine(std::u16string_view rest);

// The words of the statement form of the labeled statement that begins at
// `offset` (its "THE"), as the parser reads them: for a message about a word
// the model keeps no place of.
std::vector<SourceWord> wordsOfStatement(std::u16string_view text, uint32_t offset);

class Parser {
 public:
  Parser(SourceCursor& cursor, Program& program) : cursor_(cursor), program_(program) {}

  // From now on, every word of every item read goes to `words` with its
  // role, and every item with its place; none when null.
  void reportWordsTo(SourceWords* words) { words_ = words; }

  bool parseItem();
  // The "." behind an item.
  bool parseItemEnd() {
    if (!keyword(keyword::END, WordRole::Punctuation)) return false;
    if (words_) [[unlikely]]
      endReportedItem();
    return true;
  }
  bool parseFunctionDecl();
  bool parseLocalVariables();
  bool parseLabeledStatement();

  // The rules inside a labeled statement; public so that tests can run them.
  bool parseStatement(ParsedStatement& statement);
  bool parseNamedOperand(Operand& operand);
  bool parseOperand(Operand& operand);
  bool parseLiteral(Operand& operand, WordRole role = WordRole::Literal);

 private:
  bool parseOperatorForm(ParsedStatement& statement);
  [[gnu::always_inline]] inline bool parseOperator(ParsedStatement& statement);
  bool parseStating(ParsedStatement& statement);
  bool parseLabelList(ParsedStatement& statement, WordRole role);
  bool parseCalling(ParsedStatement& statement);
  bool parseComingFrom(ParsedStatement& statement);
  bool parseGoingFrom(ParsedStatement& statement);
  bool parseReturns(ParsedStatement& statement);
  bool parseReading(ParsedStatement& statement);
  bool parseSayOperand(ParsedStatement& statement);
  bool parseSayText(ParsedStatement& statement);
  // "NO" gives 0, otherwise a number.
  bool parseCount(int32_t& count);

  // The words, where they are reported: each scan that matches adds its
  // word; a rule that fails takes back those it added (see fail). Without
  // a sink these are the scans themselves, inlined as they are, so that a
  // keyword's match stays a few loads where the keyword is known.
  [[gnu::always_inline]] bool keyword(std::u16string_view text, WordRole role = WordRole::Keyword) {
    if (!cursor_.matchKeyword(text)) return false;
    if (words_) [[unlikely]]
      addWord(cursor_.position - text.size(), role);
    return true;
  }
  // The keywords in a row, or none of them.
  [[gnu::always_inline]] bool keywords(std::initializer_list<std::u16string_view> texts) {
    if (!words_) [[likely]]
      return cursor_.matchKeywords(texts);
    return reportedKeywords(texts);
  }
  [[gnu::noinline]] bool reportedKeywords(std::initializer_list<std::u16string_view> texts) {
    const char16_t* start = cursor_.position;
    for (std::u16string_view text : texts)
      if (!keyword(text)) return fail(start);
    return true;
  }
  [[gnu::always_inline]] std::u16string_view identifier(WordRole role, uint32_t listIndex = 0) {
    std::u16string_view name = cursor_.scanIdentifier();
    if (words_ && !name.empty()) [[unlikely]]
      addWord(name.data(), role, listIndex);
    return name;
  }
  [[gnu::always_inline]] bool number(int32_t& value, WordRole role) {
    const char16_t* begin = words_ ? cursor_.afterBlanks() : nullptr;
    if (!cursor_.scanNumber(value)) return false;
    if (words_) [[unlikely]]
      addWord(begin, role);
    return true;
  }
  // The word from `begin` to the cursor.
  [[gnu::noinline]] void addWord(const char16_t* begin, WordRole role, uint32_t listIndex = 0) {
    SourceWord word;
    word.offset = static_cast<uint32_t>(begin - cursor_.textStart);
    word.length = static_cast<uint32_t>(cursor_.position - begin);
    word.role = role;
    word.listIndex = listIndex;
    words_->words.push_back(word);
  }
  // The "." just read is the last item's.
  [[gnu::noinline]] void endReportedItem() {
    if (words_->items.empty()) return;
    SourceItem& item = words_->items.back();
    item.end = static_cast<uint32_t>(cursor_.position - cursor_.textStart);
    words_->words.back().function = item.function;
    words_->words.back().statement = item.statement;
  }
  size_t wordMark() const { return words_ ? words_->words.size() : 0; }
  // The item read from `begin` on, its words from `firstWord` on.
  void addItem(uint32_t begin, size_t firstWord, ItemKind kind, const FunctionDecl* function,
               const Statement* statement) {
    if (words_) [[unlikely]]
      addReportedItem(begin, firstWord, kind, function, statement);
  }
  [[gnu::noinline]] void addReportedItem(uint32_t begin, size_t firstWord, ItemKind kind,
                                         const FunctionDecl* function, const Statement* statement) {
    for (size_t i = firstWord; i < words_->words.size(); ++i) {
      words_->words[i].function = function;
      words_->words[i].statement = statement;
    }
    words_->items.push_back(
        {begin, static_cast<uint32_t>(cursor_.position - cursor_.textStart), kind, function, statement});
  }

  // Where a rule that failed at `at` stands for all its alternatives there:
  // what they expected at `at` since `mark` is told as `what` instead.
  struct FailureMark {
    const char16_t* at = nullptr;
    size_t count = 0;
  };
  FailureMark mark() const {
    return cursor_.failure ? FailureMark{cursor_.failure->at, cursor_.failure->count} : FailureMark{};
  }
  bool expectInstead(const FailureMark& mark, const char16_t* at, const Expectation& what) {
    FurthestFailure* failure = cursor_.failure;
    if (failure == nullptr || failure->at > at) return false;
    failure->at = at;
    failure->count = mark.at == at ? mark.count : 0;
    failure->add(at, what);
    return false;
  }

  // Sets the cursor back to `start` and fails; the words read from there
  // on are taken back.
  bool fail(const char16_t* start) {
    cursor_.position = start;
    if (words_) [[unlikely]]
      dropWordsFrom(start);
    return false;
  }
  [[gnu::noinline]] void dropWordsFrom(const char16_t* start) {
    uint32_t from = static_cast<uint32_t>(start - cursor_.textStart);
    while (!words_->words.empty() && words_->words.back().offset >= from) words_->words.pop_back();
  }

  SourceCursor& cursor_;
  Program& program_;
  SourceWords* words_ = nullptr;
};

}  // namespace frontend
