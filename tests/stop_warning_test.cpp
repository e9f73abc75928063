// Where the parse stopped: the warning on standard error that names the line
// and column of the first unit of the unparsed rest that is not a blank.

#include <gtest/gtest.h>

#include "frontend/stop_warning.h"
#include "test_support.h"

namespace {

using testing_support::utf16;

constexpr std::string_view kMessage = ": warning: the source cannot be read past this point\n";

// "@" in a case's text marks where the rest begins; it is not part of the text.
struct Case {
  const char* name;
  std::string text;
  std::string expected;  // "" or "FILE:LINE:COLUMN" + the message + the line + the caret line
};

std::string warning(std::string_view where, std::string_view line, std::string_view caret) {
  return std::string(where) + std::string(kMessage) + std::string(line) + "\n" + std::string(caret) + "\n";
}

TEST(StopWarning, NamesTheFirstUnitOfTheRestThatIsNotABlank) {
  const Case cases[] = {
      {"empty rest", "A.@", ""},
      {"only blanks", "A.@ \t\r\n\xE0\xB4\x80\xE0\xB5\xBF \n", ""},
      {"first unit of the text", "@X", warning("f.qnt:1:1", "X", "^")},
      {"blank lines in front", "A.@\n\n   THE X\nB", warning("f.qnt:3:4", "   THE X", "   ^")},
      {"CR before the line feed", "A.@\r\n  BAD\r\nNEXT", warning("f.qnt:2:3", "  BAD", "  ^")},
      {"last line without line feed", "A.\n@B", warning("f.qnt:2:1", "B", "^")},
      {"tab stays a tab under it", "A. @\tBAD", warning("f.qnt:1:5", "A. \tBAD", "   \t^")},
      // The report line stops at U+0000 and shows only blanks; the warning
      // still tells that the parse stopped there.
      {"U+0000", std::string("A.@  \0tail\nnext", 15), warning("f.qnt:1:5", "A.  \xE2\x90\x80tail", "    ^")},
      {"form feed is no blank", "A.@\fX", warning("f.qnt:1:3", "A.\xE2\x90\x8CX", "  ^")},
      // A C1 control, as its escape, and the caret under the column behind it.
      {"C1 control in front", "\xC2\x9B\xC2\x85@X\xC2\x9C",
       warning("f.qnt:1:3", "<U+009B><U+0085>X<U+009C>", std::string(16, ' ') + "^")},
      // Columns count UTF-16 units; the caret line has one blank per character.
      {"surrogate pair in front", "\"\xF0\x9F\x98\x80\"@X", warning("f.qnt:1:5", "\"\xF0\x9F\x98\x80\"X", "   ^")},
      {"non-ASCII in front", "\xC3\xA9@X", warning("f.qnt:1:2", "\xC3\xA9X", " ^")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t marker = c.text.find('@');
    ASSERT_NE(marker, std::string::npos);
    std::string text = c.text.substr(0, marker) + c.text.substr(marker + 1);
    std::u16string units = utf16(text);
    size_t restOffset = utf16(text.substr(0, marker)).size();
    EXPECT_EQ(frontend::stopWarning("f.qnt", units, restOffset), c.expected);
  }
}

TEST(StopWarning, PrintsTheFileNameAsItsBytes) {
  std::string name = "d\xE9j\xE0/x.qnt";  // not UTF-8
  EXPECT_EQ(frontend::stopWarning(name, u"X", 0), warning(name + ":1:1", "X", "^"));
}

// A very long line is shown around the column, as in every other message:
// a source of one long line does not come back whole on standard error.
TEST(StopWarning, CutsAVeryLongLineAroundTheColumn) {
  std::u16string text = u"A.\n" + std::u16string(200000, u'X') + u"\nB";
  std::string out = frontend::stopWarning("f.qnt", text, 3 + 100000);
  std::string where = "f.qnt:2:100001";
  ASSERT_EQ(out.substr(0, where.size()), where);
  EXPECT_EQ(out, warning(where, "..." + std::string(1000, 'X') + "...", std::string(503, ' ') + "^"));
}

// The whole road: QUENTHAL prints the report line on standard output and the
// warning on standard error, and still builds what it parsed.
TEST(StopWarning, QuenthalShowsWhereASyntaxErrorStopsTheParse) {
  testing_support::ScratchDir dir;
  const std::string broken = "THE STATEMENT IGNORED IS NOTHING IS LABELED BROKEN.";
  testing_support::writeFile(dir / "bad.qnt", testing_support::utf16le(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"ok\" IS LABELED OK.\n"
      "THE STATEMENT GOING FROM OK TO 1 IS LABELED ENTRY0.\n"
      "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n"
      "  " + broken + "\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"));
  auto result = testing_support::run(testing_support::quenthalExe(), {"bad.qnt"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "END OF CODE: \"\n  " + broken +
                            "\nTHE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n\"\r\n");
  EXPECT_EQ(result.err, warning("bad.qnt:5:3", "  " + broken, "  ^"));
  EXPECT_EQ(testing_support::run(dir / "a", {}, dir.path()).out, "ok");
}

}  // namespace
