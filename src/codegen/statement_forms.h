#pragma once
// One row per statement kind, for both renderings (beside the front end's
// rows, frontend/statement_kinds.h, for the same kinds): what its operands are,
// its body in A.CPP (the pieces around its operand texts) and its body in
// the host program (the value it yields, from its operands read into q_a
// and q_b). The writers walk the row instead of switching on the kind.

#include <array>
#include <cstdint>
#include <string_view>

#include "codegen/templates.h"
#include "frontend/model.h"
#include "frontend/operators.h"

namespace codegen {

enum class Role : uint8_t {
  None,    // not written
  Value,   // an operand that is read
  Target,  // an operand that is stored into
  Text,    // a SAYING text
  Callee,  // a CALLING's function, with the arguments of its item list
  Labels,  // a STATING's item list
};

struct StatementForm {
  frontend::StatementKind kind;
  Role a, b;
  // A.CPP: open, A, middle, B, close (the operands by their roles).
  std::string_view acppOpen, acppMiddle, acppClose;
  // The host program: the accumulator takes `q_a OP q_b`, through the
  // checked `hostCheck` where one is named ("q_div"), or through `hostWrap`
  // ("q_add", which wraps as the language's int does), and yields it; or the
  // statement yields `hostValue`. `hostFetch` gives q_b where B is not an
  // operand ("getchar_unlocked()"); a Target takes q_b.
  bool intoAccumulator;
  std::string_view hostCheck, hostValue, hostFetch;
  // Making the value has an effect (it prints): made even when unused.
  bool hostEffect = false;
  std::string_view hostWrap = {};
};

namespace forms {
namespace t = templates;
using K = frontend::StatementKind;

constexpr StatementForm op(K kind, std::string_view check = {}, std::string_view wrap = {}) {
  return {kind, Role::Value, Role::Value, t::kIntoAccumulator, frontend::operatorCppText(kind), {}, true, check,
          {}, {}, false, wrap};
}

inline constexpr StatementForm kRows[] = {
    {K::Assign, Role::Target, Role::Value, {}, frontend::operatorCppText(K::Assign), {}, false, {}, "q_b", {}},
    op(K::Less),
    op(K::LessEqual),
    op(K::GreaterEqual),
    op(K::Greater),
    op(K::NotEqual),
    op(K::Equal),
    op(K::Add, {}, "q_add"),
    op(K::Subtract, {}, "q_sub"),
    op(K::Multiply, {}, "q_mul"),
    op(K::Divide, "q_div"),
    op(K::Remainder, "q_rem"),
    {K::SayNumber, Role::Value, Role::None, t::kSayNumber, {}, t::kClose, false, {}, "printf(\"%d \", q_a)", {}, true},
    {K::SayChar, Role::Value, Role::None, t::kSayChar, {}, t::kClose, false, {}, "putchar_unlocked(q_a)", {}, true},
    {K::SayText, Role::Text, Role::None, t::kSayText, {}, t::kSayTextEnd, false, {}, {}, {}},
    {K::Returns, Role::Value, Role::None, {}, {}, {}, false, {}, "q_a", {}},
    {K::Calling, Role::Callee, Role::None, {}, {}, t::kClose, false, {}, "0", {}},
    {K::Stating, Role::Labels, Role::None, {}, {}, {}, false, {}, {}, {}},
    {K::GoingFrom, Role::None, Role::Value, {}, {}, {}, false, {}, "q_b", {}},
    {K::ComingFrom, Role::None, Role::None, {}, {}, {}, false, {}, {}, {}},
    {K::Reading, Role::Target, Role::None, {}, t::kRead, {}, false, {}, "q_b", "getchar_unlocked()"},
};

constexpr bool inKindOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (static_cast<size_t>(kRows[i].kind) != i) return false;
  return std::size(kRows) == frontend::kStatementKindCount;
}
static_assert(inKindOrder(), "one row per statement kind, in the order of their codes");
}  // namespace forms

constexpr const StatementForm& formOf(frontend::StatementKind kind) {
  return forms::kRows[static_cast<size_t>(kind)];
}

}  // namespace codegen
