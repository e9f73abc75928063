#pragma once
// Everything the compiler tells about a source, in one call, for the
// driver and for a tool that shows it beside the text (an editor's
// language server): one reading of the text, the analysis's findings, and
// the program as far as the parse read it. Nothing is written and nothing
// is compiled.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/analysis.h"
#include "frontend/model.h"
#include "frontend/source_words.h"

namespace frontend {

struct SourceCheck {
  // The model is made of views into `text`, which must outlive it. With
  // `words`, the words and items of the program go there. `parsed`, when
  // given, is called with where the unparsed rest begins as soon as that
  // is known, before the messages are looked for.
  explicit SourceCheck(std::u16string_view text, SourceWords* words = nullptr,
                       const std::function<void(size_t restOffset)>& parsed = {});

  // The items up to where the parse stopped: what A.CPP is made of.
  Program program;
  DispatchIndexes indexes;
  // Where the unparsed rest begins, in units from the start.
  size_t restOffset = 0;
  // Its findings in the order the compiler tells them: those about places
  // (among them each item that cannot be read, and what the analysis finds
  // in every item that can, past where the parse stopped too), then those
  // about the whole file. What they hold decides whether A.CPP is written.
  Analysis analysis;
};

}  // namespace frontend
