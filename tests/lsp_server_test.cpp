// The language server's answers, message by message: the compiler's own
// findings at the compiler's places, where each name and jump leads, and
// what it does with input that breaks the protocol.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <streambuf>

#include "frontend/scanner.h"
#include "graph/render.h"
#include "lsp/describe.h"
#include "lsp/server.h"
#include "lsp/transport.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

using lsp::json;
using testing_support::RunResult;
using testing_support::ScratchDir;

// The one document most tests open. change() and at() name it themselves, so a test that opens
// another uri has to build its later messages by hand.
constexpr const char* kUri = "file:///work/prog.qnt";

// Two functions, a table whose entries are listed last to first, a label
// borne in both functions, a number that wraps.
constexpr std::string_view kProgram =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "IT USES 1 LOCAL VARIABLE.\n"
    "THE STATEMENT SAYING \"x\" IS LABELED HELLO.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
    "THE STATEMENT STATING DONE, HELLO IS LABELED GREET.\n"
    "THE STATEMENT CALLING TWICE 7 IS LABELED CALLTWICE.\n"
    "THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.\n"
    "THE STATEMENT GOING FROM CALLTWICE TO 0 IS LABELED ENTRY1.\n"
    "THE STATEMENT COMING FROM ENTRY1, ENTRY0 IS LABELED BODY.\n"
    "TWICE IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS TBODY.\n"
    "THE STATEMENT THAT RETURNS 4294967295 IS LABELED DONE.\n"
    "THE STATEMENT GOING FROM DONE TO 1 IS LABELED T0.\n"
    "THE STATEMENT COMING FROM T0 IS LABELED TBODY.\n";

// A server driven message by message, its answers kept.
class Session {
 public:
  // The callback holds this Session's address, so the object must stay where it was built. It
  // parses what the server sends on the spot, so text that is no JSON throws inside the call that
  // caused it.
  Session() : server_([this](const std::string& m) { sent_.push_back(json::parse(m)); }) {
    // The handshake comes first because the server refuses a request before initialize with
    // ServerNotInitialized. It takes id 1, so a test's own first request gets id 2.
    request("initialize", json::object());
    server_.handleText(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  }

  // The diagnostics published for the text.
  json open(std::string_view text, const std::string& uri = kUri) {
    notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "quenthal"}, {"version", 1}, {"text", text}}}});
    return lastDiagnostics();
  }
  json change(std::string_view text, int version) {
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", kUri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}});
    return lastDiagnostics();
  }
  void notify(const std::string& method, const json& params) {
    server_.handleText(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
  }
  // The whole answer.
  json answer(const std::string& method, const json& params) {
    server_.handleText(json{{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}}.dump());
    for (const json& m : sent_)
      if (m.contains("id") && m["id"] == id_) return m;
    ADD_FAILURE() << "no answer to " << method;
    return nullptr;
  }
  json request(const std::string& method, const json& params) {
    json m = answer(method, params);
    EXPECT_TRUE(m.contains("result")) << m.dump();
    return m.value("result", json());
  }
  json at(const std::string& method, size_t line, size_t character, json extra = json::object()) {
    extra["textDocument"] = {{"uri", kUri}};
    extra["position"] = {{"line", line}, {"character", character}};
    return request(method, extra);
  }
  json lastDiagnostics() const {
    for (auto m = sent_.rbegin(); m != sent_.rend(); ++m)
      if (m->value("method", "") == "textDocument/publishDiagnostics") return (*m)["params"];
    return nullptr;
  }
  std::vector<json>& sent() { return sent_; }
  const lsp::Document* document(const std::string& uri = kUri) const { return server_.document(uri); }

 private:
  // Declared before server_, whose callback appends to it, so it is built earlier and destroyed
  // later than the server.
  std::vector<json> sent_;
  lsp::Server server_;
  int id_ = 0;
};

// Line and column (from 0) of occurrence `nth` of `needle`, moved `shift` on.
std::pair<size_t, size_t> find(std::string_view text, std::string_view needle, size_t nth = 0, size_t shift = 0) {
  // Occurrences count from 0, and the search goes on one character after the last hit, so
  // overlapping ones count as well.
  size_t at = text.find(needle);
  while (nth-- > 0) at = text.find(needle, at + 1);
  EXPECT_NE(at, std::string_view::npos) << needle;
  // The shift puts the place inside a word of the needle: "STATING DONE" moved 8 on is the D of
  // DONE. The needle can then hold enough text around the word to be found at the right place.
  at += shift;
  size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
  lineStart = lineStart == std::string_view::npos || at == 0 ? 0 : lineStart + 1;
  // Columns are bytes here and UTF-16 units in the protocol. The two agree as long as the text is
  // ASCII, as kProgram is.
  return {static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')),
          at - lineStart};
}

std::string lineOf(std::string_view text, size_t line) {
  size_t start = 0;
  while (line-- > 0) start = text.find('\n', start) + 1;
  // On a last line without a newline, find gives npos, and substr cuts the huge length down to
  // what is left.
  return std::string(text.substr(start, text.find('\n', start) - start));
}

// The text a range covers on its line.
std::string covered(std::string_view text, const json& range) {
  // Takes the line from the start of the range alone, so the range has to end on the same line.
  // Characters are used as byte indexes, which again asks for ASCII text.
  std::string line = lineOf(text, range["start"]["line"]);
  size_t from = range["start"]["character"], to = range["end"]["character"];
  return line.substr(from, to - from);
}

// ---- Diagnostics: the compiler's own ----

// The compiler's message lines ("FILE:LINE:COLUMN: KIND: MESSAGE" and
// "FILE: KIND: MESSAGE"), the source lines and carets left out.
std::vector<std::string> compilerLines(std::string_view text) {
  ScratchDir dir;
  testing_support::writeFile(dir / "prog.qnt", testing_support::utf16le(text));
  // Run inside the scratch directory with a bare file name, so that the messages begin with
  // "prog.qnt:" and not with a path that differs from run to run. The filter below depends on that
  // prefix.
  RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"prog.qnt"}, dir.path());
  std::vector<std::string> lines;
  std::istringstream err(r.err);
  for (std::string line; std::getline(err, line);)
    if (line.rfind("prog.qnt:", 0) == 0) lines.push_back(line);
  return lines;
}

// The same lines made from the server's diagnostics. A diagnostic's
// message ends with its note's, for the clients that show no note.
std::vector<std::string> serverLines(const json& diagnostics) {
  std::vector<std::string> lines;
  auto place = [](const json& range) {
    return std::to_string(range["start"]["line"].get<int>() + 1) + ":" +
           std::to_string(range["start"]["character"].get<int>() + 1) + ": ";
  };
  for (const json& d : diagnostics["diagnostics"]) {
    std::string kind = d["severity"] == 1 ? "error" : d["severity"] == 2 ? "warning" : "note";
    bool wholeFile = d["range"]["end"] == d["range"]["start"] && d["range"]["start"]["line"] == 0 &&
                     d["range"]["start"]["character"] == 0;
    std::string message = d["message"];
    for (const json& note : d.value("relatedInformation", json::array())) {
      std::string told = "; " + note["message"].get<std::string>();
      EXPECT_TRUE(message.ends_with(told)) << message;
      if (message.ends_with(told)) message.resize(message.size() - told.size());
    }
    lines.push_back("prog.qnt: " + std::string(wholeFile ? "" : place(d["range"])) + kind + ": " + message);
    if (wholeFile) lines.back().replace(0, 10, "prog.qnt: ");
    else lines.back().replace(0, 10, "prog.qnt:");
    for (const json& note : d.value("relatedInformation", json::array()))
      lines.push_back("prog.qnt:" + place(note["location"]["range"]) + "note: " + note["message"].get<std::string>());
  }
  return lines;
}

TEST(LspDiagnostics, AreTheCompilersWordsAtItsPlaces) {
  const std::string_view sources[] = {
      kProgram,
      // Errors with notes, a warning, and where the parse stops.
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT STATING NOPE IS LABELED S.\n"
      "THE STATEMENT STATING S IS LABELED S.\n"
      "THE STATEMENT GOING FROM S TO 4294967295 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
      "THE STATEMENT IGNORED IS NOTHING IS LABELED X.\n",
      // No MAIN: about the whole file, told after where the parse stops; a
      // call with too few arguments.
      "F IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS B.\n"
      "THE STATEMENT CALLING F 1 IS LABELED C.\n  JUNK\n",
      // A character beyond the BMP counts two units; CRLF line ends.
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
      "THE STATEMENT SAYING \"\xF0\x9D\x84\x9E\" IS LABELED T. THE STATEMENT STATING Q IS LABELED U.\r\n"
      "THE STATEMENT COMING FROM T IS LABELED BODY.\r\n",
      // Notes that name the cause: a statement called, a THAT RETURNS 0 whose
      // value is dropped, a function's statements without its declaration.
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYING \"Hi\" IS LABELED HI.\nTHE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
      "THE STATEMENT STATING HI, DONE IS LABELED GREET.\nTHE STATEMENT GOING FROM GREET TO 0 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n"
      "F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS FBODY.\nTHE STATEMENT CALLING HI IS LABELED C.\n"
      "THE STATEMENT GOING FROM C TO 1 IS LABELED E0.\nTHE STATEMENT COMING FROM E0 IS LABELED FBODY.\n"
      "THE STATEMENT SAYING \"x\" IS LABELED C.\nTHE STATEMENT GOING FROM C TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n",
      // A statement split over lines, a text with an escape the compiler warns of.
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT\n  SAYING \"a\\q\"\n"
      "IS LABELED T.\nTHE STATEMENT NOT 5 IS NOT 1 IS LABELED V.\nTHE STATEMENT COMING FROM\nT IS LABELED BODY.\n",
  };
  for (std::string_view source : sources) {
    Session session;
    std::vector<std::string> compiler = compilerLines(source);
    EXPECT_FALSE(compiler.empty() && source != kProgram) << source;
    EXPECT_EQ(serverLines(session.open(source)), compiler) << source;
  }
}

TEST(LspDiagnostics, FollowEveryChangeAndGoWithTheDocument) {
  Session session;
  EXPECT_TRUE(session.open(kProgram)["diagnostics"].empty());
  std::string broken(kProgram);
  // The new word is as long as the old one, so the rest of the text keeps its place. No statement
  // is labeled GONE, which makes exactly one finding.
  broken.replace(broken.find("STATING DONE"), 12, "STATING GONE");
  json diagnostics = session.change(broken, 2);
  // The version of the change comes back with its diagnostics, which lets a client tell them from
  // those of an older text.
  EXPECT_EQ(diagnostics["version"], 2);
  ASSERT_EQ(diagnostics["diagnostics"].size(), 1u);
  EXPECT_EQ(covered(broken, diagnostics["diagnostics"][0]["range"]), "GONE");
  EXPECT_TRUE(session.change(kProgram, 3)["diagnostics"].empty());

  session.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  EXPECT_TRUE(session.lastDiagnostics()["diagnostics"].empty());
  // Asked through answer(), since a closed document must give an error and request() would count
  // that as a failure.
  json after = session.answer("textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 0}, {"character", 0}}}});
  EXPECT_EQ(after["error"]["code"], lsp::errors::InvalidParams);
}

// ---- Changes: ranges of the text replaced ----

// The unit where the editor's line and character stand, counted here
// apart from the server: lines end at "\n", "\r\n" or "\r"; a character past
// a line's end is its end, a line past the last the text's end.
size_t unitAt(const std::u16string& text, size_t line, size_t character) {
  size_t start = 0;
  for (; line > 0; --line) {
    size_t at = text.find_first_of(u"\r\n", start);
    if (at == std::u16string::npos) return text.size();
    start = at + (text.compare(at, 2, u"\r\n") == 0 ? 2 : 1);
  }
  size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
  return std::min(start + character, end);
}

struct Edit {
  size_t startLine, startCharacter, endLine, endCharacter;
  std::u16string text;
};

json changeOf(const Edit& edit) {
  return {{"range", {{"start", {{"line", edit.startLine}, {"character", edit.startCharacter}}},
                     {"end", {{"line", edit.endLine}, {"character", edit.endCharacter}}}}},
          {"text", platform::toUtf8(edit.text)}};
}

void applyEdit(std::u16string& text, const Edit& edit) {
  size_t begin = unitAt(text, edit.startLine, edit.startCharacter);
  size_t end = unitAt(text, edit.endLine, edit.endCharacter);
  if (end < begin) std::swap(begin, end);
  text.replace(begin, end - begin, edit.text);
}

// Each message's edits in order, each on the text the one before left.
TEST(LspChanges, ReplaceTheUnitsOfTheirRangesExactly) {
  const std::u16string base = u"AB\r\nC\U0001F600D\rE\n\nF";
  struct Row {
    const char* what;
    std::vector<Edit> edits;
    std::u16string expected;
  };
  const Row rows[] = {
      {"into a CRLF's line, at its end", {{0, 2, 0, 2, u"x"}}, u"ABx\r\nC\U0001F600D\rE\n\nF"},
      {"past a line's end is its end", {{0, 9, 0, 99, u"x"}}, u"ABx\r\nC\U0001F600D\rE\n\nF"},
      {"the line break replaced", {{0, 2, 1, 0, u""}}, u"ABC\U0001F600D\rE\n\nF"},
      {"a surrogate pair, whole", {{1, 1, 1, 3, u"y"}}, u"AB\r\nCyD\rE\n\nF"},
      {"between a pair's halves", {{1, 2, 1, 2, u"z"}}, u"AB\r\nC\xD83Dz\xDE00" u"D\rE\n\nF"},
      {"after a lone CR", {{2, 0, 2, 0, u"\n"}}, u"AB\r\nC\U0001F600D\r\nE\n\nF"},
      {"at the end", {{4, 1, 4, 1, u"G"}}, u"AB\r\nC\U0001F600D\rE\n\nFG"},
      {"past the last line", {{9, 0, 9, 5, u"."}}, u"AB\r\nC\U0001F600D\rE\n\nF."},
      {"end before start", {{0, 1, 0, 0, u""}}, u"B\r\nC\U0001F600D\rE\n\nF"},
      {"several in one message", {{0, 0, 0, 0, u"1\n"}, {1, 0, 1, 1, u""}, {5, 1, 5, 1, u"\r"}, {5, 0, 5, 0, u"2"}},
       u"1\nB\r\nC\U0001F600D\rE\n\n2F\r"},
  };
  for (const Row& row : rows) {
    Session session;
    session.open(platform::toUtf8(base));
    json changes = json::array();
    std::u16string expected = base;
    for (const Edit& edit : row.edits) {
      changes.push_back(changeOf(edit));
      applyEdit(expected, edit);
    }
    EXPECT_EQ(expected, row.expected) << row.what;
    session.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", changes}});
    ASSERT_NE(session.document(), nullptr) << row.what;
    EXPECT_EQ(session.document()->text(), row.expected) << row.what;
    EXPECT_TRUE(session.document()->lines() == lsp::LineIndex(row.expected)) << row.what;
  }
}

// A change the server cannot read leaves the text as it was: no edit of it
// is made.
TEST(LspChanges, ThatCannotBeReadChangeNothing) {
  Session session;
  session.open(kProgram);
  const json broken[] = {
      json::array({changeOf({0, 0, 0, 0, u"X"}), {{"range", {{"start", {{"line", 0}, {"character", 0}}}}}, {"text", "Y"}}}),
      json::array({changeOf({0, 0, 0, 0, u"X"}), {{"range", {{"start", {{"line", -1}, {"character", 0}}},
                                                              {"end", {{"line", 0}, {"character", 0}}}}},
                                                   {"text", "Y"}}}),
      json::array({changeOf({0, 0, 0, 0, u"X"}), {{"text", 5}}}),
  };
  for (const json& changes : broken) {
    session.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", changes}});
    EXPECT_EQ(platform::toUtf8(session.document()->text()), kProgram) << changes.dump();
  }
}

// The line and character of `offset`, as unitAt counts them.
std::pair<size_t, size_t> placeOf(const std::u16string& text, size_t offset) {
  size_t line = 0, start = 0;
  for (size_t i = 0; i < offset; ++i) {
    bool pair = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    if (pair && i + 1 < offset) ++i;
    if (text[i] == u'\n' || (text[i] == u'\r' && !pair)) {
      ++line;
      start = i + 1;
    }
  }
  return {line, offset - start};
}

// Whatever edits made a text, the server answers about it as about the
// same text opened afresh: its diagnostics, words, hints, fixes and
// symbols. The edits are random but the same on every run: any edit, which
// mostly leaves items that cannot be read, and edits that keep every item
// readable (whole items added and taken away, blanks and line breaks
// between words, digits changed, a pair put in a text).
TEST(LspChanges, AnswerAsAFreshOpenOfTheSameText) {
  // Some CRLF lines, a pair in a text and a table; a fix to offer (0x41).
  const std::string readable = std::string(kProgram) + "THE STATEMENT SAYING \"\xF0\x9F\x98\x80\" IS LABELED PAIR.\r\n";
  const std::string fixable = readable + "THE STATEMENT THAT RETURNS 0x41 IS LABELED HEX.\r\n";
  const std::u16string pieces[] = {u"",  u"X", u".", u" ", u"\r\n", u"\r", u"\n", u"\U0001F600", u"\"",
                                   u"THE STATEMENT THAT RETURNS 0 IS LABELED Q.\n",
                                   u"F IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS Q.\r\n", u"GOING FROM "};
  const std::u16string items[] = {u"THE STATEMENT THAT RETURNS 0 IS LABELED Q.\n",
                                  u"THE STATEMENT GOING FROM DONE TO 1 IS LABELED T9.\r\n",
                                  u"THE STATEMENT COMING FROM T9, ENTRY0 IS LABELED DONE.\n",
                                  u"G IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS Q.\n",
                                  u"THE STATEMENT CALLING TWICE 1 IS LABELED Q.\r\n"};
  std::mt19937 random(31);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  auto anyEdit = [&](const std::u16string& text) {
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), u'\n')) + 2;
    Edit edit{pick(lines), pick(60), 0, 0, pieces[pick(std::size(pieces))]};
    // Mostly short ranges, sometimes across lines.
    edit.endLine = pick(4) == 0 ? edit.startLine + pick(3) : edit.startLine;
    edit.endCharacter = edit.endLine == edit.startLine ? edit.startCharacter + pick(8) : pick(60);
    return edit;
  };
  auto readableEdit = [&](const std::u16string& text) {
    auto at = [&](size_t offset, size_t end, std::u16string by) {
      auto [line, character] = placeOf(text, offset);
      auto [endLine, endCharacter] = placeOf(text, end);
      return Edit{line, character, endLine, endCharacter, std::move(by)};
    };
    // A unit of `what` picked at random, npos where there is none.
    auto any = [&](auto what) {
      std::vector<size_t> found;
      for (size_t i = 0; i < text.size(); ++i)
        if (what(i)) found.push_back(i);
      return found.empty() ? std::u16string::npos : found[pick(found.size())];
    };
    // Past the first line (a statement needs a function before it), behind
    // an item's ".".
    size_t line = any([&](size_t i) {
      size_t before = i > 1 && text[i - 1] == u'\n' ? text.find_last_not_of(u" \r\n", i - 1) : std::u16string::npos;
      return before != std::u16string::npos && text[before] == u'.';
    });
    size_t blank = any([&](size_t i) { return text[i] == u' '; });
    size_t itemEnd = any([&](size_t i) { return i > 0 && text[i - 1] == u'.' && text[i] == u'\n'; });
    size_t digit = any([&](size_t i) { return text[i] >= u'0' && text[i] <= u'9'; });
    size_t quote = any([&](size_t i) { return i >= 7 && text.compare(i - 7, 8, u"SAYING \"") == 0; });
    const char16_t* breaks[] = {u"\r\n", u" \n", u"\n\n", u"\r"};
    switch (pick(8)) {
      case 0:
        if (line != std::u16string::npos) return at(line, line, items[pick(std::size(items))]);
        break;
      case 1:
        if (line != std::u16string::npos) return at(line, std::min(text.find(u'\n', line), text.size() - 1) + 1, u"");
        break;
      case 2:
        // More blanks between words, other line breaks between items.
        if (blank != std::u16string::npos) return at(blank, blank, pick(2) == 0 ? u" " : u"  ");
        break;
      case 3:
        if (itemEnd != std::u16string::npos) return at(itemEnd, itemEnd + 1, breaks[pick(std::size(breaks))]);
        break;
      case 4:
        if (digit != std::u16string::npos)
          return at(digit, digit + 1, std::u16string(1, static_cast<char16_t>(u'0' + pick(10))));
        break;
      case 5:
        if (quote != std::u16string::npos) return at(quote + 1, quote + 1, u"\U0001F600");
        break;
      case 6: {
        // The last item needs no ".": it is taken away, or put back.
        size_t last = text.find_last_not_of(u" \r\n");
        if (last == std::u16string::npos) break;
        return text[last] == u'.' ? at(last, last + 1, u"") : at(last + 1, last + 1, u".");
      }
      default:
        break;
    }
    size_t last = text.find_last_not_of(u" \r\n");
    bool ended = last == std::u16string::npos || text[last] == u'.';
    return at(text.size(), text.size(), (ended ? u"" : u".\n") + items[pick(std::size(items))]);
  };
  struct Row {
    const char* what;
    std::function<Edit(const std::u16string&)> edit;
    const std::string& base;
    size_t leastRead;  // texts whose every item the parse reads, among them
  };
  const Row rows[] = {{"any edits", anyEdit, fixable, 0},
                      {"edits that keep the items readable", readableEdit, readable, 50}};
  for (const Row& row : rows) {
    Session changed;
    changed.open(row.base);
    std::u16string expected = lsp::fromUtf8(row.base);
    size_t read = 0;
    for (int version = 2; version < 200; ++version) {
      json changes = json::array();
      for (size_t n = 1 + pick(3); n > 0; --n) {
        Edit edit = row.edit(expected);
        changes.push_back(changeOf(edit));
        applyEdit(expected, edit);
      }
      changed.notify("textDocument/didChange",
                     {{"textDocument", {{"uri", kUri}, {"version", version}}}, {"contentChanges", changes}});
      ASSERT_NE(changed.document(), nullptr);
      ASSERT_EQ(changed.document()->text(), expected) << row.what << ", version " << version;
      // A lone half of a pair has no UTF-8 to open afresh with.
      std::string utf8 = platform::toUtf8(expected);
      if (lsp::fromUtf8(utf8) != expected) continue;
      Session fresh;
      fresh.open(utf8);
      json all = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 1000}, {"character", 0}}}};
      json document = {{"uri", kUri}};
      auto answers = [&](Session& s) {
        json got = s.lastDiagnostics();
        got.erase("version");
        json out = {{"diagnostics", got},
                    {"tokens", s.request("textDocument/semanticTokens/full", {{"textDocument", document}})},
                    {"symbols", s.request("textDocument/documentSymbol", {{"textDocument", document}})},
                    {"hints", s.request("textDocument/inlayHint", {{"textDocument", document}, {"range", all}})},
                    {"fixes", s.request("textDocument/codeAction", {{"textDocument", document},
                                                                    {"range", all},
                                                                    {"context", {{"diagnostics", json::array()}}}})}};
        std::mt19937 places(static_cast<unsigned>(version));
        for (int i = 0; i < 5; ++i) {
          size_t line = places() % 30, character = places() % 60;
          out["at"].push_back({s.at("textDocument/hover", line, character),
                               s.at("textDocument/definition", line, character),
                               s.at("textDocument/references", line, character),
                               s.at("textDocument/completion", line, character)});
        }
        return out;
      };
      ASSERT_EQ(answers(changed), answers(fresh)) << row.what << ", version " << version;
      size_t rest = changed.document()->check().restOffset;
      if (std::all_of(expected.begin() + static_cast<std::ptrdiff_t>(rest), expected.end(), frontend::isBlank)) ++read;
    }
    // Texts whose every item is read came up: those are the ones whose
    // words between the edits alone are read again.
    EXPECT_GE(read, row.leastRead) << row.what;
  }
}

// A text with an error in every line, or a warning in every label, is told
// as the compiler bounds what it tells: the first 1,000 errors and 10,000
// findings, then how many more; on every change as on opening.
TEST(LspDiagnostics, AreBoundedAndSayHowManyMoreThereAre) {
  auto unreadable = [](size_t items) {
    std::string text;
    for (size_t i = 0; i < items; ++i) text += "Y.\n";
    return text;
  };
  // A warning for each label listed.
  auto warned = [](size_t labels) {
    std::string text = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT COMING FROM X0";
    for (size_t i = 1; i < labels; ++i) text += ", X" + std::to_string(i);
    return text + " IS LABELED BODY.\n";
  };
  struct Row {
    std::string text;
    size_t errors, warnings;
    std::vector<std::string> notes;
  };
  const Row rows[] = {
      {unreadable(999), 1'000, 0, {}},  // and no MAIN
      // The error about the whole file is told past the count.
      {unreadable(1'004), 1'001, 0, {"4 errors more not shown, after the first 1,000"}},
      {warned(3) + unreadable(1'001), 1'000, 3, {"1 error more not shown, after the first 1,000"}},
      {warned(10'002), 0, 10'000, {"2 warnings more not shown, after the first 10,000"}},
      {warned(12'000) + unreadable(2'000), 1'000, 10'000,
       {"1,000 errors more not shown, after the first 1,000", "2,000 warnings more not shown, after the first 10,000"}},
  };
  Session session;
  session.open("");
  int version = 1;
  for (const Row& row : rows) {
    for (const json& published : {session.change(row.text, ++version), session.open(row.text, "file:///other.qnt")}) {
      size_t errors = 0, warnings = 0;
      std::vector<std::string> notes;
      for (const json& d : published["diagnostics"]) {
        if (d["severity"] == 1) ++errors;
        if (d["severity"] == 2) ++warnings;
        if (d["severity"] == 3) notes.push_back(d["message"]);
      }
      EXPECT_EQ(errors, row.errors) << row.text.substr(0, 80);
      EXPECT_EQ(warnings, row.warnings) << row.text.substr(0, 80);
      EXPECT_EQ(notes, row.notes) << row.text.substr(0, 80);
    }
    // The very messages the compiler tells.
    EXPECT_EQ(serverLines(session.lastDiagnostics()), compilerLines(row.text)) << row.text.substr(0, 80);
    session.notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///other.qnt"}}}});
  }
}

// ---- Where names and jumps lead ----

struct Lead {
  // The first three fields go to find() as they are and give the place the jump starts from.
  std::string_view needle;
  size_t nth;
  size_t shift;
  std::string_view target;  // the word jumped to
  size_t targetLine;
};

// The text with a workspace edit's changes to kUri made, their ranges in
// UTF-16 units as the protocol counts them.
std::string applied(std::string_view text, const json& edit) {
  std::u16string units = lsp::fromUtf8(text);
  lsp::LineIndex lines(units);
  auto offset = [&](const json& p) { return lines.offsetOf({p["line"].get<uint32_t>(), p["character"].get<uint32_t>()}); };
  std::vector<json> edits(edit["changes"][kUri].begin(), edit["changes"][kUri].end());
  std::sort(edits.begin(), edits.end(),
            [&](const json& a, const json& b) { return offset(a["range"]["start"]) > offset(b["range"]["start"]); });
  for (const json& e : edits) {
    size_t from = offset(e["range"]["start"]), to = offset(e["range"]["end"]);
    units.replace(from, to - from, lsp::fromUtf8(e["newText"].get<std::string>()));
  }
  return platform::toUtf8(units);
}

TEST(LspCodeAction, OffersEachFixTiedToItsDiagnosticAndTheFixedTextIsClean) {
  const std::string kMain = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";
  const std::string kEnd = "THE STATEMENT GOING FROM HELLO TO 1 IS LABELED ENTRY0.\n"
                           "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";
  struct Case {
    const char* name;
    std::string source;
    std::string title;
  };
  // Each behind a character that counts two units, on the same line.
  const Case kCases[] = {
      {"keyword", kMain + "THE STATEMENT SAYING \"\xF0\x9D\x84\x9E\" IS LABELED HELLO. THE STATEMENT SAYNG \"x\" IS LABELED Y.\n" + kEnd,
       "change \"SAYNG\" to \"SAYING\""},
      {"label", kMain + "THE STATEMENT SAYING \"\xF0\x9D\x84\x9E\" IS LABELED HELLO. THE STATEMENT STATING HELO IS LABELED Y.\n" + kEnd,
       "change \"HELO\" to \"HELLO\""},
      {"full stop", kMain + "THE STATEMENT SAYING \"\xF0\x9D\x84\x9E\" IS LABELED HELLO\n" + kEnd, "insert \".\""},
      {"quotes", kMain + "THE STATEMENT SAYING \"\xF0\x9D\x84\x9E\" IS LABELED HELLO. THE STATEMENT SAYING \xE2\x80\x9Cx\xE2\x80\x9D IS LABELED Y.\n" + kEnd,
       "change \"\xE2\x80\x9C\" to \"\"\", change \"\xE2\x80\x9D\" to \"\"\""},
      {"MAIN", "Main IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT SAYING \"x\" IS LABELED HELLO.\n" + kEnd,
       "change \"Main\" to \"MAIN\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Session session;
    json diagnostics = session.open(c.source)["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
    const json& d = diagnostics[0];
    json actions = session.request("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                               {"range", d["range"]},
                                                               {"context", {{"diagnostics", diagnostics}}}});
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_EQ(actions[0]["title"], c.title);
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["diagnostics"], json::array({d}));
    std::string mended = applied(c.source, actions[0]["edit"]);
    EXPECT_EQ(session.change(mended, 2)["diagnostics"], json::array()) << mended;
  }
}

TEST(LspCodeAction, IsOfferedOnlyWhereAFixIsAndAsAQuickFix) {
  Session session;
  json init = session.request("initialize", json::object());
  EXPECT_EQ(init["capabilities"]["codeActionProvider"], json({{"codeActionKinds", {"quickfix"}}}));
  const std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT SAYNG \"x\" IS LABELED HELLO.\n"
      "THE STATEMENT GOING FROM HELLO TO 9 IS LABELED ENTRY0.\n"
      "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";
  session.open(source);
  auto actions = [&](size_t line, size_t from, size_t to, json context) {
    return session.request("textDocument/codeAction",
                           {{"textDocument", {{"uri", kUri}}},
                            {"range", {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}}},
                            {"context", context}});
  };
  json none = {{"diagnostics", json::array()}};
  // The cursor on the word, at its end, or a range over the line.
  EXPECT_EQ(actions(1, 16, 16, none).size(), 1u);
  EXPECT_EQ(actions(1, 19, 19, none).size(), 1u);
  EXPECT_EQ(actions(1, 0, 40, none).size(), 1u);
  // Elsewhere, on a warning without a fix, or asked for other kinds: none.
  EXPECT_EQ(actions(1, 30, 30, none), json::array());
  EXPECT_EQ(actions(2, 0, 40, none), json::array());
  EXPECT_EQ(actions(1, 16, 16, {{"diagnostics", json::array()}, {"only", {"refactor"}}}), json::array());
  EXPECT_EQ(actions(1, 16, 16, {{"diagnostics", json::array()}, {"only", {"quickfix"}}}).size(), 1u);
}

TEST(LspDefinition, LeadsFromEachNameAndEntryNumber) {
  // BODY lists ENTRY1, ENTRY0, and entries count from the end of the list, so entry 0 is ENTRY0,
  // which runs GREET, and entry 1 is ENTRY1, which runs CALLTWICE. A number after TO therefore
  // leads to the statement that entry runs, not to the entry itself.
  const Lead leads[] = {
      {"FROM GREET", 0, 5, "GREET", 4},         // a label to its statement
      {"STATING DONE", 0, 8, "DONE", 3},        // the function's own DONE, not TWICE's
      {"FROM DONE", 0, 5, "DONE", 10},          // and in TWICE, TWICE's
      {"CALLING TWICE", 0, 10, "TWICE", 9},     // a function to its declaration
      {"IMPLEMENTS BODY", 0, 11, "BODY", 8},
      {"TO 1 IS LABELED ENTRY0", 0, 3, "CALLTWICE", 5},  // entry 1 runs CALLTWICE
      {"TO 0 IS LABELED ENTRY1", 0, 3, "GREET", 4},      // entry 0 runs GREET
      {"HELLO IS", 0, 2, "HELLO", 2},           // a label where it is borne
  };
  Session session;
  session.open(kProgram);
  for (const Lead& lead : leads) {
    auto [line, column] = find(kProgram, lead.needle, lead.nth, lead.shift);
    json location = session.at("textDocument/definition", line, column);
    // Fatal, because a null answer has no range for the lines below to read.
    ASSERT_TRUE(location.is_object()) << lead.needle;
    EXPECT_EQ(location["uri"], kUri);
    EXPECT_EQ(location["range"]["start"]["line"], lead.targetLine) << lead.needle;
    EXPECT_EQ(covered(kProgram, location["range"]), lead.target) << lead.needle;
  }
  // The end of the table, a keyword: nowhere.
  auto [line, column] = find(kProgram, "TO 1 IS LABELED T0", 0, 3);
  // TBODY lists one entry, number 0, so TO 1 points past the last one and there is no statement to
  // jump to.
  EXPECT_TRUE(session.at("textDocument/definition", line, column).is_null());
  EXPECT_TRUE(session.at("textDocument/definition", 0, 6).is_null());
}

TEST(LspReferences, AreEveryUseOfTheLabelInItsFunctionOrOfTheFunction) {
  Session session;
  session.open(kProgram);
  auto [line, column] = find(kProgram, "STATING DONE", 0, 8);
  json all = session.at("textDocument/references", line, column, {{"context", {{"includeDeclaration", true}}}});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["range"]["start"]["line"], 3);
  EXPECT_EQ(all[1]["range"]["start"]["line"], 4);
  json uses = session.at("textDocument/references", line, column, {{"context", {{"includeDeclaration", false}}}});
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]["range"]["start"]["line"], 4);

  std::tie(line, column) = find(kProgram, "TWICE IS", 0, 1);
  EXPECT_EQ(session.at("textDocument/references", line, column, {{"context", {{"includeDeclaration", true}}}}).size(), 2u);
}

TEST(LspRename, ChangesEveryUseAndOnlyThem) {
  Session session;
  session.open(kProgram);
  auto [line, column] = find(kProgram, "FROM DONE", 0, 5);
  json prepared = session.at("textDocument/prepareRename", line, column);
  EXPECT_EQ(prepared["placeholder"], "DONE");
  json edit = session.at("textDocument/rename", line, column, {{"newName", "FINISH"}});
  std::vector<std::string> lines;
  // The edits are keyed by the document's uri. Each must cover exactly the old name, or applying
  // it would damage the text beside it.
  for (const json& e : edit["changes"][kUri]) {
    EXPECT_EQ(covered(kProgram, e["range"]), "DONE");
    EXPECT_EQ(e["newText"], "FINISH");
    lines.push_back(std::to_string(e["range"]["start"]["line"].get<int>()));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"10", "11"}));  // TWICE's DONE only

  // The rename before this only returned edits for the client to apply. The server still holds
  // kProgram as it was, so places found in kProgram remain valid.
  std::tie(line, column) = find(kProgram, "CALLING TWICE", 0, 8);
  EXPECT_EQ(session.at("textDocument/rename", line, column, {{"newName", "THRICE"}})["changes"][kUri].size(), 2u);

  // A digit in front, a character other than letters and digits, nothing at all, and letters
  // outside ASCII. The place still lies on TWICE, which was renamed just above, so the new name is
  // the one thing left to refuse.
  for (const char* bad : {"9X", "A-B", "", "\xC3\xA9t\xC3\xA9"}) {
    json refused = session.answer("textDocument/rename", {{"textDocument", {{"uri", kUri}}},
                                                          {"position", {{"line", line}, {"character", column}}},
                                                          {"newName", bad}});
    EXPECT_EQ(refused["error"]["code"], lsp::errors::InvalidParams) << bad;
  }
  EXPECT_TRUE(session.at("textDocument/prepareRename", 0, 6).is_null());  // IS
}

// A new name is refused where the compiler would refuse it: the names the
// generated program or C++ gives a meaning, for a function (a label may
// bear them), and what the parser does not read as one name.
TEST(LspRename, RefusesNamesTheCompilerRefuses) {
  struct Row {
    std::string_view at;  // the word renamed
    std::string name;
    std::string refusal;  // empty: renamed
  };
  const Row rows[] = {
      {"CALLING TWICE", "main", "a function cannot be named main: the generated program uses that name itself"},
      {"CALLING TWICE", "m", "a function cannot be named m: the generated program uses that name itself"},
      {"CALLING TWICE", "int", "a function cannot be named int: it is a C++ keyword"},
      {"CALLING TWICE", "abs", "a function cannot be named abs: the C library that the generated program includes declares it"},
      {"CALLING TWICE", "rand", ""},  // only a function of no parameters
      {"CALLING TWICE", "lv", "a function that a CALLING calls cannot be named lv: in a statement the generated program's own lv comes first"},
      {"STATING DONE", "main", ""},
      {"STATING DONE", "lv", ""},
      {"CALLING TWICE", std::string("A\0B", 3), "'AU+0000B' is no name: a letter followed by letters and digits"},
      {"STATING DONE", std::string("A\0", 2), "'AU+0000' is no name: a letter followed by letters and digits"},
      {"STATING DONE", " A", "' A' is no name: a letter followed by letters and digits"},
  };
  Session session;
  session.open(kProgram);
  for (const Row& row : rows) {
    auto [line, column] = find(kProgram, row.at, 0, 8);
    json answer = session.answer("textDocument/rename", {{"textDocument", {{"uri", kUri}}},
                                                         {"position", {{"line", line}, {"character", column}}},
                                                         {"newName", row.name}});
    if (row.refusal.empty()) {
      EXPECT_FALSE(answer["result"]["changes"][kUri].empty()) << row.name << answer.dump();
    } else {
      EXPECT_EQ(answer["error"]["code"], lsp::errors::InvalidParams) << row.name;
      EXPECT_EQ(answer["error"].value("message", ""), row.refusal);
    }
  }
}

// A place or version that is no whole number of the protocol's range is
// refused, not converted: 1e300 has no value as an integer.
TEST(LspPositions, AreWholeNumbersInTheirRange) {
  struct Row {
    json line;
    bool served;
  };
  const Row rows[] = {
      {0, true}, {2.0, true}, {4294967295u, true},
      {1e300, false}, {-1, false}, {1.5, false}, {4294967296u, false}, {int64_t{4294967296}, false},
      {"0", false}, {nullptr, false},
  };
  Session session;
  session.open(kProgram);
  for (const Row& row : rows) {
    json answer = session.answer("textDocument/hover", {{"textDocument", {{"uri", kUri}}},
                                                        {"position", {{"line", row.line}, {"character", 1}}}});
    EXPECT_EQ(answer.contains("result"), row.served) << row.line << answer.dump();
    if (!row.served) {
      EXPECT_EQ(answer["error"]["code"], lsp::errors::InvalidParams) << row.line;
    }
  }
  // A version out of range: the text is not taken.
  session.notify("textDocument/didOpen",
                 {{"textDocument", {{"uri", "file:///v.qnt"}, {"version", 1e300}, {"text", kProgram}}}});
  json hover = session.answer("textDocument/hover", {{"textDocument", {{"uri", "file:///v.qnt"}}},
                                                     {"position", {{"line", 0}, {"character", 1}}}});
  EXPECT_EQ(hover["error"]["code"], lsp::errors::InvalidParams);
}

// ---- What the pointer shows ----

TEST(LspHover, TellsJumpsEntriesStatementsAndNumbers) {
  struct Row {
    std::string_view needle;
    size_t shift;
    std::string_view expected;
  };
  // The answers are compared whole, wording included. GREET lists DONE, HELLO but runs HELLO,
  // DONE, again from the end of the list. 4294967295 less 2^32 is -1.
  const Row rows[] = {
      {"TO 1 IS LABELED ENTRY0", 3, "TO 1: entry 1 of table BODY, ENTRY1, which runs CALLTWICE (CALLING): calls TWICE with parameter 1 = 7; yields 0."},
      {"TO 1 IS LABELED T0", 3, "TO 1: the end of table TBODY: the function returns."},
      {"ENTRY1, ENTRY0", 0, "ENTRY1 is entry 1 of table BODY (entries count from the end of the list)."},
      {"ENTRY0 IS", 0, "ENTRY0 is entry 0 of table BODY (entries count from the end of the list)."},
      {"STATING DONE", 0, "GREET (STATING): runs HELLO, DONE in this order and yields the value of DONE."},
      {"4294967295", 0, "4294967295 is -1 to the program (a number wraps modulo 2^32 to a signed 32-bit value)."},
      {"TWICE 7", 0, "function TWICE of 1 parameter, local variables 0 to 0; its body is TBODY."},
      {"USES 1 LOCAL", 7, "function MAIN of 0 parameters, local variables 0 to 1; its body is BODY."},
  };
  Session session;
  session.open(kProgram);
  for (const Row& row : rows) {
    auto [line, column] = find(kProgram, row.needle, 0, row.shift);
    json hover = session.at("textDocument/hover", line, column);
    ASSERT_TRUE(hover.is_object()) << row.needle;
    EXPECT_EQ(hover["contents"]["value"], row.expected) << row.needle;
  }
  // Between words, and in the text the parse did not read, there is
  // nothing to tell.
  session.change("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n\n   \nTHE STATEMENT IS", 2);
  EXPECT_TRUE(session.at("textDocument/hover", 2, 1).is_null());
  EXPECT_TRUE(session.at("textDocument/hover", 3, 5).is_null());
}

// Opens `text` in a server under a limit of 1 GB of address space, hovers
// at each needle and gives 0 when every answer begins as expected.
int hoverUnderLimit(const std::string& text, const std::vector<std::pair<std::string, std::string>>& expected) {
  rlimit limit{size_t{1} << 30, size_t{1} << 30};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
  Session session;
  session.open(text);
  int status = 0;
  for (const auto& [needle, value] : expected) {
    auto [line, column] = find(text, needle);
    json h = session.at("textDocument/hover", line, column);
    if (h.is_object() && h["contents"]["value"].get<std::string>().starts_with(value)) continue;
    std::fprintf(stderr, "%s: %s\n", needle.c_str(), h.dump().c_str());
    status = 2;
  }
  std::fflush(stderr);
  return status;
}

// A table of a label borne by 20,000 GOING FROM statements and listed
// 20,000 times has 400 million entries: opened, described and hovered at a
// TO, it is counted, not made, and all of it fits in 1 GB.
TEST(LspHover, CountsATableOf400MillionEntriesWithoutMakingIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit";
#endif
  std::string text = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                     "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n";
  for (int i = 0; i < 20'000; ++i) text += "THE STATEMENT GOING FROM R TO " + std::to_string(i) + " IS LABELED G.\n";
  text += "THE STATEMENT COMING FROM G";
  for (int i = 1; i < 20'000; ++i) text += ", G";
  text += " IS LABELED BODY.\n";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"19999 IS", "TO 19999: entry 19999 of table BODY, G, which runs R (THAT RETURNS): yields 0 and does nothing else."},
      {"COMING FROM", "BODY (COMING FROM): a dispatch table of 400000000 entries, the body of MAIN: each call runs it "
                      "from entry 0.\n  entry 0: G, runs R, on non-zero to 19999\n  entry 1: G, runs R, on non-zero "
                      "to 19998\n"},
      // Entries follow the statement list, which runs from the last one written.
      {"GOING FROM R TO 7 ", "G (GOING FROM): runs R; when that yields anything but 0, the table goes on at entry 7, "
                             "else at the next entry. It is entry 19992 of table BODY."},
  };
  EXPECT_EXIT(std::_Exit(hoverUnderLimit(text, expected)), ::testing::ExitedWithCode(0), "");
}

// ---- Inlay hints ----

// A label borne twice and listed twice, a GOING FROM listed in two tables
// and one in none, and a character of two UTF-16 units in front of a list.
constexpr std::string_view kHinted =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"\xF0\x9D\x84\x9E\" IS LABELED HELLO. THE STATEMENT STATING HELLO, DONE, HELLO IS LABELED GREET.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
    "THE STATEMENT GOING FROM GREET TO 1 IS LABELED E.\n"
    "THE STATEMENT GOING FROM DONE TO 1 IS LABELED E.\n"
    "THE STATEMENT GOING FROM HELLO TO 0 IS LABELED F.\n"
    "THE STATEMENT GOING FROM DONE TO 0 IS LABELED LONE.\n"
    "THE STATEMENT COMING FROM E, F, E IS LABELED BODY.\n"
    "THE STATEMENT COMING FROM F IS LABELED OTHER.\n";

struct Hint {
  std::string_view behind;  // the hint stands behind this text
  size_t nth;
  std::string_view label;
};

// Every hint of kHinted, in source order. The head of a list is its last
// label written; the entries of one label follow the statement list, which
// also runs from the last written.
const Hint kHints[] = {
    {"STATING HELLO", 0, "run 3"},
    {"STATING HELLO, DONE", 0, "run 2"},
    {"DONE, HELLO", 0, "run 1"},
    {"GOING FROM GREET", 0, "entries 1, 4 of BODY"},
    {"GOING FROM DONE", 0, "entries 0, 3 of BODY"},
    {"GOING FROM HELLO", 0, "entry 2 of BODY; entry 0 of OTHER"},
    {"COMING FROM E", 0, "entries 3 to 4"},
    {"COMING FROM E, F", 0, "entry 2"},
    {"E, F, E", 0, "entries 0 to 1"},
    {"COMING FROM F", 0, "entry 0"},
};

// Where the protocol places the end of `behind`: its line and UTF-16 units.
json placeBehind(std::string_view text, const Hint& hint) {
  auto [line, column] = find(text, hint.behind, hint.nth, hint.behind.size());
  std::string before = lineOf(text, line).substr(0, column);
  return {{"line", line}, {"character", lsp::fromUtf8(before).size()}};
}

json hintsIn(Session& session, json start, json end) {
  return session.request("textDocument/inlayHint",
                         {{"textDocument", {{"uri", kUri}}}, {"range", {{"start", start}, {"end", end}}}});
}

TEST(LspInlayHint, GivesEntryNumbersAndRunPositionsWithinTheRange) {
  Session session;
  EXPECT_EQ(session.request("initialize", json::object())["capabilities"]["inlayHintProvider"], true);
  session.open(kHinted);
  auto place = [](size_t line, size_t character) { return json{{"line", line}, {"character", character}}; };
  auto before = [](const json& a, const json& b) {
    return a["line"] < b["line"] || (a["line"] == b["line"] && a["character"] < b["character"]);
  };
  struct Range {
    json start, end;
  };
  // The second range begins inside the STATING list, behind its first
  // label, and ends before the COMING FROM lines.
  json inList = placeBehind(kHinted, {"STATING HE", 0, ""});
  const Range ranges[] = {{place(0, 0), place(100, 0)}, {inList, place(7, 0)}, {place(3, 0), place(3, 1)}};
  for (const Range& r : ranges) {
    json got = hintsIn(session, r.start, r.end);
    // A hint is in the range when its word begins there.
    json filtered = json::array();
    for (const Hint& hint : kHints) {
      auto [line, column] = find(kHinted, hint.behind, hint.nth, 0);
      size_t wordAt = column + hint.behind.size() - hint.behind.substr(hint.behind.rfind(' ') + 1).size();
      std::string head = lineOf(kHinted, line).substr(0, wordAt);
      json begins = place(line, lsp::fromUtf8(head).size());
      if (!before(begins, r.start) && before(begins, r.end))
        filtered.push_back(
            {{"position", placeBehind(kHinted, hint)}, {"label", hint.label}, {"kind", 2}, {"paddingLeft", true}});
    }
    EXPECT_EQ(got, filtered) << r.start.dump() << " " << r.end.dump();
  }
  // Counted in UTF-16 units: the character in front is two of them (and four
  // bytes, which would give 73).
  EXPECT_EQ(hintsIn(session, place(1, 0), place(2, 0))[0]["position"], place(1, 71));
}

// A document of 20,000 GOING FROM statements listed in a table of 400
// million entries is answered with a bounded number of hints.
TEST(LspInlayHint, AreBoundedForAHugeDocument) {
  std::string text = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                     "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n";
  for (int i = 0; i < 20'000; ++i) text += "THE STATEMENT GOING FROM R TO " + std::to_string(i) + " IS LABELED G.\n";
  text += "THE STATEMENT COMING FROM G";
  for (int i = 1; i < 20'000; ++i) text += ", G";
  text += " IS LABELED BODY.\n";
  Session session;
  session.open(text);
  json hints = hintsIn(session, {{"line", 0}, {"character", 0}}, {{"line", 30'000}, {"character", 0}});
  ASSERT_EQ(hints.size(), 2000u);
  // The first written is the last of the statement list: its entries are
  // the last of each label's run of 20,000.
  EXPECT_EQ(hints[0]["label"], "entries 19999, 39999, 59999, 79999, ... of BODY");
  EXPECT_EQ(hints[0]["position"], json({{"line", 2}, {"character", 26}}));
}

// ---- The command that draws the dispatch tables ----

TEST(LspShowTables, AnswersWithTheDocumentsTablesAsSvg) {
  Session session;
  json init = session.request("initialize", json::object());
  EXPECT_EQ(init["capabilities"]["executeCommandProvider"]["commands"], json({"quenthal.showTables"}));
  session.open(kProgram);
  auto command = [&](json arguments) {
    return session.answer("workspace/executeCommand", {{"command", "quenthal.showTables"}, {"arguments", arguments}});
  };
  // Refused as the protocol's errors, whether dot is there or not.
  struct Refused {
    json params;
    std::string_view says;
  };
  const Refused refused[] = {
      {{{"command", "quenthal.other"}, {"arguments", {kUri}}}, "no command quenthal.other"},
      {{{"command", "quenthal.showTables"}, {"arguments", json::array()}}, "takes the document's URI"},
      {{{"command", "quenthal.showTables"}, {"arguments", {7}}}, "takes the document's URI"},
      {{{"command", "quenthal.showTables"}, {"arguments", {"file:///closed.qnt"}}}, "is not open"},
  };
  for (const Refused& r : refused) {
    json answer = session.answer("workspace/executeCommand", r.params);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(r.says), std::string::npos) << answer.dump();
  }
  // Without dot in PATH the answer says what is missing.
  const char* path = std::getenv("PATH");
  std::string saved = path ? path : "";
  setenv("PATH", "/nonexistent", 1);
  json missing = command({kUri});
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(missing.contains("error")) << missing.dump();
  EXPECT_EQ(missing["error"]["code"], -32803);
  EXPECT_NE(missing["error"]["message"].get<std::string>().find("Graphviz's dot, which is not installed"),
            std::string::npos);
  if (graph::findDot().empty()) GTEST_SKIP() << "Graphviz's dot is not installed";
  json drawn = command({kUri});
  ASSERT_TRUE(drawn.contains("result")) << drawn.dump();
  std::string svg = drawn["result"]["svg"];
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  for (const char* label : {"BODY", "ENTRY0", "ENTRY1", "TBODY", "T0"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;
}

// ---- Symbols, completion, colours ----

TEST(LspSymbols, AreTheFunctionsWithTheirStatements) {
  Session session;
  session.open(kProgram);
  json symbols = session.request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "MAIN");
  EXPECT_EQ(symbols[0]["children"].size(), 7u);
  EXPECT_EQ(symbols[0]["range"]["end"]["line"], 8);
  EXPECT_EQ(symbols[1]["name"], "TWICE");
  EXPECT_EQ(symbols[1]["children"][1]["name"], "T0");
  EXPECT_EQ(symbols[1]["children"][1]["detail"], "GOING FROM");
}

TEST(LspCompletion, OffersTheCurrentFunctionsLabelsFunctionsAndKeywords) {
  Session session;
  // The text being typed stops the parse; what stands before it counts.
  std::string typing = std::string(kProgram) + "THE STATEMENT STATING ";
  session.open(typing);
  json items = session.at("textDocument/completion", 13, 22)["items"];
  std::vector<std::string> labels;
  for (const json& item : items) labels.push_back(item["label"]);
  auto has = [&](const char* l) { return std::find(labels.begin(), labels.end(), l) != labels.end(); };
  // The unfinished statement follows TWICE, so TWICE is the current function. DONE is borne in
  // both functions; T0 and TBODY, with GREET absent, show whose labels are offered.
  EXPECT_TRUE(has("T0") && has("TBODY") && has("DONE"));
  EXPECT_FALSE(has("GREET"));  // MAIN's
  EXPECT_TRUE(has("MAIN") && has("TWICE") && has("STATING") && has("ANYTHING"));
}

// Decodes the tokens into "TEXT:TYPE" per word, lines and units as given.
std::vector<std::string> tokens(Session& session, std::string_view text) {
  session.open(text);
  json result = session.request("textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
  // Indexed by the type number in each token, so the order must be that of the server's legend.
  const char* types[] = {"keyword", "operator", "function", "label", "number", "string", "variable", "punctuation"};
  std::u16string units = testing_support::utf16(text);
  // Where each line starts, in UTF-16 units, because the tokens give their places and lengths in
  // those units and not in bytes.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i] == u'\n') starts.push_back(i + 1);
  std::vector<std::string> out;
  const json& data = result["data"];
  size_t line = 0, column = 0;
  // A token is five numbers: lines on from the token before, units on, length, type and modifiers.
  // A last group with fewer than five is not read.
  for (size_t i = 0; i + 4 < data.size() + 0 && i + 5 <= data.size(); i += 5) {
    size_t dl = data[i], dc = data[i + 1], length = data[i + 2], type = data[i + 3], mods = data[i + 4];
    // The units count from the token before only while the line is the same. After MAIN at column
    // 0, IS comes as 0, 5 and lands on column 5; the first THE of the next line comes as 1, 0 and
    // lands on column 0.
    column = dl == 0 ? column + dc : dc;
    line += dl;
    std::u16string word = units.substr(starts[line] + column, length);
    std::string utf8;
    for (char16_t c : word) utf8 += c < 0x80 ? static_cast<char>(c) : '?';
    // The star marks a token with some modifier. In the expected lists it stands where a function
    // or label is declared, not where it is used: FIRST has one, the B after IMPLEMENTS has none.
    out.push_back(utf8 + ":" + types[type] + (mods ? "*" : ""));
  }
  return out;
}

TEST(LspSemanticTokens, ColourEachWordAsTheParserReadIt) {
  Session session;
  std::vector<std::string> words =
      tokens(session,
             "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\n"
             "THE STATEMENT NOT 0 IS NOT 1 IS LABELED FIRST.\n"
             "THE STATEMENT SAYING \"a\nb\" IS LABELED T.\n"
             "THE STATEMENT IGNORED IS NOTHING IS LABELED X.\n");
  // The same word is coloured by its part in the statement: the first NOT and its 0 form a
  // variable, while the NOT after IS belongs to the operator.
  const std::vector<std::string> expected = {
      "MAIN:function*", "IS:keyword", "A:keyword", "FUNCTION:keyword", "OF:keyword", "NO:keyword",
      "PARAMETERS:keyword", "THAT:keyword", "IMPLEMENTS:keyword", "B:label", ".:punctuation",
      "THE:keyword", "STATEMENT:keyword", "NOT:variable", "0:variable", "IS:operator", "NOT:operator",
      "1:number", "IS:keyword", "LABELED:keyword", "FIRST:label*", ".:punctuation",
      // A text over two lines is a token on each.
      "THE:keyword", "STATEMENT:keyword", "SAYING:keyword", "\"a:string", "b\":string", "IS:keyword",
      "LABELED:keyword", "T:label*", ".:punctuation",
      // IS NOTHING is IS NOT and HING: the parse stops, nothing more is coloured.
  };
  EXPECT_EQ(words, expected);
}

// ---- The words of every item ----

// Every sample cut short, as an editor holds a text being typed, and with
// a few units changed: the
// words are found for every item parsed, in order, each where the model
// says (a statement's label, a function's name), and every request about
// every word is answered.
TEST(LspWords, AreFoundForEveryItemOfEveryPrefixOfTheSamples) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& folder : fs::directory_iterator(testing_support::testsDir().parent_path() / "samples")) {
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      if (file.path().extension() != ".qnt") continue;
      std::string bytes = testing_support::readFile(file.path());
      std::u16string whole((bytes.size() - 2) / 2, u'\0');
      for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                         (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
      // Cut short, and with a few units changed into others the parser
      // reads (a fixed sequence, the same in every run).
      std::vector<std::u16string> texts;
      for (size_t length = 0; length <= whole.size(); length += 1 + length / 64) texts.push_back(whole.substr(0, length));
      const std::u16string swaps = u" .,\"0NOTISAG\r\n";
      uint32_t state = 12345;
      auto draw = [&](size_t n) {
        state = state * 1103515245u + 12345u;
        return static_cast<size_t>((state >> 8) % n);
      };
      for (int round = 0; round < 200 && !whole.empty(); ++round) {
        std::u16string changed = whole;
        for (int k = 0; k < 3; ++k) changed[draw(changed.size())] = swaps[draw(swaps.size())];
        texts.push_back(changed);
      }
      for (size_t t = 0; t < texts.size(); ++t) {
        SCOPED_TRACE(file.path().filename().string() + " text " + std::to_string(t));
        lsp::Document document(texts[t], 1);
        const std::u16string& text = document.text();
        size_t end = 0;
        for (const lsp::Word& word : document.words()) {
          ASSERT_GE(word.offset, end);
          end = word.offset + word.length;
          ASSERT_LE(end, document.check().restOffset);
        }
        // The words, and the function and statement each belongs to, are
        // those the parser reports in a check of the text with its words.
        frontend::SourceWords reported;
        frontend::SourceCheck check(texts[t], &reported);
        ASSERT_EQ(document.words().size(), reported.words.size());
        auto place = [](const auto* declared) { return declared ? int64_t{declared->sourceOffset} : -1; };
        for (size_t i = 0; i < reported.words.size(); ++i) {
          const lsp::Word& word = document.words()[i];
          const frontend::SourceWord& expected = reported.words[i];
          ASSERT_EQ(std::tuple(word.offset, word.length, word.listIndex, word.role()),
                    std::tuple(expected.offset, expected.length, expected.listIndex, expected.role));
          ASSERT_EQ(place(document.functionOf(word)), place(expected.function)) << i;
          ASSERT_EQ(place(document.statementOf(word)), place(expected.statement)) << i;
        }
        for (const frontend::FunctionDecl* f : document.functions()) {
          const lsp::Word* name = document.wordAt(f->sourceOffset);
          ASSERT_TRUE(name);
          EXPECT_EQ(text.substr(name->offset, name->length), f->name.view());
          for (const frontend::Statement* s = f->statements(); s; s = s->nextStatement()) {
            const lsp::Word* label = document.labelWord(*s);
            ASSERT_TRUE(label);
            EXPECT_EQ(text.substr(label->offset, label->length), s->label().view());
          }
        }
        if (t % 7 != 0) continue;
        for (const lsp::Word& word : document.words()) {
          lsp::hoverText(document, word);
          document.declarationOf(word);
          document.uses(word);
        }
      }
    }
  }
}

// ---- Input that breaks the protocol ----

// Frames a message as a client does, or with the length given.
std::string frame(const std::string& body, std::optional<size_t> length = {}) {
  // Content-Length counts the bytes of the body, which is what size() gives for UTF-8. Passing
  // another length makes a frame that misstates its body.
  return "Content-Length: " + std::to_string(length.value_or(body.size())) + "\r\n\r\n" + body;
}
std::string requestText(int id, const std::string& method, const json& params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}
std::string initialize() { return frame(requestText(1, "initialize")); }

// Reads back what the server wrote.
std::vector<json> messages(const std::string& out) {
  std::vector<json> found;
  // The header's name with its colon and space is 16 characters, and the blank line ends 4 after
  // it is found. Jumping by the stated length keeps header text inside a body from being taken for
  // a frame, and a wrong length makes the parse throw, so the server's own framing is tested as
  // well.
  for (size_t at = 0; (at = out.find("Content-Length: ", at)) != std::string::npos;) {
    size_t length = std::stoul(out.substr(at + 16));
    size_t body = out.find("\r\n\r\n", at) + 4;
    found.push_back(json::parse(out.substr(body, length)));
    at = body + length;
  }
  return found;
}

// A stream of `head`, then `count` copies of `fill`, then `tail`, made as
// it is read, so that a message of 100 MB needs no 100 MB here.
class MadeStream : public std::streambuf {
 public:
  MadeStream(std::string head, size_t count, char fill, std::string tail)
      : MadeStream(std::move(head), count, std::string(1, fill), std::move(tail)) {}
  // `count` copies of `unit`.
  MadeStream(std::string head, size_t count, const std::string& unit, std::string tail)
      : head_(std::move(head)), tail_(std::move(tail)), count_(count * unit.size()) {
    while (chunk_.size() + unit.size() <= 65536) chunk_ += unit;
  }

 protected:
  // Called when the shown characters are used up. part_ moves from head to fill to tail and does
  // not go back; an empty part falls through to the next, and after the tail each call gives the
  // end of the stream.
  int_type underflow() override {
    if (part_ == 0) {
      part_ = 1;
      if (!head_.empty()) return show(head_);
    }
    if (part_ == 1) {
      if (count_ > 0) {
        // The same chunk is shown again and again, the last time perhaps only in part. 100 MB
        // takes 1600 rounds of 65536 bytes.
        size_t n = std::min(count_, chunk_.size());
        count_ -= n;
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        return traits_type::to_int_type(*gptr());
      }
      part_ = 2;
      if (!tail_.empty()) return show(tail_);
    }
    return traits_type::eof();
  }

 private:
  // The stream reads straight from the member's own characters, so the string must not change
  // while it is shown. It must not be empty either, since its first character is read at once; the
  // callers see to that.
  int_type show(std::string& s) {
    setg(s.data(), s.data(), s.data() + s.size());
    return traits_type::to_int_type(*gptr());
  }
  std::string head_, tail_;
  size_t count_;
  std::string chunk_;
  int part_ = 0;
};

struct Served {
  int status;
  std::vector<json> sent;
};
Served serveText(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  // Returns at "exit" or at the end of the input, so the whole conversation has to be in `in`
  // beforehand.
  int status = lsp::serve(in, out);
  return {status, messages(out.str())};
}

// The answer with `id`, or null.
json answerTo(const std::vector<json>& sent, int id) {
  // Gives the first match. Where a test uses an id twice, the earlier answer is the one checked.
  for (const json& m : sent)
    if (m.contains("id") && m["id"] == id) return m;
  return nullptr;
}
// JSON-RPC answers with a null id when it cannot tell which request an error belongs to. Errors
// that answer a known request bear its id and are left out here.
std::vector<int> errorCodesWithoutId(const std::vector<json>& sent) {
  std::vector<int> codes;
  for (const json& m : sent)
    if (m.contains("id") && m["id"].is_null()) codes.push_back(m["error"]["code"]);
  return codes;
}

// `depth` headers, each claiming the bytes up to the end of the last.
std::string nested(size_t depth) {
  const std::string header = "Content-Length: 00000000\r\n\r\n";
  std::string out;
  for (size_t i = 0; i < depth; ++i) {
    std::string claim = std::to_string((depth - i - 1) * header.size());
    out += header.substr(0, 24 - claim.size()) + claim + "\r\n\r\n";
  }
  return out;
}

TEST(LspProtocol, AnswersBadInputWithTheProtocolsErrorsAndGoesOn) {
  const std::string next = frame(requestText(7, "shutdown")) + frame(R"({"jsonrpc":"2.0","method":"exit"})");
  const std::string body = requestText(5, "textDocument/hover");
  struct Row {
    const char* what;
    std::string input;
    std::vector<int> errorsWithoutId;
  };
  const Row rows[] = {
      {"malformed JSON", frame("{\"jsonrpc\": \"2.0\", \"id\": 5,"), {lsp::errors::ParseError}},
      {"JSON that is no object", frame("[1, 2]"), {lsp::errors::InvalidRequest}},
      {"a header without a length", "Content-Type: application/json\r\n\r\n" + body, {lsp::errors::InvalidRequest}},
      {"a length of no digits", frame(body, {}).replace(16, std::to_string(body.size()).size(), "lots"), {lsp::errors::InvalidRequest}},
      {"a length shorter than the body", frame(body, body.size() - 9), {lsp::errors::ParseError}},
      {"a length longer than the body", frame(body, body.size() + 25), {lsp::errors::ParseError}},
      // Brackets alone would cost the parser many times their size.
      {"JSON nested a million levels deep", frame(std::string(1'000'000, '[')), {lsp::errors::InvalidRequest}},
      {"brackets in a text are no nesting",
       frame(json{{"jsonrpc", "2.0"}, {"method", "$/note"}, {"params", std::string(1000, '[')}}.dump()), {}},
      // A length that would swallow every later message, and one too long
      // to be one.
      {"a length of 10^17", frame(body, size_t{100'000'000'000'000'000}), {lsp::errors::InvalidRequest}},
      {"a length of 10^18", frame(body, size_t{1'000'000'000'000'000'000}), {lsp::errors::InvalidRequest}},
      // The body one byte short of its length: the next header's first byte.
      {"a length one byte longer than the body", frame(body, body.size() + 1), {lsp::errors::ParseError}},
      {"a body cut short in a text, the next header in it",
       frame(body.substr(0, body.size() - 5) + "abc", body.size() + 40), {lsp::errors::ParseError}},
      // Each claims all that follows, so each holds the next.
      {"headers nested 300 deep", nested(300), std::vector<int>(300, lsp::errors::ParseError)},
      // Each value costs the parser memory many times its bytes.
      {"200,000 empty objects",
       frame(R"({"jsonrpc":"2.0","method":"$/note","params":[)" + [] {
         std::string objects;
         for (int i = 0; i < 200'000; ++i) objects += "{},";
         return objects;
       }() + "{}]}"),
       {lsp::errors::InvalidRequest}},
      {"a text of 200,000 commas is one value",
       frame(json{{"jsonrpc", "2.0"}, {"method", "$/note"}, {"params", std::string(200'000, ',')}}.dump()), {}},
  };
  for (const Row& row : rows) {
    Served served = serveText(initialize() + row.input + next);
    EXPECT_EQ(errorCodesWithoutId(served.sent), row.errorsWithoutId) << row.what;
    // The request after it is answered, once, and the server ends as asked.
    EXPECT_TRUE(answerTo(served.sent, 7).contains("result")) << row.what;
    EXPECT_EQ(std::count_if(served.sent.begin(), served.sent.end(), [](const json& m) { return m.value("id", json()) == 7; }), 1)
        << row.what;
    EXPECT_EQ(served.status, 0) << row.what;
  }
}

TEST(LspProtocol, AnswersRequestsItCannotServeWithErrors) {
  const std::string opened = frame(json{{"jsonrpc", "2.0"},
                                        {"method", "textDocument/didOpen"},
                                        {"params", {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", kProgram}}}}}}
                                       .dump());
  // Names a document that is not opened in this test, so the answer depends on the server's state
  // first and then on the unknown uri.
  json atZero = {{"textDocument", {{"uri", "file:///never.qnt"}}}, {"position", {{"line", 0}, {"character", 0}}}};
  // The order matters: the same hover request comes before initialize, after it and after
  // shutdown, and gets a different error each time. The first bears id 1 like initialize itself,
  // but is answered earlier, so answerTo finds its error.
  Served served = serveText(
      frame(requestText(1, "textDocument/hover", atZero)) +  // before initialize
      initialize() + opened + frame(requestText(2, "textDocument/hover", atZero)) +
      frame(requestText(3, "no/such/method")) + frame(R"({"jsonrpc":"2.0","method":"no/such/notification"})") +
      frame(requestText(4, "textDocument/definition", {{"textDocument", {{"uri", kUri}}}, {"position", "here"}})) +
      frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":3}})") +
      frame(json{{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params", {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", {{{"text", 5}}}}}}}
                .dump()) +
      // The text as it was stays: its first word is still MAIN.
      frame(requestText(8, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 0}, {"character", 1}}}})) +
      frame(requestText(5, "shutdown")) + frame(requestText(6, "textDocument/hover", atZero)) +
      frame(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(answerTo(served.sent, 1)["error"]["code"], lsp::errors::ServerNotInitialized);
  EXPECT_EQ(answerTo(served.sent, 2)["error"]["code"], lsp::errors::InvalidParams);
  EXPECT_EQ(answerTo(served.sent, 3)["error"]["code"], lsp::errors::MethodNotFound);
  EXPECT_EQ(answerTo(served.sent, 4)["error"]["code"], lsp::errors::InvalidParams);
  EXPECT_EQ(answerTo(served.sent, 8)["result"]["contents"]["value"],
            "function MAIN of 0 parameters, local variables 0 to 1; its body is BODY.");
  EXPECT_TRUE(answerTo(served.sent, 5).contains("result"));
  EXPECT_EQ(answerTo(served.sent, 6)["error"]["code"], lsp::errors::InvalidRequest);
  // The unknown notification and the two malformed didChange messages get no answer, not even an
  // error, because a notification has no id to answer to.
  EXPECT_TRUE(errorCodesWithoutId(served.sent).empty());
  EXPECT_EQ(served.status, 0);

  // "exit" without "shutdown" ends with status 1; so does the end of input.
  EXPECT_EQ(serveText(initialize() + frame(R"({"jsonrpc":"2.0","method":"exit"})")).status, 1);
  EXPECT_EQ(serveText(initialize()).status, 1);
}

// The limit is as large as a source; a smaller one shows what any does.
TEST(LspProtocol, DropsADocumentOverTheLimitAndServesTheNextRequest) {
  const size_t size = size_t{100} << 20;
  std::string head = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///big.qnt","version":1,"text":")";
  std::string tail = R"("}}})";
  size_t length = head.size() + size + tail.size();
  std::string after = frame(requestText(2, "textDocument/hover", {{"textDocument", {{"uri", "file:///big.qnt"}}},
                                                                  {"position", {{"line", 0}, {"character", 0}}}})) +
                      frame(requestText(3, "shutdown")) + frame(R"({"jsonrpc":"2.0","method":"exit"})");
  MadeStream made(initialize() + "Content-Length: " + std::to_string(length) + "\r\n\r\n" + head, size, 'A',
                  tail + after);
  std::istream in(&made);
  std::ostringstream out;
  EXPECT_EQ(lsp::serve(in, out, size_t{64} << 20), 0);
  std::vector<json> sent = messages(out.str());
  EXPECT_EQ(errorCodesWithoutId(sent), std::vector<int>{lsp::errors::InvalidRequest});
  std::string told;
  for (const json& m : sent)
    if (m.value("method", "") == "window/showMessage") told = m["params"]["message"];
  EXPECT_EQ(told, "quenthal-lsp: a message of " + std::to_string(length) +
                      " bytes is past the limit of 64 MiB, so it was dropped");
  EXPECT_EQ(answerTo(sent, 2)["error"]["code"], lsp::errors::InvalidParams);  // never opened
  EXPECT_TRUE(answerTo(sent, 3).contains("result"));

  // A limit of no whole MiB is told in bytes.
  std::istringstream small(initialize() + frame(std::string(2000, ' ')) + frame(requestText(3, "shutdown")) +
                           frame(R"({"jsonrpc":"2.0","method":"exit"})"));
  std::ostringstream smallOut;
  EXPECT_EQ(lsp::serve(small, smallOut, 1024), 0);
  told.clear();
  for (const json& m : messages(smallOut.str()))
    if (m.value("method", "") == "window/showMessage") told = m["params"]["message"];
  EXPECT_EQ(told, "quenthal-lsp: a message of 2000 bytes is past the limit of 1,024 bytes, so it was dropped");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false;  // the sanitizers need more address space than any limit
#else
constexpr bool kLimitMemory = true;
#endif

// The address space this process takes now, in bytes.
size_t addressSpace() {
  std::istringstream status(testing_support::readFile("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Serves what `made` makes in a child whose memory is limited to `room`
// bytes more than this process takes; what it wrote and how it ended.
struct Limited {
  int status;  // exit status, or 128 + signal
  std::vector<json> sent;
};
Limited serveLimited(MadeStream& made, size_t room) {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    rlimit limit{addressSpace() + room, addressSpace() + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    std::istream in(&made);
    std::ostringstream out;
    int status = lsp::serve(in, out);
    std::string written = out.str();
    for (size_t at = 0; at < written.size();) {
      ssize_t n = write(pipeEnds[1], written.data() + at, written.size() - at);
      if (n <= 0) _exit(125);
      at += static_cast<size_t>(n);
    }
    _exit(status);
  }
  close(pipeEnds[1]);
  std::string written;
  char chunk[65536];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) written.append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), messages(written)};
}

// Where the memory runs out, while a message is read, parsed or answered,
// the server says so in the protocol's words and goes on: no abort.
TEST(LspProtocol, ToldWhenTheMemoryRunsOutAndGoesOn) {
  if (!kLimitMemory) GTEST_SKIP() << "the sanitizers need more address space than any limit";
  const size_t room = size_t{256} << 20;
  const std::string after = frame(requestText(2, "textDocument/hover", {{"textDocument", {{"uri", "file:///big.qnt"}}},
                                                                        {"position", {{"line", 0}, {"character", 0}}}})) +
                            frame(requestText(3, "shutdown")) + frame(R"({"jsonrpc":"2.0","method":"exit"})");
  struct Row {
    const char* what;
    std::string head;
    size_t count;
    std::string unit;
    std::string tail;
  };
  const std::string open =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///big.qnt","version":1,"text":")";
  const Row rows[] = {
      // 60 MB of {} parse into some 1.6 GB.
      {"a message of 20,000,000 empty objects", R"({"jsonrpc":"2.0","method":"$/note","params":[)", 20'000'000, "{},",
       "{}]}"},
      // The text, its UTF-16 and its model take more than the room.
      {"a text of 100 MB", open, 100'000'000, "A", R"("}}})"},
      {"a text of 60 MB of unreadable items", open, 20'000'000, "Y.\\n", R"("}}})"},
  };
  for (const Row& row : rows) {
    size_t length = row.head.size() + row.count * row.unit.size() + row.tail.size();
    MadeStream made(initialize() + "Content-Length: " + std::to_string(length) + "\r\n\r\n" + row.head, row.count,
                    row.unit, row.tail + after);
    Limited served = serveLimited(made, room);
    EXPECT_EQ(served.status, 0) << row.what;
    EXPECT_EQ(answerTo(served.sent, 2)["error"]["code"], lsp::errors::InvalidParams) << row.what;  // never opened
    EXPECT_TRUE(answerTo(served.sent, 3).contains("result")) << row.what;
  }
}

}  // namespace
