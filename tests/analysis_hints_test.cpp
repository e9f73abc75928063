// The causes that the analysis names beside its findings: a label written
// where a function is wanted and the reverse, a function's statements that
// joined the function in front because its declaration line is missing,
// and a dispatch that never ends because a THAT RETURNS 0 is listed where
// its value is dropped. Each is told as standard error shows it; next to
// each stand the sources that must keep today's words.

#include <gtest/gtest.h>

#include <string>

#include "frontend/analysis.h"
#include "test_support.h"

namespace {

using testing_support::utf16;

// Every finding as standard error shows it, with its source lines.
std::string told(const std::string& source) {
  // One UTF-16 buffer feeds both the analysis and the line table. The findings carry offsets into
  // this text, and the table turns them into lines and columns, so both must be built from the
  // same string.
  std::u16string text = utf16(source);
  frontend::Analysis analysis = frontend::analyzeSource(text);
  frontend::SourceLines lines(text);
  std::string out;
  // The findings are joined in the order in which the analysis gives them, so an expected string
  // fixes their order as well as their words. A finding with a note adds both here, the note
  // directly behind its error or warning.
  for (const frontend::Finding& f : analysis.findings) out += frontend::findingText("s.qnt", lines, f);
  return out;
}

// The findings' first lines and their notes' first lines alone.
std::string toldLines(const std::string& source) {
  // The full text is cut down after the fact, so both helpers see the same analysis. What is lost
  // is the quoted source line and the caret line under it; the line and column in front of each
  // message stay.
  std::string all = told(source), out;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    std::string line = all.substr(at, end - at);
    // rfind with position 0 can match only at the start, which makes it a test for the prefix.
    // Quoted source lines begin with a word of the source and caret lines with blanks or the caret
    // itself, so neither passes.
    if (line.rfind("s.qnt:", 0) == 0) out += line + "\n";
    // Stepping over the newline brings at to all.size() behind the last line, which ends the loop.
    // This counts on told() closing its text with a newline, as the expected strings show it does.
    at = end + 1;
  }
  return out;
}

// One source with all that it must produce. Whether expected holds the quoted lines and carets
// depends on the test: those that compare with told() need them, those that compare with
// toldLines() must leave them out.
struct Told {
  const char* name;
  std::string source;
  std::string expected;
};

const std::string kMain = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
const std::string kShow =
    "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
    "THE STATEMENT SAYING \"x\" IS LABELED SHOWN.\n"
    "THE STATEMENT GOING FROM SHOWN TO 1 IS LABELED S0.\n"
    "THE STATEMENT COMING FROM S0 IS LABELED SBODY.\n";

TEST(AnalysisHints, ALabelAndAFunctionMixedUpAreToldForWhatTheyAre) {
  // The first two cases call a label, in MAIN and in another function; the others put a function
  // where a label belongs: in a STATING, a GOING FROM, a COMING FROM and an IMPLEMENTS. Each place
  // has its own advice in the note. Only the table's case is a warning, since the table merely
  // lacks that entry. The function TWO also lists its own table in itself, which brings the second
  // finding of that case.
  const Told kCases[] = {
      {"a statement of the same function called",
       kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED GREET.\n"
               "THE STATEMENT CALLING GREET IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
       "s.qnt:3:23: error: in function MAIN, statement C calls GREET, but no function GREET is declared\n"
       "THE STATEMENT CALLING GREET IS LABELED C.\n"
       "                      ^\n"
       "s.qnt:2:38: note: GREET is a statement of MAIN; a STATING runs it\n"
       "THE STATEMENT SAYING \"Hi\" IS LABELED GREET.\n"
       "                                     ^\n"},
      {"a statement of another function called, with an argument",
       kMain + "THE STATEMENT CALLING SHOWN 1 IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:2:23: error: in function MAIN, statement C calls SHOWN, but no function SHOWN is declared\n"
       "THE STATEMENT CALLING SHOWN 1 IS LABELED C.\n"
       "                      ^\n"
       "s.qnt:6:37: note: SHOWN is a statement of function SHOW; only a STATING in SHOW runs it\n"
       "THE STATEMENT SAYING \"x\" IS LABELED SHOWN.\n"
       "                                    ^\n"},
      {"a function stated among other labels",
       kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED HI.\n"
               "THE STATEMENT STATING HI, SHOW IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:3:27: error: in function MAIN, statement C states SHOW, but no statement of MAIN is labeled SHOW\n"
       "THE STATEMENT STATING HI, SHOW IS LABELED C.\n"
       "                          ^\n"
       "s.qnt:6:1: note: SHOW is a function: CALLING SHOW runs it\n"
       "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
       "^\n"},
      {"a function of parameters stated",
       kMain + "THE STATEMENT STATING TWO IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
               "TWO IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS TBODY.\nIT USES 1 LOCAL VARIABLE.\n"
               "THE STATEMENT COMING FROM TBODY IS LABELED TBODY.\n",
       "s.qnt:2:23: error: in function MAIN, statement C states TWO, but no statement of MAIN is labeled TWO\n"
       "THE STATEMENT STATING TWO IS LABELED C.\n"
       "                      ^\n"
       "s.qnt:5:1: note: TWO is a function: CALLING TWO with 2 arguments runs it\n"
       "TWO IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS TBODY.\n"
       "^\n"
       "s.qnt:7:27: warning: in function TWO, table TBODY lists TBODY, which is no GOING FROM statement; the table "
       "has no entry for it\n"
       "THE STATEMENT COMING FROM TBODY IS LABELED TBODY.\n"
       "                          ^\n"},
      {"a function as an entry's statement",
       kMain + "THE STATEMENT GOING FROM SHOW TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:2:26: error: in function MAIN, statement E0 goes from SHOW, but no statement of MAIN is labeled SHOW\n"
       "THE STATEMENT GOING FROM SHOW TO 1 IS LABELED E0.\n"
       "                         ^\n"
       "s.qnt:4:1: note: SHOW is a function: an entry runs a statement, so go from the label of a statement "
       "CALLING SHOW\n"
       "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
       "^\n"},
      {"a function listed in a table",
       kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED HI.\n"
               "THE STATEMENT GOING FROM HI TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM SHOW, E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:4:27: warning: in function MAIN, table BODY lists SHOW, but no GOING FROM statement of MAIN is "
       "labeled SHOW; the table has no entry for it\n"
       "THE STATEMENT COMING FROM SHOW, E0 IS LABELED BODY.\n"
       "                          ^\n"
       "s.qnt:5:1: note: SHOW is a function: a table lists GOING FROM statements, and one can go from a statement "
       "CALLING SHOW\n"
       "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
       "^\n"},
      {"a function implemented",
       "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SHOW.\n"
       "THE STATEMENT SAYING \"Hi\" IS LABELED HI.\n"
       "THE STATEMENT GOING FROM HI TO 1 IS LABELED E0.\n"
       "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:1:53: error: function MAIN implements SHOW, but no statement of MAIN is labeled SHOW\n"
       "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SHOW.\n"
       "                                                    ^\n"
       "s.qnt:5:1: note: SHOW is a function: IMPLEMENTS names a COMING FROM statement of MAIN, its dispatch table\n"
       "SHOW IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS SBODY.\n"
       "^\n"},
  };
  for (const Told& c : kCases) {
    SCOPED_TRACE(c.name);
    // The whole output is compared, so a case also fails when a finding too many appears, such as
    // a closest-name note beside the one about the kind.
    EXPECT_EQ(told(c.source), c.expected);
  }
}

// Where the name is neither, or is what it is wanted as in another place,
// the notes stay as they were: the closest name, the other function.
TEST(AnalysisHints, ANameOfNeitherKindKeepsItsNotes) {
  // HELO and SHOWW are near a name of the wanted kind and get the closest one. SHOWN, stated from
  // MAIN, gets no note because the error itself says whose statement it is. BODY, called, gets
  // none although it is a label of MAIN: it is a dispatch table, so the advice that a STATING runs
  // it would not hold.
  const Told kCases[] = {
      {"a label misspelt, no function of the name",
       kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n"
               "THE STATEMENT STATING HELO IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
       "s.qnt:3:23: error: in function MAIN, statement C states HELO, but no statement of MAIN is labeled HELO\n"
       "s.qnt:2:38: note: did you mean HELLO, declared here\n"},
      {"a function misspelt, no label of the name",
       kMain + "THE STATEMENT CALLING SHOWW IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:2:23: error: in function MAIN, statement C calls SHOWW, but no function SHOWW is declared\n"
       "s.qnt:5:1: note: did you mean SHOW, declared here\n"},
      {"a label of another function stated",
       kMain + "THE STATEMENT STATING SHOWN IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n" + kShow,
       "s.qnt:2:23: error: in function MAIN, statement C states SHOWN, but SHOWN is a statement of function SHOW\n"},
      {"a table called",
       kMain + "THE STATEMENT CALLING BODY IS LABELED C.\n"
               "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
               "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
       "s.qnt:2:23: error: in function MAIN, statement C calls BODY, but no function BODY is declared\n"},
  };
  for (const Told& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only places and wording are compared here; the quoted lines and carets are left to the tests
    // that use told().
    EXPECT_EQ(toldLines(c.source), c.expected);
  }
}

// MAIN's statements, then those of a function whose declaration line was
// forgotten: they repeat MAIN's labels ENTRY0 and BODY.
const std::string kMainBody =
    kMain + "THE STATEMENT SAYING \"Hi\" IS LABELED HELLO.\n"
            "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED ENTRY0.\n"
            "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";
const std::string kSecondBody =
    "THE STATEMENT SAYING \"x\" IS LABELED SHOWN.\n"
    "THE STATEMENT GOING FROM SHOWN TO 1 IS LABELED ENTRY0.\n"
    "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";

// The one error takes the place of the errors for each label, which the exact comparisons make
// sure of. It stands at the first label that repeats, while the note stands where the second body
// begins, which is where the missing declaration would go.
TEST(AnalysisHints, AFunctionsStatementsWithoutTheirDeclarationAreOneError) {
  const Told kCases[] = {
      {"a second body whose labels are partly MAIN's", kMainBody + kSecondBody,
       "s.qnt:6:48: error: function MAIN bears the labels ENTRY0 and BODY twice: from here on its statements "
       "repeat the labels of those in front, as a second function's would\n"
       "THE STATEMENT GOING FROM SHOWN TO 1 IS LABELED ENTRY0.\n"
       "                                               ^\n"
       "s.qnt:5:1: note: a function declaration seems missing in front of this statement: without one, the "
       "statements from here on belong to MAIN\n"
       "THE STATEMENT SAYING \"x\" IS LABELED SHOWN.\n"
       "^\n"},
      {"a second body with a table of its own name, beginning with it",
       kMainBody + "THE STATEMENT COMING FROM ENTRY0 IS LABELED SBODY.\n"
                   "THE STATEMENT SAYING \"x\" IS LABELED HELLO.\n"
                   "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED ENTRY0.\n",
       "s.qnt:6:37: error: function MAIN bears the labels HELLO and ENTRY0 twice: from here on its statements "
       "repeat the labels of those in front, as a second function's would\n"
       "THE STATEMENT SAYING \"x\" IS LABELED HELLO.\n"
       "                                    ^\n"
       "s.qnt:5:1: note: a function declaration seems missing in front of this statement: without one, the "
       "statements from here on belong to MAIN\n"
       "THE STATEMENT COMING FROM ENTRY0 IS LABELED SBODY.\n"
       "^\n"},
  };
  for (const Told& c : kCases) {
    SCOPED_TRACE(c.name);
    // told() is used because the two carets matter: one under the repeated label, the other at the
    // start of the statement that lacks a declaration in front.
    EXPECT_EQ(told(c.source), c.expected);
  }
  // Where one function is called and declared nowhere, the note names it,
  // and its CALLINGs, the same mistake, get no error of their own; where
  // two are, neither.
  std::string calling = kMain + "THE STATEMENT CALLING SHOW IS LABELED HELLO.\n"
                                "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED ENTRY0.\n"
                                "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n" + kSecondBody;
  EXPECT_EQ(toldLines(calling),
            "s.qnt:6:48: error: function MAIN bears the labels ENTRY0 and BODY twice: from here on its statements "
            "repeat the labels of those in front, as a second function's would\n"
            "s.qnt:5:1: note: a function declaration seems missing in front of this statement, perhaps of SHOW, "
            "which is called but not declared: without the declaration of SHOW, the statements from here on belong "
            "to MAIN\n");
  // C is a new label, so the repeated ones stay ENTRY0 and BODY. What changes is that OTHER now
  // lacks a declaration as well as SHOW, and the statements could belong to either.
  std::string twoCalled = calling + "THE STATEMENT CALLING OTHER IS LABELED C.\n";
  std::string twoTold = toldLines(twoCalled);
  // The colon right behind "statement" is what tells the two notes apart: the one that names a
  // function goes on with a comma and "perhaps of".
  EXPECT_NE(twoTold.find("note: a function declaration seems missing in front of this statement: "), std::string::npos);
  // With no function named in the note, the error for the CALLING has to come back, or the
  // undeclared SHOW would go untold.
  EXPECT_NE(twoTold.find("calls SHOW, but no function SHOW is declared"), std::string::npos);
  // Two declarations forgotten: one error for each.
  EXPECT_EQ(toldLines(kMainBody + kSecondBody + kSecondBody),
            "s.qnt:6:48: error: function MAIN bears the labels ENTRY0 and BODY twice: from here on its statements "
            "repeat the labels of those in front, as a second function's would\n"
            "s.qnt:5:1: note: a function declaration seems missing in front of this statement: without one, the "
            "statements from here on belong to MAIN\n"
            "s.qnt:8:37: error: function MAIN bears the labels SHOWN, ENTRY0 and BODY twice: from here on its "
            "statements repeat the labels of those in front, as a second function's would\n"
            "s.qnt:8:1: note: a function declaration seems missing in front of this statement: without one, the "
            "statements from here on belong to MAIN\n");
}

// A label borne again that reads as no second body keeps the error for
// each label: one label only, no table among them, labels that come again
// each next to the one it repeats.
TEST(AnalysisHints, ALabelBorneTwiceInOneBodyIsToldAsBefore) {
  const Told kCases[] = {
      {"one label again",
       kMainBody + "THE STATEMENT SAYING \"x\" IS LABELED SHOWN.\n"
                   "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n",
       "s.qnt:6:45: error: function MAIN has two statements labeled BODY\n"
       "s.qnt:4:45: note: the first statement labeled BODY is here\n"},
      {"two labels again, no table among the statements after",
       kMainBody + "THE STATEMENT SAYING \"x\" IS LABELED HELLO.\n"
                   "THE STATEMENT GOING FROM HELLO TO 2 IS LABELED ENTRY0.\n",
       "s.qnt:5:37: error: function MAIN has two statements labeled HELLO\n"
       "s.qnt:2:38: note: the first statement labeled HELLO is here\n"
       "s.qnt:6:48: error: function MAIN has two statements labeled ENTRY0\n"
       "s.qnt:3:48: note: the first statement labeled ENTRY0 is here\n"},
      {"each label again right behind itself",
       kMain + "THE STATEMENT SAYING \"x\" IS LABELED A.\n"
               "THE STATEMENT SAYING \"y\" IS LABELED A.\n"
               "THE STATEMENT GOING FROM A TO 1 IS LABELED ENTRY0.\n"
               "THE STATEMENT COMING FROM ENTRY0 IS LABELED ENTRY0.\n"
               "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n",
       "s.qnt:3:37: error: function MAIN has two statements labeled A\n"
       "s.qnt:2:37: note: the first statement labeled A is here\n"
       "s.qnt:5:45: error: function MAIN has two statements labeled ENTRY0\n"
       "s.qnt:4:44: note: the first statement labeled ENTRY0 is here\n"},
  };
  for (const Told& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each repeated label must bring its own error with its own note, in source order, and nothing
    // that speaks of a missing declaration.
    EXPECT_EQ(toldLines(c.source), c.expected);
  }
}

// MAIN runs GREET from entry 0 and goes on at TO.
std::string greeting(const std::string& statements, const std::string& stating, int to = 0) {
  return kMain + statements + "THE STATEMENT STATING " + stating + " IS LABELED GREET.\n" +
         "THE STATEMENT GOING FROM GREET TO " + std::to_string(to) + " IS LABELED ENTRY0.\n" +
         "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";
}
const std::string kTexts =
    "THE STATEMENT SAYING \"Hello\" IS LABELED HELLO.\n"
    "THE STATEMENT SAYING 10 AS CHAR IS LABELED NEWLINE.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n";
// Only the warning's first line is held, so that it serves both with told(), where the quoted
// lines are added, and alone with toldLines(). Its place 7:45 is the label BODY and holds only for
// three statements in front.
const std::string kNeverEnds =
    "s.qnt:7:45: warning: function MAIN can never end: from entry 0, table BODY goes round and round entry 0 "
    "(statement GREET); the statements run always yield non-zero, so the program runs until it is killed\n";

TEST(AnalysisHints, AThatReturnsListedWhereItsValueIsDroppedEndsNothing) {
  EXPECT_EQ(told(greeting(kTexts, "HELLO, NEWLINE, DONE")),
            kNeverEnds +
                "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n"
                "                                            ^\n"
                "s.qnt:5:39: note: DONE yields 0, but a THAT RETURNS ends nothing: a STATING yields the value of its "
                "first label, HELLO, which runs last; list DONE first\n"
                "THE STATEMENT STATING HELLO, NEWLINE, DONE IS LABELED GREET.\n"
                "                                      ^\n");
  // Without a 0 listed, a STATING that cannot stop is as endless; told
  // with no note.
  const std::string kNumbers =
      "THE STATEMENT SAYING \"Hello\" IS LABELED HELLO.\n"
      "THE STATEMENT THAT RETURNS IGNORED IS LABELED ACC.\n"
      "THE STATEMENT THAT RETURNS 1 IS LABELED ONE.\n";
  // ACC and ENTRY0 stand where their values are dropped, and ONE in first place yields 1, so none
  // of these can end the dispatch. ENTRY0, run as a statement, yields its TO, which is 0 here, but
  // it is no THAT RETURNS 0 and so gets no note.
  for (const char* stating : {"HELLO, ACC", "ONE, HELLO", "HELLO, ENTRY0"}) {
    SCOPED_TRACE(stating);
    EXPECT_EQ(toldLines(greeting(kNumbers, stating)), kNeverEnds);
  }
}

// The programs that can stop, or end, are told nothing of the kind.
TEST(AnalysisHints, NoEndlessWarningWhereTheProgramCanEndOrStop) {
  const std::string kMore =
      kTexts +
      "THE STATEMENT THAT RETURNS NOTHING IS LABELED CELL.\n"
      "THE STATEMENT THAT RETURNS ANYTHING IS LABELED RANDOM.\n"
      "THE STATEMENT CALLING MAIN IS LABELED AGAIN.\n"
      "THE STATEMENT GOING FROM HELLO TO 0 IS LABELED JUMPZERO.\n";
  // The first two rows use the same three labels as the endless program of the test before.
  // Turning the list round, or changing only the jump from 0 to 1, is enough to let it end.
  const struct {
    const char* stating;
    int to;
  } kCases[] = {
      {"DONE, NEWLINE, HELLO", 0},   // the 0 first: it is the value
      {"HELLO, NEWLINE, DONE", 1},   // the jump goes to the end
      {"HELLO, CELL", 0},            // the memory cell may lie outside and stop the program
      {"RANDOM, HELLO", 0},          // the random number may be 0
      {"HELLO, AGAIN", 0},           // a call may stop the program
      {"JUMPZERO, HELLO", 0},        // a GOING FROM run as a statement yields its TO, 0
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stating);
    std::string lines = toldLines(greeting(kMore, c.stating, c.to));
    // Only the absence of this warning is asked for; other findings would not fail the case. The
    // text is printed on failure to show what was told instead.
    EXPECT_EQ(lines.find("can never end"), std::string::npos) << lines;
  }
  // A slot outside those declared may stop it too.
  std::string outside = toldLines(greeting("THE STATEMENT SAYING \"Hello\" IS LABELED HELLO.\n"
                                           "THE STATEMENT THAT RETURNS NOT 3 IS LABELED SLOT.\n",
                                           "HELLO, SLOT"));
  // MAIN declares no local variables and so has slot 0 alone, which puts variable 3 outside. SLOT
  // is listed last and its value is dropped, but it still runs, and that is enough to withhold the
  // endless warning. The exact comparison shows that the warning about the slot is the only
  // finding.
  EXPECT_EQ(outside,
            "s.qnt:3:1: warning: in function MAIN, statement SLOT uses local variable 3, outside its slots 0 to 0\n");
}

}  // namespace
