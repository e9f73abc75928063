// quenthal-cl's translation of A.CPP into standard C++, and how it finds the
// file created as A.CPP.

#include "cl/cl_translate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using clstep::findSource;
using clstep::translate;

constexpr std::string_view kLineDirective = "#line 1 \"A.CPP\"\n";
// On the windows.h line: what the checked jumps call, for every unit.
constexpr std::string_view kJumpDeclaration =
    "extern \"C\" [[noreturn]] void quenthal_bad_jump(const char* site, int entry);";

// The translation up to its trailer, which follows A.CPP's last line.
std::string beforeTrailer(const std::string& text) {
  return text.substr(0, text.find(clstep::kTrailerStart));
}

TEST(Translate, ChangesOnlyTheWindowsHeaderAndTheFuncTables) {
  const std::string source =
      "#include <windows.h>\r\n"
      "#include <stdio.h>\r\n"
      "\r\n"
      "MAIN_Function::f* MAIN_Function::func_BODY()\r\n"
      "{\r\n"
      "    static f c[] = { func_A,func_B2,func_A,0};\r\n"
      "    return c;\r\n"
      "}\r\n"
      "\r\n"
      "int* MAIN_Function::punk_BODY()\r\n"
      "{\r\n"
      "    static int c[] = { 1,0,2,0};\r\n"
      "    return c;\r\n"
      "}\r\n"
      "\r\n"
      "int MAIN_Function::func_S()\r\n"
      "{\r\n"
      "    return func_A(),func_B2();\r\n"
      "}\r\n"
      "\r\n"
      "Q2_Function::f* Q2_Function::func_T()\r\n"
      "{\r\n"
      "    static f c[] = { 0};\r\n"
      "    return c;\r\n"
      "}\r\n";
  const std::string expected =
      std::string(kLineDirective) + std::string(kJumpDeclaration) +
      "\r\n"
      "#include <stdio.h>\r\n"
      "\r\n"
      "MAIN_Function::f* MAIN_Function::func_BODY()\r\n"
      "{\r\n"
      "    static f c[] = { &MAIN_Function::func_A,&MAIN_Function::func_B2,"
      "&MAIN_Function::func_A,0};\r\n"
      "    return c;\r\n"
      "}\r\n"
      "\r\n"
      "int* MAIN_Function::punk_BODY()\r\n"
      "{\r\n"
      "    static int c[] = { 1,0,2,0};\r\n"
      "    return c;\r\n"
      "}\r\n"
      "\r\n"
      "int MAIN_Function::func_S()\r\n"
      "{\r\n"
      "    return func_A(),func_B2();\r\n"
      "}\r\n"
      "\r\n"
      "Q2_Function::f* Q2_Function::func_T()\r\n"
      "{\r\n"
      "    static f c[] = { 0};\r\n"
      "    return c;\r\n"
      "}\r\n";
  EXPECT_EQ(beforeTrailer(translate(source, "A.CPP")), expected);
}

TEST(Translate, KeepsLineEndsAndTheLastLineAsTheyAre) {
  EXPECT_EQ(translate("", "A.CPP"), kLineDirective);
  EXPECT_EQ(translate("int x;\nint y;", "A.CPP"), std::string(kLineDirective) + "int x;\nint y;");
  EXPECT_EQ(translate("#include <windows.h>\n\r\n#include <windows.h>", "A.CPP"),
            std::string(kLineDirective) + std::string(kJumpDeclaration) + "\n\r\n" + std::string(kJumpDeclaration));
  // A table line that does not follow a table head is any other line.
  EXPECT_EQ(translate("{\r\n    static f c[] = { func_A,0};\r\n", "A.CPP"),
            std::string(kLineDirective) + "{\r\n    static f c[] = { func_A,0};\r\n");
  // The name in the directive is quoted for the compiler.
  EXPECT_EQ(translate("", "a\"b\\c"), "#line 1 \"a\\\"b\\\\c\"\n");
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    out.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// On every golden A.CPP: no line moves, and a line differs only where it is
// the windows.h line or the entries of a func_ table.
TEST(Translate, MovesNoLineOfAnyGoldenAcpp) {
  int tables = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(testing_support::testsDir() / "cases")) {
    if (entry.path().extension() != ".acpp") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::string source = testing_support::readFile(entry.path());
    std::string translated = beforeTrailer(translate(source, "A.CPP"));
    ASSERT_TRUE(translated.starts_with(kLineDirective));
    std::vector<std::string> before = lines(source);
    std::vector<std::string> after = lines(std::string_view(translated).substr(kLineDirective.size()));
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == "#include <windows.h>\r") {
        EXPECT_EQ(after[i], std::string(kJumpDeclaration) + "\r");
      } else if (before[i].starts_with("    i = punk_")) {
        std::string label = before[i].substr(13, before[i].find("()") - 13);
        EXPECT_EQ(after[i], "    i = jump_" + label + "(i);\r") << "line " << i + 1;
      } else if (before[i].starts_with("        int* punk_")) {
        std::string label = before[i].substr(18, before[i].find("()") - 18);
        EXPECT_EQ(after[i], before[i].substr(0, before[i].size() - 1) + " int jump_" + label + "(int);\r")
            << "line " << i + 1;
      } else if (before[i].starts_with("    static f c[] = { ")) {
        std::string head = before[i - 2];
        std::string cls = head.substr(0, head.find("::f* "));
        std::string entries = before[i];
        size_t at = 0;
        while ((at = entries.find("func_", at)) != std::string::npos) {
          entries.insert(at, "&" + cls + "::");
          at += cls.size() + 3 + 5;
        }
        EXPECT_EQ(after[i], entries) << "line " << i + 1;
        ++tables;
      } else if (before[i].find("--") != std::string::npos && before[i].starts_with("    return _=")) {
        // A subtraction of a negative literal gets a blank.
        std::string spaced = before[i];
        spaced.replace(spaced.find("--"), 2, "- -");
        EXPECT_EQ(after[i], spaced) << "line " << i + 1;
      } else {
        EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
      }
    }
  }
  EXPECT_GT(tables, 0);
}

TEST(FindSource, MatchesTheNameWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {{"A.CPP"}, "A.CPP"},
      {{"a.cpp"}, "a.cpp"},
      {{"A.cpp", "other.cpp"}, "A.cpp"},
      // The spelling that quenthal creates comes first, then the one asked for.
      {{"a.cpp", "A.CPP"}, "A.CPP"},
      {{"A.cpp", "a.cpp"}, "a.cpp"},
      {{"a.Cpp", "A.cpP"}, "A.cpP"},
      {{"aa.cpp", "a.cpp.bak", "b.cpp"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    testing_support::ScratchDir dir;
    for (const std::string& name : c.files) testing_support::writeFile(dir / name, "");
    EXPECT_EQ(findSource(dir.path().string(), "a.cpp"), c.found)
        << (c.files.empty() ? std::string("(none)") : c.files.front());
  }
  EXPECT_EQ(findSource("/nonexistent-folder-of-quenthal-tests", "a.cpp"), std::nullopt);
}

// The executable is the name without its extension: a name that has none,
// or whose executable would be the source file under another name, is
// refused before anything is written.
TEST(CompileStep, RefusesToOverwriteItsSource) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> links;  // name -> target
    bool hard;
    std::string message;
  };
  const Case cases[] = {
      {"a", {"a"}, {}, false, "quenthal-cl: 'a' has no extension, so the executable would overwrite it\n"},
      {"a", {"A"}, {}, false, "quenthal-cl: 'a' has no extension, so the executable would overwrite it\n"},
      {"a.cpp", {"A.CPP"}, {{"a", "A.CPP"}}, false,
       "quenthal-cl: the executable 'a' would overwrite the source file 'A.CPP'\n"},
      {"a.cpp", {"A.CPP"}, {{"a", "A.CPP"}}, true,
       "quenthal-cl: the executable 'a' would overwrite the source file 'A.CPP'\n"},
      {"x.y.cpp", {"x.y.cpp"}, {{"x.y", "x.y.cpp"}}, true,
       "quenthal-cl: the executable 'x.y' would overwrite the source file 'x.y.cpp'\n"},
  };
  const std::string source = "int main() { return 0; }\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.links.empty() ? "" : c.hard ? " (hard link)" : " (symlink)"));
    testing_support::ScratchDir dir;
    for (const std::string& file : c.files) testing_support::writeFile(dir / file, source);
    for (const auto& [link, target] : c.links) {
      if (c.hard)
        fs::create_hard_link(dir / target, dir / link);
      else
        fs::create_symlink(target, dir / link);
    }
    testing_support::RunResult r = testing_support::run(
        testing_support::layoutUnder(testing_support::buildDir()).compileStep, {c.name}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    for (const std::string& file : c.files) EXPECT_EQ(testing_support::readFile(dir / file), source) << file;
  }
}

// While another run holds A.CPP (it is writing it, or its own compile step
// reads it), the compile step started on its own does not read it.
TEST(CompileStep, RefusesAnAcppThatAnotherRunHolds) {
  testing_support::ScratchDir dir;
  testing_support::writeFile(dir / "A.CPP", "int main() { return 7; }\r\n");
  int held = open((dir / "A.CPP").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  testing_support::RunResult r = testing_support::run(
      testing_support::layoutUnder(testing_support::buildDir()).compileStep, {"a.cpp"}, dir.path());
  close(held);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quenthal-cl: 'A.CPP' is held by another run\n");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// A name with an extension builds the executable of that name.
TEST(CompileStep, BuildsTheNameWithoutItsExtension) {
  testing_support::ScratchDir dir;
  testing_support::writeFile(dir / "A.CPP", "#include <windows.h>\r\nint main() { return 7; }\r\n");
  testing_support::RunResult r = testing_support::run(
      testing_support::layoutUnder(testing_support::buildDir()).compileStep, {"a.cpp"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::run(dir / "a", {}, dir.path()).status, 7);
}

}  // namespace

namespace {

// A statement method of MAIN whose body line is `body`.
std::string method(std::string_view body) {
  return "int MAIN_Function::func_X()\r\n{\r\n    return " + std::string(body) + ";\r\n}\r\n";
}

// The host compiler reads "--" as a decrement: a subtraction of a negative
// literal gets a blank, and only that; every other operator before a
// negative literal, and "--" in a text, means what it says.
TEST(Translate, SubtractingANegativeLiteralGetsABlank) {
  struct Case {
    std::string_view body;
    std::string_view handed;
  };
  const Case cases[] = {
      {"_=_--1", "_=_- -1"},
      {"_=m[_]--2147483648", "_=m[_]- -2147483648"},
      {"_=lv[12]--7", "_=lv[12]- -7"},
      {"_=rand()--1", "_=rand()- -1"},
      {"_=_-1", "_=_-1"},
      {"_=_+-1", "_=_+-1"},
      {"_=_*-1", "_=_*-1"},
      {"_=_/-1", "_=_/-1"},
      {"_=_%-1", "_=_%-1"},
      {"_=_<-1", "_=_<-1"},
      {"_=_<=-1", "_=_<=-1"},
      {"_=_>-1", "_=_>-1"},
      {"_=_>=-1", "_=_>=-1"},
      {"_=_!=-1", "_=_!=-1"},
      {"_=_==-1", "_=_==-1"},
      {"lv[0]=-1", "lv[0]=-1"},
      {"_=-1", "_=-1"},
      {"printf(\"%s\",\"_=_--1\")", "printf(\"%s\",\"_=_--1\")"},
      {"F(-1,-1)", "F(-1,-1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(beforeTrailer(translate(method(c.body), "A.CPP")), std::string(kLineDirective) + method(c.handed))
        << c.body;
}

// A STATING past a few thousand bytes is handed over as statements, in the
// same order, yielding the last call's value (a million labels in one
// comma expression, or in one function, crash the host compiler); a shorter one, and a line that
// only looks like one, stay as they are.
TEST(Translate, ALongStatingBecomesASequence) {
  // In groups of a thousand calls, each a function of its own.
  std::string calls, sequence;
  for (int i = 0; i < 1001; ++i) {
    if (i % 1000 == 0) sequence += std::string(i == 0 ? "" : "}();") + "[this]() __attribute__((noinline)) {";
    calls += "func_A" + std::to_string(i) + "(),";
    sequence += "func_A" + std::to_string(i) + "();";
  }
  sequence += "}();";
  struct Case {
    std::string body;
    std::string handed;
  };
  const Case cases[] = {
      {calls + "func_Z()", sequence + "return func_Z()"},
      {"func_A(),func_B()", "func_A(),func_B()"},
      {calls + "func_Z(lv[1])", calls + "func_Z(lv[1])"},
      {calls + "F()", calls + "F()"},
  };
  for (const Case& c : cases) {
    std::string expected = "int MAIN_Function::func_X()\r\n{\r\n    ";
    expected += c.handed.starts_with("[this]") ? c.handed : "return " + c.handed;
    expected += ";\r\n}\r\n";
    EXPECT_EQ(beforeTrailer(translate(method(c.body), "A.CPP")), std::string(kLineDirective) + expected)
        << c.body.substr(0, 40);
  }
}

// Fed in blocks of any size, down to single bytes, the translation is the
// same as of the whole text at once.
TEST(Translate, BlocksOfAnySizeGiveTheSameText) {
  std::string source = testing_support::readFile(testing_support::testsDir() / "cases" / "statement_kinds.acpp");
  std::string whole = translate(source, "A.CPP");
  for (size_t size : {1, 2, 3, 7, 64, 4096}) {
    std::string out;
    clstep::Translator translator("A.CPP", nullptr, [&](std::string_view block) { out += block; });
    for (size_t at = 0; at < source.size(); at += size)
      translator.feed(std::string_view(source).substr(at, size));
    translator.finish();
    EXPECT_EQ(out, whole) << size;
  }
}

}  // namespace
