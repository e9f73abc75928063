// The names a function cannot have. The header names and the keywords are
// tables made when QUENTHAL is configured, with the host compiler, by
// building a function of each candidate name at each parameter count; here
// the header names are made again, and a difference fails. The keywords are
// held to the host compiler another way: each one, and no other word, fails
// as a function's name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

bool isWord(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool hostIsGcc(const testing_support::ScratchDir& dir) {
  testing_support::RunResult macros =
      testing_support::run(QUENTHAL_CXX, {"-dM", "-E", "-x", "c++", "/dev/null"}, dir.path());
  return macros.status == 0 && macros.out.find("#define __GNUC__ ") != std::string::npos &&
         macros.out.find("#define __clang__ ") == std::string::npos;
}

TEST(ReservedNames, TablesAreSortedAndHoldOnlyWords) {
  for (auto table : {frontend::keywordNames(), frontend::generatedNames(), frontend::classMemberNames()}) {
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end());
  }
  auto headers = frontend::headerNames();
  EXPECT_TRUE(std::is_sorted(headers.begin(), headers.end()));
  for (const auto& [name, counts] : headers) {
    EXPECT_TRUE(isWord(name)) << name;
    EXPECT_FALSE(counts.empty()) << name;
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << name;
    EXPECT_EQ(counts.find_first_not_of("012345"), std::string_view::npos) << name;
  }
}

TEST(ReservedNames, KindOfEachNameAndCount) {
  const struct {
    std::u16string_view name;
    int32_t parameters;
    ReservedKind kind;
  } kCases[] = {
      {u"and", 0, ReservedKind::Keyword},     {u"not", 2, ReservedKind::Keyword},
      {u"typeof", 0, ReservedKind::Keyword},  {u"concept", 0, ReservedKind::None},
      {u"requires", 1, ReservedKind::None},   {u"m", 0, ReservedKind::Generated},
      {u"main", 3, ReservedKind::Generated},  {u"f", 0, ReservedKind::None},
      {u"execute", 0, ReservedKind::None},    {u"rand", 0, ReservedKind::Header},
      {u"rand", 1, ReservedKind::None},       {u"getchar", 0, ReservedKind::Header},
      {u"putchar", 1, ReservedKind::Header},  {u"putchar", 0, ReservedKind::None},
      {u"div", 2, ReservedKind::Header},      {u"div", 1, ReservedKind::None},
      {u"printf", 1, ReservedKind::None},     {u"qsort", 0, ReservedKind::None},
      {u"unix", 0, ReservedKind::Header},     {u"EOF", 9, ReservedKind::Header},
      {u"stdin", 7, ReservedKind::Header},    {u"MAIN", 0, ReservedKind::None},
      {u"Rand", 0, ReservedKind::None},       {u"quot", 0, ReservedKind::None},
      {std::u16string(100, u'a'), 0, ReservedKind::None},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(frontend::reservedKind(c.name, c.parameters), c.kind)
        << std::string(c.name.begin(), c.name.end()) << " " << c.parameters;
  EXPECT_TRUE(frontend::isClassMember(u"lv"));
  EXPECT_FALSE(frontend::isClassMember(u"LV"));
}

TEST(ReservedNames, HeaderNamesMatchTheHostCompiler) {
  testing_support::ScratchDir dir;
  if (!hostIsGcc(dir)) GTEST_SKIP() << "the table is made with g++; the host compiler is " << QUENTHAL_CXX;

  testing_support::RunResult made = testing_support::run(
      "/bin/sh", {(testing_support::testsDir() / ".." / "scripts" / "header-names").string(), QUENTHAL_CXX},
      dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::set<std::string> found = lines(made.out);
  ASSERT_GT(found.size(), 20u) << made.out << made.err;
  std::set<std::string> table;
  for (const auto& [name, counts] : frontend::headerNames())
    table.insert(std::string(name) + " " + std::string(counts));

  std::string missing, gone;
  for (const std::string& line : found)
    if (!table.count(line)) missing += "+" + line + "\n";
  for (const std::string& line : table)
    if (!found.count(line)) gone += "-" + line + "\n";
  // A line the table lacks lets a function break the program or replace
  // the C library's; one the table holds in excess costs a user a name.
  EXPECT_EQ(missing + gone, "") << "the configured table differs from what the host compiler gives now "
                                   "(configure QUENTHAL again):\n";
}

// Each keyword of the table fails as a function's name in the dialect the
// program is built in (the host compiler's default); the words that are
// keywords only in a later standard do not.
TEST(ReservedNames, KeywordsAreThoseOfTheHostDialect) {
  testing_support::ScratchDir dir;
  if (!hostIsGcc(dir)) GTEST_SKIP() << "the table is made with g++; the host compiler is " << QUENTHAL_CXX;
  std::vector<std::string> words(frontend::keywordNames().begin(), frontend::keywordNames().end());
  const std::vector<std::string> kNoKeywords = {"concept", "consteval", "constinit", "requires", "result"};
  words.insert(words.end(), kNoKeywords.begin(), kNoKeywords.end());
  // One line a word, each in a namespace of its own; a line with an error
  // is a keyword.
  std::string probe;
  for (const std::string& word : words) probe += "namespace p" + word + " { int " + word + "() { return 0; } }\n";
  testing_support::writeFile(dir / "k.cpp", probe);
  testing_support::RunResult r =
      testing_support::run(QUENTHAL_CXX, {"-fsyntax-only", "-fmax-errors=0", "-x", "c++", "k.cpp"}, dir.path());
  std::set<size_t> failed;
  std::istringstream err(r.err);
  for (std::string line; std::getline(err, line);) {
    if (line.rfind("k.cpp:", 0) != 0 || line.find(": error: ") == std::string::npos) continue;
    failed.insert(std::stoul(line.substr(6)));
  }
  for (size_t i = 0; i < words.size(); ++i) {
    bool keyword = i < frontend::keywordNames().size();
    if (words[i].find('_') != std::string::npos) continue;  // no source name holds one
    EXPECT_EQ(failed.count(i + 1) == 1, keyword) << words[i];
  }
}

}  // namespace

namespace {

// MAIN says "hi"; `declaration` adds a function that nothing calls.
std::string withFunction(const std::string& declaration) {
  return "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"hi\" IS LABELED S0.\n"
         "THE STATEMENT STATING S0 IS LABELED RUN.\n"
         "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" +
         declaration +
         "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
         "THE STATEMENT COMING FROM R IS LABELED T.\n";
}

// A function that takes the C library's place where nothing but the
// source's own calls reach it is the source's function: the program is
// built and runs as written, and A.CPP, built plainly by the host compiler,
// compiles and runs the same. Where A.CPP's code or the compiler would call
// the library's (ANYTHING is rand(), READ is getchar(), a printf of one
// character may become putchar, abs is a builtin), the name stays refused.
TEST(ReservedNames, LibraryFunctionTakenOnlyWhereItChangesWhatRuns) {
  testing_support::ScratchDir probe;
  if (!hostIsGcc(probe)) GTEST_SKIP() << "the table is made with g++; the host compiler is " << QUENTHAL_CXX;
  const struct {
    const char* name;
    const char* parameters;
    bool refused;
  } kCases[] = {
      {"grantpt", "1", false},  {"unlockpt", "1", false}, {"clearenv", "NO", false},
      {"getpt", "NO", false},   {"fcloseall", "NO", false}, {"rand", "NO", true},
      {"getchar", "NO", true},  {"putchar", "1", true},    {"abs", "1", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " of " + c.parameters);
    testing_support::ScratchDir dir;
    testing_support::writeFile(
        dir / "p.qnt", testing_support::utf16le(withFunction(std::string(c.name) + " IS A FUNCTION OF " +
                                                             c.parameters + " PARAMETERS THAT IMPLEMENTS T.\n")));
    testing_support::RunResult compiled = testing_support::run(testing_support::quenthalExe(), {"p.qnt"}, dir.path());
    const std::string message = "p.qnt:6:1: error: a function cannot be named " + std::string(c.name) +
                                ": the C library that the generated program includes declares it\n";
    if (c.refused) {
      EXPECT_NE(compiled.status, 0);
      EXPECT_NE(compiled.err.find(message), std::string::npos) << compiled.err;
      EXPECT_FALSE(std::filesystem::exists(dir / "a"));
      continue;
    }
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    EXPECT_EQ(compiled.err.find("cannot be named"), std::string::npos) << compiled.err;
    testing_support::RunResult ran = testing_support::run(dir / "a", {}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "hi");

    testing_support::writeFile(dir / "plain.cpp",
                               testing_support::standardCpp(testing_support::readFile(dir / "A.CPP")));
    testing_support::RunResult plain =
        testing_support::run(QUENTHAL_CXX, {"-O2", "-w", "-o", "plain", "plain.cpp"}, dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    testing_support::RunResult plainRan = testing_support::run(dir / "plain", {}, dir.path());
    EXPECT_EQ(plainRan.status, 0) << plainRan.err;
    EXPECT_EQ(plainRan.out, "hi");
  }
}

}  // namespace
