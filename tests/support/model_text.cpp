/*
 * Turns the program model into compact UTF-8 text that tests compare as strings. The overload for
 * a program follows the next links through the functions and their statements and calls the
 * overload for a statement on each, which chooses the operands to print by the statement's kind.
 * Both only read the model.
 */
#include "model_text.h"

#include "platform/text.h"

namespace testing_support {
namespace {

using frontend::Item;
using frontend::Operand;
using frontend::OperandKind;
using frontend::StatementKind;

std::string text(const frontend::Text& t) { return platform::toUtf8(t.view()); }

std::string operand(const Operand& op) {
  // There is no default case, so compilers that warn about switches can point out an enumerator
  // left out here; the "?" below serves a value that matches no case.
  switch (op.kind) {
    case OperandKind::LocalVariable: return "lv" + std::to_string(op.payload.number);
    case OperandKind::Accumulator: return "_";
    case OperandKind::Literal: return "#" + std::to_string(op.payload.number);
    case OperandKind::Memory: return "m";
    case OperandKind::Random: return "rand";
  }
  return "?";
}

const char* kindName(StatementKind kind) {
  // The enumerator's value is the index, so these 21 names must follow the order of StatementKind,
  // counted from zero. A kind added or moved there needs the same change here.
  static const char* const kNames[] = {
      "Assign",    "Less",     "LessEqual", "GreaterEqual", "Greater",   "NotEqual", "Equal",
      "Add",       "Subtract", "Multiply",  "Divide",       "Remainder", "SayNumber", "SayChar",
      "SayText",   "Returns",  "Calling",   "Stating",      "GoingFrom", "ComingFrom", "Reading"};
  return kNames[static_cast<int>(kind)];
}

// The caller picks labels to suit the statement's kind: true reads each item's payload text, false
// its operand. A null list gives "[]".
std::string items(const Item* list, bool labels) {
  std::string out = "[";
  for (const Item* item = list; item; item = item->nextItem()) {
    if (item != list) out += ",";
    out += labels ? text(item->payload().text) : operand(item->operand());
  }
  return out + "]";
}

}  // namespace

std::string describe(const frontend::Statement& s) {
  std::string out = kindName(s.kind());
  switch (s.kind()) {
    case StatementKind::SayNumber:
    case StatementKind::SayChar:
    case StatementKind::Returns:
    case StatementKind::Reading:
      return out + " " + operand(s.operandA());
    case StatementKind::SayText:
      return out + " \"" + text(s.operandA().payload.text) + "\"";
    case StatementKind::Calling:
      return out + " " + text(s.operandA().payload.text) + " " + items(s.itemList(), false);
    case StatementKind::Stating:
    case StatementKind::ComingFrom:
      return out + " " + items(s.itemList(), true);
    case StatementKind::GoingFrom:
      return out + " " + text(s.operandA().payload.text) + " " + operand(s.operandB());
    default:
      // The kinds without a case of their own print both operands: Add with local 3 and literal 7
      // reads "Add lv3 #7".
      return out + " " + operand(s.operandA()) + " " + operand(s.operandB());
  }
}

std::string describe(const frontend::Program& program) {
  std::string out;
  for (const frontend::FunctionDecl* f = program.functions(); f; f = f->nextFunction) {
    out += text(f->name) + "/" + std::to_string(f->parameterCount) + "/" +
           std::to_string(f->localCount) + "->" + text(f->implementingLabel) + "\n";
    for (const frontend::Statement* s = f->statements(); s; s = s->nextStatement())
      out += "  " + text(s->label()) + ": " + describe(*s) + "\n";
  }
  return out;
}

}  // namespace testing_support
