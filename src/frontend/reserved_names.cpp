#include "frontend/reserved_names.h"

#include <algorithm>

namespace frontend {
namespace {

// The keywords and alternative tokens of the dialect the program is built
// in, the host compiler's default (GNU C++17: typeof is one; concept,
// consteval, constinit and requires are not), those with "_" included
// though no source name can hold one.
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await",
    "co_return", "co_yield", "compl", "const", "const_cast", "constexpr", "continue", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};

// What A.CPP declares by a name a source could choose (see
// codegen/templates.h), which no function can have: the memory array m and
// main.
constexpr std::string_view kGenerated[] = {"m", "main"};

// The members of every function's class: inside a statement method a call
// of a function of such a name finds the member first (the method-pointer
// type f, the local variables lv, execute), so only a call is wrong.
constexpr std::string_view kClassMembers[] = {"execute", "f", "lv"};

// Made by scripts/header-names with g++ 12 and glibc 2.36 on Debian 12: the
// names that <stdio.h> and <stdlib.h> (or the compiler) give a meaning that
// breaks a function of that name, with the parameter counts at which they
// do (5 stands for 5 and more): the generated program does not compile
// then, or the function would be the C library's own. A name such as
// printf or select overloads the library's and works.
// tests/reserved_names_test.cpp makes it again and shows the difference.
struct HeaderName {
  std::string_view name;
  std::string_view counts;
  bool operator<(std::string_view other) const { return name < other; }
};
constexpr HeaderName kHeaderNames[] = {
    {"BUFSIZ", "012345"}, {"EOF", "012345"}, {"FILE", "012345"}, {"NFDBITS", "012345"},
    {"NULL", "012345"}, {"WCONTINUED", "012345"}, {"WEXITED", "012345"}, {"WEXITSTATUS", "012345"},
    {"WIFCONTINUED", "012345"}, {"WIFEXITED", "012345"}, {"WIFSIGNALED", "012345"}, {"WIFSTOPPED", "012345"},
    {"WNOHANG", "012345"}, {"WNOWAIT", "012345"}, {"WSTOPPED", "012345"}, {"WSTOPSIG", "012345"},
    {"WTERMSIG", "012345"}, {"WUNTRACED", "012345"}, {"abort", "0"}, {"abs", "1"},
    {"alloca", "012345"}, {"arc4random", "0"}, {"be16toh", "2345"}, {"be32toh", "2345"},
    {"be64toh", "2345"}, {"clearenv", "0"}, {"div", "2"}, {"drand48", "0"},
    {"exit", "1"}, {"fcloseall", "0"}, {"getchar", "0"}, {"getpt", "0"},
    {"grantpt", "1"}, {"htobe16", "012345"}, {"htobe32", "012345"}, {"htobe64", "012345"},
    {"htole16", "2345"}, {"htole32", "2345"}, {"htole64", "2345"}, {"le16toh", "012345"},
    {"le32toh", "012345"}, {"le64toh", "012345"}, {"linux", "012345"}, {"lrand48", "0"},
    {"mrand48", "0"}, {"ptsname", "1"}, {"putchar", "1"}, {"rand", "0"},
    {"random", "0"}, {"std", "012345"}, {"stderr", "012345"}, {"stdin", "012345"},
    {"stdout", "012345"}, {"tmpfile", "0"}, {"tmpfile64", "0"}, {"uint", "012345"},
    {"ulong", "012345"}, {"unix", "012345"}, {"unlockpt", "1"}, {"ushort", "012345"},
};

template <size_t N>
bool holds(const std::string_view (&table)[N], std::string_view name) {
  return std::binary_search(std::begin(table), std::end(table), name);
}

}  // namespace

ReservedKind reservedKind(std::u16string_view name, int32_t parameterCount) {
  // Every table's names are ASCII; a longer or non-ASCII name is in none.
  char bytes[32];
  if (name.size() > sizeof bytes) return ReservedKind::None;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] > 0x7F) return ReservedKind::None;
    bytes[i] = static_cast<char>(name[i]);
  }
  std::string_view ascii(bytes, name.size());
  if (holds(kKeywords, ascii)) return ReservedKind::Keyword;
  if (holds(kGenerated, ascii)) return ReservedKind::Generated;
  const HeaderName* header = std::lower_bound(std::begin(kHeaderNames), std::end(kHeaderNames), ascii);
  if (header != std::end(kHeaderNames) && header->name == ascii) {
    char count = static_cast<char>('0' + std::clamp(parameterCount, 0, 5));
    if (header->counts.find(count) != std::string_view::npos) return ReservedKind::Header;
  }
  return ReservedKind::None;
}

bool isClassMember(std::u16string_view name) {
  for (std::string_view member : kClassMembers)
    if (name.size() == member.size() && std::equal(name.begin(), name.end(), member.begin())) return true;
  return false;
}

std::span<const std::string_view> keywordNames() { return kKeywords; }
std::span<const std::string_view> generatedNames() { return kGenerated; }
std::span<const std::string_view> classMemberNames() { return kClassMembers; }

std::vector<std::pair<std::string_view, std::string_view>> headerNames() {
  std::vector<std::pair<std::string_view, std::string_view>> names;
  for (const HeaderName& h : kHeaderNames) names.emplace_back(h.name, h.counts);
  return names;
}

}  // namespace frontend
