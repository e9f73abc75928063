#pragma once
// The words of the items a parse read, each with its place and its role,
// and where each item stands: what the parser reports when it is given
// somewhere to put them (Parser::reportWordsTo). A plain compile gives it
// none and pays nothing for them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/model.h"

namespace frontend {

enum class WordRole : uint8_t {
  Keyword,
  Operator,     // an operator keyword, and the IS of an assignment
  Punctuation,  // the "," of a list and the "." behind an item
  FunctionDeclared,
  FunctionCalled,
  LabelDeclared,     // after IS LABELED
  LabelImplemented,  // after IMPLEMENTS
  LabelStated,       // in a STATING list
  LabelListed,       // in a COMING FROM list
  LabelFrom,         // after GOING FROM
  Count,             // the count of parameters or local variables
  JumpTarget,        // the number after TO
  Literal,           // a number as an operand
  Operand,           // IGNORED, IGNORE, NOT and its number or ANYTHING, NOTHING, ANYTHING
  Text,              // a SAYING's text with its quotes
};

constexpr bool namesFunction(WordRole role) {
  return role == WordRole::FunctionDeclared || role == WordRole::FunctionCalled;
}
constexpr bool namesLabel(WordRole role) { return role >= WordRole::LabelDeclared && role <= WordRole::LabelFrom; }
constexpr bool isNumber(WordRole role) {
  return role == WordRole::Count || role == WordRole::JumpTarget || role == WordRole::Literal;
}
// A word that declares what it names.
constexpr bool declares(WordRole role) { return role == WordRole::FunctionDeclared || role == WordRole::LabelDeclared; }

struct SourceWord {
  uint32_t offset = 0;
  uint32_t length = 0;
  WordRole role = WordRole::Keyword;
  // The function whose item holds the word; for a declaration's words the
  // function declared.
  const FunctionDecl* function = nullptr;
  // The labeled statement that holds the word, or none.
  const Statement* statement = nullptr;
  // In a list: the label's place in it, from 0 in source order.
  uint32_t listIndex = 0;
};

enum class ItemKind : uint8_t { FunctionDecl, LocalVariables, Statement };

struct SourceItem {
  uint32_t begin = 0;  // its first word
  uint32_t end = 0;    // behind its "." (behind its last word without one)
  ItemKind kind = ItemKind::Statement;
  const FunctionDecl* function = nullptr;  // declared, or the one it belongs to
  const Statement* statement = nullptr;    // a labeled statement, or none
};

// Both in source order.
struct SourceWords {
  std::vector<SourceWord> words;
  std::vector<SourceItem> items;
};

// The value of a number as written: the program's, which wraps modulo 2^32
// to a signed 32-bit value, and whether it wrapped. `digits` are digits only.
struct WrittenNumber {
  int32_t value = 0;
  bool wraps = false;
};
WrittenNumber writtenNumber(std::u16string_view digits);

// Whether `name` can stand as a name or label: a letter, then letters and
// digits.
bool isName(std::u16string_view name);

// Where the word that begins at `offset` ends, for a place the parse read
// no word at: behind its run of letters and digits, else behind its unit.
size_t wordEndAt(std::u16string_view text, size_t offset);

}  // namespace frontend
