// Golden tests of the code generator. Each tests/cases/NAME.txt is a source
// program, kept as UTF-8 text and handed to quenthal as UTF-16LE with its
// mark; NAME.acpp is the A.CPP it must give and NAME.out the bytes it must
// print, both exact. An optional NAME.args holds the arguments given in front
// of the file name.
//
// quenthal runs with its compile step replaced by a marker line, so NAME.out
// also shows that the compile step ran, and with its random source fixed
// (tests/support/quenthal_nocompile.cpp). Without "--draws=" in NAME.args no
// draw may be made at all, so every case without "/O" also shows that no
// random number is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::run;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

const fs::path kNoCompile = QUENTHAL_NOCOMPILE_EXE;

fs::path casesDir() { return testing_support::testsDir() / "cases"; }

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(casesDir()))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> argsOf(const std::string& name) {
  std::vector<std::string> args;
  fs::path path = casesDir() / (name + ".args");
  if (!fs::exists(path)) return args;
  std::istringstream words(readFile(path));
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}

// Where two texts first differ, with the line there, instead of both texts
// whole: an A.CPP runs to tens of kilobytes.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  size_t at = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
              expected.begin();
  size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
  lineStart = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
  size_t line = 1 + std::count(expected.begin(), expected.begin() + lineStart, '\n');
  auto around = [&](const std::string& text) {
    std::string piece = text.substr(lineStart, std::min<size_t>(at - lineStart + 40, 200));
    std::string shown;
    for (char c : piece) shown += c == '\r' ? std::string("\\r") : c == '\n' ? "\\n" : std::string(1, c);
    return shown;
  };
  std::ostringstream out;
  out << "sizes " << expected.size() << " and " << actual.size() << ", first difference at byte "
      << at << " (line " << line << ")\n  expected: " << around(expected)
      << "\n  actual:   " << around(actual);
  return out.str();
}

struct Generated {
  testing_support::RunResult result;
  std::string acpp;
};

// Runs quenthal on `source` (UTF-8) in a fresh folder and takes A.CPP back.
Generated generate(std::string_view source, const std::vector<std::string>& argsBefore = {}) {
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le(source));
  std::vector<std::string> args = argsBefore;
  args.push_back("source.qnt");
  Generated g{run(kNoCompile, args, dir.path()), {}};
  if (fs::exists(dir / "A.CPP")) g.acpp = readFile(dir / "A.CPP");
  return g;
}

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, MatchesByteForByte) {
  const std::string& name = GetParam();
  Generated g = generate(readFile(casesDir() / (name + ".txt")), argsOf(name));
  EXPECT_EQ(g.result.status, 0);
  EXPECT_EQ(g.result.err, "");
  EXPECT_EQ(g.result.out, readFile(casesDir() / (name + ".out")));
  std::string expected = readFile(casesDir() / (name + ".acpp"));
  EXPECT_TRUE(g.acpp == expected) << firstDifference(expected, g.acpp);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The text of a small program with long parts, and the A.CPP it gives. The
// templates are written with "\n"; A.CPP has "\r\n".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Names, labels and texts are written whole, however long: no formatting
// step cuts them at 1024 bytes.
TEST(GeneratorLongText, NamesLabelsAndTextsLongerThan1024BytesAreWrittenWhole) {
  std::string name = "F" + std::string(1500, 'n');
  std::string label = "L" + std::string(1500, 'l');
  // Two and three bytes per character in A.CPP: 3000 bytes from 1500 units.
  std::string text;
  for (int i = 0; i < 500; ++i) text += "é€x";
  std::string source = replaceAll(replaceAll(replaceAll(
      "{NAME} IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS {LABEL}.\n"
      "THE STATEMENT SAYING \"{TEXT}\" IS LABELED {LABEL}.\n",
      "{NAME}", name), "{LABEL}", label), "{TEXT}", text);
  std::string expected = crlf(replaceAll(replaceAll(replaceAll(
      "#include <windows.h>\n#include <stdio.h>\n#include <stdlib.h>\n\nint m[2817];\n\n"
      "class {NAME}_Function\n    {\n    public:\n        typedef int ({NAME}_Function::*f)();\n"
      "        int lv[1],_;\n        int execute();\n        int func_{LABEL}();\n   };\n\n"
      "int {NAME}();\n\n"
      "\nint {NAME}()\n{\n    {NAME}_Function* f = new {NAME}_Function;\n"
      "    int result = f->execute();\n    delete f;\n    return result;\n}\n\n"
      "int {NAME}_Function::execute()\n{\n"
      "    int i=0;\n    n:\n    if(!func_{LABEL}()[i])\n    goto m;\n"
      "    if((this->*func_{LABEL}()[i])())\n    goto a;\n    i++;\n    goto n;\n"
      "    a:\n    i = punk_{LABEL}()[i];\n    goto n;\n    m:\n    return 0;\n}\n\n"
      "int {NAME}_Function::func_{LABEL}()\n{\n    return printf(\"%s\",\"{TEXT}\");\n}\n\n"
      "\nint main(int argc,char*argv[])\n{\n   return MAIN();\n}\n",
      "{NAME}", name), "{LABEL}", label), "{TEXT}", text));

  Generated g = generate(source);
  EXPECT_EQ(g.result.status, 0) << g.result.err;
  EXPECT_TRUE(g.result.out == "END OF CODE: \"\n\"\r\n(compile step)\n") << g.result.out.substr(0, 200);
  EXPECT_TRUE(g.acpp == expected) << firstDifference(expected, g.acpp);
}

// Chunks far beyond the 10240-byte buffer: a CALLING and a STATING of
// thousands of items, a dispatch table of thousands of entries and a text of
// 30000 bytes. The file is still exactly the text the pieces make.
TEST(GeneratorLongText, ChunksLongerThanTheBufferAreWrittenWhole) {
  constexpr int kItems = 3000;
  std::string arguments, argumentText, labels, labelCalls, comingFrom, goingFrom, funcEntries,
      punkEntries;
  for (int i = 0; i < kItems; ++i) {
    std::string n = std::to_string(i);
    arguments += " NOT " + n;
    argumentText = (i ? "lv[" + n + "]," : "lv[0]") + argumentText;
    labels += (i ? ", S" : "S") + n;
    labelCalls = "func_S" + n + "()" + (i ? "," : "") + labelCalls;
    comingFrom += (i ? ", G" : "G") + n;
    goingFrom += "THE STATEMENT GOING FROM STATE TO " + n + " IS LABELED G" + n + ".\n";
  }
  // The table lists the last label written first.
  for (int i = kItems; i-- > 0;) {
    funcEntries += "func_STATE,";
    punkEntries += std::to_string(i) + ",";
  }
  std::string text(30000, 't');

  std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "IT USES " + std::to_string(kItems) + " LOCAL VARIABLES.\n"
      "THE STATEMENT CALLING MAIN" + arguments + " IS LABELED CALL.\n"
      "THE STATEMENT STATING " + labels + " IS LABELED STATE.\n"
      "THE STATEMENT SAYING \"" + text + "\" IS LABELED TEXT.\n" +
      goingFrom +
      "THE STATEMENT COMING FROM " + comingFrom + " IS LABELED BODY.\n";

  std::string members;
  for (int i = kItems; i-- > 0;) members += "        int func_G" + std::to_string(i) + "();\n";
  std::string goingMethods;
  for (int i = kItems; i-- > 0;)
    goingMethods += "int MAIN_Function::func_G" + std::to_string(i) + "()\n{\n    return " +
                    std::to_string(i) + ";\n}\n\n";
  std::string expected = crlf(
      "#include <windows.h>\n#include <stdio.h>\n#include <stdlib.h>\n\nint m[2817];\n\n"
      "class MAIN_Function\n    {\n    public:\n        typedef int (MAIN_Function::*f)();\n"
      "        int lv[" + std::to_string(kItems + 1) + "],_;\n        int execute();\n"
      "        f* func_BODY();\n        int* punk_BODY();\n" + members +
      "        int func_TEXT();\n        int func_STATE();\n        int func_CALL();\n"
      "   };\n\nint MAIN();\n\n"
      "\nint MAIN()\n{\n    MAIN_Function* f = new MAIN_Function;\n"
      "    int result = f->execute();\n    delete f;\n    return result;\n}\n\n"
      "int MAIN_Function::execute()\n{\n"
      "    int i=0;\n    n:\n    if(!func_BODY()[i])\n    goto m;\n"
      "    if((this->*func_BODY()[i])())\n    goto a;\n    i++;\n    goto n;\n"
      "    a:\n    i = punk_BODY()[i];\n    goto n;\n    m:\n    return 0;\n}\n\n"
      "MAIN_Function::f* MAIN_Function::func_BODY()\n{\n    static f c[] = { " + funcEntries +
      "0};\n    return c;\n}\n\n"
      "int* MAIN_Function::punk_BODY()\n{\n    static int c[] = { " + punkEntries +
      "0};\n    return c;\n}\n\n" +
      goingMethods +
      "int MAIN_Function::func_TEXT()\n{\n    return printf(\"%s\",\"" + text + "\");\n}\n\n"
      "int MAIN_Function::func_STATE()\n{\n    return " + labelCalls + ";\n}\n\n"
      "int MAIN_Function::func_CALL()\n{\n    return MAIN(" + argumentText + ");\n}\n\n"
      "\nint main(int argc,char*argv[])\n{\n   return MAIN();\n}\n");

  Generated g = generate(source);
  EXPECT_EQ(g.result.status, 0) << g.result.err;
  EXPECT_TRUE(g.result.out == "END OF CODE: \"\n\"\r\n(compile step)\n") << g.result.out.substr(0, 200);
  EXPECT_TRUE(g.acpp == expected) << firstDifference(expected, g.acpp);
}

}  // namespace
