// Statement methods: one int method per statement that is not a ComingFrom.

#include "codegen/generator.h"
#include "codegen/templates.h"
#include "frontend/operators.h"

namespace codegen {

namespace t = templates;
using frontend::Item;
using frontend::Operand;
using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;

void appendOperandText(Generator& gen, const Operand& operand) {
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
      out.append(t::kMemory);
      break;
    case OperandKind::Random:
      out.append(t::kRandom);
      break;
  }
}

// One draw in fifty gives a line; only then is a second draw made.
void appendCheerLine(Generator& gen, const Statement& statement) {
  if (gen.drawRandom() % 50 != 5) return;
  int message = gen.drawRandom() % 6;
  if (message < 0) message = -message;
  gen.out.fill<t::kCheerLine>(t::kCheerLines[message]);
  gen.cheers.push_back({&statement, message});
}

void writeStatementMethod(Generator& gen, const frontend::FunctionDecl& function,
                          const Statement& statement) {
  ChunkBuffer& out = gen.out;
  out.fill<t::kMethodHead>(function.name.view(), statement.label().view());
  if (gen.cheerLinesEnabled) appendCheerLine(gen, statement);
  out.append(t::kReturn);

  const Operand& a = statement.operandA();
  const Operand& b = statement.operandB();
  switch (statement.kind()) {
    case StatementKind::Assign:
      appendOperandText(gen, a);
      out.append(frontend::operatorCppText(statement.kind()));
      appendOperandText(gen, b);
      break;
    case StatementKind::Less:
    case StatementKind::LessEqual:
    case StatementKind::GreaterEqual:
    case StatementKind::Greater:
    case StatementKind::NotEqual:
    case StatementKind::Equal:
    case StatementKind::Add:
    case StatementKind::Subtract:
    case StatementKind::Multiply:
    case StatementKind::Divide:
    case StatementKind::Remainder:
      out.append(t::kIntoAccumulator);
      appendOperandText(gen, a);
      out.append(frontend::operatorCppText(statement.kind()));
      appendOperandText(gen, b);
      break;
    case StatementKind::SayNumber:
      out.append(t::kSayNumber);
      appendOperandText(gen, a);
      out.append(t::kClose);
      break;
    case StatementKind::SayChar:
      out.append(t::kSayChar);
      appendOperandText(gen, a);
      out.append(t::kClose);
      break;
    case StatementKind::SayText:
      out.append(t::kSayText);
      out.fill<t::kSayTextText>(a.payload.text.view());
      out.append(t::kSayTextEnd);
      break;
    case StatementKind::Returns:
    case StatementKind::GoingFrom:
      appendOperandText(gen, statement.kind() == StatementKind::Returns ? a : b);
      break;
    case StatementKind::Calling:
      out.fill<t::kCall>(a.payload.text.view());
      for (const Item* item = statement.itemList(); item; item = item->nextItem()) {
        if (item != statement.itemList()) out.append(t::kListSeparator);
        appendOperandText(gen, item->operand());
      }
      out.append(t::kClose);
      break;
    case StatementKind::Stating:
      for (const Item* item = statement.itemList(); item; item = item->nextItem()) {
        if (item != statement.itemList()) out.append(t::kListSeparator);
        out.fill<t::kStatingCall>(item->payload().text.view());
      }
      break;
    case StatementKind::Reading:
      appendOperandText(gen, a);
      out.append(t::kRead);
      break;
    case StatementKind::ComingFrom:
      break;
  }

  out.append(t::kMethodEnd);
}

}  // namespace codegen
