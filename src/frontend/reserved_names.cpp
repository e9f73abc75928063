#include "frontend/reserved_names.h"

#include <algorithm>

#include "target/host_names.h"
#include "target/program_facts.h"

namespace frontend {
namespace {

// The tables are made when QUENTHAL is configured, with the host compiler
// that builds the programs (see target/host_names.h): a name such as printf
// or select overloads the library's and works; typeof is a keyword in the
// GNU dialects, concept only from C++20 on.
using target::HeaderName;
using target::kHeaderNames;
using target::kKeywordNames;

bool byName(const HeaderName& header, std::string_view name) { return header.name < name; }

template <typename Table>
bool holds(const Table& table, std::string_view name) {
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
  if (holds(kKeywordNames, ascii)) return ReservedKind::Keyword;
  if (holds(target::kGeneratedNames, ascii)) return ReservedKind::Generated;
  auto header = std::lower_bound(std::begin(kHeaderNames), std::end(kHeaderNames), ascii, byName);
  if (header != std::end(kHeaderNames) && header->name == ascii) {
    char count = static_cast<char>('0' + std::clamp(parameterCount, 0, 5));
    if (header->counts.find(count) != std::string_view::npos) return ReservedKind::Header;
  }
  return ReservedKind::None;
}

bool isClassMember(std::u16string_view name) {
  for (std::string_view member : target::kClassMemberNames)
    if (name.size() == member.size() && std::equal(name.begin(), name.end(), member.begin())) return true;
  return false;
}

std::span<const std::string_view> keywordNames() { return kKeywordNames; }
std::span<const std::string_view> generatedNames() { return target::kGeneratedNames; }
std::span<const std::string_view> classMemberNames() { return target::kClassMemberNames; }

std::vector<std::pair<std::string_view, std::string_view>> headerNames() {
  std::vector<std::pair<std::string_view, std::string_view>> names;
  for (const HeaderName& h : kHeaderNames) names.emplace_back(h.name, h.counts);
  return names;
}

}  // namespace frontend
