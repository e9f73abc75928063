// A source refused for its mark: when its bytes look like text in another
// encoding, standard error tells which and gives the one command that
// converts it. The command is pasted into a shell, so it is run here too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/encoding_hint.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// Runs a bash script in `dir`, `args` its $0, $1 and so on.
RunResult runBash(const ScratchDir& dir, const std::string& script, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {"-c", script});
  return testing_support::run("/bin/bash", args, dir.path());
}

// A program with letters beyond ASCII and beyond the 16-bit range.
const std::string kText =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
    "THE STATEMENT SAYING \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\" IS LABELED S.\n";

std::string utf16be(std::string_view utf8, bool withMark) {
  std::string bytes = utf16le(utf8, withMark);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// The same program in Latin-1 and in Windows-1252, which has the
// typographic quotes and the euro sign, and the UTF-8 that each converts to.
const std::string kLatinText =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
    "THE STATEMENT SAYING \"caf\xC3\xA9 na\xC3\xAFve \xC3\x97 \xC3\xBF\" IS LABELED S.\n";
const std::string kLatinBytes =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
    "THE STATEMENT SAYING \"caf\xE9 na\xEFve \xD7 \xFF\" IS LABELED S.\n";
const std::string kWindowsText =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
    "THE STATEMENT SAYING \"\xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC\" IS LABELED S.\n";
const std::string kWindowsBytes =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
    "THE STATEMENT SAYING \"\x93" "caf\xE9\x94 \x80\" IS LABELED S.\n";

struct HintCase {
  const char* name;
  std::string bytes;
  std::string fileHint;    // for prog.qnt; empty: no hint
  std::string streamHint;  // for the same bytes read from /dev/stdin
  std::string text = kText;  // what the hint's command converts the bytes to, as UTF-8
  bool converts = true;      // the hint is a command to run
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class EncodingHintTest : public ::testing::TestWithParam<HintCase> {};

// What follows "with: " or "through: " up to the line end.
std::string commandOf(const std::string& hint) {
  size_t at = hint.find(": (printf");
  return hint.substr(at + 2, hint.size() - at - 3);
}

TEST_P(EncodingHintTest, TellsTheEncodingAndHowToConvertIt) {
  const HintCase& c = GetParam();
  ScratchDir dir;
  writeFile(dir / "prog.qnt", c.bytes);

  RunResult fromFile = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"prog.qnt"}, dir.path());
  EXPECT_EQ(fromFile.out, "ERROR 0, 'prog.qnt' is not UTF-16LE encoded\n");
  EXPECT_EQ(fromFile.err, c.fileHint);
  EXPECT_EQ(fromFile.status, 1);

  RunResult fromStream = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"/dev/stdin"}, dir.path(), c.bytes);
  EXPECT_EQ(fromStream.out, "ERROR 0, '/dev/stdin' is not UTF-16LE encoded\n");
  EXPECT_EQ(fromStream.err, c.streamHint);
  EXPECT_EQ(fromStream.status, 1);

  // The same file through /dev/stdin: the name would read the terminal once
  // pasted, so the hint is the filter.
  RunResult redirected = runBash(dir, "exec \"$0\" /dev/stdin < prog.qnt", {QUENTHAL_NOCOMPILE_EXE});
  EXPECT_EQ(redirected.out, fromStream.out);
  EXPECT_EQ(redirected.err, c.streamHint);

  if (c.fileHint.empty() || !c.converts) return;
  // The commands make the program that quenthal reads.
  RunResult converted = runBash(dir, commandOf(fromFile.err));
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(readFile(dir / "prog-utf16.qnt"), utf16le(c.text));
  converted = runBash(dir, commandOf(fromStream.err) + " < prog.qnt > piped.qnt");
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(readFile(dir / "piped.qnt"), utf16le(c.text));
  RunResult loaded = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"piped.qnt"}, dir.path());
  EXPECT_TRUE(loaded.out.starts_with("END OF CODE: ")) << loaded.out;
}

// clang-format off
const HintCase kHints[] = {
  {"Utf8", kText,
   "hint: prog.qnt looks like UTF-8 text; convert it with: (printf '\\xff\\xfe'; iconv -f UTF-8 -t UTF-16LE prog.qnt) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like UTF-8 text; pipe it through: (printf '\\xff\\xfe'; iconv -f UTF-8 -t UTF-16LE)\n"},
  {"Utf8WithMark", "\xEF\xBB\xBF" + kText,
   "hint: prog.qnt looks like UTF-8 text with a byte-order mark; convert it with: (printf '\\xff\\xfe'; tail -c +4 prog.qnt | iconv -f UTF-8 -t UTF-16LE) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like UTF-8 text with a byte-order mark; pipe it through: (printf '\\xff\\xfe'; tail -c +4 | iconv -f UTF-8 -t UTF-16LE)\n"},
  {"Utf16leWithoutMark", utf16le(kText, false),
   "hint: prog.qnt looks like UTF-16LE text without its byte-order mark; convert it with: (printf '\\xff\\xfe'; cat prog.qnt) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like UTF-16LE text without its byte-order mark; pipe it through: (printf '\\xff\\xfe'; cat)\n"},
  {"Utf16beWithMark", utf16be(kText, true),
   "hint: prog.qnt looks like UTF-16BE text; convert it with: (printf '\\xff\\xfe'; iconv -f UTF-16 -t UTF-16LE prog.qnt) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like UTF-16BE text; pipe it through: (printf '\\xff\\xfe'; iconv -f UTF-16 -t UTF-16LE)\n"},
  {"Utf16beWithoutMark", utf16be(kText, false),
   "hint: prog.qnt looks like UTF-16BE text without a byte-order mark; convert it with: (printf '\\xff\\xfe'; iconv -f UTF-16BE -t UTF-16LE prog.qnt) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like UTF-16BE text without a byte-order mark; pipe it through: (printf '\\xff\\xfe'; iconv -f UTF-16BE -t UTF-16LE)\n"},
  {"Latin1", kLatinBytes,
   "hint: prog.qnt looks like Latin-1 text; convert it with: (printf '\\xff\\xfe'; iconv -f LATIN1 -t UTF-16LE prog.qnt) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like Latin-1 text; pipe it through: (printf '\\xff\\xfe'; iconv -f LATIN1 -t UTF-16LE)\n",
   kLatinText},
  {"Windows1252", kWindowsBytes,
   "hint: prog.qnt looks like Windows-1252 text; convert it with: (printf '\\xff\\xfe'; iconv -f WINDOWS-1252 -t UTF-16LE prog.qnt) > prog-utf16.qnt\n",
   "hint: /dev/stdin looks like Windows-1252 text; pipe it through: (printf '\\xff\\xfe'; iconv -f WINDOWS-1252 -t UTF-16LE)\n",
   kWindowsText},
  // Nothing at all is told as such.
  {"Empty", "",
   "hint: prog.qnt is empty: a source is UTF-16LE text that begins with the bytes FF FE\n",
   "hint: /dev/stdin is empty: a source is UTF-16LE text that begins with the bytes FF FE\n", "", false},
  // Nothing that we can tell for text gets a hint.
  {"OneByte",               "\xFF", "", ""},
  {"BinaryJunk",            std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "", ""},
  {"InvalidUtf8",           "MAIN \xC3\x28 IS", "", ""},
  {"OverlongUtf8",          "MAIN \xC0\xAF", "", ""},
  {"Utf8SurrogateHalf",     "MAIN \xED\xA0\x80", "", ""},
  {"ControlCharacters",     "MAIN\x01\x02\x03", "", ""},
  {"Utf16OfOddLength",      std::string("M\0A\0I", 5), "", ""},
  {"Utf16LoneSurrogate",    std::string("M\0\0\xD8" "A\0", 6), "", ""},
  {"Utf16FewZeroHighBytes", std::string("M\0AIN IS", 8), "", ""},
  {"Utf32",                 std::string("M\0\0\0A\0\0\0", 8), "", ""},
  {"BigEndianMarkThenJunk", std::string("\xFE\xFF\0\x01", 4), "", ""},
  // Any bytes are Latin-1: without a byte past ASCII beside a letter, or
  // with one that Windows-1252 leaves undefined, nothing tells it for text.
  {"HighByteBetweenSigns",  "MAIN (\xE9) IS", "", ""},
  {"HighBytesAlone",        "\xE9\xFF", "", ""},
  {"UndefinedInWindows1252", "MAIN IS caf\xE9 \x81", "", ""},
  {"Latin1ControlCharacter", "MAIN IS caf\xE9\x01", "", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EncodingHint, EncodingHintTest, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return std::string(info.param.name); });

// File names go into the command as single shell words that the shell reads
// back to the very bytes; a name that begins with "-" is no option.
TEST(EncodingHint, FileNamesAreShellWords) {
  struct Case {
    std::string name, word;
  };
  // clang-format off
  const Case cases[] = {
    {"prog.qnt",              "prog.qnt"},
    {"dir/sub-1/p_2+x@y%z=w:v,u.qnt", "dir/sub-1/p_2+x@y%z=w:v,u.qnt"},
    {"",                      "''"},
    {"my prog.qnt",           "'my prog.qnt'"},
    {"it's.qnt",              "'it'\\''s.qnt'"},
    {"-n.qnt",                "./-n.qnt"},
    {"-it's",                 "'./-it'\\''s'"},
    {"$(touch x); `touch y` \"z\" *.qnt", "'$(touch x); `touch y` \"z\" *.qnt'"},
    {"line\nbreak \xE9\xFF.qnt", "'line\nbreak \xE9\xFF.qnt'"},
  };
  // clang-format on
  ScratchDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(driver::shellWord(c.name), c.word) << c.name;
    RunResult r = runBash(dir, "printf %s " + c.word);
    std::string expected = c.name.starts_with('-') ? "./" + c.name : c.name;
    EXPECT_EQ(r.out, expected) << c.name;
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "the shell ran part of a name";
}

// The converted copy lies beside the source, named after it; a name that a
// shell would run stays a name.
TEST(EncodingHint, ConvertedCopyLiesBesideTheSource) {
  const std::string shellName = "it's $(touch run1) `touch run2`; touch run3.txt";
  // clang-format off
  const std::pair<std::string, std::string> sources[] = {
    {"prog",                  "prog-utf16.qnt"},
    {"notes.v2/prog.txt",     "notes.v2/prog-utf16.qnt"},
    {"notes.v2/.hidden",      "notes.v2/.hidden-utf16.qnt"},
    {"-prog.qnt",             "-prog-utf16.qnt"},
    {shellName,               "it's $(touch run1) `touch run2`; touch run3-utf16.qnt"},
  };
  // clang-format on
  for (const auto& [source, copy] : sources) {
    ScratchDir dir;
    fs::create_directory(dir / "notes.v2");
    writeFile(dir / source, kText);
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {source}, dir.path());
    ASSERT_TRUE(r.err.starts_with("hint: " + source + " looks like UTF-8 text; convert it with: "))
        << r.err;
    RunResult converted = runBash(dir, commandOf(r.err));
    ASSERT_EQ(converted.status, 0) << source << ": " << converted.err;
    EXPECT_EQ(readFile(dir / copy), utf16le(kText)) << source;
    for (const char* name : {"run1", "run2", "run3"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

}  // namespace
