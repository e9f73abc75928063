// The one reading of a source: the words the parser reports with their
// roles, the items with their places, where it stops and what the model
// holds there, and the kinds' rows it reads beside the model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parser.h"
#include "frontend/source_check.h"
#include "frontend/source_words.h"
#include "frontend/statement_kinds.h"
#include "frontend/syntax_errors.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

using frontend::WordRole;
using testing_support::utf16;

const char* roleName(WordRole role) {
  switch (role) {
    case WordRole::Keyword: return "kw";
    case WordRole::Operator: return "op";
    case WordRole::Punctuation: return "punct";
    case WordRole::FunctionDeclared: return "fn-decl";
    case WordRole::FunctionCalled: return "fn-call";
    case WordRole::LabelDeclared: return "label-decl";
    case WordRole::LabelImplemented: return "label-impl";
    case WordRole::LabelStated: return "label-stated";
    case WordRole::LabelListed: return "label-listed";
    case WordRole::LabelFrom: return "label-from";
    case WordRole::Count: return "count";
    case WordRole::JumpTarget: return "jump";
    case WordRole::Literal: return "literal";
    case WordRole::Operand: return "operand";
    case WordRole::Text: return "text";
  }
  return "?";
}

// "WORD:role WORD:role ...", with the list places of listed and stated
// labels ("B:label-listed#1").
std::string wordsOf(const std::u16string& text, const frontend::SourceWords& read) {
  std::string out;
  for (const frontend::SourceWord& w : read.words) {
    if (!out.empty()) out += ' ';
    out += platform::toUtf8(std::u16string_view(text).substr(w.offset, w.length)) + ':' + roleName(w.role);
    if (w.role == WordRole::LabelListed || w.role == WordRole::LabelStated) out += '#' + std::to_string(w.listIndex);
  }
  return out;
}

constexpr const char* kMain = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n";

// What is reported is what the parse read, as it read it: an alternative
// that failed leaves no word behind, and nothing after the stop is told.
TEST(SourceWords, EachWordWithItsRoleAsTheParseReadIt) {
  struct {
    const char* name;
    std::string source;  // after kMain
    std::string words;   // after those of kMain
  } kCases[] = {
      {"AssignmentIsAndNotAreItsOperator", "THE STATEMENT NOT 5 IS NOT 0012 IS LABELED S.",
       "THE:kw STATEMENT:kw NOT:operand 5:operand IS:op NOT:op 0012:literal IS:kw LABELED:kw S:label-decl .:punct"},
      {"OtherOperatorsLeaveIsAKeyword", "THE STATEMENT IGNORED IS <= NOT ANYTHING IS LABELED S.",
       "THE:kw STATEMENT:kw IGNORED:operand IS:kw <=:op NOT:operand ANYTHING:operand IS:kw LABELED:kw "
       "S:label-decl .:punct"},
      {"ListsAndTheirPlaces", "THE STATEMENT COMING FROM E, F IS LABELED B.\nTHE STATEMENT STATING F IS LABELED G.",
       "THE:kw STATEMENT:kw COMING:kw FROM:kw E:label-listed#0 ,:punct F:label-listed#1 IS:kw LABELED:kw "
       "B:label-decl .:punct THE:kw STATEMENT:kw STATING:kw F:label-stated#0 IS:kw LABELED:kw G:label-decl .:punct"},
      // The "," in front makes IS one more label: the item is not read.
      {"AnItemNotReadLeavesNoWord", "THE STATEMENT COMING FROM E, F, IS LABELED B.", ""},
      {"CallAndArguments", "THE STATEMENT CALLING F NOTHING 7 IS LABELED C.",
       "THE:kw STATEMENT:kw CALLING:kw F:fn-call NOTHING:operand 7:literal IS:kw LABELED:kw C:label-decl .:punct"},
      {"JumpAndItsNumber", "THE STATEMENT GOING FROM S TO 3 IS LABELED E.",
       "THE:kw STATEMENT:kw GOING:kw FROM:kw S:label-from TO:kw 3:jump IS:kw LABELED:kw E:label-decl .:punct"},
      {"SayingAsCharAndText", "THE STATEMENT SAYING 65 AS CHAR IS LABELED A.\nTHE STATEMENT SAYING \"x\ny\" IS LABELED T.",
       "THE:kw STATEMENT:kw SAYING:kw 65:literal AS:kw CHAR:kw IS:kw LABELED:kw A:label-decl .:punct "
       "THE:kw STATEMENT:kw SAYING:kw \"x\ny\":text IS:kw LABELED:kw T:label-decl .:punct"},
      {"AsWithoutCharIsNoWord", "THE STATEMENT SAYING NOT 2 AS X IS LABELED S.", ""},
      {"CountsOfLocals", "IT USES 3 LOCAL VARIABLES.\nIT USES NO LOCAL VARIABLE.",
       "IT:kw USES:kw 3:count LOCAL:kw VARIABLES:kw .:punct IT:kw USES:kw NO:kw LOCAL:kw VARIABLE:kw .:punct"},
      {"NothingPastTheStop", "THE STATEMENT READING NOT 1 IS LABELED R.\n.\nTHE STATEMENT SAYING 1 IS LABELED S.",
       "THE:kw STATEMENT:kw READING:kw NOT:operand 1:operand IS:kw LABELED:kw R:label-decl .:punct"},
  };
  const std::string mainWords =
      "MAIN:fn-decl IS:kw A:kw FUNCTION:kw OF:kw NO:kw PARAMETERS:kw THAT:kw IMPLEMENTS:kw B:label-impl .:punct";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string text = utf16(kMain + c.source);
    frontend::SourceWords read;
    frontend::SourceCheck check(text, &read);
    std::string expected = c.words.empty() ? mainWords : mainWords + " " + c.words;
    EXPECT_EQ(wordsOf(text, read), expected);
  }
}

// Each item with its place (to behind its "."), its function and its
// statement; every word of an item points at them too.
TEST(SourceWords, ItemsStandWhereTheyWereRead) {
  std::u16string text = utf16(std::string(kMain) +
                              "  IT USES 2 LOCAL VARIABLES .\n"
                              "THE STATEMENT COMING FROM E IS LABELED B\n");
  frontend::SourceWords read;
  frontend::SourceCheck check(text, &read);
  ASSERT_EQ(read.items.size(), 3u);
  const frontend::FunctionDecl* main = check.program.functions();
  ASSERT_NE(main, nullptr);
  auto at = [&](std::string_view piece) { return static_cast<uint32_t>(platform::toUtf8(text).find(piece)); };
  EXPECT_EQ(read.items[0].kind, frontend::ItemKind::FunctionDecl);
  EXPECT_EQ(read.items[0].begin, 0u);
  EXPECT_EQ(read.items[0].end, at("\n  IT"));
  EXPECT_EQ(read.items[1].kind, frontend::ItemKind::LocalVariables);
  EXPECT_EQ(read.items[1].begin, at("IT USES"));
  EXPECT_EQ(read.items[1].end, at("\nTHE"));
  EXPECT_EQ(read.items[2].kind, frontend::ItemKind::Statement);
  EXPECT_EQ(read.items[2].statement, main->statements());
  // The last item needs no ".": it ends behind its label.
  EXPECT_EQ(read.items[2].end, at("LABELED B\n") + 9);
  for (const frontend::SourceItem& item : read.items) EXPECT_EQ(item.function, main);
  for (const frontend::SourceWord& word : read.words) {
    EXPECT_EQ(word.function, main);
    bool inStatement = word.offset >= read.items[2].begin;
    EXPECT_EQ(word.statement, inStatement ? main->statements() : nullptr) << word.offset;
  }
}

// Where the parse stops, the model as it stood there is what the program
// is made of: reading on for the messages adds statements and functions,
// and may replace the count, but the program is cut back to the stop.
TEST(SourceWords, TheProgramIsTheModelAtTheStop) {
  std::u16string text = utf16(std::string(kMain) +
                              "THE STATEMENT COMING FROM E IS LABELED B.\n"
                              "IT USES 4 LOCAL VARIABLES.\n"
                              "THE STATEMENT GOING FROM S TO 1 IS LABELED E.\n"
                              "oops.\n"
                              "THE STATEMENT GOING FROM S TO 2 IS LABELED E.\n"
                              "IT USES 9 LOCAL VARIABLES.\n"
                              "G IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n");
  frontend::SourceCheck check(text);
  EXPECT_EQ(platform::toUtf8(text.substr(check.restOffset)).rfind("\noops.", 0), 0u);
  const frontend::FunctionDecl* main = check.program.functions();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->nextFunction, nullptr) << "G is read past the stop";
  EXPECT_EQ(main->statementCount(), 2u);
  EXPECT_EQ(main->localCount, 4);
  // The table's index is of the program: one entry, not two.
  size_t entries = 0;
  check.indexes.of(*main).forEachMatch(*main->statements()->nextStatement(), [&](const auto&) { ++entries; });
  EXPECT_EQ(entries, 1u);
  // The messages are of everything read: the unreadable item, and E
  // labeled twice, once before the stop and once after it.
  std::string told;
  for (const frontend::Finding& f : check.analysis.findings) told += frontend::findingLine(f);
  EXPECT_NE(told.find("error: expected "), std::string::npos) << told;
  EXPECT_NE(told.find("has two statements labeled E"), std::string::npos) << told;
}

// The written value of a number, the name rule and the end of a word, as
// the parser reads them.
TEST(SourceWords, NumbersNamesAndWordEnds) {
  struct {
    const char* digits;
    int32_t value;
    bool wraps;
  } kNumbers[] = {
      {"0", 0, false},          {"007", 7, false},          {"2147483647", 2147483647, false},
      {"2147483648", INT32_MIN, false}, {"4294967295", -1, false}, {"4294967296", 0, true},
      {"00000000000000000000000012", 12, false}, {"99999999999", 1215752191, true},
  };
  for (const auto& n : kNumbers) {
    frontend::WrittenNumber read = frontend::writtenNumber(utf16(n.digits));
    EXPECT_EQ(read.value, n.value) << n.digits;
    EXPECT_EQ(read.wraps, n.wraps) << n.digits;
    // The parser's own scan gives the program the same value.
    std::u16string text = utf16(n.digits);
    frontend::SourceCursor cursor(text.data(), text.size());
    int32_t scanned = 0;
    ASSERT_TRUE(cursor.scanNumber(scanned));
    EXPECT_EQ(scanned, n.value) << n.digits;
  }
  struct {
    const char* name;
    bool isName;
  } kNames[] = {{"A", true}, {"L10", true}, {"abcXYZ9", true}, {"", false}, {"9A", false},
                {" A", false}, {"A B", false}, {"A_B", false}, {"\xc3\x84", false}};
  for (const auto& n : kNames) EXPECT_EQ(frontend::isName(utf16(n.name)), n.isName) << n.name;
  std::u16string text = utf16("AB12 ,x");
  EXPECT_EQ(frontend::wordEndAt(text, 0), 4u);
  EXPECT_EQ(frontend::wordEndAt(text, 4), 5u);
  EXPECT_EQ(frontend::wordEndAt(text, 5), 6u);
  EXPECT_EQ(frontend::wordEndAt(text, 9), text.size());
}

// The kinds' rows agree with what the parser makes of each form: every
// kind is parsed from its sample, its operands are as its row says, and it
// bears its form's name.
TEST(StatementKinds, EachRowFitsWhatTheParserMakes) {
  using frontend::OperandUse;
  using K = frontend::StatementKind;
  struct {
    const char* form;
    K kind;
    const char* formName;
  } kForms[] = {
      {"NOT 1 IS NOT 2", K::Assign, "assignment"},           {"NOT 1 IS < 2", K::Less, "< operator"},
      {"NOT 1 IS <= 2", K::LessEqual, "<= operator"},        {"NOT 1 IS >= 2", K::GreaterEqual, ">= operator"},
      {"NOT 1 IS > 2", K::Greater, "> operator"},            {"NOT 1 IS != 2", K::NotEqual, "!= operator"},
      {"NOT 1 IS == 2", K::Equal, "== operator"},            {"NOT 1 IS + 2", K::Add, "+ operator"},
      {"NOT 1 IS - 2", K::Subtract, "- operator"},           {"NOT 1 IS * 2", K::Multiply, "* operator"},
      {"NOT 1 IS / 2", K::Divide, "/ operator"},             {"NOT 1 IS % 2", K::Remainder, "% operator"},
      {"SAYING NOT 1", K::SayNumber, "SAYING"},                   {"SAYING NOT 1 AS CHAR", K::SayChar, "SAYING"},
      {"SAYING \"t\"", K::SayText, "SAYING"},                 {"THAT RETURNS NOT 1", K::Returns, "THAT RETURNS"},
      {"CALLING F 1", K::Calling, "CALLING"},                 {"STATING S", K::Stating, "STATING"},
      {"GOING FROM S TO 1", K::GoingFrom, "GOING FROM"},      {"COMING FROM E", K::ComingFrom, "COMING FROM"},
      {"READING NOT 1", K::Reading, "READING"},
  };
  ASSERT_EQ(std::size(kForms), frontend::kStatementKindCount);
  for (const auto& f : kForms) {
    SCOPED_TRACE(f.form);
    std::u16string text = utf16(std::string(kMain) + "THE STATEMENT " + f.form + " IS LABELED X.\n");
    frontend::SourceCheck check(text);
    ASSERT_NE(check.program.functions()->statements(), nullptr);
    const frontend::Statement& s = *check.program.functions()->statements();
    ASSERT_EQ(s.kind(), f.kind);
    const frontend::StatementKindRow& row = frontend::rowOf(s.kind());
    EXPECT_EQ(row.kind, f.kind);
    EXPECT_EQ(frontend::formName(s.kind()), f.formName);
    bool aIsText = row.a == OperandUse::Text || row.a == OperandUse::FunctionName || row.a == OperandUse::Label;
    EXPECT_EQ(s.operandA().payload.text.data != nullptr, aIsText);
    if (row.b == OperandUse::Read || row.b == OperandUse::JumpNumber) {
      EXPECT_EQ(s.operandB().kind, frontend::OperandKind::Literal);
    }
    if (row.a == OperandUse::Read || row.a == OperandUse::Stored) {
      EXPECT_EQ(s.operandA().kind, frontend::OperandKind::LocalVariable);
    }
    EXPECT_EQ(s.itemList() != nullptr, row.items != frontend::ItemUse::None);
  }
}

}  // namespace
