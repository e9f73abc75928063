// Labeled statements: the frame, the nine statement forms and the operands.
// Every form is tried from the same starting point, in a fixed order; since
// keywords match as prefixes, the orders below carry meaning.

#include <array>
#include <cstdint>
#include <iterator>

#include "frontend/keywords.h"
#include "frontend/messages.h"
#include "frontend/operators.h"
#include "frontend/parser.h"
#include "frontend/statement_kinds.h"

namespace frontend {

namespace k = keyword;

// labeled-statement = "THE" "STATEMENT" statement "IS" "LABELED" identifier
bool Parser::parseLabeledStatement() {
  const char16_t* start = cursor_.position;
  uint32_t offset = cursor_.offsetAfterBlanks();
  size_t firstWord = wordMark();
  Arena::Mark mark = program_.arena().mark();
  ParsedStatement statement;
  if (!keywords({k::THE, k::STATEMENT}) || !parseStatement(statement) || !keywords({k::IS, k::LABELED})) {
    program_.arena().release(mark);
    return fail(start);
  }
  std::u16string_view label = identifier(WordRole::LabelDeclared);
  // Before any function declaration there is no list to put the statement in.
  FunctionDecl* function = program_.currentFunction();
  if (label.empty() || function == nullptr) {
    program_.arena().release(mark);
    return fail(start);
  }
  statement.label = program_.viewText(label);
  statement.sourceOffset = offset;
  const Statement* added = program_.addStatement(*function, statement);
  addItem(offset, firstWord, ItemKind::Statement, function, added);
  return true;
}

// statement = operator-form | stating | calling | coming-from | going-from
//           | returns | reading | say-operand | say-text
bool Parser::parseStatement(ParsedStatement& statement) {
  // Every form begins by matching one of its first keywords (the operator
  // form those of a named operand), so where the first unit after the blanks
  // begins none of them the form cannot match. A form that fails leaves
  // nothing behind, so passing over it there changes nothing but the time.
  struct Form {
    bool (Parser::*parse)(ParsedStatement&);
    std::u16string_view firstKeywords[5];
  };
  static constexpr Form kForms[] = {
      {&Parser::parseOperatorForm, {k::IGNORED, k::IGNORE, k::NOT, k::NOTHING, k::ANYTHING}},
      {&Parser::parseStating, {k::STATING}},
      {&Parser::parseCalling, {k::CALLING}},
      {&Parser::parseComingFrom, {k::COMING}},
      {&Parser::parseGoingFrom, {k::GOING}},
      {&Parser::parseReturns, {k::THAT}},
      {&Parser::parseReading, {k::READING}},
      {&Parser::parseSayOperand, {k::SAYING}},
      {&Parser::parseSayText, {k::SAYING}},
  };
  // The forms that may begin with each unit, found once: keywords are
  // ASCII, so no form begins with any other unit.
  static const auto kMayBegin = [] {
    std::array<uint16_t, 128> forms{};
    for (size_t f = 0; f < std::size(kForms); ++f)
      for (std::u16string_view keyword : kForms[f].firstKeywords)
        if (!keyword.empty()) forms[keyword[0]] = static_cast<uint16_t>(forms[keyword[0]] | 1u << f);
    return forms;
  }();
  const char16_t* at = cursor_.afterBlanks();
  FailureMark before = mark();
  uint32_t mayBegin = at != cursor_.textEnd && *at < kMayBegin.size() ? kMayBegin[*at] : 0;
  for (const Form& form : kForms) {
    bool mayMatch = (mayBegin & 1u) != 0;
    mayBegin >>= 1;
    if (!mayMatch) continue;
    // Each form starts from an empty statement, so a failed one leaves nothing.
    statement = ParsedStatement{};
    if ((this->*form.parse)(statement)) return true;
  }
  statement = ParsedStatement{};
  return expectInstead(before, at, kExpectStatement);
}

// operator-form = named-operand "IS" operator operand
bool Parser::parseOperatorForm(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!parseNamedOperand(statement.operandA)) return fail(start);
  size_t is = wordMark();
  if (!keyword(k::IS) || !parseOperator(statement) || !parseOperand(statement.operandB)) return fail(start);
  if (words_) words_->words[is].role = rowOf(statement.kind).isRole;
  return true;
}

// operator = "NOT" | "<=" | "<" | ">=" | ">" | "!=" | "==" | "+" | "-" | "*" | "/" | "%"
// The first keyword that matches decides, even if the form then fails.
inline bool Parser::parseOperator(ParsedStatement& statement) {
  for (const Operator& op : kOperators) {
    if (keyword(op.keyword, WordRole::Operator)) {
      statement.kind = op.kind;
      return true;
    }
  }
  return false;
}

// stating = "STATING" label-list
bool Parser::parseStating(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keyword(k::STATING)) return false;
  statement.kind = StatementKind::Stating;
  return parseLabelList(statement, WordRole::LabelStated) || fail(start);
}

// coming-from = "COMING" "FROM" label-list
bool Parser::parseComingFrom(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keywords({k::COMING, k::FROM})) return false;
  statement.kind = StatementKind::ComingFrom;
  return parseLabelList(statement, WordRole::LabelListed) || fail(start);
}

// label-list = identifier { "," identifier } [ "," ]
// A word after a trailing "," is one more label, whatever the word.
bool Parser::parseLabelList(ParsedStatement& statement, WordRole role) {
  for (uint32_t i = 0;; ++i) {
    std::u16string_view label = identifier(role, i);
    if (label.empty()) break;
    program_.addLabel(statement, label);
    if (!keyword(k::COMMA, WordRole::Punctuation)) break;
  }
  return statement.itemCount != 0;
}

// calling = "CALLING" identifier { operand }
bool Parser::parseCalling(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keyword(k::CALLING)) return false;
  std::u16string_view name = identifier(WordRole::FunctionCalled);
  if (name.empty()) return fail(start);
  statement.operandA.payload.text = program_.viewText(name);
  statement.kind = StatementKind::Calling;
  for (;;) {
    Operand argument;
    if (!parseOperand(argument)) break;
    program_.addArgument(statement, argument);
  }
  return true;
}

// going-from = "GOING" "FROM" identifier "TO" number
bool Parser::parseGoingFrom(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keywords({k::GOING, k::FROM})) return false;
  std::u16string_view label = identifier(WordRole::LabelFrom);
  if (label.empty() || !keyword(k::TO) || !parseLiteral(statement.operandB, WordRole::JumpTarget))
    return fail(start);
  statement.operandA.payload.text = program_.viewText(label);
  statement.kind = StatementKind::GoingFrom;
  return true;
}

// returns = "THAT" "RETURNS" operand
bool Parser::parseReturns(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keywords({k::THAT, k::RETURNS}) || !parseOperand(statement.operandA))
    return fail(start);
  statement.kind = StatementKind::Returns;
  return true;
}

// reading = "READING" named-operand
bool Parser::parseReading(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keyword(k::READING) || !parseNamedOperand(statement.operandA))
    return fail(start);
  statement.kind = StatementKind::Reading;
  return true;
}

// say-operand = "SAYING" operand [ "AS" "CHAR" ]
bool Parser::parseSayOperand(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keyword(k::SAYING) || !parseOperand(statement.operandA)) return fail(start);
  statement.kind = keywords({k::AS, k::CHAR}) ? StatementKind::SayChar : StatementKind::SayNumber;
  return true;
}

// say-text = "SAYING" '"' { any unit but '"' } '"'
// No escapes: the text is the raw units, line breaks included. Without a
// closing quote the form fails.
bool Parser::parseSayText(ParsedStatement& statement) {
  const char16_t* start = cursor_.position;
  if (!keyword(k::SAYING)) return false;
  cursor_.skipBlanks();
  if (cursor_.position == cursor_.textEnd || *cursor_.position != k::QUOTE) {
    cursor_.expect(cursor_.position, kExpectQuote);
    return fail(start);
  }
  const char16_t* textStart = ++cursor_.position;
  while (cursor_.position < cursor_.textEnd && *cursor_.position != k::QUOTE) ++cursor_.position;
  if (cursor_.position == cursor_.textEnd) {
    // Told at its opening quote: the end of the source says nothing.
    if (cursor_.failure) cursor_.failure->clear();
    cursor_.expect(textStart - 1, kExpectClosingQuote);
    return fail(start);
  }
  statement.operandA.payload.text = program_.viewText(
      std::u16string_view(textStart, static_cast<size_t>(cursor_.position - textStart)));
  ++cursor_.position;
  if (words_) addWord(textStart - 1, WordRole::Text);
  statement.kind = StatementKind::SayText;
  return true;
}

// named-operand = "IGNORED" | "IGNORE" | "NOT" ( "ANYTHING" | number ) | "NOTHING" | "ANYTHING"
bool Parser::parseNamedOperand(Operand& operand) {
  constexpr WordRole kOperand = WordRole::Operand;
  if (keyword(k::IGNORED, kOperand) || keyword(k::IGNORE, kOperand)) {
    operand.kind = OperandKind::Accumulator;
    return true;
  }
  const char16_t* start = cursor_.position;
  if (keyword(k::NOT, kOperand)) {
    if (keyword(k::ANYTHING, kOperand)) {
      operand.kind = OperandKind::LocalVariable;
      operand.payload.number = 0;
      return true;
    }
    int32_t index = 0;
    if (number(index, kOperand)) {
      operand.kind = OperandKind::LocalVariable;
      operand.payload.number = index;
      return true;
    }
    fail(start);
  }
  if (keyword(k::NOTHING, kOperand)) {
    operand.kind = OperandKind::Memory;
    return true;
  }
  if (keyword(k::ANYTHING, kOperand)) {
    operand.kind = OperandKind::Random;
    return true;
  }
  return false;
}

// operand = named-operand | literal
bool Parser::parseOperand(Operand& operand) {
  // Where the failures are kept, an operand that is none is told as one.
  FailureMark before = mark();
  const char16_t* at = cursor_.failure ? cursor_.afterBlanks() : nullptr;
  return parseNamedOperand(operand) || parseLiteral(operand) || expectInstead(before, at, kExpectOperand);
}

// literal = number
bool Parser::parseLiteral(Operand& operand, WordRole role) {
  const char16_t* start = cursor_.position;
  int32_t value = 0;
  if (!number(value, role)) return fail(start);
  operand.kind = OperandKind::Literal;
  operand.payload.number = value;
  return true;
}

}  // namespace frontend
