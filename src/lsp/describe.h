#pragma once
// What the server tells about a word when the pointer rests on it: where a
// jump goes, which entries a listed label makes, what a statement does, the
// value a number has for the program.

#include <string>

#include "lsp/document.h"

namespace lsp {

// Where the number after a GOING FROM's TO leads.
struct Reach {
  const frontend::Statement* table = nullptr;    // the COMING FROM it counts in
  size_t entryCount = 0;                          // of that table
  int32_t number = 0;                             // the entry, as the program sees it
  const frontend::Statement* entry = nullptr;    // the GOING FROM of that entry, if inside
  const frontend::Statement* reached = nullptr;  // the statement that entry runs, if any
};
Reach reachOf(const Document& document, const Word& jumpTarget);

// The text for the word, or empty when there is nothing to tell.
std::string hoverText(const Document& document, const Word& word);

}  // namespace lsp
