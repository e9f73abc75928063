#pragma once
// Everything the compiler tells about a source, gathered in one call for a
// tool that shows it beside the text (an editor's language server): the
// parse, the analysis's findings and where the parse stopped. Nothing is
// written and nothing is compiled.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/analysis.h"
#include "frontend/model.h"

namespace frontend {

struct SourceCheck {
  // The model is made of views into `text`, which must outlive it.
  explicit SourceCheck(std::u16string_view text);

  Program program;
  DispatchIndexes indexes;
  // Where the unparsed rest begins, in units from the start.
  size_t restOffset = 0;
  // Its findings in the order the compiler tells them: those about places
  // (among them each item that cannot be read), then those about the whole
  // file.
  Analysis analysis;
};

}  // namespace frontend
