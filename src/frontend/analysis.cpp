#include "frontend/analysis.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "frontend/dispatch_index.h"
#include "platform/text.h"

namespace frontend {

namespace {

constexpr std::string_view kJumpOutside =
    "in function %ls, statement %ls jumps to entry %d of table %ls, which has %s";
constexpr std::string_view kTooManyParameters = "function %ls has %s but only %s";
constexpr std::string_view kLocalOutside =
    "in function %ls, statement %ls uses %s, outside its slots 0 to %d";

std::string counted(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

class Checker {
 public:
  Checker(std::vector<Finding>& findings, DispatchIndexes& indexes)
      : findings_(findings), indexes_(indexes) {}

  void checkFunction(const FunctionDecl& function) {
    function_ = &function;
    int64_t slots = int64_t{function.localCount} + 1;
    if (function.parameterCount > slots)
      warn(function.sourceOffset, kTooManyParameters,
           {function.name.view(), counted(function.parameterCount, "parameter", "parameters"),
            counted(slots, "local-variable slot", "local-variable slots")});

    // The lists run from the last parsed; warnings follow the source.
    std::vector<const Statement*> statements;
    for (const Statement* s = function.statements(); s; s = s->nextStatement()) statements.push_back(s);
    index_ = nullptr;
    for (auto s = statements.rbegin(); s != statements.rend(); ++s) {
      checkOperands(**s);
      if ((*s)->kind() == StatementKind::ComingFrom) checkTable(**s);
    }
  }

 private:
  // The operand positions of each kind, as the generator writes them. One
  // line per statement, however many of its operands are outside: a long
  // CALLING then costs its label once, not once per argument.
  void checkOperands(const Statement& s) {
    outside_.clear();
    switch (s.kind()) {
      case StatementKind::SayNumber:
      case StatementKind::SayChar:
      case StatementKind::Returns:
      case StatementKind::Reading:
        checkOperand(s.operandA());
        break;
      case StatementKind::Calling: {
        items_.clear();
        for (const Item* item = s.itemList(); item; item = item->nextItem()) items_.push_back(item);
        for (auto item = items_.rbegin(); item != items_.rend(); ++item) checkOperand((*item)->operand());
        break;
      }
      case StatementKind::SayText:
      case StatementKind::Stating:
      case StatementKind::GoingFrom:
      case StatementKind::ComingFrom:
        break;
      default:  // Assign and the operator kinds
        checkOperand(s.operandA());
        checkOperand(s.operandB());
        break;
    }
    if (outside_.empty()) return;
    // "local variable 7", "local variables 7 and 9", "local variables 7, 8 and 9"
    std::string uses = outside_.size() == 1 ? "local variable " : "local variables ";
    for (size_t i = 0; i < outside_.size(); ++i) {
      if (i != 0) uses += i + 1 == outside_.size() ? " and " : ", ";
      uses += std::to_string(outside_[i]);
    }
    warn(s.sourceOffset, kLocalOutside,
         {function_->name.view(), s.label().view(), uses, function_->localCount});
  }

  void checkOperand(const Operand& operand) {
    if (operand.kind != OperandKind::LocalVariable) return;
    int32_t index = operand.payload.number;
    if (index < 0 || index > function_->localCount) outside_.push_back(index);
  }

  // Valid jump targets are 0 to N; N itself ends the function.
  void checkTable(const Statement& comingFrom) {
    if (!index_) index_ = &indexes_.of(*function_);
    int64_t entries = 0;
    index_->forEachMatch(comingFrom, [&](const Statement&) { ++entries; });
    index_->forEachMatch(comingFrom, [&](const Statement& going) {
      int32_t target = going.operandB().payload.number;
      if (target >= 0 && target <= entries) return;
      // A label listed twice gives the same entry twice: one warning.
      const Statement*& warned = warnedIn_[&going];
      if (warned == &comingFrom) return;
      warned = &comingFrom;
      warn(going.sourceOffset, kJumpOutside,
           {function_->name.view(), going.label().view(), target, comingFrom.label().view(),
            counted(entries, "entry", "entries")});
    });
  }

  void warn(uint32_t sourceOffset, std::string_view format,
            std::initializer_list<platform::FormatArg> args) {
    findings_.push_back({Finding::Severity::Warning, sourceOffset, platform::formatMessage(format, args)});
  }

  std::vector<Finding>& findings_;
  const FunctionDecl* function_ = nullptr;
  DispatchIndexes& indexes_;
  const GoingFromIndex* index_ = nullptr;  // the current function's, once needed
  // The table last warned about, by GoingFrom statement; never cleared, so
  // that no function pays for the size of an earlier one.
  std::unordered_map<const Statement*, const Statement*> warnedIn_;
  std::vector<const Item*> items_;
  std::vector<int32_t> outside_;  // the local-variable indexes of one statement
};

}  // namespace

std::vector<Finding> analyzeProgram(const Program& program) {
  DispatchIndexes indexes;
  return analyzeProgram(program, indexes);
}

std::vector<Finding> analyzeProgram(const Program& program, DispatchIndexes& indexes) {
  std::vector<Finding> findings;
  Checker checker(findings, indexes);
  std::vector<const FunctionDecl*> functions;
  for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) functions.push_back(f);
  for (auto f = functions.rbegin(); f != functions.rend(); ++f) checker.checkFunction(**f);
  return findings;
}

std::string findingLine(const Finding& finding) {
  constexpr std::string_view kLine = "%s: %s\n";
  return platform::formatMessage(
      kLine, {std::string_view(finding.severity == Finding::Severity::Error ? "error" : "warning"),
              finding.message});
}

}  // namespace frontend
