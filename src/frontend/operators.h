#pragma once
// The operators of the operator form, in one table: the keyword the parser
// matches, the StatementKind it gives and the C++ operator that the
// statement method writes for it.

#include <array>
#include <string_view>

#include "frontend/keywords.h"
#include "frontend/model.h"

namespace frontend {

struct Operator {
  std::u16string_view keyword;
  StatementKind kind;
  std::string_view cppText;
};

// In the order the parser tries them: the first keyword that matches
// decides, so "<=" comes before "<" and ">=" before ">".
inline constexpr Operator kOperators[] = {
    {keyword::NOT, StatementKind::Assign, "="},
    {keyword::LESS_EQUAL, StatementKind::LessEqual, "<="},
    {keyword::LESS, StatementKind::Less, "<"},
    {keyword::GREATER_EQUAL, StatementKind::GreaterEqual, ">="},
    {keyword::GREATER, StatementKind::Greater, ">"},
    {keyword::NOT_EQUAL, StatementKind::NotEqual, "!="},
    {keyword::EQUAL, StatementKind::Equal, "=="},
    {keyword::PLUS, StatementKind::Add, "+"},
    {keyword::MINUS, StatementKind::Subtract, "-"},
    {keyword::TIMES, StatementKind::Multiply, "*"},
    {keyword::DIVIDED, StatementKind::Divide, "/"},
    {keyword::REMAINDER, StatementKind::Remainder, "%"},
};

namespace detail {
// The operator kinds are Assign to Remainder, codes 0 to 11.
inline constexpr size_t kOperatorKinds = static_cast<size_t>(StatementKind::Remainder) + 1;

inline constexpr std::array<std::u16string_view, kOperatorKinds> kKeywordByKind = [] {
  std::array<std::u16string_view, kOperatorKinds> keywords{};
  for (const Operator& op : kOperators) keywords.at(static_cast<size_t>(op.kind)) = op.keyword;
  return keywords;
}();

inline constexpr std::array<std::string_view, kOperatorKinds> kCppTextByKind = [] {
  std::array<std::string_view, kOperatorKinds> texts{};
  for (const Operator& op : kOperators) texts.at(static_cast<size_t>(op.kind)) = op.cppText;
  return texts;
}();

constexpr bool everyKindOnce() {
  if (std::size(kOperators) != kOperatorKinds) return false;
  for (std::string_view text : kCppTextByKind)
    if (text.empty()) return false;
  return true;
}
static_assert(everyKindOnce(), "each operator kind needs exactly one entry");
}  // namespace detail

// Whether the kind is one of the operator form's.
constexpr bool isOperatorKind(StatementKind kind) { return static_cast<size_t>(kind) < detail::kOperatorKinds; }

// The keyword of an operator kind (Assign to Remainder): NOT for Assign.
constexpr std::u16string_view operatorKeyword(StatementKind kind) {
  return detail::kKeywordByKind[static_cast<size_t>(kind)];
}

// The C++ operator of an operator kind (Assign to Remainder).
constexpr std::string_view operatorCppText(StatementKind kind) {
  return detail::kCppTextByKind[static_cast<size_t>(kind)];
}

}  // namespace frontend
