// The top level of a source text: items, each followed by ".", and the two
// declaration items. Labeled statements are in statements.cpp.

#include <algorithm>

#include "frontend/keywords.h"
#include "frontend/parser.h"
#include "platform/text.h"

namespace frontend {

namespace k = keyword;

namespace {
constexpr std::string_view kReportLine = "END OF CODE: \"%s\"\r\n";
}

// program = { item "." }
std::string parseProgram(Program& program, const char16_t* text, size_t length,
                         size_t* restOffset) {
  SourceCursor cursor(text, length);
  Parser parser(cursor, program);
  while (parser.parseItem() && cursor.matchKeyword(k::END)) {
  }
  if (restOffset) *restOffset = static_cast<size_t>(cursor.position - text);
  return reportLine(cursor);
}

std::string reportLine(const SourceCursor& rest) {
  // Filled in as UTF-8 up to the first U+0000, straight from the units: a
  // large rest is not held twice.
  return platform::formatMessage(
      kReportLine, {std::u16string_view(rest.position, static_cast<size_t>(rest.textEnd - rest.position))});
}

// item = function-decl | local-variables | labeled-statement
bool Parser::parseItem() {
  return parseFunctionDecl() || parseLocalVariables() || parseLabeledStatement();
}

// count = "NO" | number
bool Parser::parseCount(int32_t& count) {
  if (cursor_.matchKeyword(k::NO)) {
    count = 0;
    return true;
  }
  return cursor_.scanNumber(count);
}

// function-decl = identifier "IS" "A" "FUNCTION" "OF" count
//                 ( "PARAMETERS" | "PARAMETER" ) "THAT" "IMPLEMENTS" identifier
bool Parser::parseFunctionDecl() {
  const char16_t* start = cursor_.position;
  uint32_t offset = cursor_.offsetAfterBlanks();
  std::u16string_view name = cursor_.scanIdentifier();
  int32_t count = 0;
  if (name.empty() || !cursor_.matchKeywords({k::IS, k::A, k::FUNCTION, k::OF}) ||
      !parseCount(count) ||
      !(cursor_.matchKeyword(k::PARAMETERS) || cursor_.matchKeyword(k::PARAMETER)) ||
      !cursor_.matchKeywords({k::THAT, k::IMPLEMENTS}))
    return fail(start);
  std::u16string_view label = cursor_.scanIdentifier();
  if (label.empty()) return fail(start);
  program_.declareFunction(name, count, label, offset);
  return true;
}

// local-variables = "IT" "USES" count ( "LOCAL" "VARIABLES" | "LOCAL" "VARIABLE" )
bool Parser::parseLocalVariables() {
  const char16_t* start = cursor_.position;
  int32_t count = 0;
  if (!cursor_.matchKeywords({k::IT, k::USES})) return fail(start);
  uint32_t countOffset = cursor_.offsetAfterBlanks();
  if (!parseCount(count) ||
      !(cursor_.matchKeywords({k::LOCAL, k::VARIABLES}) ||
        cursor_.matchKeywords({k::LOCAL, k::VARIABLE})))
    return fail(start);
  // Before any function declaration there is nothing to attach the count to.
  FunctionDecl* function = program_.currentFunction();
  if (function == nullptr) return fail(start);
  function->localCount = count;
  function->localCountOffset = countOffset;
  return true;
}

}  // namespace frontend
