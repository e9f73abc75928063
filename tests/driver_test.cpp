// The built quenthal run as a user runs it: its command line, the loading of
// the source file, the exact console lines and the exit status.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::writeFile;

constexpr const char* kUsage = "USAGE: QUENTHAL [/O] FILENAME";

struct DriverCase {
  const char* name;
  std::vector<std::string> args;
  const char* fileName;  // a file written before the run, or nullptr
  std::string content;
  std::string out;  // the whole of standard output
  int status;
};

class DriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverTest, PrintsExactLinesAndStatus) {
  const DriverCase& c = GetParam();
  ScratchDir dir;
  if (c.fileName) writeFile(dir / c.fileName, c.content);
  RunResult r = testing_support::run(quenthalExe(), c.args, dir.path());
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_FALSE(fs::exists(dir / "A.CPP")) << "nothing is generated when the load fails";
}

const std::string kNotUtf16 = " is not UTF-16LE encoded\n";

// clang-format off
const DriverCase kCases[] = {
  {"NoArguments",          {},                 nullptr, "", kUsage, 0},
  {"OnlyCheerOption",      {"/O"},             nullptr, "", kUsage, 0},
  {"CheerOptionTwice",     {"/O", "/O"},       nullptr, "", kUsage, 0},
  {"LowerCaseOIsFileName", {"/o"},             nullptr, "", "ERROR 2, unable to open file '/o'\n", 1},
  {"DashOIsFileName",      {"-O", "/O"},       nullptr, "", "ERROR 2, unable to open file '-O'\n", 1},
  {"MissingFile",          {"missing.qnt"},    nullptr, "", "ERROR 2, unable to open file 'missing.qnt'\n", 1},
  {"LastFileNameWins",     {"first.qnt", "/O", "x.qnt"}, "x.qnt", "", "ERROR 0, 'x.qnt'" + kNotUtf16, 1},
  {"EmptyFile",            {"e.qnt"},          "e.qnt", "", "ERROR 0, 'e.qnt'" + kNotUtf16, 1},
  {"OneByteFile",          {"b.qnt"},          "b.qnt", "\xFF", "ERROR 0, 'b.qnt'" + kNotUtf16, 1},
  {"Utf8Mark",             {"u.qnt"},          "u.qnt", "\xEF\xBB\xBF" "F", "ERROR 0, 'u.qnt'" + kNotUtf16, 1},
  {"BigEndianMark",        {"be.qnt"},         "be.qnt", std::string("\xFE\xFF\0F", 4), "ERROR 0, 'be.qnt'" + kNotUtf16, 1},
  {"NoMark",               {"n.qnt"},          "n.qnt", std::string("F\0", 2), "ERROR 0, 'n.qnt'" + kNotUtf16, 1},
  {"NameWithQuotesAndSpaces", {"it's a $x;.qnt"}, nullptr, "", "ERROR 2, unable to open file 'it's a $x;.qnt'\n", 1},
  {"NameBytesPrintedAsGiven", {"caf\xE9.qnt"}, nullptr, "", "ERROR 2, unable to open file 'caf\xE9.qnt'\n", 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Driver, DriverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Driver, SourceThatIsADirectoryCannotBeRead) {
  ScratchDir dir;
  fs::create_directory(dir / "src.qnt");
  RunResult r = testing_support::run(quenthalExe(), {"src.qnt"}, dir.path());
  EXPECT_EQ(r.out, "ERROR 21, unable to read file 'src.qnt'\n");
  EXPECT_EQ(r.status, 1);
}

// A file of just the mark has an empty text: the parse reports an empty rest,
// and A.CPP is still written (with no functions, as the empty_program case
// shows) and compiled; the compile fails for want of MAIN.
TEST(Driver, MarkOnlyStillGeneratesAndCompiles) {
  ScratchDir dir;
  writeFile(dir / "m.qnt", "\xFF\xFE");
  RunResult r = testing_support::run(quenthalExe(), {"m.qnt"}, dir.path());
  EXPECT_EQ(r.out, "END OF CODE: \"\"\r\n");
  EXPECT_EQ(readFile(dir / "A.CPP"), readFile(testing_support::testsDir() / "cases" / "empty_program.acpp"));
  EXPECT_NE(r.err.find("MAIN"), std::string::npos) << "the compiler names what is missing: " << r.err;
  EXPECT_EQ(r.status, 1) << "a failed compile is a failed run";
}

TEST(Driver, OddLastByteIsIgnored) {
  ScratchDir dir;
  writeFile(dir / "o.qnt", std::string("\xFF\xFE" "A\0" "B", 5));
  RunResult r = testing_support::run(quenthalExe(), {"o.qnt"}, dir.path());
  EXPECT_EQ(r.out, "END OF CODE: \"A\"\r\n");
}

}  // namespace
