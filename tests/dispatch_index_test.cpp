// The index of GoingFrom statements gives exactly the matches of the
// matching walk as written: for each listed label from the head of the
// COMING FROM's item list, each GoingFrom statement of the same function
// that bears it, in statement-list order.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "frontend/dispatch_index.h"
#include "frontend/parser.h"
#include "test_support.h"

namespace {

using frontend::FunctionDecl;
using frontend::Statement;
using frontend::StatementKind;

std::vector<const Statement*> literalWalk(const FunctionDecl& function, const Statement& comingFrom) {
  std::vector<const Statement*> matches;
  for (const frontend::Item* item = comingFrom.itemList(); item; item = item->nextItem())
    for (const Statement* g = function.statements(); g; g = g->nextStatement())
      if (g->kind() == StatementKind::GoingFrom && g->label().view() == item->payload().text.view())
        matches.push_back(g);
  return matches;
}

std::vector<const Statement*> indexedWalk(const FunctionDecl& function, const Statement& comingFrom) {
  frontend::GoingFromIndex index(function);
  std::vector<const Statement*> matches;
  index.forEachMatch(comingFrom, [&](const Statement& g) { matches.push_back(&g); });
  return matches;
}

// The entries of each listed label, from the literal walk: the labels
// nearer the head of the item list (written later) come first.
void expectSameEntriesOfLabels(const FunctionDecl& function, const Statement& comingFrom) {
  std::vector<const frontend::Item*> fromHead;
  for (const frontend::Item* item = comingFrom.itemList(); item; item = item->nextItem()) fromHead.push_back(item);
  frontend::GoingFromIndex index(function);
  size_t first = 0;
  for (size_t at = 0; at < fromHead.size(); ++at) {
    size_t count = 0;
    for (const Statement* g = function.statements(); g; g = g->nextStatement())
      count += g->kind() == StatementKind::GoingFrom && g->label().view() == fromHead[at]->payload().text.view();
    frontend::ListedEntries entries = index.entriesOfLabel(comingFrom, fromHead.size() - 1 - at);
    EXPECT_EQ(entries.first, first) << "label " << at << " from the head";
    EXPECT_EQ(entries.count, count) << "label " << at << " from the head";
    first += count;
  }
  EXPECT_EQ(index.entriesOfLabel(comingFrom, fromHead.size()).count, 0u);
}

// The count, each match by its number and each GoingFrom's first number,
// which the index gives without the walk, are the literal walk's.
void expectSameCounts(const frontend::Program& program, const FunctionDecl& function, const Statement& comingFrom) {
  frontend::GoingFromIndex index(function);
  std::vector<const Statement*> walk = literalWalk(function, comingFrom);
  EXPECT_EQ(index.matchCount(comingFrom), static_cast<int64_t>(walk.size()));
  for (size_t n = 0; n < walk.size(); ++n) EXPECT_EQ(index.match(comingFrom, static_cast<int64_t>(n)), walk[n]);
  EXPECT_EQ(index.match(comingFrom, static_cast<int64_t>(walk.size())), nullptr);
  EXPECT_EQ(index.match(comingFrom, -1), nullptr);
  // Every GoingFrom of the program, those of other functions among them.
  for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction)
    for (const Statement* g = f->statements(); g; g = g->nextStatement()) {
      if (g->kind() != StatementKind::GoingFrom) continue;
      auto found = std::find(walk.begin(), walk.end(), g);
      int64_t expected = found == walk.end() ? -1 : found - walk.begin();
      EXPECT_EQ(index.matchNumber(comingFrom, *g), expected);
    }
}

// Compares both walks for every COMING FROM of every function; returns the
// number of tables compared.
int expectSameWalks(const frontend::Program& program) {
  int tables = 0;
  for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction)
    for (const Statement* s = f->statements(); s; s = s->nextStatement())
      if (s->kind() == StatementKind::ComingFrom) {
        SCOPED_TRACE("table number " + std::to_string(tables));
        EXPECT_EQ(indexedWalk(*f, *s), literalWalk(*f, *s));
        expectSameCounts(program, *f, *s);
        expectSameEntriesOfLabels(*f, *s);
        ++tables;
      }
  return tables;
}

// The model's texts are views into `units`, which the caller keeps.
void parse(frontend::Program& program, std::u16string& units, const std::string& text) {
  units = testing_support::utf16(text);
  std::string report = frontend::parseProgram(program, units.data(), units.size());
  ASSERT_EQ(report, "END OF CODE: \"\n\"\r\n");
}

TEST(DispatchIndex, MatchesTheLiteralWalk) {
  frontend::Program program;
  std::u16string units;
  parse(program, units,
        "OTHER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n"
        "THE STATEMENT GOING FROM X TO 9 IS LABELED SHARED.\n"
        "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n"
        // Two GoingFrom statements bear G, one other statement too.
        "THE STATEMENT GOING FROM X TO 1 IS LABELED G.\n"
        "THE STATEMENT SAYING 1 IS LABELED G.\n"
        "THE STATEMENT GOING FROM Y TO 2 IS LABELED G.\n"
        // Labels that differ in case or are prefixes of each other.
        "THE STATEMENT GOING FROM X TO 3 IS LABELED g.\n"
        "THE STATEMENT GOING FROM X TO 4 IS LABELED GG.\n"
        "THE STATEMENT GOING FROM X TO 5 IS LABELED SHARED.\n"
        // Listed twice, listed but borne by none, borne only in OTHER.
        "THE STATEMENT COMING FROM G, NONE, GG, G, g, SHARED IS LABELED B.\n"
        "THE STATEMENT COMING FROM NONE IS LABELED EMPTY.\n"
        "THE STATEMENT COMING FROM SHARED IS LABELED B2.\n"
        "THE STATEMENT GOING FROM X TO 6 IS LABELED G.\n");
  EXPECT_EQ(expectSameWalks(program), 3);

  const FunctionDecl& f = *program.functions();
  const Statement* b = f.statements()->nextStatement()->nextStatement()->nextStatement();
  ASSERT_EQ(b->label().view(), u"B");
  std::vector<int32_t> targets;
  for (const Statement* g : indexedWalk(f, *b)) targets.push_back(g->operandB().payload.number);
  // Listed last first: SHARED, g, G (three, the one parsed last first), GG,
  // NONE (none), G again.
  EXPECT_EQ(targets, (std::vector<int32_t>{5, 3, 6, 2, 1, 4, 6, 2, 1}));
}

// Many statements over few labels, so that chains and probes collide.
TEST(DispatchIndex, MatchesTheLiteralWalkOnRandomTables) {
  std::mt19937 random(20240611);
  std::string text = "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n";
  auto label = [&] { return "L" + std::to_string(random() % 300); };
  for (int i = 0; i < 3000; ++i) {
    if (random() % 4 == 0)
      text += "THE STATEMENT THAT RETURNS 0 IS LABELED " + label() + ".\n";
    else
      text += "THE STATEMENT GOING FROM X TO " + std::to_string(i) + " IS LABELED " + label() + ".\n";
    if (i % 500 == 499) {
      text += "THE STATEMENT COMING FROM " + label();
      for (int k = 0; k < 400; ++k) text += ", " + label();
      text += " IS LABELED T" + std::to_string(i) + ".\n";
    }
  }
  frontend::Program program;
  std::u16string units;
  parse(program, units, text);
  EXPECT_EQ(expectSameWalks(program), 6);
}

// The label index gives the first bearer in source order of every label,
// none for a label no statement bears, and, in source order, each statement
// that bears a label an earlier one bears: as a pass over the statements
// finds them. Few labels over many statements, so that probes collide.
TEST(LabelIndex, FindsFirstBearersAndRepeatsAsAPassDoes) {
  std::mt19937 random(20270102);
  std::string text = "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n";
  for (int i = 0; i < 2000; ++i)
    text += "THE STATEMENT THAT RETURNS 0 IS LABELED L" + std::to_string(random() % 700) + ".\n";
  frontend::Program program;
  std::u16string units;
  parse(program, units, text);
  const FunctionDecl& f = *program.functions();
  std::vector<const Statement*> inOrder;
  for (const Statement* s = f.statements(); s; s = s->nextStatement()) inOrder.insert(inOrder.begin(), s);

  frontend::LabelIndex index(f);
  std::vector<const Statement*> repeats, passRepeats;
  for (size_t i = 0; i < index.repeatCount(); ++i) repeats.push_back(&index.repeat(i));
  for (size_t i = 0; i < inOrder.size(); ++i) {
    auto first = std::find_if(inOrder.begin(), inOrder.end(),
                              [&](const Statement* s) { return s->label().view() == inOrder[i]->label().view(); });
    EXPECT_EQ(index.find(inOrder[i]->label().view()), *first);
    if (*first != inOrder[i]) passRepeats.push_back(inOrder[i]);
  }
  EXPECT_EQ(repeats, passRepeats);
  EXPECT_FALSE(repeats.empty());
  for (std::u16string_view none : {u"L700", u"L", u"l1", u"L10 ", u""}) EXPECT_EQ(index.find(none), nullptr);
}

}  // namespace
