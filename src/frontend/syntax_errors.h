#pragma once
// Reading a source for its messages. The parse stops at the first item it
// cannot read; here reading goes on from the next item, so that one run
// tells every item that cannot be read, each at the word where reading
// failed. What the unread items may declare is kept, so that the analysis
// does not call it missing.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frontend/analysis.h"
#include "frontend/model.h"
#include "frontend/source_words.h"

namespace frontend {

struct UnreadItems {
  // One error for each item that cannot be read, in source order, up to
  // kMaxErrorsShown; past them only their number.
  std::vector<Finding> errors;
  size_t errorsNotShown = 0;
  // Every word of those items: a name or label any of them may declare.
  std::unordered_set<std::u16string_view> words;
  // The words that are not in the text as they stand (WOR_LD read as
  // WORLD). A deque, moved or grown, keeps them in place for `words`.
  std::deque<std::u16string> joinedWords;
  // The functions whose local-variable count may lie in an unread item.
  std::unordered_set<const FunctionDecl*> localsUnread;
  // The model where the plain parse stopped, when reading went on past it:
  // the count that held there is checked as well.
  const Program::Extent* countAtStop = nullptr;
};

// Parses `text` into `program` as parseProgram does, but past an item that
// cannot be read it goes on behind the next "." or at the next line that
// begins an item. Statements after an unread function declaration go to a
// function of no name, which the analysis passes over.
UnreadItems parseForMessages(Program& program, std::u16string_view text);

// The one reading of a source: the model, what cannot be read, and where
// the plain parse stops.
struct SourceReading {
  UnreadItems unread;
  // Where the parse stops, in units from the start: the report line's rest.
  size_t restOffset = 0;
  // Something but blanks stands there, so reading went on for the messages.
  bool stopped = false;
  // The model as it stood there: what the program is made of.
  Program::Extent atStop;
};

// Reads `text` into `program` as parseForMessages does. Up to where
// parseProgram stops it reads the same, and `atStop`, when given, is
// called there with the rest's offset before reading goes on (at the end
// when it does not stop). With
// `words`, the words and items read up to there go to it.
SourceReading readSource(Program& program, std::u16string_view text, SourceWords* words = nullptr,
                         const std::function<void(size_t)>& atStop = {});

// How far `written` is from `meant`, when it is close enough to be a
// mistyping of it: 0 when they differ in case only; otherwise the edit
// distance (a swap of two neighbours counts one), or kNotClose.
inline constexpr size_t kNotClose = static_cast<size_t>(-1);
size_t mistypingDistance(std::u16string_view written, std::u16string_view meant);
// The most letters that mistypingDistance compares for the two: a few for
// each letter of the shorter where their lengths are close, none else.
size_t mistypingCells(std::u16string_view written, std::u16string_view meant);

// The word at `offset` as a message names it: the name or number, the
// character, a character that looks like no other by its name and code
// ("no-break space U+00A0"), or "the end of the source".
std::string wordAt(std::u16string_view text, size_t offset);

}  // namespace frontend
