#pragma once
// The names a function cannot have because the generated program already
// gives them a meaning: a function of such a name either does not compile
// or silently takes the place of what the program relies on.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>
#include <string_view>

namespace frontend {

enum class ReservedKind {
  None,
  Keyword,    // a C++ keyword or alternative token
  Generated,  // a name the generated program itself declares
  Header,     // given a meaning by the headers the program includes that breaks the function
};

// What a function of `parameterCount` parameters named `name` collides with.
ReservedKind reservedKind(std::u16string_view name, int32_t parameterCount);

// Whether a call of `name` inside a statement method finds a member of the
// method's class instead of the function: a CALLING of it cannot work.
bool isClassMember(std::u16string_view name);

// Each table sorted, for tests and the guide.
std::span<const std::string_view> keywordNames();
std::span<const std::string_view> generatedNames();
std::span<const std::string_view> classMemberNames();
// The header names with the parameter counts at which each collides ("0"
// to "5", 5 for 5 and more).
std::vector<std::pair<std::string_view, std::string_view>> headerNames();

}  // namespace frontend
