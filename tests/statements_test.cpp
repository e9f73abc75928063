// Labeled statements: each form, its operands and what it stores, the
// orders that carry meaning, and failures that leave the model unchanged.

#include <gtest/gtest.h>

#include "frontend/parser.h"
#include "platform/text.h"
#include "model_text.h"
#include "test_support.h"

namespace {

using testing_support::describe;
using testing_support::utf16;

// Each case hangs its statement on this function, since the model reaches statements through a
// FunctionDecl. The text ends right behind a ".", with no blank after it, so whatever follows
// begins exactly where a failed statement hands the rest back.
constexpr const char* kHead = "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.";

struct StatementCase {
  // Becomes the last part of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* statement;  // what stands between "THE STATEMENT" and "IS LABELED L"
  // In this notation "_" stands for IGNORED, "m" for NOTHING, "rand" for ANYTHING, "#5" for the
  // literal 5 and "lv3" for NOT 3. Lists appear in brackets, last source entry first.
  const char* model;      // describe() of the Statement, or nullptr when it must fail
};

// Holds no state of its own; it only ties the suite to StatementCase. Every row runs as a separate
// test with its own Program, so one failing row hides no other.
class StatementTest : public ::testing::TestWithParam<StatementCase> {};

// Wraps the row's text in the full frame and parses it behind kHead, so a row can fail in two
// places: inside the form, as "5 IS NOT 1" does, or behind it. "SAYING 13 AS NUMBER" is of the
// second sort: SAYING 13 can stand alone, but then AS is found where the frame wants IS LABELED.
TEST_P(StatementTest, ParsesIntoStatement) {
  const StatementCase& c = GetParam();
  // The tail opens with a line feed so that the failure report can show whether the blank in front
  // of the item was given back too.
  std::string tail = std::string("\nTHE STATEMENT ") + c.statement + " IS LABELED L.";
  std::u16string text = utf16(kHead + tail);
  frontend::Program program;
  std::string report = frontend::parseProgram(program, text.data(), text.size());
  const frontend::FunctionDecl* f = program.functions();
  // An ASSERT, because it leaves the test here on null; f is dereferenced in both branches below.
  ASSERT_NE(f, nullptr);
  if (c.model == nullptr) {
    EXPECT_EQ(f->statements(), nullptr) << describe(program);
    // The quoted rest must equal the tail to the last character, line feed included. For "READING
    // 2" that is the line feed and then THE STATEMENT READING 2 IS LABELED L. with its period, so
    // nothing read during the attempt stays consumed.
    EXPECT_EQ(report, "END OF CODE: \"" + tail + "\"\r\n") << "the rest starts behind the last \".\"";
    return;
  }
  ASSERT_NE(f->statements(), nullptr) << report;
  // One frame must give one statement; a second entry would mean that part of the text was taken
  // as an item of its own.
  EXPECT_EQ(f->statements()->nextStatement(), nullptr);
  EXPECT_EQ(std::string("L: ") + describe(*f->statements()), std::string("L: ") + c.model);
  // Empty quotes mean that the parse went through the final period. A blank left behind it would
  // show up between them.
  EXPECT_EQ(report, "END OF CODE: \"\"\r\n");
}

// clang-format off
const StatementCase kCases[] = {
  // Operands, and the orders among their keywords.
  {"IgnoredIsAccumulator",        "IGNORED IS NOT 5",           "Assign _ #5"},
  {"IgnoreIsAccumulatorToo",      "IGNORE IS NOT 5",            "Assign _ #5"},
  {"NotNumberIsLocal",            "NOT 3 IS NOT NOT 2",         "Assign lv3 lv2"},
  {"NotAgainstDigitsIsLocal",     "NOT3 IS NOT NOT2",           "Assign lv3 lv2"},
  {"NotAnythingIsLocalZero",      "NOT ANYTHING IS NOT ANYTHING", "Assign lv0 rand"},
  {"NothingIsMemory",             "NOTHING IS NOT NOTHING",     "Assign m m"},
  {"AnythingIsRandom",            "ANYTHING IS NOT 1",          "Assign rand #1"},
  {"NumberOnLeftRejected",        "5 IS NOT 1",                 nullptr},
  {"NotWithoutOperandRejected",   "NOT IS NOT 1",               nullptr},

  // The operator table, first match deciding.
  {"IsNothingFails",              "IGNORED IS NOTHING",         nullptr},
  {"IsNotNothingAssignsMemory",   "IGNORED IS NOT NOTHING",     "Assign _ m"},
  {"LessEqualBeforeLess",         "IGNORED IS <= 5",            "LessEqual _ #5"},
  {"LessThenEqualSignFails",      "IGNORED IS < = 5",           nullptr},
  {"Less",                        "IGNORED IS < NOT 1",         "Less _ lv1"},
  {"GreaterEqualBeforeGreater",   "NOT 1 IS >= NOT 2",          "GreaterEqual lv1 lv2"},
  {"Greater",                     "NOT 1 IS > 0",               "Greater lv1 #0"},
  {"NotEqual",                    "NOTHING IS != 7",            "NotEqual m #7"},
  {"Equal",                       "IGNORED IS == ANYTHING",     "Equal _ rand"},
  {"Add",                         "IGNORED IS + 1",             "Add _ #1"},
  {"Subtract",                    "IGNORED IS - 1",             "Subtract _ #1"},
  {"Multiply",                    "IGNORED IS * NOT 9",         "Multiply _ lv9"},
  {"Divide",                      "IGNORED IS / 2",             "Divide _ #2"},
  {"Remainder",                   "IGNORED IS % 2",             "Remainder _ #2"},
  {"NoOperatorEqualsSign",        "IGNORED IS = 2",             nullptr},

  // STATING and COMING FROM lists.
  {"StatingListReversed",         "STATING FIRST, SECOND, THIRD", "Stating [THIRD,SECOND,FIRST]"},
  {"StatingOneLabel",             "STATING X",                  "Stating [X]"},
  {"StatingKeywordAsLabel",       "STATING IS, THE",            "Stating [THE,IS]"},
  {"StatingNeedsALabel",          "STATING",                    nullptr},
  {"StatingTrailingCommaTakesIs", "STATING X,",                 nullptr},
  {"ComingFromListReversed",      "COMING FROM A, B, C",        "ComingFrom [C,B,A]"},
  {"ComingFromTrailingComma",     "COMING FROM A, B,",          nullptr},

  // CALLING.
  {"CallingArgumentsReversed",    "CALLING QUICKSORT 99 0 0",   "Calling QUICKSORT [#0,#0,#99]"},
  {"CallingNoArguments",          "CALLING F",                  "Calling F []"},
  {"CallingEveryOperand",         "CALLING G NOT 1 IGNORED NOTHING ANYTHING 4", "Calling G [#4,rand,m,_,lv1]"},
  {"CallingNeedsName",            "CALLING 5",                  nullptr},

  // GOING FROM, THAT RETURNS, READING.
  {"GoingFrom",                   "GOING FROM STEP TO 3",       "GoingFrom STEP #3"},
  {"GoingFromNeedsNumber",        "GOING FROM STEP TO NOT 3",   nullptr},
  {"Returns",                     "THAT RETURNS IGNORED",       "Returns _"},
  {"ReturnsLiteral",              "THAT RETURNS 0",             "Returns #0"},
  {"Reading",                     "READING NOT 2",              "Reading lv2"},
  {"ReadingMemory",               "READING NOTHING",            "Reading m"},
  {"ReadingNumberRejected",       "READING 2",                  nullptr},

  // SAYING.
  {"SayNumber",                   "SAYING NOTHING",             "SayNumber m"},
  {"SayChar",                     "SAYING 13 AS CHAR",          "SayChar #13"},
  {"AsWithoutCharLeftInPlace",    "SAYING 13 AS NUMBER",        nullptr},
  {"SayText",                     "SAYING \"Hello, world!\"",   "SayText \"Hello, world!\""},
  {"SayTextEmpty",                "SAYING \"\"",                "SayText \"\""},
  {"SayTextKeepsLinesAndBackslashes", "SAYING \"a\\n\r\n\tb IS LABELED X.\"", "SayText \"a\\n\r\n\tb IS LABELED X.\""},
  {"SayTextNoClosingQuote",       "SAYING \"never closed",      nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Statements, StatementTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The word behind LABELED is taken as a name even when it is a keyword elsewhere, so the first IS
// belongs to the frame and the second is the label. The expected head line reads name, parameter
// count, local variable count, then the name behind IMPLEMENTS.
TEST(Statements, LabelMayBeAKeyword) {
  std::u16string text = utf16(std::string(kHead) + " THE STATEMENT THAT RETURNS 1 IS LABELED IS.");
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  EXPECT_EQ(describe(program), "F/0/0->B\n  IS: Returns #1\n");
}

// THAT RETURNS 1 is complete by the time the number 7 turns up in place of a label. The statement
// must still not reach the model, and the rest must start at the blank before THE, not at the 7.
TEST(Statements, FrameNeedsLabel) {
  std::u16string text = utf16(std::string(kHead) + " THE STATEMENT THAT RETURNS 1 IS LABELED 7.");
  frontend::Program program;
  EXPECT_EQ(frontend::parseProgram(program, text.data(), text.size()),
            "END OF CODE: \" THE STATEMENT THAT RETURNS 1 IS LABELED 7.\"\r\n");
  EXPECT_EQ(describe(program), "F/0/0->B\n");
}

TEST(Statements, FailedStatementsLeaveEarlierOnesAlone) {
  // Many failed attempts in a row must not disturb what the model holds.
  std::string source = std::string(kHead) + " THE STATEMENT SAYING \"kept\" IS LABELED K.";
  // The comma before IS makes the list go on, so A, B and IS are all taken as labels. The frame
  // then meets LABELED where it needs IS, and the statement fails only after three list entries
  // were read.
  for (int i = 0; i < 3; ++i) source += " THE STATEMENT STATING A, B, IS LABELED X.";
  std::u16string text = utf16(source);
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  // K must keep its text, and no X may appear beside it.
  EXPECT_EQ(describe(program), "F/0/0->B\n  K: SayText \"kept\"\n");
}

// Each statement and each function keeps where its item begins, behind the
// blanks before it, in UTF-16 units: a surrogate pair counts two, a blank of
// U+0D00 to U+0D7F one.
TEST(Statements, ItemsKeepTheirSourceOffsets) {
  // Written as a UTF-16 literal, so the offsets that find() gives count the same units the parser
  // sees. The surrogate pair sits inside S and moves every later item by one more than a count of
  // characters would. The items are set apart by different blanks: CR LF, U+0D00 with a tab, a
  // single space, and U+0D7F with a space.
  const std::u16string text =
      u"  F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\r\n"
      u"THE STATEMENT SAYING \"\U0001F600\" IS LABELED S.\u0D00\t"
      u"THE STATEMENT THAT RETURNS 1 IS LABELED R. "
      u"IT USES 1 LOCAL VARIABLE.\n"
      u"\u0D7F G IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS C.\n"
      u"\n\n  THE STATEMENT THAT RETURNS 2 IS LABELED T.";
  // Finds the first occurrence, so each text passed in must be long enough to be unique; "THE
  // STATEMENT THAT RETURNS" without its number would give R's place for T as well. A text that
  // does not occur turns npos into the largest uint32_t, which equals no real offset here.
  auto at = [&](std::u16string_view item) { return static_cast<uint32_t>(text.find(item)); };
  frontend::Program program;
  frontend::parseProgram(program, text.data(), text.size());
  std::vector<std::pair<std::string, uint32_t>> offsets;
  // Walks in model order, newest first, for functions and for the statements within each. The
  // expected list therefore starts with G and T from the end of the text.
  for (const frontend::FunctionDecl* f = program.functions(); f; f = f->nextFunction) {
    offsets.emplace_back(platform::toUtf8(f->name.view()), f->sourceOffset);
    for (const frontend::Statement* st = f->statements(); st; st = st->nextStatement())
      offsets.emplace_back(platform::toUtf8(st->label().view()), st->sourceOffset);
  }
  // F's 2 is written out as a number, the two blanks at the start of the text, so one entry does
  // not depend on at(). A statement's offset is that of its THE, not of its label.
  EXPECT_EQ(offsets, (std::vector<std::pair<std::string, uint32_t>>{
                         {"G", at(u"G IS")},
                         {"T", at(u"THE STATEMENT THAT RETURNS 2")},
                         {"F", 2},
                         {"R", at(u"THE STATEMENT THAT RETURNS 1")},
                         {"S", at(u"THE STATEMENT SAYING")},
                     }));
}

// Every form and operand in one program; statements and functions come out
// in reverse source order, lists reversed.
TEST(Statements, WholeProgramParsesToItsEnd) {
  // Names are used before they are defined, as with SHOWBODY and MAINBODY, and both functions have
  // an E0; parsing accepts both. The raw string ends with a line feed behind the last period,
  // which is the one character left in the report.
  const char* source = R"(SHOW IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS SHOWBODY.
IT USES 3 LOCAL VARIABLES.
THE STATEMENT SAYING NOT 0 IS LABELED SAYFIRST.
THE STATEMENT SAYING NOT 1 AS CHAR IS LABELED SAYSECOND.
THE STATEMENT SAYING "done" IS LABELED SAYDONE.
THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.
THE STATEMENT STATING ZERO, SAYDONE, SAYSECOND, SAYFIRST IS LABELED ALL.
THE STATEMENT GOING FROM ALL TO 1 IS LABELED E0.
THE STATEMENT COMING FROM E0 IS LABELED SHOWBODY.
MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS MAINBODY.
IT USES 1 LOCAL VARIABLE.
THE STATEMENT NOT ANYTHING IS NOT 0 IS LABELED CLEAR.
THE STATEMENT IGNORE IS NOT ANYTHING IS LABELED DRAW.
THE STATEMENT IGNORED IS % 10 IS LABELED CUT.
THE STATEMENT NOTHING IS NOT IGNORED IS LABELED STORE.
THE STATEMENT READING NOT 1 IS LABELED READ.
THE STATEMENT NOT 1 IS != 0 IS LABELED GOT.
THE STATEMENT CALLING SHOW NOTHING 65 IS LABELED CALL.
THE STATEMENT IGNORED IS < 3 IS LABELED BELOW.
THE STATEMENT STATING BELOW, STORE, CUT, DRAW IS LABELED STEP.
THE STATEMENT GOING FROM STEP TO 0 IS LABELED E0.
THE STATEMENT GOING FROM CALL TO 2 IS LABELED E1.
THE STATEMENT COMING FROM E1, E0 IS LABELED MAINBODY.
)";
  std::u16string text = utf16(source);
  frontend::Program program;
  EXPECT_EQ(frontend::parseProgram(program, text.data(), text.size()), "END OF CODE: \"\n\"\r\n");
  // NOT reads differently by place: in CLEAR, "NOT ANYTHING" on the left is local variable 0,
  // while in DRAW the NOT belongs to the operator IS NOT and ANYTHING is the random operand. In
  // CALL, "NOTHING 65" comes out as [#65,m].
  EXPECT_EQ(describe(program),
            "MAIN/0/1->MAINBODY\n"
            "  MAINBODY: ComingFrom [E0,E1]\n"
            "  E1: GoingFrom CALL #2\n"
            "  E0: GoingFrom STEP #0\n"
            "  STEP: Stating [DRAW,CUT,STORE,BELOW]\n"
            "  BELOW: Less _ #3\n"
            "  CALL: Calling SHOW [#65,m]\n"
            "  GOT: NotEqual lv1 #0\n"
            "  READ: Reading lv1\n"
            "  STORE: Assign m _\n"
            "  CUT: Remainder _ #10\n"
            "  DRAW: Assign _ rand\n"
            "  CLEAR: Assign lv0 #0\n"
            "SHOW/2/3->SHOWBODY\n"
            "  SHOWBODY: ComingFrom [E0]\n"
            "  E0: GoingFrom ALL #1\n"
            "  ALL: Stating [SAYFIRST,SAYSECOND,SAYDONE,ZERO]\n"
            "  ZERO: Returns #0\n"
            "  SAYDONE: SayText \"done\"\n"
            "  SAYSECOND: SayChar lv1\n"
            "  SAYFIRST: SayNumber lv0\n");
}

}  // namespace

// A function's statements lie side by side, and so do a statement's items;
// runs longer than a block of storage move to a larger one while the parse
// goes on. Whatever moved, every list keeps its entries and its order, and
// the items of the failed statement at the end are given back without
// disturbing them.
TEST(Statements, LongRunsKeepTheirEntriesInOrder) {
  // The rows strain one dimension at a time, then both: a minimal program, many statements, very
  // long lists, and many statements with long lists. Functions must be at least 1, since the
  // failing statement goes with the last one, and items at least 1, since STATING needs a label.
  struct Case {
    int functions;
    int statements;  // per function
    int items;       // of one CALLING and one STATING per function
  } kCases[] = {{1, 1, 1}, {3, 5000, 3}, {2, 10, 20000}, {4, 1500, 1500}};
  for (const Case& c : kCases) {
    std::string source, expected;
    for (int f = 0; f < c.functions; ++f) {
      std::string name = "F" + std::to_string(f), fn;
      source += name + " IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS S0.\n";
      std::string args, labels, argsModel, labelsModel;
      for (int i = 0; i < c.items; ++i) {
        args += " " + std::to_string(i);
        labels += (i ? ", L" : "L") + std::to_string(i);
        // Each entry is put in front, so the model text grows in reverse while the source grows
        // forwards. After three rounds args is " 0 1 2" and argsModel is "#2,#1,#0". Only round 0
        // adds no comma, which leaves none at the end.
        argsModel = "#" + std::to_string(i) + (i ? "," : "") + argsModel;
        labelsModel = "L" + std::to_string(i) + (i ? "," : "") + labelsModel;
      }
      source += "THE STATEMENT CALLING G" + args + " IS LABELED C.\n";
      source += "THE STATEMENT STATING " + labels + " IS LABELED T.\n";
      // T comes before C because it stands later in the source; the numbered statements below are
      // then put in front of both.
      fn = "  T: Stating [" + labelsModel + "]\n  C: Calling G [" + argsModel + "]\n";
      for (int i = 0; i < c.statements; ++i) {
        source += "THE STATEMENT THAT RETURNS " + std::to_string(i) + " IS LABELED S" + std::to_string(i) + ".\n";
        fn = "  S" + std::to_string(i) + ": Returns #" + std::to_string(i) + "\n" + fn;
      }
      // Later functions go in front as well. For the row {1, 1, 1} the whole model is the head
      // F0/0/0->S0, then S0: Returns #0, T: Stating [L0] and C: Calling G [#0].
      expected = name + "/0/0->S0\n" + fn + expected;
      // Fails at its end, after its items were made, and ends the parse.
      if (f + 1 == c.functions) source += "THE STATEMENT STATING " + labels + " IS LABELED .\n";
    }
    std::u16string text = utf16(source);
    frontend::Program program;
    frontend::parseProgram(program, text.data(), text.size());
    // Compared inside EXPECT_TRUE, so a mismatch prints the row's sizes and not both texts, which
    // run to hundreds of thousands of characters for the row with 20000 items.
    EXPECT_TRUE(describe(program) == expected) << c.functions << " x " << c.statements << " x " << c.items;
  }
}
