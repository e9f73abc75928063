#pragma once
// The names a function cannot have because the generated program already
// gives them a meaning: a function of such a name either does not compile
// or silently takes the place of what the program relies on.

#include <span>
#include <string_view>

namespace frontend {

enum class ReservedKind {
  None,
  Keyword,    // a C++ keyword or alternative token
  Generated,  // a name the generated program itself declares or calls
  Header,     // declared or defined by the headers the program includes
};

ReservedKind reservedKind(std::u16string_view name);

// Each table sorted, for tests and the guide.
std::span<const std::string_view> keywordNames();
std::span<const std::string_view> generatedNames();
std::span<const std::string_view> headerNames();

}  // namespace frontend
