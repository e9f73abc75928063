#include "codegen/checks.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codegen/dispatch_table.h"
#include "platform/text.h"

namespace codegen {

using frontend::FunctionDecl;
using frontend::Operand;
using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;

namespace {

constexpr std::string_view kJumpOutside =
    "warning: in function %s, statement %s jumps to entry %s of table %s, which has %s\n";
constexpr std::string_view kTooManyParameters =
    "warning: function %s has %s but only %s\n";
constexpr std::string_view kLocalOutside =
    "warning: in function %s, statement %s uses %s, outside its slots 0 to %s\n";

std::string counted(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

class Checker {
 public:
  explicit Checker(std::string& out) : out_(out) {}

  void checkFunction(const FunctionDecl& function) {
    function_ = &function;
    name_ = platform::toUtf8(function.name.view());
    int64_t slots = int64_t{function.localCount} + 1;
    if (function.parameterCount > slots)
      warn(kTooManyParameters, {name_, counted(function.parameterCount, "parameter", "parameters"),
                                counted(slots, "local-variable slot", "local-variable slots")});

    // The lists run from the last parsed; warnings follow the source.
    std::vector<const Statement*> statements;
    for (const Statement* s = function.statements; s; s = s->nextStatement) statements.push_back(s);
    index_.reset();
    for (auto s = statements.rbegin(); s != statements.rend(); ++s) {
      checkOperands(**s);
      if ((*s)->kind == StatementKind::ComingFrom) checkTable(**s);
    }
  }

 private:
  // The operand positions of each kind, as the generator writes them. One
  // line per statement, however many of its operands are outside: a long
  // CALLING then costs its label once, not once per argument.
  void checkOperands(const Statement& s) {
    outside_.clear();
    switch (s.kind) {
      case StatementKind::SayNumber:
      case StatementKind::SayChar:
      case StatementKind::Returns:
      case StatementKind::Reading:
        checkOperand(s.operandA);
        break;
      case StatementKind::Calling: {
        items_.clear();
        for (const Operand* item = s.itemList; item; item = item->nextItem) items_.push_back(item);
        for (auto item = items_.rbegin(); item != items_.rend(); ++item) checkOperand(**item);
        break;
      }
      case StatementKind::SayText:
      case StatementKind::Stating:
      case StatementKind::GoingFrom:
      case StatementKind::ComingFrom:
        break;
      default:  // Assign and the operator kinds
        checkOperand(s.operandA);
        checkOperand(s.operandB);
        break;
    }
    if (outside_.empty()) return;
    // "local variable 7", "local variables 7 and 9", "local variables 7, 8 and 9"
    std::string uses = outside_.size() == 1 ? "local variable " : "local variables ";
    for (size_t i = 0; i < outside_.size(); ++i) {
      if (i != 0) uses += i + 1 == outside_.size() ? " and " : ", ";
      uses += std::to_string(outside_[i]);
    }
    warn(kLocalOutside, {name_, platform::toUtf8(s.label.view()), uses, std::to_string(function_->localCount)});
  }

  void checkOperand(const Operand& operand) {
    if (operand.kind != OperandKind::LocalVariable) return;
    int32_t index = operand.payload.number;
    if (index < 0 || index > function_->localCount) outside_.push_back(index);
  }

  // Valid jump targets are 0 to N; N itself ends the function.
  void checkTable(const Statement& comingFrom) {
    if (!index_) index_.emplace(*function_);
    int64_t entries = 0;
    index_->forEachMatch(comingFrom, [&](const Statement&) { ++entries; });
    index_->forEachMatch(comingFrom, [&](const Statement& going) {
      int32_t target = going.operandB.payload.number;
      if (target >= 0 && target <= entries) return;
      // A label listed twice gives the same entry twice: one warning.
      const Statement*& warned = warnedIn_[&going];
      if (warned == &comingFrom) return;
      warned = &comingFrom;
      warn(kJumpOutside, {name_, platform::toUtf8(going.label.view()), std::to_string(target),
                          platform::toUtf8(comingFrom.label.view()),
                          counted(entries, "entry", "entries")});
    });
  }

  void warn(std::string_view format, std::initializer_list<platform::FormatArg> args) {
    out_ += platform::formatMessage(format, args);
  }

  std::string& out_;
  const FunctionDecl* function_ = nullptr;
  std::string name_;
  std::optional<GoingFromIndex> index_;
  // The table last warned about, by GoingFrom statement; never cleared, so
  // that no function pays for the size of an earlier one.
  std::unordered_map<const Statement*, const Statement*> warnedIn_;
  std::vector<const Operand*> items_;
  std::vector<int32_t> outside_;  // the local-variable indexes of one statement
};

}  // namespace

std::string checkProgram(const frontend::Program& program) {
  std::string warnings;
  Checker checker(warnings);
  std::vector<const FunctionDecl*> functions;
  for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) functions.push_back(f);
  for (auto f = functions.rbegin(); f != functions.rend(); ++f) checker.checkFunction(**f);
  return warnings;
}

}  // namespace codegen
