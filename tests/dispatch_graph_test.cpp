// The picture of each function's dispatch table: the DOT of every sample
// names each entry's statement, in the entries' order and with their edges;
// what keeps a table from working is marked; Graphviz draws it as SVG.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "frontend/source_check.h"
#include "graph/dispatch_graph.h"
#include "graph/render.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

namespace ts = testing_support;
using frontend::FunctionDecl;
using frontend::Statement;
using frontend::StatementKind;

std::filesystem::path samplePath(const std::string& name) {
  return ts::testsDir().parent_path() / "samples" / name / (name + ".qnt");
}

// The source without its mark.
std::u16string sampleText(const std::string& name) {
  std::string bytes = ts::readFile(samplePath(name));
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return text;
}

struct Drawn {
  explicit Drawn(std::u16string sourceText, std::u16string_view function = {})
      : source(std::move(sourceText)), check(source) {
    graph::GraphOptions options;
    options.title = "prog.qnt";
    options.function = function;
    std::optional<std::string> picture = graph::dispatchGraph(check.program, check.indexes, check.analysis, options);
    found = picture.has_value();
    if (found) dot = *picture;
    // Long messages are broken into lines at blanks.
    text = std::regex_replace(dot, std::regex("<BR/>"), " ");
  }
  // The label of node `id`, as written.
  std::string node(const std::string& id) const {
    std::string head = "    " + id + " [label=<";
    size_t at = dot.find(head);
    if (at == std::string::npos) at = dot.find("  " + id + " [");
    if (at == std::string::npos) return {};
    return dot.substr(at, dot.find('\n', at) - at);
  }
  // The attributes of the edge `from -> to`, or "" when there is none.
  std::string edge(const std::string& from, const std::string& to) const {
    std::string head = " " + from + " -> " + to + " [";
    size_t at = dot.find(head);
    if (at == std::string::npos) return {};
    at += head.size();
    return dot.substr(at, dot.find(']', at) - at);
  }
  std::u16string source;
  frontend::SourceCheck check;
  bool found = false;
  std::string dot;
  std::string text;  // the DOT with its line breaks as blanks
};

std::u16string program(const std::string& body) {
  return ts::utf16("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nIT USES 1 LOCAL VARIABLE.\n" + body);
}

// The functions in source order.
std::vector<const FunctionDecl*> functionsOf(const frontend::Program& program) {
  std::vector<const FunctionDecl*> out;
  for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) out.insert(out.begin(), f);
  return out;
}

const Statement* labeled(const FunctionDecl& f, std::u16string_view label) {
  for (const Statement* s = f.statements(); s; s = s->nextStatement())
    if (s->label().view() == label) return s;
  return nullptr;
}

std::string utf8(std::u16string_view text) { return platform::toUtf8(text); }

// The HTML-like label escapes of a sentence.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

class SampleGraph : public testing::TestWithParam<const char*> {};

// Every entry of every table has its box, which names the statement it runs
// and, for a STATING, each statement of its list in run order, each with
// its sentence.
TEST_P(SampleGraph, NamesEveryEntrysStatement) {
  Drawn drawn(sampleText(GetParam()));
  ASSERT_TRUE(drawn.found);
  std::vector<const FunctionDecl*> functions = functionsOf(drawn.check.program);
  for (size_t id = 0; id < functions.size(); ++id) {
    const FunctionDecl& f = *functions[id];
    const Statement* table = labeled(f, f.implementingLabel.view());
    ASSERT_TRUE(table);
    const frontend::GoingFromIndex& index = drawn.check.indexes.of(f);
    int64_t count = index.matchCount(*table);
    ASSERT_GT(count, 0);
    for (int64_t n = 0; n < count; ++n) {
      const Statement& going = *index.match(*table, n);
      std::string node = drawn.node("f" + std::to_string(id) + "e" + std::to_string(n));
      SCOPED_TRACE(node);
      const Statement* runs = labeled(f, going.operandA().payload.text.view());
      ASSERT_TRUE(runs);
      EXPECT_NE(node.find("<B>" + std::to_string(n) + "</B>"), std::string::npos);
      EXPECT_NE(node.find("<B>" + utf8(runs->label().view()) + "</B>"), std::string::npos);
      if (runs->kind() != StatementKind::Stating) {
        EXPECT_NE(node.find(escaped(graph::statementSentence(*runs))), std::string::npos);
        continue;
      }
      // The list from its head is the run order: each label and its
      // sentence one after the other, down the box.
      size_t at = 0, position = 1;
      for (const frontend::Item* item = runs->itemList(); item; item = item->nextItem(), ++position) {
        const Statement* listed = labeled(f, item->payload().text.view());
        ASSERT_TRUE(listed);
        std::string row = ">" + std::to_string(position) + "</FONT></TD><TD ALIGN=\"LEFT\"><FONT>" +
                          utf8(listed->label().view()) + "</FONT></TD><TD ALIGN=\"LEFT\"><FONT>" +
                          escaped(graph::statementSentence(*listed));
        at = node.find(row, at);
        ASSERT_NE(at, std::string::npos) << row;
      }
    }
    std::string end = drawn.node("f" + std::to_string(id) + "end");
    EXPECT_NE(end.find(std::to_string(count) + ": the end, " + utf8(f.name.view()) + " returns"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleGraph,
                         testing::Values("hello", "echo", "factorial", "fizzbuzz", "primes", "quicksort"));

// The edges of the primes table, as its entries send the walk on: a zero
// value down to the next entry, a non-zero one to the TO; an entry whose
// statement always yields 1 has no zero edge, only the order kept.
TEST(DispatchGraph, EdgesFollowTheValues) {
  Drawn drawn(sampleText("primes"));
  struct Edge {
    const char* from;
    const char* to;
    const char* attributes;  // their start
  };
  const Edge edges[] = {
      {"f0", "f0e0", "color"},           {"f0e0", "f0e1", "label=\"0\""},
      {"f0e1", "f0e2", "label=\"0\""},   {"f0e2", "f0e3", "label=\"0\""},
      {"f0e2", "f0e5", "label=\"≠0\""},  {"f0e3", "f0e4", "label=\"0\""},
      {"f0e3", "f0e6", "label=\"≠0\""},  {"f0e4", "f0e5", "style=invis"},
      {"f0e4", "f0e2", "label=\"≠0\""},  {"f0e5", "f0e6", "label=\"0\""},
      {"f0e6", "f0e7", "label=\"0\""},   {"f0e6", "f0e1", "label=\"≠0\""},
      {"f0e7", "f0end", "label=\"0\""},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.from) + " -> " + e.to);
    EXPECT_EQ(drawn.edge(e.from, e.to).rfind(e.attributes, 0), 0u) << drawn.edge(e.from, e.to);
  }
  // The entries that always yield 0 never jump: no edge back to entry 0.
  for (const char* from : {"f0e0", "f0e1", "f0e5", "f0e7"}) EXPECT_EQ(drawn.edge(from, "f0e0"), "") << from;
  EXPECT_EQ(std::regex_search(drawn.dot, std::regex("-> f0e0 \\[label")), false);
}

// MAIN comes first; each CALLING, in an entry's own statement or in a
// STATING it runs, is an edge to the called function; a function that
// calls itself points at its own head.
TEST(DispatchGraph, CallsPointAtTheCalledFunction) {
  Drawn drawn(sampleText("quicksort"));
  EXPECT_LT(drawn.dot.find("cluster_f1"), drawn.dot.find("cluster_f0"));
  EXPECT_NE(drawn.node("f0").find("<B>QUICKSORT</B>"), std::string::npos);
  EXPECT_NE(drawn.node("f0").find("3 parameters, local variables 0 to 10, body SORTBODY"), std::string::npos);
  EXPECT_NE(drawn.node("f1").find("no parameters, local variables 0 to 1, body MAINBODY"), std::string::npos);
  for (const char* from : {"f1e4:e", "f0e9:e", "f0e11:e"})
    EXPECT_NE(drawn.edge(from, "f0").find("label=\"calls\""), std::string::npos) << from;
  EXPECT_EQ(drawn.edge("f1e3:e", "f0"), "");
  // The arguments in parameter order: CALLING QUICKSORT 99 0 0 passes 0 first.
  EXPECT_NE(drawn.node("f1e4").find("call QUICKSORT(0, 0, 99)"), std::string::npos);
  // The value is the last one run's: the label written first.
  std::string exchange = drawn.node("f0e6");
  EXPECT_NE(exchange.find("YIELDZERO</FONT></TD><TD ALIGN=\"LEFT\"><FONT>yield 0  <FONT POINT-SIZE=\"8\" "
                          "COLOR=\"#6b7280\">&#8592; value"),
            std::string::npos);
  EXPECT_NE(exchange.find("yields 0 always: its TO 12 is never taken"), std::string::npos);
}

// What keeps a table from working, each in a small program.
struct Mark {
  const char* name;
  const char* body;
  std::vector<std::string> expected;    // in the DOT
  std::vector<std::string> unexpected;  // nowhere in it
};

void PrintTo(const Mark& mark, std::ostream* os) { *os << mark.name; }

class MarkTest : public testing::TestWithParam<Mark> {};

TEST_P(MarkTest, IsDrawn) {
  Drawn drawn(program(GetParam().body));
  ASSERT_TRUE(drawn.found);
  for (const std::string& text : GetParam().expected) EXPECT_NE(drawn.text.find(text), std::string::npos) << text << "\n" << drawn.dot;
  for (const std::string& text : GetParam().unexpected) EXPECT_EQ(drawn.dot.find(text), std::string::npos) << text;
  // And Graphviz takes it.
  if (std::string dot = graph::findDot(); !dot.empty()) {
    graph::Rendered svg = graph::renderSvg(drawn.dot, dot);
    EXPECT_TRUE(svg.ok) << svg.error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MarkTest,
    testing::Values(
        // Entry 0 prints and jumps to entry 1, which prints and jumps to
        // entry 2, which jumps back: the analysis tells it, and the walk's
        // jumps and the entries that go round are drawn as such.
        Mark{"Endless",
             "THE STATEMENT SAYING 7 IS LABELED SAY.\n"
             "THE STATEMENT GOING FROM SAY TO 1 IS LABELED E0.\n"
             "THE STATEMENT GOING FROM SAY TO 2 IS LABELED E1.\n"
             "THE STATEMENT GOING FROM SAY TO 1 IS LABELED E2.\n"
             "THE STATEMENT COMING FROM E2, E1, E0 IS LABELED BODY.\n",
             {"function MAIN can never end: from entry 0, table BODY goes round and round entries 0 (statement SAY), "
              "1 (statement SAY) and 2 (statement SAY)",
              "f0e1 [label=<<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"2\" BGCOLOR=\"white\" "
              "COLOR=\"#c62828\">",
              "f0e0 [label=<<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"2\" BGCOLOR=\"white\" "
              "COLOR=\"#5b6b80\">",
              "always jumps: round and round without end", " f0e0 -> f0e1 [label=\"≠0\", color=\"#c62828\"",
              " f0e1 -> f0e2 [label=\"≠0\", color=\"#c62828\"", " f0e2 -> f0e1 [label=\"≠0\", color=\"#c62828\""},
             {"no walk from entry 0 reaches"}},
        // A jump that always happens skips entry 1.
        Mark{"Unreached",
             "THE STATEMENT THAT RETURNS 1 IS LABELED ONE.\n"
             "THE STATEMENT SAYING 1 IS LABELED SAY.\n"
             "THE STATEMENT GOING FROM ONE TO 2 IS LABELED E0.\n"
             "THE STATEMENT GOING FROM SAY TO 0 IS LABELED E1.\n"
             "THE STATEMENT COMING FROM E1, E0 IS LABELED BODY.\n",
             {"no walk from entry 0 reaches this entry", " f0e0 -> f0end [label=\"≠0\"",
              " f0e0 -> f0e1 [style=invis"},
             {"round and round"}},
        // TO 7 of a table of 2 entries: a box outside the table, where the
        // program stops; TO 2 is the end.
        Mark{"JumpOutside",
             "THE STATEMENT NOT 0 IS < 5 IS LABELED TEST.\n"
             "THE STATEMENT GOING FROM TEST TO 7 IS LABELED E0.\n"
             "THE STATEMENT GOING FROM TEST TO 2 IS LABELED E1.\n"
             "THE STATEMENT COMING FROM E1, E0 IS LABELED BODY.\n",
             {"f0out0 [shape=box", "entry 7: outside the table, whose entries are 0 to 2", "the program stops here",
              " f0e0 -> f0out0 [label=\"≠0\"", "TO 7 is outside the table", " f0e1 -> f0end [label=\"0, ≠0\""},
             {}},
        // A call yields 0: no jump, and its TO is no jump target.
        Mark{"CallNeverJumps",
             "THE STATEMENT CALLING HELPER IS LABELED CALL.\n"
             "THE STATEMENT GOING FROM CALL TO 1 IS LABELED E0.\n"
             "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
             "HELPER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS HBODY.\n"
             "THE STATEMENT COMING FROM NONE IS LABELED HBODY.\n",
             {" f0e0 -> f0end [label=\"0\"", "yields 0 always: its TO 1 is never taken", "f0e0:e -> f1 [",
              "  f1 -> f1end ["},
             {"≠0\""}},
        // What cannot be built: a statement no one bears, a called function
        // never declared, a body that is no table.
        Mark{"Faults",
             "THE STATEMENT CALLING NOWHERE 1 IS LABELED CALL.\n"
             "THE STATEMENT STATING CALL, MISSING IS LABELED BOTH.\n"
             "THE STATEMENT GOING FROM BOTH TO 0 IS LABELED E0.\n"
             "THE STATEMENT GOING FROM GONE TO 0 IS LABELED E1.\n"
             "THE STATEMENT COMING FROM E1, E0 IS LABELED BODY.\n"
             "OTHER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS E9.\n",
             {"no statement of MAIN is labeled MISSING", "no statement of MAIN is labeled GONE",
              "f0e0:e -> nofunction0 [", "NOWHERE: no function of this name is declared",
              "no statement of OTHER is labeled E9: it has no table"},
             {}},
        // Texts are shown, never read as markup; a long list is cut, its value
        // shown all the same.
        Mark{"TextsAndLongLists",
             "THE STATEMENT SAYING \"<B>&amp;\x07" "é\" IS LABELED SAY.\n"
             "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n"
             "THE STATEMENT STATING ZERO, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, "
             "SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY, SAY IS LABELED MANY.\n"
             "THE STATEMENT GOING FROM MANY TO 0 IS LABELED E0.\n"
             "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
             {"print &quot;&lt;B&gt;&amp;amp;␇é&quot;", "… and 6 more", ">30</FONT></TD><TD ALIGN=\"LEFT\"><FONT>ZERO<"},
             {"<B>&amp;", ">24</FONT>"}}));

// A table is drawn up to a number of entries; the jumps into the rest go to
// one box for them.
TEST(DispatchGraph, LargeTableIsDrawnInPart) {
  std::string body = "THE STATEMENT NOT 0 IS < 5 IS LABELED TEST.\n";
  std::string list;
  for (int i = 0; i < 600; ++i) {
    body += "THE STATEMENT GOING FROM TEST TO " + std::to_string(i == 0 ? 550 : 0) + " IS LABELED E" + std::to_string(i) +
            ".\n";
    list = "E" + std::to_string(i) + (list.empty() ? "" : ", ") + list;
  }
  Drawn drawn(program(body + "THE STATEMENT COMING FROM " + list + " IS LABELED BODY.\n"));
  EXPECT_NE(drawn.node("f0e499"), "");
  EXPECT_EQ(drawn.node("f0e500"), "");
  EXPECT_NE(drawn.node("f0rest").find("entries 500 to 599: not drawn"), std::string::npos);
  EXPECT_NE(drawn.edge("f0e0", "f0rest"), "");
  EXPECT_NE(drawn.edge("f0e499", "f0rest"), "");
  EXPECT_NE(drawn.node("f0end").find("600: the end"), std::string::npos);
}

// A table past the analysis's limit is counted, not walked: 1,001 GOING
// FROM statements of one label, listed 1,000 times.
TEST(DispatchGraph, TablePastTheLimitIsNotDrawn) {
  std::string body = "THE STATEMENT SAYING 1 IS LABELED SAY.\n";
  for (int i = 0; i < 1001; ++i) body += "THE STATEMENT GOING FROM SAY TO 0 IS LABELED E.\n";
  std::string list = "E";
  for (int i = 1; i < 1000; ++i) list += ", E";
  Drawn drawn(program(body + "THE STATEMENT COMING FROM " + list + " IS LABELED BODY.\n"));
  EXPECT_NE(drawn.text.find("table BODY has 1,001,000 entries, past the limit of 1,000,000; it is not drawn"),
            std::string::npos);
  EXPECT_EQ(drawn.node("f0e0"), "");
}

// One function alone: the functions it calls are boxes to point at; a name
// that no function has gives nothing.
TEST(DispatchGraph, OneFunction) {
  Drawn main(sampleText("quicksort"), u"MAIN");
  ASSERT_TRUE(main.found);
  EXPECT_EQ(main.dot.find("cluster_f0"), std::string::npos);
  EXPECT_NE(main.dot.find("cluster_f1"), std::string::npos);
  EXPECT_NE(main.node("f0").find("<B>QUICKSORT</B>"), std::string::npos);
  EXPECT_EQ(main.node("f0e0"), "");
  EXPECT_NE(main.edge("f1e4:e", "f0"), "");

  Drawn sort(sampleText("quicksort"), u"QUICKSORT");
  EXPECT_EQ(sort.dot.find("cluster_f1"), std::string::npos);
  EXPECT_NE(sort.node("f0e12"), "");

  EXPECT_FALSE(Drawn(sampleText("quicksort"), u"quicksort").found);
}

// How statements read, one of each form.
TEST(DispatchGraph, StatementSentences) {
  struct Case {
    const char* statement;
    const char* sentence;
  };
  const Case cases[] = {
      {"NOT 0 IS NOT 1", "slot 0 = 1"},
      {"IGNORED IS NOT NOTHING", "acc = m[acc]"},
      {"NOTHING IS NOT ANYTHING", "m[acc] = random"},
      {"IGNORED IS + 1", "acc = acc + 1"},
      {"NOT 4 IS <= NOT 5", "acc = slot 4 <= slot 5"},
      {"NOT 1 IS % 3", "acc = slot 1 % 3"},
      {"SAYING NOT 0", "print slot 0"},
      {"SAYING 10 AS CHAR", "print char 10"},
      {"SAYING \"Fizz \"", "print \"Fizz \""},
      {"THAT RETURNS IGNORED", "yield acc"},
      {"READING NOT 0", "slot 0 = read a byte"},
      {"CALLING QUICKSORT 99 0 NOT 1", "call QUICKSORT(slot 1, 0, 99)"},
      {"CALLING SETUP", "call SETUP()"},
      {"STATING FIRST, SECOND, THIRD", "run THIRD, SECOND, FIRST"},
      {"GOING FROM X TO 3", "yield 3"},
      {"COMING FROM X", "a dispatch table, which runs nothing"},
  };
  for (const Case& c : cases) {
    // The model's texts are views into the source, which must outlive it.
    std::u16string text = program(std::string("THE STATEMENT ") + c.statement + " IS LABELED S.\n");
    frontend::SourceCheck check(text);
    const Statement* s = labeled(*check.program.functions(), u"S");
    ASSERT_TRUE(s) << c.statement;
    EXPECT_EQ(graph::statementSentence(*s), c.sentence) << c.statement;
  }
}

// Graphviz draws every sample's picture; without dot there is a message
// that says what to install.
TEST(DispatchGraph, GraphvizDrawsEverySample) {
  graph::Rendered missing = graph::renderSvg("digraph {}", "");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, graph::kDotMissing);

  std::string dot = graph::findDot();
  if (dot.empty()) GTEST_SKIP() << "Graphviz's dot is not installed";
  for (const char* sample : {"hello", "echo", "factorial", "fizzbuzz", "primes", "quicksort"}) {
    SCOPED_TRACE(sample);
    Drawn drawn(sampleText(sample));
    graph::Rendered svg = graph::renderSvg(drawn.dot, dot);
    ASSERT_TRUE(svg.ok) << svg.error;
    EXPECT_NE(svg.svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.svg.find("MAIN"), std::string::npos);
    EXPECT_NE(svg.svg.find("the end, MAIN returns"), std::string::npos);
  }
  graph::Rendered broken = graph::renderSvg("digraph { a -> }", dot);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.error.find("exit status"), std::string::npos);
}

}  // namespace
