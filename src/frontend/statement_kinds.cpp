#include "frontend/statement_kinds.h"

#include "platform/text.h"

namespace frontend {

std::string formName(StatementKind kind) {
  const StatementKindRow& row = rowOf(kind);
  // The operator kinds but the assignment are named by their operator.
  if (row.formName == "operator") return platform::toUtf8(operatorKeyword(kind)) + " operator";
  return std::string(row.formName);
}

}  // namespace frontend
