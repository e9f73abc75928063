// The mistakes people make when they write a source: each item that cannot
// be read is one error at the word where reading failed, with a note for
// what was meant where one is close, and nothing that follows from what
// could not be read. The program is not built.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/analysis.h"
#include "frontend/syntax_errors.h"
#include "test_support.h"

namespace {

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::utf16;
using testing_support::utf16le;
using testing_support::writeFile;

// One row of a table of faulty sources. Both table tests treat a row alike: the source is written
// as p.qnt into a fresh folder, the QUENTHAL whose compile step is a marker line runs there, and
// its whole standard error must equal told. A new row therefore needs the complete output worked
// out by hand: position, message, source line, caret line and any note, each ending in a line
// feed.
struct Mistake {
  // Goes to SCOPED_TRACE, so a failed check inside the loop says which row it belongs to. It has
  // no part in the run itself.
  const char* name;
  // A std::string and not a pointer to a literal, because several rows are put together at run
  // time, from shared lines or from a long word such as 100 times X.
  std::string source;  // UTF-8, given to QUENTHAL as UTF-16LE
  // Columns count UTF-16 units from 1, while the caret line counts the characters shown. In the
  // row with C1 controls LABELLED is unit 30, so 29 units stand in front; two of them are shown as
  // escapes of 8 characters each, which gives 27 + 16 = 43 blanks before the caret. A note at the
  // error's own position shows no source line again; a note at another position brings its own
  // line and caret.
  std::string told;    // all of standard error
};

// The report line and A.CPP are what the parse gives, as ever; only the
// messages, the status and the build tell the mistake.
TEST(SyntaxErrors, EachMistakeIsToldAtItsWord) {
  const Mistake kMistakes[] = {
      {"misspelt keyword",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMNT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:5: error: expected STATEMENT after THE, found STATEMNT\n"
         "THE STATEMNT SAYING \"world\" IS LABELED WORLD.\n"
         "    ^\n"
         "p.qnt:2:5: note: did you mean STATEMENT\n"},
      {"doubled letter",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELLED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:33: error: expected LABELED after IS, found LABELLED\n"
         "THE STATEMENT SAYING \"world\" IS LABELLED WORLD.\n"
         "                                ^\n"
         "p.qnt:2:33: note: did you mean LABELED\n"},
      {"lower-case item",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "the statement saying \"world\" is labeled WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:1: error: expected a function declaration, IT USES or THE STATEMENT after ., found the\n"
         "the statement saying \"world\" is labeled WORLD.\n"
         "^\n"
         "p.qnt:2:1: note: did you mean THE\n"},
      {"lower-case statement keyword",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT saying \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:15: error: expected a statement after STATEMENT, found saying\n"
         "THE STATEMENT saying \"world\" IS LABELED WORLD.\n"
         "              ^\n"
         "p.qnt:2:15: note: did you mean SAYING\n"},
      {"missing full stop",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:46: error: expected . after WORLD, found THE\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD\n"
         "                                             ^\n"},
      {"unclosed text",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
         "THE STATEMENT SAYING \"world IS LABELED WORLD.\n",
         "p.qnt:4:22: error: the text after SAYING has no closing \"\n"
         "THE STATEMENT SAYING \"world IS LABELED WORLD.\n"
         "                     ^\n"},
      {"single quotes",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING 'world' IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:22: error: expected an operand or \" after SAYING, found '\n"
         "THE STATEMENT SAYING 'world' IS LABELED WORLD.\n"
         "                     ^\n"
         "p.qnt:2:22: note: a text stands between double quotes \"\n"},
      {"typographic quotes",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \xE2\x80\x9Cworld\xE2\x80\x9D IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:22: error: expected an operand or \" after SAYING, found left double quotation mark U+201C\n"
         "THE STATEMENT SAYING \xE2\x80\x9Cworld\xE2\x80\x9D IS LABELED WORLD.\n"
         "                     ^\n"
         "p.qnt:2:22: note: a text stands between plain double quotes \" (U+0022)\n"},
      {"no-break space",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS\xC2\xA0LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:32: error: expected LABELED after IS, found no-break space U+00A0\n"
         "THE STATEMENT SAYING \"world\" IS\xC2\xA0LABELED WORLD.\n"
         "                               ^\n"
         "p.qnt:2:32: note: only spaces, tabs and line breaks separate words; retype the blank\n"},
      // Two sources joined by cat: the second one's mark stands inside.
      {"second byte-order mark",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
         "\xEF\xBB\xBFTHE STATEMENT SAYING \"world\" IS LABELED WORLD.\n",
         "p.qnt:4:1: error: expected a function declaration, IT USES or THE STATEMENT after ., found zero width "
         "no-break space U+FEFF\n"
         "\xEF\xBB\xBFTHE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "^\n"
         "p.qnt:4:1: note: U+FEFF here is a second byte-order mark, as files joined by cat leave one at the start of "
         "each; delete it\n"},
      {"trailing comma",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0, IS LABELED BODY.\n",
         "p.qnt:4:34: error: expected , or IS after IS, found LABELED\n"
         "THE STATEMENT COMING FROM E0, IS LABELED BODY.\n"
         "                                 ^\n"
         "p.qnt:4:29: note: the , in front makes IS one more label; a list has no , at its end\n"
         "THE STATEMENT COMING FROM E0, IS LABELED BODY.\n"
         "                            ^\n"},
      {"= for IS NOT",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT IGNORED IS = 3 IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:26: error: expected NOT, <=, <, >=, >, !=, ==, +, -, *, / or % after IS, found =\n"
         "THE STATEMENT IGNORED IS = 3 IS LABELED WORLD.\n"
         "                         ^\n"
         "p.qnt:2:26: note: IS NOT assigns; == compares\n"},
      {"operator split",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT IGNORED IS < = 3 IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:28: error: expected an operand after <, found =\n"
         "THE STATEMENT IGNORED IS < = 3 IS LABELED WORLD.\n"
         "                           ^\n"
         "p.qnt:2:28: note: an operator is written without blanks inside: <=\n"},
      {"AS without CHAR",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING 65 AS IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:28: error: expected CHAR after AS, found IS\n"
         "THE STATEMENT SAYING 65 AS IS LABELED WORLD.\n"
         "                           ^\n"},
      {"number left of IS",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT 3 IS NOT IGNORED IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:15: error: expected a statement after STATEMENT, found 3\n"
         "THE STATEMENT 3 IS NOT IGNORED IS LABELED WORLD.\n"
         "              ^\n"
         "p.qnt:2:15: note: a number cannot be assigned to: the left of IS is IGNORED, NOT n, NOTHING or ANYTHING\n"},
      {"negative number",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT IGNORED IS NOT -1 IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:30: error: expected an operand after NOT, found -\n"
         "THE STATEMENT IGNORED IS NOT -1 IS LABELED WORLD.\n"
         "                             ^\n"
         "p.qnt:2:30: note: a number has no sign; subtract in a statement of its own\n"},
      {"comment line",
         "# says hello\n"
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:1: error: expected a function declaration, IT USES or THE STATEMENT, found #\n"
         "# says hello\n"
         "^\n"
         "p.qnt:1:1: note: the language has no comments\n"},
      {"underscore in a label",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WOR_LD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:44: error: expected . after WOR, found _\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WOR_LD.\n"
         "                                           ^\n"
         "p.qnt:2:44: note: a name or label is letters and digits only; _ cannot stand in one\n"},
      {"underscore in a function name",
         "PRINT_LINE IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS PB.\n"
         "THE STATEMENT SAYING 1 IS LABELED PB.\n"
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:6: error: expected IS after PRINT, found _\n"
         "PRINT_LINE IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS PB.\n"
         "     ^\n"
         "p.qnt:1:6: note: a name or label is letters and digits only; _ cannot stand in one\n"},
      {"typo on the last line",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
         "THE STATEMENT GOING FORM WORLD TO 1 IS LABELED E0.\n",
         "p.qnt:4:21: error: expected FROM after GOING, found FORM\n"
         "THE STATEMENT GOING FORM WORLD TO 1 IS LABELED E0.\n"
         "                    ^\n"
         "p.qnt:4:21: note: did you mean FROM\n"},
      {"label near another",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED NEWLINE.\n"
         "THE STATEMENT STATING NEWLNE IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:3:23: error: in function MAIN, statement WORLD states NEWLNE, but no statement of MAIN is labeled NEWLNE\n"
         "THE STATEMENT STATING NEWLNE IS LABELED WORLD.\n"
         "                      ^\n"
         "p.qnt:2:41: note: did you mean NEWLINE, declared here\n"
         "THE STATEMENT SAYING \"world\" IS LABELED NEWLINE.\n"
         "                                        ^\n"},
      {"function in another case",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT CALLING HELLO IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
         "Hello IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS HB.\n"
         "THE STATEMENT SAYING 1 IS LABELED HS.\n"
         "THE STATEMENT GOING FROM HS TO 1 IS LABELED HE.\n"
         "THE STATEMENT COMING FROM HE IS LABELED HB.\n",
         "p.qnt:2:23: error: in function MAIN, statement WORLD calls HELLO, but no function HELLO is declared\n"
         "THE STATEMENT CALLING HELLO IS LABELED WORLD.\n"
         "                      ^\n"
         "p.qnt:5:1: note: did you mean Hello, declared here\n"
         "Hello IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS HB.\n"
         "^\n"},
      {"unreadable declaration of MAIN",
         "MAIN IS A FUNCTON OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:11: error: expected FUNCTION after A, found FUNCTON\n"
         "MAIN IS A FUNCTON OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "          ^\n"
         "p.qnt:1:11: note: did you mean FUNCTION\n"},
      {"implemented label near another",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODDY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:53: error: function MAIN implements BODDY, but no statement of MAIN is labeled BODDY\n"
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODDY.\n"
         "                                                    ^\n"
         "p.qnt:4:41: note: did you mean BODY, declared here\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
         "                                        ^\n"},
      {"every item told",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMNT SAYING \"a\" IS LABELED A.\n"
         "THE STATEMENT SAYING \"world\" IS LABELLED WORLD.\n"
         "THE STATEMENT SAYING \"b\" IS LABELED B\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:5: error: expected STATEMENT after THE, found STATEMNT\n"
         "THE STATEMNT SAYING \"a\" IS LABELED A.\n"
         "    ^\n"
         "p.qnt:2:5: note: did you mean STATEMENT\n"
         "p.qnt:3:33: error: expected LABELED after IS, found LABELLED\n"
         "THE STATEMENT SAYING \"world\" IS LABELLED WORLD.\n"
         "                                ^\n"
         "p.qnt:3:33: note: did you mean LABELED\n"
         "p.qnt:4:38: error: expected . after B, found THE\n"
         "THE STATEMENT SAYING \"b\" IS LABELED B\n"
         "                                     ^\n"},
      {"item before any function",
         "IT USES 2 LOCAL VARIABLES.\n"
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"world\" IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:1: error: this item stands before any function declaration, so it belongs to no function\n"
         "IT USES 2 LOCAL VARIABLES.\n"
         "^\n"},
      // A long word is quoted by its start, in a line short of the cut.
      {"long word where a statement stands",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT " + std::string(100, 'X') + " IS LABELED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:15: error: expected a statement after STATEMENT, found " + std::string(64, 'X') + "...\n"
         "THE STATEMENT " + std::string(100, 'X') + " IS LABELED WORLD.\n" +
         std::string(14, ' ') + "^\n"},
      // C1 controls in the line are shown as escapes, the caret behind them.
      {"C1 controls in front of the word",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"\u009B\u0085\" IS LABELLED WORLD.\n"
         "THE STATEMENT GOING FROM WORLD TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:30: error: expected LABELED after IS, found LABELLED\n"
         "THE STATEMENT SAYING \"<U+009B><U+0085>\" IS LABELLED WORLD.\n" +
         std::string(43, ' ') + "^\n"
         "p.qnt:2:30: note: did you mean LABELED\n"},
  };
  // The checks in the loop are EXPECTs, so one wrong row does not keep the rows behind it from
  // being run and reported.
  for (const Mistake& m : kMistakes) {
    // Lives until the end of this turn of the loop, so it covers the checks below for this row and
    // no other.
    SCOPED_TRACE(m.name);
    // A new folder for each row, removed when the turn ends. Were it shared, an A.CPP left by the
    // row before would satisfy the check that the file exists.
    ScratchDir dir;
    writeFile(dir / "p.qnt", utf16le(m.source));
    // The source is given by its bare name with the scratch folder as working folder. That is why
    // the messages begin with p.qnt and not with a temporary path that changes from run to run,
    // and why A.CPP is looked for in the same folder.
    testing_support::RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"p.qnt"}, dir.path());
    // The whole of standard error is compared, not a part of it, so an extra error that merely
    // follows from the unreadable item fails the row just as a missing note does.
    EXPECT_EQ(r.err, m.told);
    // Status 1 also tells that no random number was drawn: no draws are given here, and the
    // program would end with status 3 and one more line on standard error if one had been asked
    // for.
    EXPECT_EQ(r.status, 1);
    // The replaced compile step prints this marker on standard output when it is reached, so its
    // absence shows that the run ended before the build. The output is added to the failure
    // message because the report line stands there too.
    EXPECT_EQ(r.out.find("(compile step)"), std::string::npos) << r.out;
    // A.CPP is written even though the source has errors. The folder was empty except for p.qnt,
    // so the file can come from this run alone.
    EXPECT_TRUE(std::filesystem::exists(dir / "A.CPP"));
  }
}

// Mistakes whose cause is known are told by it, in a sentence, at the
// word a reader would point at: a habit of another language, a word of
// prose for an operand, a word left out or put first. Each is one error,
// with nothing that follows from it, and nothing is built.
TEST(SyntaxErrors, EachKnownCauseIsToldInASentence) {
  const std::string kMain = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
  // The dispatch part that makes a complete program of a row: BODY, which MAIN implements, comes
  // from E0, and E0 goes on from HELLO. The statement with the mistake is therefore labeled HELLO
  // as a rule. When it cannot be read, HELLO is left without a statement, and the row proves that
  // this is not told as a second error. Rows that need other labels, or a mistake inside these
  // lines, write out their own ending.
  const std::string kTail =
      "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  const std::string kShow =
      "SHOW IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS SHOWBODY.\n"
      "IT USES 1 LOCAL VARIABLE.\n"
      "THE STATEMENT SAYING NOT 1 IS LABELED SAYB.\n"
      "THE STATEMENT GOING FROM SAYB TO 1 IS LABELED S0.\n"
      "THE STATEMENT COMING FROM S0 IS LABELED SHOWBODY.\n";
  // Rows whose cause is recognised, so that most messages are a sentence in place of "expected
  // ..., found ...". Some sentences quote a corrected form worked out from the source: 0x41 is 4 *
  // 16 + 1 and gives "write 65", 1,000 gives 1000, and 'A' gives its number 65. A few rows at the
  // end, such as NONE for NO or a label of two words, keep the expected and found form, so both
  // kinds have to live side by side. When adding rows with byte escapes, end the literal after an
  // escape if a hexadecimal digit follows, since the escape would take that digit in.
  const Mistake kMistakes[] = {
      {"<> for not equal",
         kMain + "THE STATEMENT IGNORED IS <> 2 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:26: error: <> is no operator: != compares for not equal\n"
         "THE STATEMENT IGNORED IS <> 2 IS LABELED HELLO.\n"
         "                         ^\n"},
      {"=> for greater or equal",
         kMain + "THE STATEMENT NOT 0 IS => 10 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:24: error: => is no operator: >= compares for greater or equal\n"
         "THE STATEMENT NOT 0 IS => 10 IS LABELED HELLO.\n"
         "                       ^\n"},
      {"a typographic sign",
         kMain + "THE STATEMENT IGNORED IS \xE2\x89\xA4"" 9 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:26: error: \xE2\x89\xA4"" is no operator: <= compares for less or equal\n"
         "THE STATEMENT IGNORED IS \xE2\x89\xA4"" 9 IS LABELED HELLO.\n"
         "                         ^\n"},
      {"+= for adding",
         kMain + "THE STATEMENT IGNORED IS += 1 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:26: error: += is no operator: + adds, into the accumulator\n"
         "THE STATEMENT IGNORED IS += 1 IS LABELED HELLO.\n"
         "                         ^\n"},
      {"a word for an operator",
         kMain + "THE STATEMENT NOT 0 IS MOD 10 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:24: error: MOD is no operator: % takes the remainder\n"
         "THE STATEMENT NOT 0 IS MOD 10 IS LABELED HELLO.\n"
         "                       ^\n"},
      {"a character in single quotes",
         kMain + "THE STATEMENT SAYING 'A' AS CHAR IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:22: error: a character is written as its number: write 65 for 'A'\n"
         "THE STATEMENT SAYING 'A' AS CHAR IS LABELED HELLO.\n"
         "                     ^\n"},
      {"digits in groups",
         kMain + "THE STATEMENT IGNORED IS < 1,000 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:28: error: a number is written without separators: write 1000\n"
         "THE STATEMENT IGNORED IS < 1,000 IS LABELED HELLO.\n"
         "                           ^\n"},
      {"a number where a label goes",
         kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n"
         "THE STATEMENT GOING FROM 0 TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:3:26: error: a label goes here, and a label begins with a letter; 0 is a number\n"
         "THE STATEMENT GOING FROM 0 TO 1 IS LABELED E0.\n"
         "                         ^\n"},
      {"hexadecimal",
         kMain + "THE STATEMENT SAYING 0x41 AS CHAR IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:22: error: numbers are decimal: write 65\n"
         "THE STATEMENT SAYING 0x41 AS CHAR IS LABELED HELLO.\n"
         "                     ^\n"},
      {"binary count",
         "MAIN IS A FUNCTION OF 0b0 PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING 1 IS LABELED HELLO.\n"
         "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:23: error: numbers are decimal: write 0\n"
         "MAIN IS A FUNCTION OF 0b0 PARAMETERS THAT IMPLEMENTS BODY.\n"
         "                      ^\n"},
      {"fraction",
         kMain + "THE STATEMENT IGNORED IS * 1.5 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:28: error: numbers are whole: 1.5 has a fraction, and its . ends the item\n"
         "THE STATEMENT IGNORED IS * 1.5 IS LABELED HELLO.\n"
         "                           ^\n"},
      {"accumulator",
         kMain + "THE STATEMENT ACCUMULATOR IS + 1 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:15: error: ACCUMULATOR is no operand: the accumulator is written IGNORED\n"
         "THE STATEMENT ACCUMULATOR IS + 1 IS LABELED HELLO.\n"
         "              ^\n"},
      {"label after TO",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n"
         "THE STATEMENT THAT RETURNS 0 IS LABELED STEP.\n"
         "THE STATEMENT GOING FROM HELLO TO STEP IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:4:35: error: TO takes the entry number to go on at; STEP is a label\n"
         "THE STATEMENT GOING FROM HELLO TO STEP IS LABELED E0.\n"
         "                                  ^\n"},
      // A word in a sentence is quoted by its start, as in any message.
      {"a long label after TO",
         kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n"
         "THE STATEMENT GOING FROM HELLO TO " + std::string(100, 'X') + " IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:3:35: error: TO takes the entry number to go on at; " + std::string(64, 'X') + "... is a label\n"
         "THE STATEMENT GOING FROM HELLO TO " + std::string(100, 'X') + " IS LABELED E0.\n" +
         std::string(34, ' ') + "^\n"},
      {"text and number",
         kMain + "THE STATEMENT SAYING \"Total: \" NOT 0 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:32: error: a SAYING prints one thing: give each its own SAYING statement, and list them last to first in a STATING\n"
         "THE STATEMENT SAYING \"Total: \" NOT 0 IS LABELED HELLO.\n"
         "                               ^\n"},
      {"texts joined",
         kMain + "THE STATEMENT SAYING \"Hello, \" + \"world\" IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:32: error: a SAYING prints one thing: give each its own SAYING statement, and list them last to first in a STATING\n"
         "THE STATEMENT SAYING \"Hello, \" + \"world\" IS LABELED HELLO.\n"
         "                               ^\n"},
      {"call with parentheses",
         kMain + "THE STATEMENT CALLING SHOW(2, 1) IS LABELED HELLO.\n" + kTail + kShow,
         "p.qnt:2:27: error: arguments follow the name with blanks between, without parentheses or commas, the first parameter last: CALLING SHOW 1 2\n"
         "THE STATEMENT CALLING SHOW(2, 1) IS LABELED HELLO.\n"
         "                          ^\n"},
      // What follows the parentheses is no argument of theirs: no call is quoted.
      {"call with parentheses and more behind",
         kMain + "THE STATEMENT CALLING SHOW(2)(1) IS LABELED HELLO.\n" + kTail + kShow,
         "p.qnt:2:27: error: arguments follow the name with blanks between, without parentheses or commas, the first parameter last\n"
         "THE STATEMENT CALLING SHOW(2)(1) IS LABELED HELLO.\n"
         "                          ^\n"},
      {"call with commas",
         kMain + "THE STATEMENT CALLING SHOW 2, 1 IS LABELED HELLO.\n" + kTail + kShow,
         "p.qnt:2:29: error: arguments follow the name with blanks between, without parentheses or commas, the first parameter last\n"
         "THE STATEMENT CALLING SHOW 2, 1 IS LABELED HELLO.\n"
         "                            ^\n"},
      {"label left out",
         kMain + "THE STATEMENT SAYING \"Hi\".\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:26: error: a statement ends with its label: IS LABELED and a name are missing\n"
         "THE STATEMENT SAYING \"Hi\".\n"
         "                         ^\n"},
      // Told behind the statement, and the next line is read as the item it is.
      {"label and full stop left out",
         kMain + "THE STATEMENT THAT RETURNS 0\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:29: error: a statement ends with its label: IS LABELED and a name are missing\n"
         "THE STATEMENT THAT RETURNS 0\n"
         "                            ^\n"},
      {"label first",
         kMain + "HELLO: THE STATEMENT SAYING \"Hi\".\n" + kTail,
         "p.qnt:2:1: error: a statement's label comes at its end: THE STATEMENT ... IS LABELED HELLO\n"
         "HELLO: THE STATEMENT SAYING \"Hi\".\n"
         "^\n"},
      {"label on the line above",
         kMain + "HELLO:\n"
         "THE STATEMENT SAYING \"Hi\".\n" + kTail,
         "p.qnt:2:1: error: a statement's label comes at its end: THE STATEMENT ... IS LABELED HELLO\n"
         "HELLO:\n"
         "^\n"},
      {"label after STATEMENT",
         kMain + "THE STATEMENT LABELED HELLO SAYING \"Hi\".\n" + kTail,
         "p.qnt:2:15: error: a statement's label comes at its end: THE STATEMENT ... IS LABELED HELLO\n"
         "THE STATEMENT LABELED HELLO SAYING \"Hi\".\n"
         "              ^\n"},
      {"THAT left out",
         kMain + "THE STATEMENT RETURNS 0 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:15: error: THAT is missing in front of RETURNS\n"
         "THE STATEMENT RETURNS 0 IS LABELED HELLO.\n"
         "              ^\n"},
      {"a statement of another language",
         kMain + "THE STATEMENT PRINT \"Hi\" IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:15: error: PRINT is no statement: SAYING prints\n"
         "THE STATEMENT PRINT \"Hi\" IS LABELED HELLO.\n"
         "              ^\n"},
      {"control flow of another language",
         kMain + "THE STATEMENT IF NOT 0 IS == 1 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:15: error: IF is no statement: the language has none, since a function's dispatch table decides "
         "what runs next\n"
         "THE STATEMENT IF NOT 0 IS == 1 IS LABELED HELLO.\n"
         "              ^\n"},
      {"THE left out",
         kMain + "STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:1: error: THE is missing in front of STATEMENT\n"
         "STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n"
         "^\n"},
      {"keyword the front of a word",
         "MAIN IS A FUNCTION OF NONE PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING 1 IS LABELED HELLO.\n"
         "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:1:23: error: expected NO or a number after OF, found NONE\n"
         "MAIN IS A FUNCTION OF NONE PARAMETERS THAT IMPLEMENTS BODY.\n"
         "                      ^\n"},
      {"an assignment without NOT, which matches the front of NOTHING",
         kMain + "THE STATEMENT IGNORED IS NOTHING IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:26: error: IS NOT assigns: write IS NOT NOTHING\n"
         "THE STATEMENT IGNORED IS NOTHING IS LABELED HELLO.\n"
         "                         ^\n"},
      {"an assignment without NOT",
         kMain + "THE STATEMENT NOT 0 IS 5 IS LABELED HELLO.\n" + kTail,
         "p.qnt:2:24: error: IS NOT assigns: write IS NOT 5\n"
         "THE STATEMENT NOT 0 IS 5 IS LABELED HELLO.\n"
         "                       ^\n"},
      {"label of two words",
         "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED NEW LINE.\n"
         "THE STATEMENT GOING FROM NEWLINE TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:2:41: error: expected . after NEW, found LINE\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED NEW LINE.\n"
         "                                        ^\n"
         "p.qnt:2:41: note: a label is one word: write NEWLINE\n"},
      {"a label of two words where it is named",
         kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED NEWLINE.\n"
         "THE STATEMENT GOING FROM NEW LINE TO 1 IS LABELED E0.\n"
         "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
         "p.qnt:3:30: error: expected TO after NEW, found LINE\n"
         "THE STATEMENT GOING FROM NEW LINE TO 1 IS LABELED E0.\n"
         "                             ^\n"
         "p.qnt:3:30: note: a label is one word: write NEWLINE\n"},
      {"a letter past ASCII in MAIN's name",
         "M\xC3\x84IN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n" + kTail,
         "p.qnt:1:2: error: expected IS after M, found character U+00C4\n"
         "M\xC3\x84IN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
         " ^\n"
         "p.qnt:1:2: note: names, labels and keywords are ASCII letters and digits only; \xC3\x84 cannot stand in one\n"},
      {"letter past ASCII",
         kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED H\xC3\x89""LLO.\n" + kTail,
         "p.qnt:2:39: error: expected . after H, found character U+00C9\n"
         "THE STATEMENT SAYING \"Hi\" IS LABELED H\xC3\x89""LLO.\n"
         "                                      ^\n"
         "p.qnt:2:39: note: names, labels and keywords are ASCII letters and digits only; \xC3\x89"" cannot stand in one\n"},
  };
  // The same road as for the table above, with a count of the errors in addition and without the
  // check for A.CPP.
  for (const Mistake& m : kMistakes) {
    // Names the row in every failure of this turn, including that of the error count, which by
    // itself shows nothing but two numbers.
    SCOPED_TRACE(m.name);
    // Fresh for each row, so what an earlier run wrote cannot be found by this one.
    ScratchDir dir;
    // The UTF-8 of the row becomes UTF-16LE here. A sign such as U+2264 is three bytes in the
    // table but one unit in the file, and the columns in told count it as one.
    writeFile(dir / "p.qnt", utf16le(m.source));
    // Run inside the scratch folder with a relative name, for the sake of the p.qnt in front of
    // each expected position.
    testing_support::RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"p.qnt"}, dir.path());
    // Compared in full, so a wording changed in the program has to be changed in the rows that
    // quote it as well.
    EXPECT_EQ(r.err, m.told);
    // Counted from the output and not from the table. The comparison above would accept a row
    // whose told itself lists two errors; the count holds the table to its promise of one error
    // for each mistake.
    size_t errors = 0;
    // Looks for the text between a position and its message. Notes carry ": note: " there and are
    // not counted. Each search starts one character behind the last hit, and the loop ends at npos
    // before 1 could be added to it. A source line shown in the output that held this very text
    // would be counted too, so rows must not contain it.
    for (size_t at = r.err.find(": error: "); at != std::string::npos; at = r.err.find(": error: ", at + 1)) ++errors;
    // Exactly one: zero would mean that the mistake went untold, two that something which follows
    // from it was told as well.
    EXPECT_EQ(errors, 1u);
    // An error in the source gives status 1. Another status, such as the 3 for unexpected random
    // draws, would mean that the run ended for a different reason.
    EXPECT_EQ(r.status, 1);
    // As in the first table, the marker is missing because the run stops before the compile step.
    EXPECT_EQ(r.out.find("(compile step)"), std::string::npos) << r.out;
  }
}

// Checks the measure that tells whether a written word is close to a meant one. A dropped, added
// or changed letter costs 1, and so does a swap of two neighbours; a difference in case costs
// nothing. STTAEMNET for STATEMENT is two swaps, TA and NE, hence 2. What counts as close depends
// on the length of the words: two edits are accepted for STATEMENT, but GOING and COMING, also two
// edits apart, are expected to be not close at all.
TEST(SyntaxErrors, MistypingDistance) {
  // The value returned in place of a distance when two words are too far apart. It stands in the
  // distance column like a number, so the rows need no second field for it.
  constexpr size_t kNo = frontend::kNotClose;
  const struct {
    // Views are enough in this table because the rows are literals, which live as long as the
    // program. The order is that of the function's parameters, the written word first.
    std::u16string_view written, meant;
    // The number of edits, or kNo when the words are not to be taken for each other.
    size_t distance;
  } kCases[] = {
      {u"STATEMNT", u"STATEMENT", 1}, {u"LABELLED", u"LABELED", 1}, {u"FORM", u"FROM", 1},
      {u"saying", u"SAYING", 0},      {u"HELLO", u"Hello", 0},      {u"BODDY", u"BODY", 1},
      {u"NEWLNE", u"NEWLINE", 1},     {u"STTAEMNET", u"STATEMENT", 2},
      // Short words are close in case only; one edit turns any into another.
      {u"IF", u"IS", kNo},            {u"it", u"IT", 0},            {u"TH", u"THE", kNo},
      {u"BODY", u"BODY", 0},          {u"GOING", u"COMING", kNo},   {u"SAYING", u"STATING", kNo},
  };
  // The message on failure copies each UTF-16 unit into a char. That keeps the words readable
  // because this table holds ASCII letters alone; a row with other letters would print wrongly,
  // though its comparison would still hold.
  for (const auto& c : kCases)
    EXPECT_EQ(frontend::mistypingDistance(c.written, c.meant), c.distance)
        << std::string(c.written.begin(), c.written.end()) << " " << std::string(c.meant.begin(), c.meant.end());

  // Long names, edited at the start, in the middle and at the end: only the
  // diagonal's neighbourhood counts, so a name of 100,000 letters costs a
  // few cells a letter.
  const std::u16string body = [] {
    // Built once inside a lambda that is called on the spot, so that the finished name can be
    // const.
    std::u16string b;
    // Steps of 7 through 26 letters: A, H, O, V, then 28 % 26 = 2 gives C. As 7 and 26 share no
    // factor, all 26 letters come up before one repeats, and two neighbours are never equal. The
    // row that swaps two neighbours relies on this, since swapping equal letters would change
    // nothing and its distance would be 0. The largest product, 99,999 * 7, fits an int with ease.
    for (int i = 0; i < 100'000; ++i) b += static_cast<char16_t>(u'A' + (i * 7) % 26);
    // Holds 100,000 upper-case letters and no digit, so the 9 that some rows put in cannot match a
    // letter of the name by chance.
    return b;
  }();
  // Gives a copy of the name in which drop units from offset at are replaced by put. One helper
  // thus makes each kind of edit: (0, 1, 9) changes a letter, (middle, 1, nothing) drops one,
  // (end, 0, Q) adds one, and two units replaced by themselves in reverse order are a swap.
  auto edited = [&](size_t at, size_t drop, std::u16string_view put) {
    // The offset at + drop may equal the length, which gives an empty rest; this is what adding at
    // the end uses. Beyond the length substr throws std::out_of_range, so a row must not drop more
    // than is there.
    return body.substr(0, at) + std::u16string(put) + body.substr(at + drop);
  };
  // 50,000 and 100,000. Rows that need a second edit apply substr with these to the edited name,
  // whose length may already differ from end by the units added or dropped.
  const size_t middle = body.size() / 2, end = body.size();
  // Rows at both sides of the limit: up to two edits must be counted exactly, wherever they stand,
  // and three must give kNo. The row with two added and one dropped is the subtle one. Its text
  // has 100,001 units, just one more than the name, so the difference in length alone would make
  // it look close. The row with three changed letters has the very length of the name and is still
  // too far.
  const struct {
    // Printed on failure in place of the words, which are far too long to be shown.
    const char* name;
    // Owns its text, unlike the views of the short table: these words are made at run time, and a
    // view of the temporary that edited returns would dangle as soon as the row is built.
    std::u16string written;
    // For the row that drops two letters far apart: one goes at offset 10, which leaves 99,999
    // units, and cutting to end - 2 = 99,998 takes the last one, so 2.
    size_t distance;
  } kLong[] = {
      {"the same", body, 0},
      {"in lower case", [&] {
         // A copy, because the name itself is const and the rows below still need it unchanged.
         std::u16string lower = body;
         // Sets the bit in which the two cases of an ASCII letter differ: A is 0x41 and becomes
         // 0x61, a. This is right for letters only, which is all the name holds. The cast is
         // needed because the result of | is an int.
         for (char16_t& c : lower) c = static_cast<char16_t>(c | 0x20);
         // Differs from the name in each of its 100,000 units and must still give 0, so case must
         // not be charged as an edit however often it differs.
         return lower;
       }(), 0},
      {"changed at the start", edited(0, 1, u"9"), 1},
      {"dropped in the middle", edited(middle, 1, u""), 1},
      {"added at the end", edited(end, 0, u"Q"), 1},
      {"swapped in the middle", edited(middle, 2, std::u16string{body[middle + 1], body[middle]}), 1},
      {"two added at the start", edited(0, 0, u"QQ"), 2},
      {"two dropped, far apart", edited(10, 1, u"").substr(0, end - 2), 2},
      {"changed at both ends", edited(0, 1, u"9").substr(0, end - 1) + u"9", 2},
      {"three changed", edited(0, 1, u"9").substr(0, middle) + u"9" + body.substr(middle + 1, end - middle - 2) + u"9",
       kNo},
      {"three added", edited(middle, 0, u"QQQ"), kNo},
      {"two added, one dropped", edited(0, 0, u"QQ").substr(0, end + 1), kNo},
  };
  // All rows are measured against the same unedited name.
  for (const auto& c : kLong) {
    // The edited text in the place of the written word, the unedited name as the one meant.
    EXPECT_EQ(frontend::mistypingDistance(c.written, body), c.distance) << c.name;
    // Turned round, a dropped letter becomes an added one and the longer text comes second. The
    // distance must stay the same, so a measure that treats one of the two lengths in a special
    // way is caught here.
    EXPECT_EQ(frontend::mistypingDistance(body, c.written), c.distance) << c.name << ", turned round";
  }
}

// Checks how a message names what stands at a position. A run of letters and digits is quoted up
// to the next blank, and a visible sign such as _ as itself. What cannot be told by sight gets its
// code point, with a name for some: a no-break space would look like an ordinary one if it were
// quoted.
TEST(SyntaxErrors, WordAtNamesWhatLooksLikeNothing) {
  const struct {
    // A std::u16string because of U+0000. That row is made with an explicit length of 1; made from
    // a literal it would end at the zero and be empty, and so become the row for the end of the
    // source. The two must be told apart.
    std::u16string text;
    // What a message puts behind "found". The surrogate pair of U+1F600, two units in the text,
    // must come out as one character with one code point.
    std::string word;
  } kCases[] = {
      {u"STATEMNT SAYING", "STATEMNT"},
      {u"3X", "3X"},
      {u"_", "_"},
      {u"\u00A0", "no-break space U+00A0"},
      {u"\u201C", "left double quotation mark U+201C"},
      {u"\u3000", "ideographic space U+3000"},
      {u"\f", "form feed U+000C"},
      {std::u16string(1, u'\0'), "the character U+0000"},
      {u"\x1B", "control character U+001B"},
      {u"\U0001F600", "character U+1F600"},
      {u"", "the end of the source"},
  };
  // Offset 0 is asked for in each row, so the empty text is also the case of an offset equal to
  // the length, which must be answered and not read.
  for (const auto& c : kCases) EXPECT_EQ(frontend::wordAt(c.text, 0), c.word) << c.word;
}

// The findings of a text without files, as an editor asks for them: every
// item that cannot be read, and the analysis of all that can, here the
// call of a function declared behind the first unreadable item.
TEST(SyntaxErrors, AnalyzeSourceTellsEverySyntaxMistakeAndTheRest) {
  std::u16string text = utf16(
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT CALLING G 1 IS LABELED C.\n"
      "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
      "THE STATEMENT SAYING 1 IS LABELED X Y.\n"
      "G IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS GB.\n"
      "THE STATEMENT COMING FORM E0 IS LABELED GB.\n");
  // Called on the units directly: no file, no mark in front and no program run, so the findings
  // are seen as records before they become text for standard error.
  frontend::Analysis analysis = frontend::analyzeSource(text);
  // An ASSERT, since the lines below index three findings; with fewer of them the test has to stop
  // here. The exact number also rules out findings that merely follow from the two unreadable
  // items.
  ASSERT_EQ(analysis.findings.size(), 3u);
  EXPECT_EQ(analysis.findings[0].message,
            "in function MAIN, statement C calls G with 1 argument, but G takes 0 parameters");
  // The statement is readable up to its label X, so what is missing is the full stop, as in the
  // rows of the first table.
  EXPECT_EQ(analysis.findings[1].message, "expected . after X, found Y");
  // The last item of the text is unreadable too, and it is still told on its own, although an
  // error has already been found before it.
  EXPECT_EQ(analysis.findings[2].message, "expected FROM after COMING, found FORM");
  // A note is optional. The check must end the test when there is none, because the next line
  // reads through it.
  ASSERT_TRUE(analysis.findings[2].note);
  // The note is a record with a message of its own, without the position and the word "note" that
  // the printed form puts in front.
  EXPECT_EQ(analysis.findings[2].note->message, "did you mean FROM");
  // The summary must agree with the list: findings of this kind count as errors.
  EXPECT_TRUE(analysis.hasErrors());
}

// The parse takes the last item without a "." behind it, so that is no
// mistake; nor is a source that is read to its end.
TEST(SyntaxErrors, TheLastItemNeedsNoFullStop) {
  // The three ways a text can end: with a full stop and a line break, right behind the label, and
  // with blanks but no full stop. The first is the ordinary case and shows that the program is
  // free of findings to begin with.
  for (std::string end : {".\n", "", "\n  "}) {
    // The ending is joined directly to BODY, so with the empty one the label is the very last
    // thing in the text. The rest is a complete program, from MAIN through BODY and E0 to R, so a
    // finding could come from the ending alone.
    std::u16string text = utf16(
        "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
        "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
        "THE STATEMENT GOING FROM R TO 1 IS LABELED E0.\n"
        "THE STATEMENT COMING FROM E0 IS LABELED BODY" + end);
    // The whole list must be empty, so a mere warning about the ending would fail as well. The
    // ending is printed to tell the three turns apart.
    EXPECT_TRUE(frontend::analyzeSource(text).findings.empty()) << end;
  }
}

}  // namespace
