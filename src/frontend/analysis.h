#pragma once
// The analysis that follows the parse. It knows what the generated C++ does
// with each item, so it finds, before A.CPP is written, every mistake that
// would make the host compiler reject A.CPP or make the program do other
// than the source says, and the faults that would pass the compiler and
// then make the program read or write outside its arrays. It reads the
// model and changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/diagnostics.h"
#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace frontend {

// Past these no program works, or its A.CPP and its compile grow beyond
// what a machine can take; a source past one is refused before anything is
// written. See docs/language.md for where each lies and why.
inline constexpr int64_t kMaxParameters = 10'000;
// The slots are written as lv[N + 1]: the largest N whose N + 1 is still an
// int. A count that large fails only when a call cannot get the memory,
// which stops the program at run time.
inline constexpr int64_t kMaxLocalVariables = 2'147'483'646;
inline constexpr int64_t kMaxListLength = 1'000'000;  // STATING, CALLING, COMING FROM
inline constexpr int64_t kMaxTableEntries = 1'000'000;
inline constexpr int64_t kMaxProgramEntries = 2'000'000;  // all tables together

// The findings shown before warnings are only counted, and the errors
// shown before errors are; past them only their numbers.
inline constexpr size_t kMaxFindingsShown = 10'000;
inline constexpr size_t kMaxErrorsShown = 1'000;

struct Finding {
  enum class Severity { Warning, Error };
  Severity severity = Severity::Warning;
  // Where the word that the finding is about begins, in UTF-16 units from
  // the start of the text (without the source text at hand: where its item
  // begins).
  uint32_t sourceOffset = 0;
  std::string message;
  // About the whole file rather than one place in it.
  bool wholeFile = false;
  // A size limit is passed: A.CPP must not be written at all.
  bool beyondLimit = false;
  // A second place that the message refers to, told on a "note:" line.
  struct Note {
    uint32_t sourceOffset = 0;
    std::string message;
    // At the finding's own word: told on its place line alone, without the
    // source line again.
    bool lineOnly = false;
  };
  std::optional<Note> note;
};

struct Analysis {
  // In source order; those about the whole file last.
  std::vector<Finding> findings;

  // What holds for all findings, those not shown too.
  bool errorFound = false;
  bool limitPassed = false;
  size_t warningsNotShown = 0;
  size_t errorsNotShown = 0;

  bool hasErrors() const { return errorFound; }
  bool beyondLimits() const { return limitPassed; }
  // "N errors more not shown, ...", then the same for the warnings, each
  // only where some are.
  std::vector<std::string> notShownMessages() const;
  // Each of them as a line "FILE: note: MESSAGE"; or empty.
  std::string notShownLine(std::string_view fileName) const;
};

// `source` is the text the program was parsed from; with it each finding
// points at its very word, without it at the item.
Analysis analyze(const Program& program, std::u16string_view source = {});
// The dispatch tables' entries come from `indexes`, built there once for
// each function that has a table, for the generator to use again.
Analysis analyze(const Program& program, DispatchIndexes& indexes, std::u16string_view source = {});

struct UnreadItems;
// With `unread`, the items of the source that could not be read: their
// errors are among the findings, and nothing they may declare is missing.
Analysis analyze(const Program& program, DispatchIndexes& indexes, std::u16string_view source,
                 const UnreadItems* unread);

// Every finding about a source text, without files: each item that cannot
// be read, at its word, and what the analysis finds in all items that can.
Analysis analyzeSource(std::u16string_view source);

// analyze(program).findings.
std::vector<Finding> analyzeProgram(const Program& program);

// The finding's kind and message: "error: MESSAGE\n" or "warning: MESSAGE\n".
std::string findingLine(const Finding& finding);

// The finding as told on standard error: "FILE:LINE:COLUMN: KIND: MESSAGE",
// the source line and the caret, then its note in the same form ("FILE:
// KIND: MESSAGE" alone for one about the whole file).
std::string findingText(std::string_view fileName, const SourceLines& lines, const Finding& finding);

}  // namespace frontend
