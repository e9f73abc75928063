#include "frontend/source_check.h"

#include <algorithm>
#include <utility>

#include "frontend/parser.h"
#include "frontend/stop_warning.h"

namespace frontend {

SourceCheck::SourceCheck(std::u16string_view text) : program(text.size()) {
  parseProgram(program, text.data(), text.size(), &restOffset);
  analysis = analyze(program, indexes, text);
  Finding stop;
  if (!stopFinding(text, restOffset, stop)) return;
  // The stop lies behind every item parsed, so before the first finding
  // about the whole file.
  auto wholeFile = std::find_if(analysis.findings.begin(), analysis.findings.end(),
                                [](const Finding& finding) { return finding.wholeFile; });
  analysis.findings.insert(wholeFile, std::move(stop));
}

}  // namespace frontend
