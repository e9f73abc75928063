/*
 * Finds the first unit of the unparsed rest that is not a blank and reports it as a warning,
 * either as a Finding or as text made from that Finding.
 */
#include "frontend/stop_warning.h"

#include "frontend/diagnostics.h"
#include "frontend/scanner.h"

namespace frontend {

bool stopFinding(std::u16string_view text, size_t restOffset, Finding& finding) {
  // An offset past the text counts as its end, which returns false with `finding` untouched.
  size_t at = std::min(restOffset, text.size());
  while (at < text.size() && isBlank(text[at])) ++at;
  if (at == text.size()) return false;
  finding.severity = Finding::Severity::Warning;
  finding.sourceOffset = static_cast<uint32_t>(at);
  finding.message = "the source cannot be read past this point";
  return true;
}

std::string stopWarning(std::string_view fileName, std::u16string_view text, size_t restOffset) {
  Finding stop;
  if (!stopFinding(text, restOffset, stop)) return {};
  return messageAt(fileName, text, stop.sourceOffset, "warning", stop.message);
}

}  // namespace frontend
