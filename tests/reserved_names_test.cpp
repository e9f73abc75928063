// The names a function cannot have. The header names are a table in the
// source, made once with the host compiler; here it is made again, and a
// name that the headers declare but the table lacks fails with the
// difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "frontend/reserved_names.h"
#include "test_support.h"

namespace {

using frontend::ReservedKind;

std::set<std::string> lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

TEST(ReservedNames, TablesAreSortedAndHoldOnlyWords) {
  for (auto table : {frontend::keywordNames(), frontend::generatedNames(), frontend::headerNames()}) {
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end());
  }
  // A header name is one a source can write: letters and digits.
  for (std::string_view name : frontend::headerNames())
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        << name;
}

TEST(ReservedNames, KindOfEachName) {
  const std::pair<std::u16string_view, ReservedKind> kCases[] = {
      {u"and", ReservedKind::Keyword},      {u"not", ReservedKind::Keyword},
      {u"typeof", ReservedKind::Keyword},   {u"execute", ReservedKind::Generated},
      {u"m", ReservedKind::Generated},      {u"main", ReservedKind::Generated},
      {u"rand", ReservedKind::Header},      {u"printf", ReservedKind::Header},
      {u"unix", ReservedKind::Header},      {u"EOF", ReservedKind::Header},
      {u"system", ReservedKind::Header},    {u"MAIN", ReservedKind::None},
      {u"result", ReservedKind::None},      {u"Rand", ReservedKind::None},
      {u"quot", ReservedKind::None},  // a member of div_t, no name at file scope
      {std::u16string(100, u'a'), ReservedKind::None},
  };
  for (const auto& [name, kind] : kCases)
    EXPECT_EQ(frontend::reservedKind(name), kind) << std::string(name.begin(), name.end());
}

TEST(ReservedNames, HeaderNamesMatchTheHostCompiler) {
  std::string cxx = QUENTHAL_CXX;
  testing_support::ScratchDir dir;
  testing_support::RunResult macros = testing_support::run(cxx, {"-dM", "-E", "-x", "c++", "/dev/null"}, dir.path());
  if (macros.status != 0 || macros.out.find("#define __GNUC__ ") == std::string::npos ||
      macros.out.find("#define __clang__ ") != std::string::npos)
    GTEST_SKIP() << "the table is made with g++; the host compiler is " << cxx;

  testing_support::RunResult made = testing_support::run(
      "/bin/sh", {(testing_support::testsDir() / ".." / "scripts" / "header-names").string(), cxx}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::set<std::string> declared = lines(made.out);
  ASSERT_GT(declared.size(), 100u) << made.out << made.err;
  std::set<std::string> table;
  for (std::string_view name : frontend::headerNames()) table.emplace(name);

  std::string missing, gone;
  for (const std::string& name : declared)
    if (!table.count(name)) missing += "+" + name + "\n";
  for (const std::string& name : table)
    if (!declared.count(name)) gone += "-" + name + "\n";
  // A name the table holds but the headers no longer declare costs a user
  // one name; one the headers declare but the table lacks lets a function
  // replace the C library's.
  EXPECT_EQ(missing, "") << "the headers declare names that src/frontend/reserved_names.cpp lacks "
                            "(make it again with scripts/header-names):\n"
                         << missing;
  if (!gone.empty()) std::cout << "names in the table that the headers no longer declare:\n" << gone;
}

}  // namespace
