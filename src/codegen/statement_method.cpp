// Statement methods: one int method per statement that is not a ComingFrom.

#include "codegen/generator.h"
#include "codegen/statement_forms.h"
#include "codegen/templates.h"

namespace codegen {

namespace t = templates;
using frontend::Item;
using frontend::Operand;
using frontend::OperandKind;
using frontend::Statement;

// Writes an operand as a C++ expression. The same text serves for reading and for storing, since
// the role of the operand is not looked at here.
void appendOperandText(AcppWriter& gen, const Operand& operand) {
  ChunkBuffer& out = gen.out;
  switch (operand.kind) {
    case OperandKind::LocalVariable:
      out.fill<t::kLocalVariable>(operand.payload.number);
      break;
    case OperandKind::Accumulator:
      out.append(t::kAccumulator);
      break;
    case OperandKind::Literal:
      out.fill<t::kLiteral>(operand.payload.number);
      break;
    case OperandKind::Memory:
      // The accumulator picks the cell when the statement runs, so the operand brings no number of
      // its own.
      out.append(t::kMemory);
      break;
    case OperandKind::Random:
      out.append(t::kRandom);
      break;
  }
}

// A negative number from the cheer lines means none for this statement.
void appendCheerLine(AcppWriter& gen, const Statement& statement) {
  int message = gen.cheers.of(statement);
  if (message >= 0) gen.out.fill<t::kCheerLine>(t::kCheerLines[message]);
}

// Fills in the statement's row: a SayNumber of local variable 2 gives `return printf("%d
// ",lv[2]);`.
void writeStatementMethod(AcppWriter& gen, const frontend::FunctionDecl& function,
                          const Statement& statement) {
  ChunkBuffer& out = gen.out;
  out.fill<t::kMethodHead>(function.name.view(), statement.label().view());
  // Must come before the return, or the line would never print.
  appendCheerLine(gen, statement);
  // The dispatch loop tests this value: nonzero jumps through the punk table, zero goes on to the
  // next entry.
  out.append(t::kReturn);

  const StatementForm& form = formOf(statement.kind());
  const Operand a = statement.operandA();
  out.append(form.acppOpen);
  switch (form.a) {
    case Role::Value:
    case Role::Target:
      appendOperandText(gen, a);
      break;
    case Role::Text:
      out.fill<t::kSayTextText>(a.payload.text.view());
      break;
    // The parenthesis opened here is closed by the row's acppClose.
    case Role::Callee:
      out.fill<t::kCall>(a.payload.text.view());
      for (const Item* item = statement.itemList(); item; item = item->nextItem()) {
        if (item != statement.itemList()) out.append(t::kListSeparator);
        appendOperandText(gen, item->operand());
      }
      break;
    // The commas here are C++ comma operators: the calls run in list order and the last one's
    // value is returned.
    case Role::Labels:
      for (const Item* item = statement.itemList(); item; item = item->nextItem()) {
        if (item != statement.itemList()) out.append(t::kListSeparator);
        out.fill<t::kStatingCall>(item->payload().text.view());
      }
      break;
    case Role::None:
      break;
  }
  out.append(form.acppMiddle);
  if (form.b == Role::Value) appendOperandText(gen, statement.operandB());
  out.append(form.acppClose);

  out.append(t::kMethodEnd);
}

}  // namespace codegen
