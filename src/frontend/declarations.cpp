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
  while (parser.parseItem() && parser.parseItemEnd()) {
  }
  if (restOffset) *restOffset = static_cast<size_t>(cursor.position - text);
  return reportLine(cursor);
}

std::string reportLine(const SourceCursor& rest) {
  return reportLine(std::u16string_view(rest.position, static_cast<size_t>(rest.textEnd - rest.position)));
}

std::string reportLine(std::u16string_view rest) {
  // Filled in as UTF-8 up to the first U+0000, straight from the units: a
  // large rest is not held twice.
  return platform::formatMessage(kReportLine, {rest});
}

std::vector<SourceWord> wordsOfStatement(std::u16string_view text, uint32_t offset) {
  SourceCursor cursor(text.data(), text.size());
  cursor.position = text.data() + std::min<size_t>(offset, text.size());
  SourceWords words;
  if (!cursor.matchKeywords({k::THE, k::STATEMENT})) return {};
  // An operator form, a READING or a SAYING makes nothing in the model:
  // the scratch model takes no memory for them.
  Program scratch;
  Parser parser(cursor, scratch);
  parser.reportWordsTo(&words);
  ParsedStatement statement;
  parser.parseStatement(statement);
  return std::move(words.words);
}

// item = function-decl | local-variables | labeled-statement
bool Parser::parseItem() {
  return parseFunctionDecl() || parseLocalVariables() || parseLabeledStatement();
}

// count = "NO" | number
bool Parser::parseCount(int32_t& count) {
  if (keyword(k::NO)) {
    count = 0;
    return true;
  }
  return number(count, WordRole::Count);
}

// function-decl = identifier "IS" "A" "FUNCTION" "OF" count
//                 ( "PARAMETERS" | "PARAMETER" ) "THAT" "IMPLEMENTS" identifier
bool Parser::parseFunctionDecl() {
  const char16_t* start = cursor_.position;
  uint32_t offset = cursor_.offsetAfterBlanks();
  size_t firstWord = wordMark();
  std::u16string_view name = identifier(WordRole::FunctionDeclared);
  if (name.empty() || !keywords({k::IS, k::A, k::FUNCTION, k::OF})) return fail(start);
  const char16_t* countStart = cursor_.afterBlanks();
  int32_t count = 0;
  if (!parseCount(count)) return fail(start);
  const char16_t* countEnd = cursor_.position;
  if (!(keyword(k::PARAMETERS) || keyword(k::PARAMETER)) || !keywords({k::THAT, k::IMPLEMENTS}))
    return fail(start);
  std::u16string_view label = identifier(WordRole::LabelImplemented);
  if (label.empty()) return fail(start);
  FunctionDecl* function = program_.declareFunction(name, count, label, offset);
  function->parameterCountOffset = static_cast<uint32_t>(countStart - cursor_.textStart);
  function->parameterCountLength = static_cast<uint32_t>(countEnd - countStart);
  addItem(offset, firstWord, ItemKind::FunctionDecl, function, nullptr);
  return true;
}

// local-variables = "IT" "USES" count ( "LOCAL" "VARIABLES" | "LOCAL" "VARIABLE" )
bool Parser::parseLocalVariables() {
  const char16_t* start = cursor_.position;
  uint32_t begin = words_ ? cursor_.offsetAfterBlanks() : 0;
  size_t firstWord = wordMark();
  int32_t count = 0;
  if (!keywords({k::IT, k::USES})) return fail(start);
  const char16_t* countStart = cursor_.afterBlanks();
  if (!parseCount(count)) return fail(start);
  const char16_t* countEnd = cursor_.position;
  if (!(keywords({k::LOCAL, k::VARIABLES}) || keywords({k::LOCAL, k::VARIABLE}))) return fail(start);
  // Before any function declaration there is nothing to attach the count to.
  FunctionDecl* function = program_.currentFunction();
  if (function == nullptr) return fail(start);
  function->localCount = count;
  function->localCountOffset = static_cast<uint32_t>(countStart - cursor_.textStart);
  function->localCountLength = static_cast<uint32_t>(countEnd - countStart);
  addItem(begin, firstWord, ItemKind::LocalVariables, function, nullptr);
  return true;
}

}  // namespace frontend
