#include "frontend/source_check.h"

#include "frontend/parser.h"
#include "frontend/scanner.h"

namespace frontend {

SourceCheck::SourceCheck(std::u16string_view text) : program(text.size()) {
  parseProgram(program, text.data(), text.size(), &restOffset);
  analysis = analyze(program, indexes, text);
  // Where the parse stopped early, the findings are those of the reading on
  // for the messages, as the compiler tells them: every item that cannot be
  // read, and nothing that follows from one.
  std::u16string_view rest = text.substr(restOffset);
  for (char16_t c : rest)
    if (!isBlank(c)) {
      analysis = analyzeSource(text);
      return;
    }
}

}  // namespace frontend
