#pragma once
// One row per statement kind: what the analysis, the language server and
// the writers know of each kind apart from its grammar (which is the
// parser's) and its renderings (codegen/statement_forms.h, whose rows are
// held to the same kinds). Code elsewhere reads the row instead of
// switching on the kind.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "frontend/model.h"
#include "frontend/operators.h"
#include "frontend/source_words.h"

namespace frontend {

// What an operand position of the model holds for a kind.
enum class OperandUse : uint8_t {
  None,          // nothing
  Read,          // a named operand or Literal whose value is read
  Stored,        // a named operand that takes the value
  Text,          // the text of a SAYING
  FunctionName,  // the function a CALLING calls
  Label,         // the label a GOING FROM runs
  JumpNumber,    // the entry a GOING FROM goes on at
};

// What the item list holds for a kind.
enum class ItemUse : uint8_t { None, Arguments, Labels };

// When a statement surely runs without a run-time stop (see the analysis).
enum class StopRule : uint8_t {
  MayStop,         // not known
  NeverStops,      // it reads nothing that can stop it
  IfOperandsSafe,  // when its operands read no memory cell and no slot outside
  IfStatedNever,   // when every statement it states never stops
};

// What decides the value a statement yields, where its operands or its
// kind alone do: the kind's non-zero rule, or always 0 (a call), or the
// Literal in A (THAT RETURNS), or the number in B (a GOING FROM's own).
enum class ValueRule : uint8_t { ByNonZeroRule, Zero, LiteralA, NumberB };

// When a statement that runs without a stop surely yields non-zero.
enum class NonZeroRule : uint8_t {
  Unknown,
  Always,                // printf counts what it printed, at least a digit
  LiteralLowByte,        // a Literal whose low byte is not 0 (putchar gives it back)
  TextBeginsPrintable,   // a text that begins with a unit that is printed
  NonZeroLiteralStored,  // the Literal stored is not 0
  FirstStated,           // the value of its first label, which runs last
};

struct StatementKindRow {
  StatementKind kind;
  // The form's name, as the editor shows it ("assignment", "SAYING"); for
  // the other operator kinds their operator's keyword comes before it.
  std::string_view formName;
  OperandUse a, b;
  ItemUse items;
  StopRule stops;
  NonZeroRule nonZero;
  // A dispatch table (COMING FROM) or one of its entries (GOING FROM): the
  // statements the tables are made of, and not run as a statement is.
  bool isTable = false;
  bool isEntry = false;
  // The IS after a named operand, for the editor: with NOT it is part of
  // the assignment's operator.
  WordRole isRole = WordRole::Keyword;
  // The analysis's words for the kind: storing into A ("assigns to"),
  // naming a label that runs ("states", "goes from"), a B of zero.
  std::string_view storesVerb, labelVerb, byZeroVerb;
  // What the statement does, after "LABEL (FORM): ", for the editor. "%a"
  // and "%b" stand for the operands, "%o" for the operator; empty where
  // the sentence depends on the item list or the tables.
  std::string_view sentence;
  // The statement in a few words, for the picture of the tables: "%a" and
  // "%b" stand for the operands, "%o" for the operator's C++ text, "%n" for
  // B's number, "%t" for the text in quotes, "%f" for the called function
  // and "%i" for the item list.
  std::string_view picture;
  ValueRule yields = ValueRule::ByNonZeroRule;
  // Whether the analysis has a check of the kind's own (made from the
  // fields above).
  bool checked = false;
};

namespace kinds {
using K = StatementKind;
using U = OperandUse;

constexpr StatementKindRow comparison(K kind) {
  return {kind, "operator", U::Read, U::Read, ItemUse::None, StopRule::MayStop, NonZeroRule::Unknown, false, false,
          WordRole::Keyword, {}, {}, {}, "sets the accumulator to 1 if %a %o %b, else to 0, and yields it.",
          "acc = %a %o %b"};
}
constexpr StatementKindRow arithmetic(K kind, std::string_view byZero = {}) {
  return {kind, "operator", U::Read, U::Read, ItemUse::None, StopRule::MayStop, NonZeroRule::Unknown, false, false,
          WordRole::Keyword, {}, {}, byZero, "sets the accumulator to %a %o %b and yields it.", "acc = %a %o %b"};
}

// Every kind has its case and no default stands for one: a kind without
// its row is a warning (-Wswitch), and an error where warnings are.
constexpr StatementKindRow rowFor(K kind) {
  switch (kind) {
    case K::Assign:
      return {kind, "assignment", U::Stored, U::Read, ItemUse::None, StopRule::IfOperandsSafe,
              NonZeroRule::NonZeroLiteralStored, false, false, WordRole::Operator, "assigns to", {}, {},
              "stores %b into %a and yields that value.", "%a = %b"};
    case K::Less: return comparison(kind);
    case K::LessEqual: return comparison(kind);
    case K::GreaterEqual: return comparison(kind);
    case K::Greater: return comparison(kind);
    case K::NotEqual: return comparison(kind);
    case K::Equal: return comparison(kind);
    case K::Add: return arithmetic(kind);
    case K::Subtract: return arithmetic(kind);
    case K::Multiply: return arithmetic(kind);
    case K::Divide: return arithmetic(kind, "divides by");
    case K::Remainder: return arithmetic(kind, "takes the remainder by");
    case K::SayNumber:
      return {kind, "SAYING", U::Read, U::None, ItemUse::None, StopRule::IfOperandsSafe, NonZeroRule::Always,
              false, false, WordRole::Keyword, {}, {}, {},
              "prints %a in decimal and a blank, and yields the number of bytes written.", "print %a"};
    case K::SayChar:
      return {kind, "SAYING", U::Read, U::None, ItemUse::None, StopRule::IfOperandsSafe,
              NonZeroRule::LiteralLowByte, false, false, WordRole::Keyword, {}, {}, {},
              "prints the character whose code is the low byte of %a, and yields it.", "print char %a"};
    case K::SayText:
      return {kind, "SAYING", U::Text, U::None, ItemUse::None, StopRule::NeverStops,
              NonZeroRule::TextBeginsPrintable, false, false, WordRole::Keyword, {}, {}, {},
              "prints the text and yields the number of bytes written.", "print %t"};
    case K::Returns:
      return {kind, "THAT RETURNS", U::Read, U::None, ItemUse::None, StopRule::IfOperandsSafe,
              NonZeroRule::Unknown, false, false, WordRole::Keyword, {}, {}, {}, "yields %a and does nothing else.",
              "yield %a", ValueRule::LiteralA};
    case K::Calling:
      return {kind, "CALLING", U::FunctionName, U::None, ItemUse::Arguments, StopRule::MayStop,
              NonZeroRule::Unknown, false, false, WordRole::Keyword, {}, {}, {}, {}, "call %f(%i)", ValueRule::Zero};
    case K::Stating:
      return {kind, "STATING", U::None, U::None, ItemUse::Labels, StopRule::IfStatedNever,
              NonZeroRule::FirstStated, false, false, WordRole::Keyword, {}, "states", {}, {}, "run %i"};
    case K::GoingFrom:
      return {kind, "GOING FROM", U::Label, U::JumpNumber, ItemUse::None, StopRule::NeverStops,
              NonZeroRule::Unknown, false, true, WordRole::Keyword, {}, "goes from", {}, {}, "yield %n",
              ValueRule::NumberB};
    case K::ComingFrom:
      return {kind, "COMING FROM", U::None, U::None, ItemUse::Labels, StopRule::MayStop, NonZeroRule::Unknown,
              true, false, WordRole::Keyword, {}, {}, {}, {}, "a dispatch table, which runs nothing"};
    case K::Reading:
      return {kind, "READING", U::Stored, U::None, ItemUse::None, StopRule::MayStop, NonZeroRule::Unknown, false,
              false, WordRole::Keyword, "reads into", {}, {},
              "reads the next byte of standard input (-1 at its end) into %a and yields it.", "%a = read a byte"};
  }
  return {};
}

inline constexpr auto kRows = [] {
  std::array<StatementKindRow, kStatementKindCount> rows{};
  for (size_t i = 0; i < rows.size(); ++i) {
    StatementKindRow& row = rows[i] = rowFor(static_cast<K>(i));
    row.checked = !row.labelVerb.empty() || !row.storesVerb.empty() || !row.byZeroVerb.empty() ||
                  row.a == U::Label || row.a == U::FunctionName || row.a == U::Text;
  }
  return rows;
}();

constexpr bool everyRowItsKind() {
  for (size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<size_t>(kRows[i].kind) != i || kRows[i].formName.empty() || kRows[i].picture.empty())
      return false;
  return true;
}
static_assert(everyRowItsKind(), "one row per statement kind, in the order of their codes");
}  // namespace kinds

constexpr const StatementKindRow& rowOf(StatementKind kind) { return kinds::kRows[static_cast<size_t>(kind)]; }

// The form's name as the editor shows it: "assignment", "SAYING", "< operator".
std::string formName(StatementKind kind);

}  // namespace frontend
