// Golden tests of the code generator. Each tests/cases/NAME.txt is a source
// program, kept as UTF-8 text and handed to quenthal as UTF-16LE with its
// mark; NAME.acpp is the A.CPP it must give (empty where none is written),
// NAME.out the bytes it must print, NAME.err, where there is one, what it
// must print on standard error (without one, nothing), and NAME.cpp, where
// there is one, the host program written from the same model (its units
// one after the other, each without the head that every unit has; none
// where the analysis tells an error). An optional NAME.args holds the arguments
// given in front of the file name. A difference shows as a line diff.
//
// With QUENTHAL_UPDATE_GOLDEN=1 the runner writes the expected files from
// what quenthal gives instead (and removes a NAME.err that has become
// empty): review the change with git diff.
//
// quenthal runs with its compile step replaced by a marker line, so NAME.out
// also shows that the compile step ran, and with its random source fixed
// (tests/support/quenthal_nocompile.cpp). Without "--draws=" in NAME.args no
// draw may be made at all, so every case without "/O" also shows that no
// random number is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/chunk_buffer.h"
#include "codegen/host_program.h"
#include "scaled_case.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::caseFile;
using testing_support::lineDiff;
using testing_support::piecesOf;
using testing_support::readFile;
using testing_support::run;
using testing_support::renamed;
using testing_support::ScaledCase;
using testing_support::ScratchDir;
using testing_support::StatementText;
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

struct Generated {
  testing_support::RunResult result;
  std::string acpp;
  std::string host;  // the units of the host program, in order
};

// Runs quenthal on `source` (UTF-8) in a fresh folder and takes A.CPP back.
Generated generate(std::string_view source, const std::vector<std::string>& argsBefore = {}) {
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le(source));
  fs::create_directory(dir / "host");
  std::vector<std::string> args = {"--keep-host", (dir / "host").string()};
  args.insert(args.end(), argsBefore.begin(), argsBefore.end());
  args.push_back("source.qnt");
  Generated g{run(kNoCompile, args, dir.path()), {}, {}};
  if (fs::exists(dir / "A.CPP")) g.acpp = readFile(dir / "A.CPP");
  // Each unit without the head that every unit of every program has.
  const std::string head = codegen::HostProgram::unitHead();
  for (int unit = 0; fs::exists(dir / "host" / ("u" + std::to_string(unit) + ".cpp")); ++unit) {
    std::string text = readFile(dir / "host" / ("u" + std::to_string(unit) + ".cpp"));
    EXPECT_TRUE(text.starts_with(head)) << "unit " << unit;
    if (text.starts_with(head)) text.erase(0, head.size());
    g.host += text;
  }
  return g;
}

bool updating() {
  const char* update = std::getenv("QUENTHAL_UPDATE_GOLDEN");
  return update && std::string_view(update) == "1";
}

// Holds `actual` against the expected file NAME + `extension`, or writes it
// there in update mode. An optional file that is absent expects nothing.
void expectCaseFile(const std::string& name, const std::string& extension, const std::string& actual,
                    bool optional = false) {
  fs::path path = casesDir() / (name + extension);
  if (updating()) {
    if (optional && actual.empty())
      fs::remove(path);
    else
      writeFile(path, actual);
    return;
  }
  std::string expected = optional && !fs::exists(path) ? std::string() : readFile(path);
  EXPECT_TRUE(actual == expected) << name << extension << " differs:\n" << lineDiff(expected, actual);
}

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, MatchesByteForByte) {
  const std::string& name = GetParam();
  Generated g = generate(readFile(casesDir() / (name + ".txt")), argsOf(name));
  // A case whose .err tells an error ends with status 1, without the
  // compile step; any other with 0.
  EXPECT_EQ(g.result.status, g.result.err.find(": error: ") == std::string::npos ? 0 : 1);
  expectCaseFile(name, ".out", g.result.out);
  expectCaseFile(name, ".err", g.result.err, true);
  expectCaseFile(name, ".acpp", g.acpp);
  expectCaseFile(name, ".cpp", g.host, true);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Names, labels and texts are written whole, however long: no formatting
// step cuts them at 1024 bytes. The program and its A.CPP are the golden
// case long_names' with its name QNAME, label QLABEL and text QTEXT
// replaced by long ones.
TEST(GeneratorLongText, NamesLabelsAndTextsLongerThan1024BytesAreWrittenWhole) {
  std::string name = "F" + std::string(1500, 'n');
  std::string label = "L" + std::string(1500, 'l');
  // Two and three bytes per character in A.CPP: 3000 bytes from 1500 units.
  std::string text;
  for (int i = 0; i < 500; ++i) text += "é€x";
  const std::vector<std::pair<std::string, std::string>> names = {
      {"QNAME", name}, {"QLABEL", label}, {"QTEXT", text}};
  std::string expected = renamed(caseFile("long_names", ".acpp"), names);

  // No sound program (the analysis tells why): A.CPP is written all the
  // same, and the compile step is not run.
  Generated g = generate(renamed(caseFile("long_names", ".txt"), names));
  EXPECT_EQ(g.result.status, 1) << g.result.err;
  EXPECT_NE(g.result.err.find(": error: "), std::string::npos);
  EXPECT_TRUE(g.result.out == "END OF CODE: \"\n\"\r\n") << g.result.out.substr(0, 200);
  EXPECT_TRUE(g.acpp == expected) << lineDiff(expected, g.acpp);
}

// A program of `locals` local variables, a CALLING of `items` arguments, a
// STATING of `items` labels, a text of `textSize` letters and a dispatch
// table of `items` entries, and the statements A.CPP must show of it.
std::string chunksProgram(int locals, int items, size_t textSize, std::vector<StatementText>& statements) {
  std::string arguments, argumentText, labels, labelCalls, comingFrom, goingFrom, funcEntries, punkEntries;
  for (int i = 0; i < items; ++i) {
    std::string n = std::to_string(i);
    arguments += " NOT " + n;
    labels += (i ? ", S" : "S") + n;
    comingFrom += (i ? ", G" : "G") + n;
    goingFrom += "THE STATEMENT GOING FROM STATE TO " + n + " IS LABELED G" + n + ".\n";
  }
  // Arguments, labels and the table's entries come last written first.
  for (int i = items; i-- > 0;) {
    std::string n = std::to_string(i), comma = i ? "," : "";
    argumentText += "lv[" + n + "]" + comma;
    labelCalls += "func_S" + n + "()" + comma;
    funcEntries += "func_STATE,";
    punkEntries += n + ",";
  }
  std::string text(textSize, 't');
  statements = {
      {"CALL", "MAIN(" + argumentText + ")"},
      {"STATE", labelCalls},
      {"TEXT", "printf(\"%s\",\"" + text + "\")"},
  };
  for (int i = 0; i < items; ++i) statements.push_back({"G" + std::to_string(i), std::to_string(i)});
  statements.push_back({"BODY", "", true, funcEntries, punkEntries});
  return "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "IT USES " + std::to_string(locals) + " LOCAL VARIABLES.\n"
         "THE STATEMENT CALLING MAIN" + arguments + " IS LABELED CALL.\n"
         "THE STATEMENT STATING " + labels + " IS LABELED STATE.\n"
         "THE STATEMENT SAYING \"" + text + "\" IS LABELED TEXT.\n" +
         goingFrom +
         "THE STATEMENT COMING FROM " + comingFrom + " IS LABELED BODY.\n";
}

// Chunks beyond the whole ChunkBuffer: a CALLING and a STATING of so many
// items, a dispatch table of so many entries and a text so long that each
// statement's text is larger than the buffer. The file is still exactly the
// text the pieces make: the golden case chunks_beyond_buffer, the same
// program (as many local variables) of 3 items and a text of 3 letters,
// scaled.
TEST(GeneratorLongText, ChunksLongerThanTheBufferAreWrittenWhole) {
  constexpr size_t kBuffer = codegen::ChunkBuffer::kCapacity;
  // Each item adds more than 8 bytes to its statement's text.
  constexpr int kItems = static_cast<int>(kBuffer / 8);
  std::vector<StatementText> small, statements;
  EXPECT_TRUE(caseFile("chunks_beyond_buffer", ".txt") == chunksProgram(kItems, 3, 3, small))
      << "chunks_beyond_buffer.txt is not the test's program";
  std::string source = chunksProgram(kItems, kItems, kBuffer + 1, statements);
  ASSERT_GT(statements[0].body.size(), kBuffer);
  ASSERT_GT(statements[1].body.size(), kBuffer);
  ASSERT_GT(statements.back().funcEntries.size(), kBuffer);
  std::string expected =
      ScaledCase(caseFile("chunks_beyond_buffer", ".acpp"), piecesOf(small)).scaled(piecesOf(statements));

  // No sound program (the analysis tells why): A.CPP is written all the
  // same, and the compile step is not run.
  Generated g = generate(source);
  EXPECT_EQ(g.result.status, 1) << g.result.err;
  EXPECT_NE(g.result.err.find(": error: "), std::string::npos);
  EXPECT_TRUE(g.result.out == "END OF CODE: \"\n\"\r\n") << g.result.out.substr(0, 200);
  EXPECT_TRUE(g.acpp == expected) << lineDiff(expected, g.acpp);
}

}  // namespace
