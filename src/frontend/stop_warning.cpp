#include "frontend/stop_warning.h"

#include "frontend/diagnostics.h"
#include "frontend/scanner.h"

namespace frontend {

std::string stopWarning(std::string_view fileName, std::u16string_view text, size_t restOffset) {
  size_t at = std::min(restOffset, text.size());
  while (at < text.size() && isBlank(text[at])) ++at;
  if (at == text.size()) return {};
  return messageAt(fileName, text, at, "warning", "the source cannot be read past this point");
}

}  // namespace frontend
