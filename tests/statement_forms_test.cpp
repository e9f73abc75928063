// parseStatement tries only the forms whose first keyword can stand at the
// first unit after the blanks; every form must still be found wherever the
// grammar puts it, and a failure must still leave the cursor where it was.

#include <gtest/gtest.h>

#include <string>

#include "frontend/parser.h"
#include "test_support.h"

namespace {

using frontend::StatementKind;

struct Case {
  const char* text;
  bool parsed;
  StatementKind kind;
  const char* rest;  // what parseStatement leaves unread
};

TEST(StatementForms, EachFormAfterAnyBlanks) {
  const Case cases[] = {
      {"IGNORED IS + 1 X", true, StatementKind::Add, " X"},
      {"IGNORE IS NOT 1", true, StatementKind::Assign, ""},
      {"NOT 3 IS < NOTHING", true, StatementKind::Less, ""},
      {"NOTHING IS >= 2", true, StatementKind::GreaterEqual, ""},
      {"ANYTHING IS % 7", true, StatementKind::Remainder, ""},
      {"\t\r\n STATING A, B", true, StatementKind::Stating, ""},
      {"\xe0\xb4\x80\xe0\xb5\xbf" "CALLING F 1 2", true, StatementKind::Calling, ""},
      {"COMING FROM E1, E0", true, StatementKind::ComingFrom, ""},
      {"GOING FROM S TO 4", true, StatementKind::GoingFrom, ""},
      {"THAT RETURNS IGNORED", true, StatementKind::Returns, ""},
      {"READING NOT ANYTHING", true, StatementKind::Reading, ""},
      {"SAYING 13 AS CHAR", true, StatementKind::SayChar, ""},
      {"SAYING NOT 2 AS X", true, StatementKind::SayNumber, " AS X"},
      {" SAYING \"a \"", true, StatementKind::SayText, ""},
      // Starts that a form shares with one that cannot follow.
      {"NOTHINGS IS + 1", false, StatementKind::Assign, "NOTHINGS IS + 1"},
      {"IGNORED IS NOTHING", false, StatementKind::Assign, "IGNORED IS NOTHING"},
      {"STATE A", false, StatementKind::Assign, "STATE A"},
      {"COMING TO E", false, StatementKind::Assign, "COMING TO E"},
      {"SAYING \"open", false, StatementKind::Assign, "SAYING \"open"},
      {"THAT IS", false, StatementKind::Assign, "THAT IS"},
      {"  ", false, StatementKind::Assign, "  "},
      {"", false, StatementKind::Assign, ""},
      {"ignored IS + 1", false, StatementKind::Assign, "ignored IS + 1"},
      {"\f SAYING 1", false, StatementKind::Assign, "\f SAYING 1"},
  };
  for (const Case& c : cases) {
    std::u16string text = testing_support::utf16(c.text);
    frontend::SourceCursor cursor(text.data(), text.size());
    frontend::Program program;
    frontend::Parser parser(cursor, program);
    frontend::ParsedStatement statement;
    EXPECT_EQ(parser.parseStatement(statement), c.parsed) << c.text;
    if (c.parsed) {
      EXPECT_EQ(statement.kind, c.kind) << c.text;
    }
    std::u16string_view rest(cursor.position, static_cast<size_t>(cursor.textEnd - cursor.position));
    EXPECT_EQ(rest, testing_support::utf16(c.rest)) << c.text;
  }
}

}  // namespace
