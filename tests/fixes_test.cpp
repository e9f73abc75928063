// The fixes a message carries: each is the exact edit that mends the one
// mistake it is told for. Applied, the message is gone and the source reads
// clean; where the compiler cannot be sure of the mend, it offers none.

#include <gtest/gtest.h>

#include <string>

#include "frontend/analysis.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

using testing_support::utf16;

// A program that is clean, in three lines; each case changes one of them.
constexpr const char* kMain = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
// The statement the program prints with, and the line a good many cases swap for one of their own.
// In the first table the swapped line still ends in the label HELLO, because kEntry goes from
// HELLO: with that label gone, a second message would be told and the mended source would not come
// out clean.
constexpr const char* kHello = "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n";
// Links the other lines: it goes from HELLO, which kHello bears, and bears ENTRY0, which kBody
// lists. A case that puts a statement GREET in between therefore keeps ENTRY0 as the label of its
// last line, so that kBody can stay as it is.
constexpr const char* kEntry = "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED ENTRY0.\n";
// Closes the chain: it lists ENTRY0 from kEntry and bears BODY, the label kMain implements.
// Renaming a label in one of these lines means renaming it in its neighbour too, and in the cases
// that spell the label out, such as BODDY and ENTRYO.
constexpr const char* kBody = "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";

// A second function, of a statement X.
constexpr const char* kShow =
    "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
    "THE STATEMENT SAYING \"x\" IS LABELED X.\nTHE STATEMENT GOING FROM X TO 1 IS LABELED X0.\n"
    "THE STATEMENT COMING FROM X0 IS LABELED SBODY.\n";

// Builds a source in a fixed order: the declaration of MAIN, its statement, its entry, its body,
// then whatever else a case needs, such as a second function. The parameters are std::string so
// that a case can pass a literal, one of the constants above or a joined string alike.
std::string program(std::string main, std::string hello, std::string entry, std::string body,
                    std::string more = "") {
  // Nothing is put between the pieces, so a piece has to bring its own line end. The case of a
  // full stop missing before a declaration depends on this: its body ends in a blank instead of a
  // newline, and the declaration of F then follows on the same line.
  return main + hello + entry + body + more;
}

// The result points into analysis.findings, so the Analysis has to outlive it and its findings
// must stay unchanged meanwhile. Callers that read the finding keep the Analysis in a named local.
// Given a temporary, the pointer would dangle once the full expression ends.
const frontend::Finding* findingSaying(const frontend::Analysis& analysis, const std::string& message) {
  // The first finding that contains the text wins, in the order the analysis lists them. The
  // search is a plain substring match that heeds case, so a short text may hit a different
  // finding: "calls X" would also match a message on a name that begins with X. An empty text
  // matches the first finding there is.
  for (const frontend::Finding& f : analysis.findings)
    if (f.message.find(message) != std::string::npos) return &f;
  // Null stands for a message not told. The tests use it both ways: as a failure when the faulty
  // source is analyzed, and as the wanted result once the fix is applied.
  return nullptr;
}

// Joins the findings into one text for failure output and for the check of the base program.
// Despite the name there is no filter by kind: whatever is in findings goes in, so an empty result
// means that the analysis found nothing at all.
std::string errorsOf(const frontend::Analysis& analysis) {
  std::string out;
  // The lines are joined with no separator added here; any line break has to come from findingLine
  // itself.
  for (const frontend::Finding& f : analysis.findings) out += frontend::findingLine(f);
  return out;
}

// The ground the fix cases stand on: their sources are built from these four lines, and many of
// them expect exactly this program as the mended text. If this test fails, look here first, since
// a finding in the base program would show up in the other tests as well.
TEST(Fixes, BaseProgramIsClean) {
  // Compares the text of the findings with "" instead of asking hasErrors(), for two reasons: a
  // finding that does not count as an error fails the test too, and a failure prints what was
  // found.
  EXPECT_EQ(errorsOf(frontend::analyzeSource(utf16(program(kMain, kHello, kEntry, kBody)))), "");
}

// One row of the tables in both tests. Rows are filled by position, and the last four fields have
// the same type, so two of them swapped would still compile and show up only as a failing case.
// The test for uncertain mends does not read title and mended, and its rows leave them empty.
struct Fixed {
  // Goes to SCOPED_TRACE and takes no part in the checks; it is what tells a failing row from the
  // others, so keep it distinct.
  const char* name;
  // Held as bytes, with typographic characters written as UTF-8 escapes, and turned into UTF-16
  // before it is analyzed.
  std::string source;   // one mistake
  // Matched by findingSaying as a substring, so it should be narrow enough to hit one message of
  // this source. In the first test it is used twice: it has to be found before the fix and be gone
  // after it.
  std::string message;  // part of the message told for it
  // Compared in full with fixTitle. A fix of several edits lists them in order, joined by a comma
  // and a blank: the case of single quotes expects two changes, one for the opening and one for
  // the closing quote. Quoted text is not escaped, so a double quote shows as three in a row.
  std::string title;    // what the fix says it does
  // Compared in full as well, so a fix that removes the message but disturbs a blank or a line end
  // elsewhere still fails.
  std::string mended;   // the source with the fix applied
};

// Takes a row through the full round: analyze the faulty source, find the message, check the fix's
// title, apply the fix, compare the text, then analyze the result anew. The last step is what
// shows that the edit leads to a source without errors, and not merely to the text expected.
TEST(Fixes, EachMendsItsMistakeAndTheMessageGoes) {
  const std::string kWord = "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n";
  // Numbers are expected as worked out in decimal: 0x41 is 4 * 16 + 1 = 65, 0XfF is 15 * 16 + 15 =
  // 255, and 0b1000001 is 64 + 1 = 65. Some rows settle which of two mends wins. With HELLO called
  // while a function HELLA is declared, the expected fix changes CALLING to STATING, as HELLO is a
  // label borne in the source; the near name HELLA is not offered. A new row needs exactly one
  // mistake, or the check for errors after mending fails.
  const Fixed kCases[] = {
      {"keyword misspelt", program(kMain, "THE STATEMENT SAYNG \"Hi\" IS LABELED HELLO.\n", kEntry, kBody),
       "found SAYNG", "change \"SAYNG\" to \"SAYING\"", program(kMain, kHello, kEntry, kBody)},
      {"keyword in small letters", program(kMain, "THE Statement SAYING \"Hi\" IS LABELED HELLO.\n", kEntry, kBody),
       "found Statement", "change \"Statement\" to \"STATEMENT\"", program(kMain, kHello, kEntry, kBody)},
      {"label misspelt", program(kMain, kHello, "THE STATEMENT GOING FROM HELO TO 1 IS LABELED ENTRY0.\n", kBody),
       "labeled HELO", "change \"HELO\" to \"HELLO\"", program(kMain, kHello, kEntry, kBody)},
      {"label listed misspelt", program(kMain, kHello, kEntry, "THE STATEMENT COMING FROM ENTRYO IS LABELED BODY.\n"),
       "lists ENTRYO", "change \"ENTRYO\" to \"ENTRY0\"", program(kMain, kHello, kEntry, kBody)},
      {"implemented label misspelt",
       program("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODDY.\n", kHello, kEntry, kBody),
       "implements BODDY", "change \"BODDY\" to \"BODY\"", program(kMain, kHello, kEntry, kBody)},
      {"function misspelt",
       program(kMain, "THE STATEMENT CALLING GRET IS LABELED HELLO.\n", kEntry, kBody,
               "GREET IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS GBODY.\n"
               "THE STATEMENT SAYING \"Hi\" IS LABELED G.\nTHE STATEMENT GOING FROM G TO 1 IS LABELED G0.\n"
               "THE STATEMENT COMING FROM G0 IS LABELED GBODY.\n"),
       "calls GRET", "change \"GRET\" to \"GREET\"",
       program(kMain, "THE STATEMENT CALLING GREET IS LABELED HELLO.\n", kEntry, kBody,
               "GREET IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS GBODY.\n"
               "THE STATEMENT SAYING \"Hi\" IS LABELED G.\nTHE STATEMENT GOING FROM G TO 1 IS LABELED G0.\n"
               "THE STATEMENT COMING FROM G0 IS LABELED GBODY.\n")},
      {"MAIN in small letters, and called so",
       program("Main IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n", kHello, kEntry, kBody,
               "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS FBODY.\n"
               "THE STATEMENT CALLING Main IS LABELED C.\nTHE STATEMENT GOING FROM C TO 1 IS LABELED F0.\n"
               "THE STATEMENT COMING FROM F0 IS LABELED FBODY.\n"),
       "no function MAIN", "change \"Main\" to \"MAIN\", change \"Main\" to \"MAIN\"",
       program(kMain, kHello, kEntry, kBody,
               "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS FBODY.\n"
               "THE STATEMENT CALLING MAIN IS LABELED C.\nTHE STATEMENT GOING FROM C TO 1 IS LABELED F0.\n"
               "THE STATEMENT COMING FROM F0 IS LABELED FBODY.\n")},
      {"a statement called", program(kMain, kHello, "THE STATEMENT CALLING HELLO IS LABELED GREET.\n"
                                                   "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody),
       "calls HELLO", "change \"CALLING\" to \"STATING\"",
       program(kMain, kHello, "THE STATEMENT STATING HELLO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody)},
      {"a function stated",
       program(kMain, kHello, "THE STATEMENT STATING SHOW IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody,
               "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
               "THE STATEMENT SAYING \"x\" IS LABELED X.\nTHE STATEMENT GOING FROM X TO 1 IS LABELED X0.\n"
               "THE STATEMENT COMING FROM X0 IS LABELED SBODY.\n"),
       "states SHOW", "change \"STATING\" to \"CALLING\"",
       program(kMain, kHello, "THE STATEMENT CALLING SHOW IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody,
               "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
               "THE STATEMENT SAYING \"x\" IS LABELED X.\nTHE STATEMENT GOING FROM X TO 1 IS LABELED X0.\n"
               "THE STATEMENT COMING FROM X0 IS LABELED SBODY.\n")},
      {"a label stated misspelt",
       program(kMain, kHello, "THE STATEMENT STATING HELO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody),
       "states HELO", "change \"HELO\" to \"HELLO\"",
       program(kMain, kHello, "THE STATEMENT STATING HELLO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody)},
      {"a statement called, a function of a name like it declared",
       program(kMain, kHello, "THE STATEMENT CALLING HELLO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody,
               "HELLA IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS HBODY.\n"
               "THE STATEMENT COMING FROM HBODY IS LABELED HBODY.\n"),
       "calls HELLO", "change \"CALLING\" to \"STATING\"",
       program(kMain, kHello, "THE STATEMENT STATING HELLO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody,
               "HELLA IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS HBODY.\n"
               "THE STATEMENT COMING FROM HBODY IS LABELED HBODY.\n")},
      {"full stop missing", program(kMain, "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO\n", kEntry, kBody),
       "expected . after HELLO", "insert \".\"", program(kMain, kHello, kEntry, kBody)},
      {"full stop missing before a declaration",
       program(kMain, kHello, kEntry, "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY ",
               "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS FBODY.\n"
               "THE STATEMENT SAYING \"F\" IS LABELED S.\nTHE STATEMENT GOING FROM S TO 1 IS LABELED F0.\n"
               "THE STATEMENT COMING FROM F0 IS LABELED FBODY.\n"),
       "expected . after BODY", "insert \".\"",
       program(kMain, kHello, kEntry, "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY. ",
               "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS FBODY.\n"
               "THE STATEMENT SAYING \"F\" IS LABELED S.\nTHE STATEMENT GOING FROM S TO 1 IS LABELED F0.\n"
               "THE STATEMENT COMING FROM F0 IS LABELED FBODY.\n")},
      {"THE left out", program(kMain, "STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n", kEntry, kBody),
       "THE is missing in front of STATEMENT", "insert \"THE \"", program(kMain, kHello, kEntry, kBody)},
      {"IT left out", program(kMain, "USES 2 LOCAL VARIABLES.\n" + std::string(kHello), kEntry, kBody),
       "IT is missing in front of USES", "insert \"IT \"",
       program(kMain, "IT USES 2 LOCAL VARIABLES.\n" + std::string(kHello), kEntry, kBody)},
      {"IS left out", program(kMain, "THE STATEMENT SAYING \"Hi\" LABELED HELLO.\n", kEntry, kBody),
       "found LABELED", "insert \"IS \"", program(kMain, kHello, kEntry, kBody)},
      {"TO left out", program(kMain, kHello, "THE STATEMENT GOING FROM HELLO 1 IS LABELED ENTRY0.\n", kBody),
       "expected TO after HELLO", "insert \"TO \"", program(kMain, kHello, kEntry, kBody)},
      {"typographic quotes",
       program(kMain, "THE STATEMENT SAYING \xE2\x80\x9CHi\xE2\x80\x9D IS LABELED HELLO.\n", kEntry, kBody),
       "left double quotation mark", "change \"\xE2\x80\x9C\" to \"\"\", change \"\xE2\x80\x9D\" to \"\"\"",
       program(kMain, kHello, kEntry, kBody)},
      {"single quotes", program(kMain, "THE STATEMENT SAYING 'Hi' IS LABELED HELLO.\n", kEntry, kBody),
       "found '", "change \"'\" to \"\"\", change \"'\" to \"\"\"", program(kMain, kHello, kEntry, kBody)},
      {"a typographic quote opening a plain one",
       program(kMain, "THE STATEMENT SAYING \xC2\xABHi\" IS LABELED HELLO.\n", kEntry, kBody),
       "left-pointing double angle", "change \"\xC2\xAB\" to \"\"\"", program(kMain, kHello, kEntry, kBody)},
      {"<> for not equal",
       program(kMain, "THE STATEMENT IGNORED IS <> 2 IS LABELED HELLO.\n", kEntry, kBody),
       "<> is no operator", "change \"<>\" to \"!=\"", program(kMain, "THE STATEMENT IGNORED IS != 2 IS LABELED HELLO.\n", kEntry, kBody)},
      {"=< for less or equal", program(kMain, "THE STATEMENT IGNORED IS =< 2 IS LABELED HELLO.\n", kEntry, kBody),
       "=< is no operator", "change \"=<\" to \"<=\"",
       program(kMain, "THE STATEMENT IGNORED IS <= 2 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a typographic not-equal sign",
       program(kMain, "THE STATEMENT IGNORED IS \xE2\x89\xA0 2 IS LABELED HELLO.\n", kEntry, kBody),
       "\xE2\x89\xA0 is no operator", "change \"\xE2\x89\xA0\" to \"!=\"",
       program(kMain, "THE STATEMENT IGNORED IS != 2 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a minus sign for -", program(kMain, "THE STATEMENT IGNORED IS \xE2\x88\x92" "1 IS LABELED HELLO.\n", kEntry, kBody),
       "is no operator: - subtracts", "change \"\xE2\x88\x92\" to \"-\"",
       program(kMain, "THE STATEMENT IGNORED IS -1 IS LABELED HELLO.\n", kEntry, kBody)},
      {":= for assigning", program(kMain, "THE STATEMENT IGNORED IS := 2 IS LABELED HELLO.\n", kEntry, kBody),
       ":= is no operator", "change \":=\" to \"NOT\"",
       program(kMain, "THE STATEMENT IGNORED IS NOT 2 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a hexadecimal number", program(kMain, "THE STATEMENT SAYING 0x41 AS CHAR IS LABELED HELLO.\n", kEntry, kBody),
       "numbers are decimal: write 65", "change \"0x41\" to \"65\"",
       program(kMain, "THE STATEMENT SAYING 65 AS CHAR IS LABELED HELLO.\n", kEntry, kBody)},
      {"a hexadecimal number where an operator goes",
       program(kMain, "THE STATEMENT IGNORED IS + 0XfF IS LABELED HELLO.\n", kEntry, kBody),
       "numbers are decimal: write 255", "change \"0XfF\" to \"255\"",
       program(kMain, "THE STATEMENT IGNORED IS + 255 IS LABELED HELLO.\n", kEntry, kBody)},
      {"an assignment without NOT", program(kMain, "THE STATEMENT IGNORED IS NOTHING IS LABELED HELLO.\n", kEntry, kBody),
       "IS NOT assigns", "insert \"NOT \"",
       program(kMain, "THE STATEMENT IGNORED IS NOT NOTHING IS LABELED HELLO.\n", kEntry, kBody)},
      {"THAT left out", program(kMain, "THE STATEMENT RETURNS 0 IS LABELED HELLO.\n", kEntry, kBody),
       "THAT is missing in front of RETURNS", "insert \"THAT \"",
       program(kMain, "THE STATEMENT THAT RETURNS 0 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a statement of another language", program(kMain, "THE STATEMENT RETURN 0 IS LABELED HELLO.\n", kEntry, kBody),
       "RETURN is no statement", "change \"RETURN\" to \"THAT RETURNS\"",
       program(kMain, "THE STATEMENT THAT RETURNS 0 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a word for an operator", program(kMain, "THE STATEMENT IGNORED IS mod 15 IS LABELED HELLO.\n", kEntry, kBody),
       "mod is no operator", "change \"mod\" to \"%\"",
       program(kMain, "THE STATEMENT IGNORED IS % 15 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a character in single quotes",
       program(kMain, "THE STATEMENT SAYING 'A' AS CHAR IS LABELED HELLO.\n", kEntry, kBody),
       "write 65 for 'A'", "change \"'A'\" to \"65\"",
       program(kMain, "THE STATEMENT SAYING 65 AS CHAR IS LABELED HELLO.\n", kEntry, kBody)},
      {"digits in groups", program(kMain, "THE STATEMENT SAYING 1_000 IS LABELED HELLO.\n", kEntry, kBody),
       "write 1000", "change \"1_000\" to \"1000\"",
       program(kMain, "THE STATEMENT SAYING 1000 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a binary number", program(kMain, "THE STATEMENT SAYING 0b1000001 AS CHAR IS LABELED HELLO.\n", kEntry, kBody),
       "numbers are decimal: write 65", "change \"0b1000001\" to \"65\"",
       program(kMain, "THE STATEMENT SAYING 65 AS CHAR IS LABELED HELLO.\n", kEntry, kBody)},
      {"the accumulator by its name in prose",
       program(kMain, "THE STATEMENT SAYING ACCUMULATOR IS LABELED HELLO.\n", kEntry, kBody),
       "ACCUMULATOR is no operand", "change \"ACCUMULATOR\" to \"IGNORED\"",
       program(kMain, "THE STATEMENT SAYING IGNORED IS LABELED HELLO.\n", kEntry, kBody)},
      {"a slot by its name in prose", program(kMain, "THE STATEMENT IGNORED IS + slot 0 IS LABELED HELLO.\n", kEntry, kBody),
       "slot is no operand", "change \"slot\" to \"NOT\"",
       program(kMain, "THE STATEMENT IGNORED IS + NOT 0 IS LABELED HELLO.\n", kEntry, kBody)},
      {"an operator split by a blank", program(kMain, "THE STATEMENT IGNORED IS < = 2 IS LABELED HELLO.\n", kEntry, kBody),
       "found =", "remove \" \"", program(kMain, "THE STATEMENT IGNORED IS <= 2 IS LABELED HELLO.\n", kEntry, kBody)},
      {"a , behind a list's last label",
       program(kMain, kHello, kEntry, "THE STATEMENT COMING FROM ENTRY0, IS LABELED BODY.\n"), "found LABELED",
       "remove \",\"", program(kMain, kHello, kEntry, kBody)},
      {"a no-break space", program(kMain, "THE STATEMENT SAYING \"Hi\" IS\xC2\xA0LABELED HELLO.\n", kEntry, kBody),
       "no-break space", "change \"\xC2\xA0\" to \" \"", program(kMain, kHello, kEntry, kBody)},
  };
  for (const Fixed& c : kCases) {
    // The trace lasts until the end of this pass, so it names the row in the failure below that
    // skips ahead as well as in the later checks.
    SCOPED_TRACE(c.name);
    // Kept in a variable because the fix is read against it: fixTitle and applyFix both take the
    // source beside the fix, and it has to be the very text that was analyzed.
    std::u16string source = utf16(c.source);
    // Has to stay alive until the fix is applied, since told points into its findings. The second
    // analysis therefore gets a variable of its own instead of overwriting this one.
    frontend::Analysis analysis = frontend::analyzeSource(source);
    const frontend::Finding* told = findingSaying(analysis, c.message);
    // The null test must come first, as the second half reads through the pointer. A message not
    // told and a message told without a fix end in the same failure; the findings printed with it
    // show which of the two it was.
    if (!told || told->fix.empty()) {
      // Records the failure without leaving the test. A fatal assertion here would return from the
      // function and leave the remaining rows untried.
      ADD_FAILURE() << "no fix in: " << errorsOf(analysis);
      continue;
    }
    EXPECT_EQ(frontend::fixTitle(source, told->fix), c.title);
    // With TO left out, for example, the edit inserts "TO " in front of the 1, and HELLO 1 becomes
    // HELLO TO 1. For the split operator it takes out the blank, and < = 2 becomes <= 2.
    std::u16string mended = frontend::applyFix(source, told->fix);
    // Turned back into UTF-8 to compare with the row's bytes, which also lets a failure print both
    // texts readably.
    EXPECT_EQ(platform::toUtf8(mended), c.mended);
    frontend::Analysis again = frontend::analyzeSource(mended);
    // Looks for the message itself, whatever its kind, while the next check asks about errors of
    // any wording. Together they catch a fix that does not cure its own mistake and one that
    // brings in another.
    EXPECT_EQ(findingSaying(again, c.message), nullptr);
    // Less strict than the check of the base program: a finding that hasErrors() does not count
    // would pass here. The text after << is built only when the check fails.
    EXPECT_FALSE(again.hasErrors()) << errorsOf(again);
  }
}

// Where the item holds a second mistake, or no mend is certain, the
// message comes without a fix: a fix that trades one error for the next is
// none.
TEST(Fixes, NoneWhereTheMendIsUncertain) {
  // Several rows are the counterpart of one that does get a fix. A missing full stop is mended
  // when an item follows, but not when the next word is WORLD, which begins none. 0x41 has a
  // decimal form to offer, whereas 0x1FFFFFFFF is 2^33 - 1 = 8589934591, above the 32-bit limit of
  // 4294967295. Typographic quotes with IS missing too would still be in error after the quotes
  // were changed. SHOW is implemented although SHOWW is a label close to it, yet SHOW names a
  // function, so the likeness is not taken for a misspelling.
  const Fixed kCases[] = {
      {"two mistakes in one item",
       program(kMain, "THE STATEMENT SAYING \xE2\x80\x9CHi\xE2\x80\x9D LABELED HELLO.\n", kEntry, kBody),
       "left double quotation mark", "", ""},
      {"a keyword misspelt and a full stop missing",
       program(kMain, "THE STATEMENT SAYNG \"Hi\" IS LABELED HELLO\n", kEntry, kBody), "found SAYNG", "", ""},
      {"a label like none", program(kMain, kHello, "THE STATEMENT GOING FROM QQQQQQ TO 1 IS LABELED ENTRY0.\n", kBody),
       "labeled QQQQQQ", "", ""},
      {"the next words begin no item", program(kMain, "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO WORLD.\n", kEntry, kBody),
       "expected . after HELLO", "", ""},
      {"a statement called with arguments",
       program(kMain, kHello, "THE STATEMENT CALLING HELLO 1 IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody),
       "calls HELLO", "", ""},
      {"a function stated among others",
       program(kMain, kHello, "THE STATEMENT STATING SHOW, HELLO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody,
               "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
               "THE STATEMENT SAYING \"x\" IS LABELED X.\nTHE STATEMENT GOING FROM X TO 1 IS LABELED X0.\n"
               "THE STATEMENT COMING FROM X0 IS LABELED SBODY.\n"),
       "states SHOW", "", ""},
      {"a statement of another function called",
       program(kMain, kHello, "THE STATEMENT CALLING X IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody, kShow),
       "calls X", "", ""},
      {"a table called: stating it runs nothing either",
       program(kMain, kHello, "THE STATEMENT CALLING BODY IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody),
       "calls BODY", "", ""},
      {"a function of parameters stated",
       program(kMain, kHello, "THE STATEMENT STATING TWO IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody,
               "TWO IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS TBODY.\nIT USES 1 LOCAL VARIABLE.\n"
               "THE STATEMENT COMING FROM TBODY IS LABELED TBODY.\n"),
       "states TWO", "", ""},
      {"a function gone from", program(kMain, kHello, "THE STATEMENT GOING FROM SHOW TO 1 IS LABELED ENTRY0.\n",
                                       kBody, kShow),
       "goes from SHOW", "", ""},
      {"a function implemented, a label like it borne",
       program("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SHOW.\n", kHello, kEntry,
               "THE STATEMENT COMING FROM ENTRY0 IS LABELED SHOWW.\n", kShow),
       "implements SHOW", "", ""},
      {"a text not closed", program(kMain, "THE STATEMENT SAYING \"Hi IS LABELED HELLO.\n", kEntry, kBody),
       "no closing", "", ""},
      {"a number too large to be one", program(kMain, "THE STATEMENT SAYING 0x1FFFFFFFF AS CHAR IS LABELED HELLO.\n",
                                               kEntry, kBody),
       "0x1FFFFFFFF is past 32 bits", "", ""},
      {"+= for adding", program(kMain, "THE STATEMENT NOT 0 IS += 1 IS LABELED HELLO.\n", kEntry, kBody),
       "+= is no operator", "", ""},
      {"a fraction", program(kMain, "THE STATEMENT SAYING 1.5 IS LABELED HELLO.\n", kEntry, kBody), "numbers are whole",
       "", ""},
      {"a call written with parentheses",
       program(kMain, kHello, "THE STATEMENT CALLING SHOW(2, 1) IS LABELED GREET.\n"
                              "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n", kBody),
       "CALLING SHOW 1 2", "", ""},
      {"a label after TO", program(kMain, kHello, "THE STATEMENT GOING FROM HELLO TO HELLO IS LABELED ENTRY0.\n", kBody),
       "TO takes the entry number", "", ""},
      {"two things said", program(kMain, "THE STATEMENT SAYING \"Hi\" + \"you\" IS LABELED HELLO.\n", kEntry, kBody),
       "a SAYING prints one thing", "", ""},
      {"a label of two words", program(kMain, "THE STATEMENT SAYING \"Hi\" IS LABELED HEL LO.\n", kEntry, kBody),
       "expected . after HEL", "", ""},
  };
  // Shorter than the loop above: with no fix expected there is nothing to apply and no second
  // analysis.
  for (const Fixed& c : kCases) {
    SCOPED_TRACE(c.name);
    frontend::Analysis analysis = frontend::analyzeSource(utf16(c.source));
    // The message has to be there even though the fix must not be. Without this lookup a row whose
    // mistake went unnoticed would pass, having no fix either.
    const frontend::Finding* told = findingSaying(analysis, c.message);
    // Checked apart from the fix, unlike in the first test, because here an empty fix is the
    // wanted result and a missing message is still a failure.
    if (!told) {
      ADD_FAILURE() << "not told: " << errorsOf(analysis);
      continue;
    }
    // The title of the unwanted fix is the failure text, so the log shows which edit was offered.
    // GoogleTest evaluates what follows << only on failure, so fixTitle and the second conversion
    // to UTF-16 do not run for a row that passes.
    EXPECT_TRUE(told->fix.empty()) << frontend::fixTitle(utf16(c.source), told->fix);
  }
}

}  // namespace
