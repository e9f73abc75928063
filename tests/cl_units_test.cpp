// The split of the compile step's text into units: every unit has the whole
// head, the definitions are dealt out whole, and #line keeps each line on
// its line of A.CPP.

#include "cl/cl_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cl/cl_translate.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using clstep::splitUnits;
using clstep::translate;

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    std::string line(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

std::string readCase(const std::string& name) {
  return testing_support::readFile(testing_support::testsDir() / "cases" / (name + ".acpp"));
}

// Checks that the units are the text cut apart: each is the head (with m
// declared extern in all but one), then runs of lines that each #line
// directive puts on the lines of the text they are; every line after the
// head is in exactly one unit.
void expectCutApart(const std::string& text, const std::vector<std::string>& units) {
  std::vector<std::string> whole = linesOf(text);
  const std::string directive = "#line ";
  std::multiset<size_t> placed;
  size_t headSize = 0;
  int definitions = 0;
  for (size_t u = 0; u < units.size(); ++u) {
    SCOPED_TRACE("unit " + std::to_string(u));
    std::vector<std::string> lines = linesOf(units[u]);
    size_t i = 1;
    while (i < lines.size() && lines[i].rfind(directive, 0) != 0) ++i;
    ASSERT_LT(i, lines.size()) << "no definitions";
    if (u == 0) headSize = i;
    ASSERT_EQ(i, headSize);
    for (size_t k = 0; k < i; ++k) {
      if (lines[k] == "int m[2817];") ++definitions;
      if (lines[k] == "extern int m[2817];") EXPECT_EQ(whole[k], "int m[2817];");
      else EXPECT_EQ(lines[k], whole[k]) << "head line " << k;
    }
    size_t at = 0;
    for (; i < lines.size(); ++i) {
      if (lines[i].rfind(directive, 0) == 0) {
        ASSERT_EQ(lines[i].substr(lines[i].find(' ', directive.size())), " \"A.CPP\"");
        at = std::stoul(lines[i].substr(directive.size()));
        continue;
      }
      if (i + 1 == lines.size() && lines[i].empty()) break;  // after the last line ending
      ASSERT_LT(at, whole.size());
      EXPECT_EQ(lines[i], whole[at]) << "line " << at;
      placed.insert(at++);
    }
  }
  EXPECT_EQ(definitions, 1);
  std::multiset<size_t> expected;
  for (size_t k = headSize; k + 1 < whole.size(); ++k) expected.insert(k);
  EXPECT_EQ(placed, expected);
}

TEST(SplitUnits, CutsEveryGoldenCaseApart) {
  for (const auto& entry : fs::directory_iterator(testing_support::testsDir() / "cases")) {
    if (entry.path().extension() != ".acpp") continue;
    std::string name = entry.path().stem().string();
    std::string text = translate(readCase(name), "A.CPP");
    // A program of no function is main alone: nothing to deal out. A case
    // with an error never reaches the compile step.
    if (text.find("_Function::execute") == std::string::npos) continue;
    fs::path err = entry.path();
    err.replace_extension(".err");
    if (fs::exists(err) && testing_support::readFile(err).find(": error: ") != std::string::npos) continue;
    for (size_t most : {2, 3, 16}) {
      SCOPED_TRACE(name + " in at most " + std::to_string(most) + " units");
      std::vector<std::string> units = splitUnits(text, most);
      ASSERT_GE(units.size(), 2u);
      EXPECT_LE(units.size(), most);
      expectCutApart(text, units);
    }
  }
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
  size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(SplitUnits, LeavesOneUnitWhereTheTextIsNotLaidOutAsGenerated) {
  const std::string text = translate(readCase("two_functions"), "A.CPP");
  struct Case {
    const char* what;
    std::string text;
    size_t most;
  };
  const Case cases[] = {
      {"one unit asked for", text, 1},
      {"no m", replaced(text, "int m[2817];", ""), 8},
      {"m twice", replaced(text, "int m[2817];", "int m[2817];\r\nint m[2817];"), 8},
      {"a definition of no class among a function's",
       replaced(text, "int SECOND_Function::func_TWO()", "static int shared;\r\nint SECOND_Function::func_TWO()"),
       8},
      {"another class's member among a function's",
       replaced(text, "int SECOND_Function::func_TWO()", "int FIRST_Function::func_TWO()"), 8},
      {"no main", replaced(text, "int main(int argc,char*argv[])", "int mainly()"), 8},
      {"something after main", text + "int late;\r\n", 8},
      {"no #line in front", readCase("two_functions"), 8},
      {"only main", translate(readCase("empty_program"), "A.CPP"), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(splitUnits(c.text, c.most), std::vector<std::string>{c.text});
  }
}

TEST(SplitUnits, DealsTheLargestFunctionsToUnitsOfTheirOwn) {
  // Three functions: BIG outweighs the other two together.
  std::string text = translate(readCase("two_functions"), "A.CPP");
  std::string body;
  for (int i = 0; i < 200; ++i) body += "    ;\r\n";
  text = replaced(text, "int FIRST_Function::func_ONE()\r\n{\r\n", "int FIRST_Function::func_ONE()\r\n{\r\n" + body);
  std::vector<std::string> units = splitUnits(text, 2);
  ASSERT_EQ(units.size(), 2u);
  expectCutApart(text, units);
  // FIRST alone in one unit, SECOND and main in the other.
  int withFirst = 0;
  for (const std::string& unit : units) {
    bool first = unit.find("int FIRST_Function::execute") != std::string::npos;
    withFirst += first;
    EXPECT_EQ(unit.find("int SECOND_Function::execute") != std::string::npos, !first);
    EXPECT_EQ(unit.find("int main(") != std::string::npos, !first);
  }
  EXPECT_EQ(withFirst, 1);
}

TEST(CountStatements, CountsTheStatementMethods) {
  for (const char* name : {"two_functions", "statement_kinds", "cheer_lines", "empty_program"}) {
    SCOPED_TRACE(name);
    std::string source = readCase(name);
    // Each statement method is declared in its class as "        int func_".
    size_t declared = 0;
    for (size_t at = 0; (at = source.find("        int func_", at)) != std::string::npos; ++at) ++declared;
    EXPECT_EQ(clstep::countStatements(translate(source, "A.CPP")), declared);
  }
}

}  // namespace
