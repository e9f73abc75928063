#pragma once
// A picture of each function's dispatch table, as Graphviz's DOT: the
// entries in table order, each with the statement it runs (a STATING's list
// in run order), an edge for a zero value (on to the next entry) and one
// for a non-zero value (to the entry after TO), the end of the function,
// and an edge from each entry that calls a function to that function. What
// keeps a table from working is marked: an endless dispatch (as the
// analysis tells it), an entry that no walk from entry 0 reaches, a jump
// outside the table.
//
// Drawn from the program model and the dispatch index alone: the source
// text is not read again. A table past the analysis's limits is not walked,
// and a large one is drawn up to a number of entries.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/analysis.h"
#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace graph {

// The entries of one table drawn at most; the rest are one box.
inline constexpr int64_t kDrawnEntries = 500;
// The statements of a STATING's list drawn at most, in an entry's box.
inline constexpr size_t kDrawnListItems = 24;
// The units of a label, name or text shown at most.
inline constexpr size_t kShownUnits = 40;

struct GraphOptions {
  // The title: the source file's name, as given (any bytes).
  std::string_view title;
  // Only this function, with each function it calls as a box to point at;
  // empty: every function.
  std::u16string_view function;
};

// The DOT text, or nothing when `options.function` names no function of
// the program. `analysis` is the analysis of this program (made with its
// source text or without).
std::optional<std::string> dispatchGraph(const frontend::Program& program, frontend::DispatchIndexes& indexes,
                                         const frontend::Analysis& analysis, const GraphOptions& options);

// How a statement reads in a picture: "acc = slot 0 + 1", "print \"Fizz \"",
// "call QUICKSORT(0, 0, 99)" (the arguments in parameter order), "run LOAD,
// INCREMENT" (a STATING's list in run order). UTF-8, not escaped.
std::string statementSentence(const frontend::Statement& statement);

}  // namespace graph
