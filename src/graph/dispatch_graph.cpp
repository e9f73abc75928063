/*
 * Turns a parsed program into one text in Graphviz's DOT language, with a cluster of boxes for
 * each function's dispatch table and edges for the ways a run can take through it. dispatchGraph
 * builds a Drawer for one call. Its draw() picks the functions, sorts the analysis's warnings by
 * statement and calls drawFunction for each, which finds the table's entries, works out which can
 * be reached and writes nodes and edges. Calls between functions gather apart and are written
 * after the clusters, since a callee may be drawn later or not at all. Label lookups and the
 * per-statement memos hold for the function being drawn, so drawFunction must set them before the
 * other methods ask.
 */
#include "graph/dispatch_graph.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/messages.h"
#include "frontend/statement_kinds.h"
#include "platform/text.h"

namespace graph {

using frontend::FunctionDecl;
using frontend::Item;
using frontend::Operand;
using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;

namespace {

// ---- Texts --------------------------------------------------------------

// At most kShownUnits of `text`, controls shown as their pictures.
void appendShort(std::string& out, std::u16string_view text) {
  // The cut counts UTF-16 units, and the ellipsis comes on top of them. When the last unit kept
  // would be the first half of a surrogate pair, one unit fewer is kept.
  bool cut = text.size() > kShownUnits;
  if (cut) {
    size_t n = kShownUnits;
    if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // not half a pair
    text = text.substr(0, n);
  }
  platform::appendShown(out, text);
  if (cut) out += "\u2026";
}
std::string shortText(std::u16string_view text) {
  std::string out;
  appendShort(out, text);
  return out;
}

// For an HTML-like label of DOT.
std::string html(std::string_view utf8) {
  // Bytes from 0x80 up pass unchanged, so UTF-8 stays whole. Call it once for each text: a second
  // pass would turn "&lt;" into "&amp;lt;".
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escaped, in lines of about `width` bytes, broken at blanks: a long
// message would make its box as wide as itself.
std::string wrappedHtml(std::string_view utf8, size_t width = 72) {
  std::string out;
  size_t line = 0;
  while (!utf8.empty()) {
    size_t blank = utf8.find(' ');
    std::string_view word = utf8.substr(0, blank);
    // The width is measured on the raw bytes, so "&" counts one though five are written. With 70
    // on the line and a width of 72, a word of one byte still fits (70 + 1 + 1) and one of two
    // goes to the next line. A word longer than the width is not broken, and on an empty line it
    // brings no break before it.
    if (line != 0 && line + 1 + word.size() > width) {
      out += "<BR/>";
      line = 0;
    } else if (line != 0) {
      out += ' ';
      ++line;
    }
    out += html(word);
    line += word.size();
    utf8 = blank == std::string_view::npos ? std::string_view() : utf8.substr(blank + 1);
  }
  return out;
}

// The title is any bytes: what is no UTF-8 (or is a control) becomes "?".
std::string shownBytes(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The high bits of the first byte give the length of the sequence: 0xC3 begins two bytes, 0xE2
    // three, 0xF0 four. A continuation byte such as 0x82 begins none and gets 0.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool whole = length != 0 && i + length <= bytes.size();
    // The bytes after the first must have the form 10xxxxxx. The length test before this keeps the
    // loop inside the text.
    for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 0x2;
    if (!whole || c < 0x20 || c == 0x7F) {
      out += '?';
      ++i;
      continue;
    }
    out.append(bytes.substr(i, length));
    i += length;
  }
  return out;
}

std::string grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  // The sign is left out of the grouping, or -123456 would become "-,123,456". Commas fall where a
  // multiple of three digits is left: 1234567 gets them before the digits at 1 and 4.
  size_t sign = n < 0 ? 1 : 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string counted(int64_t n, std::string_view one, std::string_view many) {
  // Only exactly 1 takes the singular, so zero reads "0 entries".
  return grouped(n) + " " + std::string(n == 1 ? one : many);
}

std::string operandText(const Operand& operand) {
  switch (operand.kind) {
    case OperandKind::LocalVariable: return "slot " + std::to_string(operand.payload.number);
    case OperandKind::Accumulator: return "acc";
    case OperandKind::Literal: return std::to_string(operand.payload.number);
    case OperandKind::Memory: return "m[acc]";
    case OperandKind::Random: return "random";
  }
  return {};
}

// A list's items joined by ", ", from the head of the item list (run
// order for a STATING, parameter order for a CALLING), at most `most` of
// them.
template <typename Show>
std::string joined(const Item* head, size_t most, Show show) {
  std::string out;
  size_t n = 0;
  for (const Item* item = head; item; item = item->nextItem(), ++n) {
    // Tested before the item is shown, so the ellipsis stands only for items that are there: with
    // `most` 8, eight items end plainly and a ninth becomes ", …".
    if (n == most) return out + ", \u2026";
    if (n != 0) out += ", ";
    out += show(*item);
  }
  return out;
}

// ---- What a statement yields ---------------------------------------------

// Where a statement's value sends a table: only a zero value (on to the next
// entry), only a non-zero one (to the entry after TO), or either.
enum class Value { Zero, NonZero, Either };

Value literalValue(const Operand& operand) {
  // Only a literal is known before the program runs; any other operand may hold zero or not.
  if (operand.kind != OperandKind::Literal) return Value::Either;
  return operand.payload.number == 0 ? Value::Zero : Value::NonZero;
}

// What a statement other than a STATING yields. One that stops the program
// yields nothing, so only the values it yields when it goes on count: where
// the analysis knows a kind to yield non-zero (its row), and where a number
// decides.
Value valueOfOne(const Statement& s) {
  const frontend::StatementKindRow& row = frontend::rowOf(s.kind());
  // The row's own yield rule decides first. Only a kind whose rule is ByNonZeroRule goes on to the
  // second switch, which may also find that the value cannot be told.
  switch (row.yields) {
    case frontend::ValueRule::Zero:
      return Value::Zero;
    case frontend::ValueRule::LiteralA:
      return literalValue(s.operandA());
    case frontend::ValueRule::NumberB:
      return s.operandB().payload.number == 0 ? Value::Zero : Value::NonZero;
    case frontend::ValueRule::ByNonZeroRule:
      break;
  }
  switch (row.nonZero) {
    case frontend::NonZeroRule::Always:
      return Value::NonZero;
    case frontend::NonZeroRule::LiteralLowByte:
      if (s.operandA().kind != OperandKind::Literal) return Value::Either;
      // Only the low byte counts: 256 is 0x100 and yields zero, 257 leaves 1, and -1 leaves 0xFF.
      return (s.operandA().payload.number & 0xFF) == 0 ? Value::Zero : Value::NonZero;
    case frontend::NonZeroRule::TextBeginsPrintable: {
      // printf counts the bytes it printed: none for an empty text, and an
      // escape may print none.
      std::u16string_view text = platform::untilNul(s.operandA().payload.text.view());
      if (text.empty()) return Value::Zero;
      return text[0] == u'\\' ? Value::Either : Value::NonZero;
    }
    case frontend::NonZeroRule::NonZeroLiteralStored:
      // Here the second operand decides, not the first: a literal 0 gives Zero, another literal
      // NonZero, anything else Either.
      return literalValue(s.operandB());
    // Nothing in the statement alone decides here. A STATING does not come this far, because
    // Drawer::valueOf follows its list instead.
    case frontend::NonZeroRule::FirstStated:
    case frontend::NonZeroRule::Unknown:
      return Value::Either;
  }
  return Value::Either;
}

// ---- The picture ---------------------------------------------------------

constexpr const char* kHead = "#dfe8f5";
constexpr const char* kFrame = "#5b6b80";
constexpr const char* kQuiet = "#6b7280";
// Marks what is wrong or endless: the fault lines, frames and boxes, and in place of kJumpEdge the
// jumps of a walk told endless.
constexpr const char* kFault = "#c62828";
constexpr const char* kZeroEdge = "#303030";
constexpr const char* kJumpEdge = "#1f5fbf";
constexpr const char* kCallEdge = "#7b4fa0";
// The functions that one statement calls, through its STATINGs, at most.
constexpr size_t kMostCallees = 16;

// One row of a dispatch table; its place in drawFunction's `entries` is the entry number that a TO
// names. When `runs` is a COMING FROM, `value` stays Either and the row is shown as a fault.
struct Entry {
  const Statement* going = nullptr;  // the GOING FROM
  const Statement* runs = nullptr;   // the statement it runs, when one bears the label
  // The number as written, unchecked: it may be negative or past the table. A target equal to the
  // number of entries means the end, where the function returns.
  int32_t target = 0;
  Value value = Value::Either;
};

// Draws one picture and is then used up, since draw() moves the text out. It keeps references and
// views into the program, the indexes, the analysis and the options, so all of them must outlive
// it and stay unchanged meanwhile.
class Drawer {
 public:
  Drawer(const frontend::Program& program, frontend::DispatchIndexes& indexes, const frontend::Analysis& analysis,
         const GraphOptions& options)
      : indexes_(indexes), analysis_(analysis), options_(options) {
    // The program's list is turned round so that functions_ is in source order. A function's place
    // in it is its id, and its node is named "f" and that id, so the order must not change once
    // ids are handed out.
    for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) functions_.push_back(f);
    std::reverse(functions_.begin(), functions_.end());
    // emplace keeps the entry already there, so of two functions with one name the first declared
    // answers to it. A function of no name keeps its id but cannot be found or drawn.
    for (size_t i = 0; i < functions_.size(); ++i)
      if (functions_[i]->name.length != 0) byName_.emplace(functions_[i]->name.view(), i);
  }

  std::optional<std::string> draw() {
    std::vector<size_t> drawn;
    if (options_.function.empty()) {
      // MAIN first, where the program begins; the others in source order.
      auto main = byName_.find(u"MAIN");
      if (main != byName_.end()) drawn.push_back(main->second);
      // MAIN is left out by its id and not by its name, so a second function named MAIN is still
      // drawn in its turn.
      for (size_t i = 0; i < functions_.size(); ++i)
        if (functions_[i]->name.length != 0 && (main == byName_.end() || i != main->second)) drawn.push_back(i);
    } else {
      auto found = byName_.find(options_.function);
      // The only way to nullopt: the function asked for is not declared. An empty name asks for
      // all, so it does not come here.
      if (found == byName_.end()) return std::nullopt;
      drawn.push_back(found->second);
    }
    // Filled before anything is drawn, because calleeNode must know of a callee that its own
    // cluster is still to come.
    for (size_t id : drawn) drawnIds_.insert(id);
    indexFindings();

    out_ += "digraph \"dispatch tables\" {\n";
    out_ += "  graph [fontname=\"Helvetica\", fontsize=10, rankdir=TB, newrank=true, nodesep=0.4, ranksep=0.28,\n"
            "         labelloc=t, labeljust=l, label=<" + legend() + ">];\n";
    out_ += "  node [shape=plaintext, fontname=\"Helvetica\", fontsize=10];\n";
    out_ += "  edge [fontname=\"Helvetica\", fontsize=9, arrowsize=0.7];\n";
    for (size_t id : drawn) drawFunction(id);
    // The functions called from what is drawn, and not drawn themselves.
    for (size_t id : calledOnly_) {
      // Such a function gets its header alone, under the same node name that the call edges use.
      // This loop must follow drawFunction, which fills calledOnly_.
      out_ += "  f" + std::to_string(id) + " [label=<" + headerTable(*functions_[id], {}) + ">];\n";
    }
    // Written outside every cluster: an edge named inside one would pull the callee's box into it.
    out_ += calls_;
    out_ += "}\n";
    return std::move(out_);
  }

 private:
  std::string legend() const {
    std::string line = "<TR><TD ALIGN=\"LEFT\"><FONT POINT-SIZE=\"9\" COLOR=\"" + std::string(kQuiet) + "\">";
    std::string end = "</FONT></TD></TR>";
    // The bad bytes of the title go first and the escaping comes after, so that the label is whole
    // UTF-8 and a "<" in the title is no tag.
    return "<TABLE BORDER=\"0\" CELLPADDING=\"1\" CELLSPACING=\"0\">"
           "<TR><TD ALIGN=\"LEFT\"><B>" + html(shownBytes(options_.title)) + "</B>: the dispatch table of each function</TD></TR>" +
           line + "A call runs its function's table from entry 0. Each entry runs one statement, then goes on:" + end +
           line + "0: the statement yielded 0, on to the next entry; &#8800;0: it yielded anything else, on to its TO." + end +
           line + "A STATING runs its list from top to bottom (the reverse of the written order) and yields the last one's value." + end +
           line + "acc: the accumulator; slot n: local variable n; m[acc]: the memory cell at the accumulator's value;" + end +
           line + "a call's arguments stand in parameter order." + end + "</TABLE>";
  }

  // The finding of an endless dispatch, by the statement it lies in.
  void indexFindings() {
    if (analysis_.findings.empty()) return;
    std::vector<std::pair<uint32_t, const Statement*>> starts;
    for (const FunctionDecl* f : functions_) {
      // A function's own start goes in with no statement, so a finding in its heading is not laid
      // to the last statement of the function before it.
      starts.emplace_back(f->sourceOffset, nullptr);
      for (const Statement* s = f->statements(); s; s = s->nextStatement()) starts.emplace_back(s->sourceOffset, s);
    }
    std::sort(starts.begin(), starts.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const frontend::Finding& finding : analysis_.findings) {
      if (finding.wholeFile || finding.severity != frontend::Finding::Severity::Warning) continue;
      // upper_bound gives the first start past the finding, so the one before it is where the
      // finding lies. With starts at 10, 40 and 90, offset 40 belongs to the statement at 40 and
      // so does 89; offset 5 lies before them all and is dropped.
      auto after = std::upper_bound(starts.begin(), starts.end(), finding.sourceOffset,
                                    [](uint32_t offset, const auto& start) { return offset < start.first; });
      if (after == starts.begin() || !std::prev(after)->second) continue;
      // The address points into analysis_.findings, so that vector must not grow or move while the
      // Drawer lives.
      findingsIn_[std::prev(after)->second].push_back(&finding);
    }
  }

  // The analysis told that `table` of `function` can never end.
  const frontend::Finding* endlessFinding(const FunctionDecl& function, const Statement& table) const {
    auto found = findingsIn_.find(&table);
    if (found == findingsIn_.end()) return nullptr;
    // A finding carries only its text, so the message is built again for this function and table,
    // with \x01 in the last place. What stands before and after the mark must match; what the
    // analysis wrote in that place may be anything.
    std::string whole = platform::formatMessage(frontend::kEndlessDispatch,
                                                {function.name.view(), table.label().view(), std::string_view("\x01")});
    size_t cut = whole.find('\x01');
    std::string_view head = std::string_view(whole).substr(0, cut), tail = std::string_view(whole).substr(cut + 1);
    for (const frontend::Finding* finding : found->second) {
      std::string_view message = finding->message;
      // The length is tested first so that head and tail cannot share letters in a message too
      // short to hold both.
      if (message.size() >= head.size() + tail.size() && message.substr(0, head.size()) == head &&
          message.substr(message.size() - tail.size()) == tail)
        return finding;
    }
    return nullptr;
  }

  std::string headerTable(const FunctionDecl& f, const std::vector<std::string>& faults) const {
    // Local variable 0 is there besides the counted ones, so a count of 3 reads "0 to 3" and a
    // count of 0 still names one.
    std::string facts = (f.parameterCount <= 0 ? std::string("no parameters") : counted(f.parameterCount, "parameter", "parameters")) + ", " +
                        (f.localCount == 0 ? std::string("local variable 0") : "local variables 0 to " + std::to_string(f.localCount)) +
                        ", body " + shortText(f.implementingLabel.view());
    std::string out = "<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"3\" BGCOLOR=\"#2f4f7f\">"
                      "<TR><TD ALIGN=\"LEFT\"><FONT COLOR=\"white\" POINT-SIZE=\"12\"><B>" +
                      html(shortText(f.name.view())) + "</B></FONT></TD></TR>"
                      "<TR><TD ALIGN=\"LEFT\"><FONT COLOR=\"white\" POINT-SIZE=\"9\">" + html(facts) +
                      "</FONT></TD></TR>";
    // Faults come as plain text and are escaped here while they are wrapped; a caller that escaped
    // them would show the entities.
    for (const std::string& fault : faults)
      out += "<TR><TD ALIGN=\"LEFT\" BALIGN=\"LEFT\" BGCOLOR=\"" + std::string(kFault) + "\"><FONT COLOR=\"white\" POINT-SIZE=\"9\">" +
             wrappedHtml(fault) + "</FONT></TD></TR>";
    return out + "</TABLE>";
  }

  // The sentence of the statement labeled `label`, for a row of a list.
  std::string rowSentence(std::u16string_view label, const FunctionDecl& f, bool& fault) const {
    // A COMING FROM is a fault in a list, yet its sentence is still given, so the reader sees what
    // the label names. Only a label with no bearer gets the message instead.
    const Statement* bearer = labels_->find(label);
    fault = !bearer || bearer->kind() == StatementKind::ComingFrom;
    if (!bearer) return "no statement of " + shortText(f.name.view()) + " is labeled " + shortText(label);
    return statementSentence(*bearer);
  }

  std::string entryTable(const FunctionDecl& f, const Entry& entry, int64_t number,
                         const std::vector<std::pair<std::string, const char*>>& notes, const char* frame) {
    std::u16string_view runs = entry.going->operandA().payload.text.view();
    std::string out = "<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"2\" BGCOLOR=\"white\" "
                      "COLOR=\"" + std::string(frame) + "\">";
    // The heading row holds the entry's number, the label it runs and, small, the label of the
    // GOING FROM itself. The rows below share its three columns: place in the list, label,
    // sentence.
    out += "<TR><TD ALIGN=\"RIGHT\" BGCOLOR=\"" + std::string(kHead) + "\"><B>" + std::to_string(number) +
           "</B></TD><TD ALIGN=\"LEFT\" BGCOLOR=\"" + std::string(kHead) + "\" COLSPAN=\"2\"><B>" +
           html(shortText(runs)) + "</B>  <FONT POINT-SIZE=\"8\" COLOR=\"" + std::string(kQuiet) + "\">" +
           html(shortText(entry.going->label().view())) + "</FONT></TD></TR>";
    // Graphviz refuses a FONT with nothing in it: an empty cell has none.
    auto font = [](const std::string& attributes, const std::string& text) {
      return text.empty() ? std::string() : "<FONT" + attributes + ">" + text + "</FONT>";
    };
    // The three texts must come escaped, as they may hold tags of their own. With no second text
    // the third spans both columns, so that a lone sentence does not stand under the labels.
    auto row = [&](const std::string& first, const std::string& second, const std::string& third, bool fault) {
      std::string color = fault ? std::string(" COLOR=\"") + kFault + "\"" : "";
      out += "<TR><TD ALIGN=\"RIGHT\">" + font(" POINT-SIZE=\"8\" COLOR=\"" + std::string(kQuiet) + "\"", first) +
             "</TD><TD ALIGN=\"LEFT\"" + std::string(second.empty() ? " COLSPAN=\"2\"" : "") + ">";
      if (!second.empty()) out += font(color, second) + "</TD><TD ALIGN=\"LEFT\">";
      out += font(color, third) + "</TD></TR>";
    };
    if (!entry.runs) {
      row("", "", html("no statement of " + shortText(f.name.view()) + " is labeled " + shortText(runs)), true);
    } else if (entry.runs->kind() == StatementKind::Stating) {
      const ListFacts& list = listOf(*entry.runs);
      size_t n = 0;
      for (const Item* item = entry.runs->itemList(); item; item = item->nextItem(), ++n) {
        // A list over the limit shows its first items, one row for those left out, and its last.
        // Were the limit 8 and the list 20 long, rows 1 to 7 would be followed by "12 more" and
        // row 20. A list of just the limit's length is shown whole.
        if (n == kDrawnListItems - 1 && list.count > kDrawnListItems) {
          row("", "", html("\u2026 and " + grouped(static_cast<int64_t>(list.count - n - 1)) + " more"), false);
          // The value is the last one run's: it is shown all the same.
          item = list.last;
          n = list.count - 1;
        }
        bool fault = false;
        std::string sentence = html(rowSentence(item->payload().text.view(), f, fault));
        // Marks the item run last, whose value is the one that decides where the table goes next.
        if (!item->nextItem()) sentence += "  <FONT POINT-SIZE=\"8\" COLOR=\"" + std::string(kQuiet) + "\">&#8592; value</FONT>";
        row(std::to_string(n + 1), html(shortText(item->payload().text.view())), sentence, fault);
      }
    } else {
      row("", "", html(statementSentence(*entry.runs)), entry.runs->kind() == StatementKind::ComingFrom);
    }
    for (const auto& [note, color] : notes)
      out += "<TR><TD></TD><TD ALIGN=\"LEFT\" COLSPAN=\"2\"><FONT POINT-SIZE=\"8\" COLOR=\"" + std::string(color) +
             "\">" + html(note) + "</FONT></TD></TR>";
    return out + "</TABLE>";
  }

  // A list's length and its last item, the one written first: found once
  // for each list, however many entries run it.
  struct ListFacts {
    size_t count = 0;
    const Item* last = nullptr;
  };
  // The reference stays good while other lists are added, since an unordered_map does not move its
  // elements; it ends when drawFunction clears lists_.
  const ListFacts& listOf(const Statement& s) {
    auto [facts, fresh] = lists_.try_emplace(&s);
    if (fresh)
      for (const Item* item = s.itemList(); item; item = item->nextItem()) {
        ++facts->second.count;
        facts->second.last = item;
      }
    return facts->second;
  }

  // What a statement yields; a STATING yields what the label written first
  // yields, which runs last. Each statement's is found once.
  Value valueOf(const Statement& s, int depth = 0) {
    if (s.kind() != StatementKind::Stating) return valueOfOne(s);
    auto known = values_.find(&s);
    if (known != values_.end()) return known->second;
    values_[&s] = Value::Either;  // while it is found: one that comes back to itself is not known
    Value value = Value::Either;
    const Item* last = listOf(s).last;
    // Past 64 STATINGs within one another the search gives up, which bounds the recursion. The
    // answer is then Either, as for an empty list or a label no statement bears: both ways out of
    // the entry are drawn and walked.
    const Statement* bearer = last && depth < 64 ? labels_->find(last->payload().text.view()) : nullptr;
    if (bearer && bearer->kind() != StatementKind::ComingFrom) value = valueOf(*bearer, depth + 1);
    return values_[&s] = value;
  }

  // The functions `s` calls, itself or through the STATINGs it runs; each
  // statement's are found once.
  const std::vector<std::u16string_view>& calleesOf(const Statement& s, int depth = 0) {
    auto known = callees_.find(&s);
    if (known != callees_.end()) return known->second;
    callees_[&s];  // while it is found: a STATING that comes back to itself adds nothing
    std::vector<std::u16string_view> found;
    auto add = [&](std::u16string_view name) {
      // Each name goes in once, in the order met, and past kMostCallees further names are dropped,
      // so one entry cannot flood the picture with edges.
      if (found.size() < kMostCallees && std::find(found.begin(), found.end(), name) == found.end())
        found.push_back(name);
    };
    if (s.kind() == StatementKind::Calling) {
      add(s.operandA().payload.text.view());
    } else if (s.kind() == StatementKind::Stating && depth < 64) {
      for (const Item* item = s.itemList(); item && found.size() < kMostCallees; item = item->nextItem()) {
        const Statement* bearer = labels_->find(item->payload().text.view());
        if (!bearer || (bearer->kind() != StatementKind::Calling && bearer->kind() != StatementKind::Stating)) continue;
        for (std::u16string_view name : calleesOf(*bearer, depth + 1)) add(name);
      }
    }
    // The names gather in a local vector and are stored at the end, because the calls for inner
    // statements add to the same map meanwhile. The reference returned holds until drawFunction
    // clears callees_.
    return callees_[&s] = std::move(found);
  }

  std::string calleeNode(std::u16string_view name) {
    auto declared = byName_.find(name);
    if (declared != byName_.end()) {
      // A callee with no cluster of its own is noted once, at its first call, so that draw() can
      // write its header afterwards. One that is drawn needs only its node's name.
      if (!drawnIds_.count(declared->second) && calledOnlySet_.insert(declared->second).second)
        calledOnly_.push_back(declared->second);
      return "f" + std::to_string(declared->second);
    }
    // The size before the insertion is the new number, so the first unknown name becomes
    // nofunction0 and the next nofunction1. Later calls of the same name share its box.
    auto [undeclared, fresh] = undeclared_.try_emplace(name, undeclared_.size());
    std::string id = "nofunction" + std::to_string(undeclared->second);
    if (fresh)
      calls_ += "  " + id + " [shape=box, style=\"dashed,rounded\", color=\"" + kFault + "\", fontcolor=\"" + kFault +
                "\", label=<" + html(shortText(name) + ": no function of this name is declared") + ">];\n";
    return id;
  }

  // Writes one function's cluster. `body` gathers the nodes and edges first, since faults met on
  // the way belong in the header that stands above them. A table that is missing or too long
  // leaves the header alone, with the reason.
  void drawFunction(size_t id) {
    const FunctionDecl& f = *functions_[id];
    std::string fid = "f" + std::to_string(id);
    // Must come before valueOf, calleesOf or rowSentence is called, as they find labels through
    // it. Clearing the memos ends every reference that listOf and calleesOf gave for the function
    // before.
    labels_ = &indexes_.labels(f);
    callees_.clear();
    values_.clear();
    lists_.clear();
    std::vector<std::string> faults;
    std::string body;
    std::string endId = fid + "end";
    // The box bears the number of entries: a table of entries 0 to 4 ends in "5: the end", which
    // is also where a TO of 5 leads.
    auto end = [&](int64_t number) {
      body += "    " + endId + " [shape=box, style=\"rounded,filled\", fillcolor=\"#e8e8e8\", color=\"" +
              std::string(kFrame) + "\", label=<" + (number >= 0 ? std::to_string(number) + ": " : std::string()) +
              "the end, " + html(shortText(f.name.view())) + " returns>];\n";
    };
    // Called once on each way out, so the node that call edges point at is there even for a
    // function without a table.
    auto finish = [&]() {
      out_ += "  subgraph cluster_" + fid + " {\n    style=rounded; color=\"#b0b8c4\"; label=\"\";\n";
      out_ += "    " + fid + " [label=<" + headerTable(f, faults) + ">];\n";
      out_ += body + "  }\n";
    };

    const Statement* table = labels_->find(f.implementingLabel.view());
    if (!table || table->kind() != StatementKind::ComingFrom) {
      faults.push_back(!table ? "no statement of " + shortText(f.name.view()) + " is labeled " +
                                    shortText(f.implementingLabel.view()) + ": it has no table"
                              : shortText(f.implementingLabel.view()) + " is no COMING FROM statement: it has no table");
      finish();
      return;
    }
    const frontend::GoingFromIndex& index = indexes_.of(f);
    int64_t count = index.matchCount(*table);
    // Counted, not walked: past the analysis's limits a table is not drawn.
    if (count > frontend::kMaxTableEntries || walked_ + count > frontend::kMaxProgramEntries) {
      faults.push_back("table " + shortText(table->label().view()) + " has " + counted(count, "entry", "entries") +
                       (count > frontend::kMaxTableEntries
                            ? ", past the limit of " + grouped(frontend::kMaxTableEntries)
                            : ", which bring the entries of all tables past the limit of " +
                                  grouped(frontend::kMaxProgramEntries)) +
                       "; it is not drawn");
      finish();
      return;
    }
    // A table refused above adds nothing here, so a shorter one after it may still be drawn within
    // the program's limit.
    walked_ += count;

    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(count));
    // The order in which the index gives the matches is the numbering of the entries, so they must
    // not be sorted or filtered afterwards.
    index.forEachMatch(*table, [&](const Statement& going) {
      Entry entry;
      entry.going = &going;
      entry.target = going.operandB().payload.number;
      entry.runs = labels_->find(going.operandA().payload.text.view());
      if (entry.runs && entry.runs->kind() != StatementKind::ComingFrom) entry.value = valueOf(*entry.runs);
      entries.push_back(entry);
    });
    size_t n = entries.size();
    // The sign is tested before the cast, which would turn -1 into a huge number. The end, at n,
    // does not count as inside.
    auto inside = [&](int32_t target) { return target >= 0 && static_cast<size_t>(target) < n; };

    // The entries a walk from entry 0 may reach, by the values their
    // statements may yield.
    std::vector<bool> reached(n);
    std::vector<size_t> pending;
    if (n != 0) {
      reached[0] = true;
      pending.push_back(0);
    }
    while (!pending.empty()) {
      size_t i = pending.back();
      pending.pop_back();
      // The bound also takes in the step past the last entry, which is the end and no entry.
      // Marking before the push puts each entry on the stack at most once, so loops in the table
      // do not hold the search.
      auto visit = [&](size_t j) {
        if (j < n && !reached[j]) {
          reached[j] = true;
          pending.push_back(j);
        }
      };
      // A value not known follows both ways. If entry 0 is sure to be non-zero with TO 3, entries
      // 1 and 2 stay unmarked unless some other reached entry leads to them.
      if (entries[i].value != Value::NonZero) visit(i + 1);
      if (entries[i].value != Value::Zero && inside(entries[i].target)) visit(static_cast<size_t>(entries[i].target));
    }

    // Told endless, the walk from entry 0 jumps at every entry: it follows
    // the TOs until it comes round.
    std::vector<bool> endlessJump(n), round(n);
    if (const frontend::Finding* endless = endlessFinding(f, *table)) {
      faults.push_back(endless->message);
      std::vector<bool> seen(n);
      std::vector<size_t> walk;
      size_t i = 0;
      while (i < n && !seen[i]) {
        seen[i] = true;
        walk.push_back(i);
        endlessJump[i] = true;
        if (!inside(entries[i].target)) break;
        i = static_cast<size_t>(entries[i].target);
      }
      if (i < n && seen[i])
        for (auto at = std::find(walk.begin(), walk.end(), i); at != walk.end(); ++at) round[*at] = true;
    }

    // Only this many entries get boxes; the others share the one rest box. Reachability and the
    // endless walk above still went over the whole table.
    size_t drawn = std::min<size_t>(n, static_cast<size_t>(kDrawnEntries));
    std::string restId = fid + "rest";
    auto entryId = [&](size_t i) { return fid + "e" + std::to_string(i); };
    std::unordered_map<int32_t, std::string> outside;
    // Where a jump to `target` leads in the picture.
    auto targetId = [&](int32_t target) -> std::string {
      // An entry that exists but is not drawn leads to the rest box; the end has its own. What is
      // left lies outside, and each such number gets one box, written when it is first asked for
      // and shared by later jumps.
      if (inside(target)) return static_cast<size_t>(target) < drawn ? entryId(static_cast<size_t>(target)) : restId;
      if (static_cast<size_t>(target) == n && target >= 0) return endId;
      auto [place, fresh] = outside.try_emplace(target, fid + "out" + std::to_string(outside.size()));
      if (fresh)
        body += "    " + place->second + " [shape=box, style=\"dashed,rounded\", color=\"" + kFault + "\", fontcolor=\"" +
                kFault + "\", label=<entry " + std::to_string(target) + ": outside the table, whose entries are 0 to " +
                std::to_string(n) + "<BR/><FONT POINT-SIZE=\"8\">the program stops here</FONT>>];\n";
      return place->second;
    };

    for (size_t i = 0; i < drawn; ++i) {
      const Entry& entry = entries[i];
      std::vector<std::pair<std::string, const char*>> notes;
      const char* frame = kFrame;
      if (!reached[i]) {
        notes.emplace_back("no walk from entry 0 reaches this entry", kQuiet);
        frame = "#a0a0a0";
      }
      // The tests from here on may overwrite the frame, so a fault's colour wins over the grey of
      // an entry that is not reached.
      if (round[i]) {
        notes.emplace_back("always jumps: round and round without end", kFault);
        frame = kFault;
      }
      if (!inside(entry.target) && !(entry.target >= 0 && static_cast<size_t>(entry.target) == n)) {
        notes.emplace_back("TO " + std::to_string(entry.target) + " is outside the table", kFault);
        frame = kFault;
      }
      if (entry.value == Value::Zero && entry.target != 0)
        notes.emplace_back("yields 0 always: its TO " + std::to_string(entry.target) + " is never taken", kQuiet);
      // Silent where the note would tell nothing new: an entry of the loop has its own note, and
      // with a TO to the next entry the jump goes where a zero would go as well.
      if (entry.value == Value::NonZero && !round[i] && i + 1 != static_cast<size_t>(entry.target))
        notes.emplace_back("never 0: it always jumps", kQuiet);
      body += "    " + entryId(i) + " [label=<" + entryTable(f, entry, static_cast<int64_t>(i), notes, frame) + ">];\n";
    }
    if (drawn < n)
      body += "    " + restId + " [shape=box, style=\"dashed,rounded\", color=\"" + std::string(kFrame) +
              "\", label=<entries " + grouped(static_cast<int64_t>(drawn)) + " to " + grouped(static_cast<int64_t>(n - 1)) +
              ": not drawn>];\n";
    end(static_cast<int64_t>(n));

    // The edges: the start, then per entry the zero edge down and the jump.
    body += "    " + fid + " -> " + (n == 0 ? endId : entryId(0)) + " [color=\"" + std::string(kZeroEdge) +
            "\", weight=20];\n";
    for (size_t i = 0; i < drawn; ++i) {
      const Entry& entry = entries[i];
      // With 3 of 5 entries drawn, entry 2 goes on to the rest box; with 3 of 3 it goes on to the
      // end.
      std::string next = i + 1 < drawn ? entryId(i + 1) : i + 1 < n ? restId : endId;
      bool zero = entry.value != Value::NonZero;
      bool jump = entry.value != Value::Zero;
      std::string to = targetId(entry.target);
      std::string jumpColor = endlessJump[i] ? kFault : kJumpEdge;
      // When both ways lead to the same place, one edge with both labels stands for the two.
      if (zero && jump && to == next) {
        body += "    " + entryId(i) + " -> " + next + " [label=\"0, \u22600\", color=\"" + jumpColor +
                "\", weight=20];\n";
        continue;
      }
      // When the value is never 0 the edge to the next box is still written, but unseen: without
      // it the layout would have nothing to hold the next entry below this one.
      body += "    " + entryId(i) + " -> " + next +
              (zero ? " [label=\"0\", color=\"" + std::string(kZeroEdge) + "\", weight=20];\n"
                    : " [style=invis, weight=20];\n");
      if (!jump) continue;
      // A jump keeps the entries in their order: one forward goes the way
      // the chain does, one back is turned round by the layout.
      body += "    " + entryId(i) + " -> " + to + " [label=\"\u22600\", color=\"" + jumpColor + "\", fontcolor=\"" +
              jumpColor + "\"" + (endlessJump[i] ? ", penwidth=2" : "") + "];\n";
    }
    for (size_t i = 0; i < drawn; ++i) {
      if (!entries[i].runs) continue;
      // A statement's callees include those met through its STATINGs, so one entry may have
      // several call edges. They do not bind the layout (constraint=false), or a call would push
      // the callee's table below the caller's entry.
      for (std::u16string_view name : calleesOf(*entries[i].runs)) {
        std::string callee = calleeNode(name);
        calls_ += "  " + entryId(i) + ":e -> " + callee + " [style=dashed, color=\"" + kCallEdge + "\", fontcolor=\"" +
                  kCallEdge + "\", label=\"calls\", constraint=false];\n";
      }
    }
    // Only now are `faults` and `body` complete, and finish() reads both.
    finish();
  }

  frontend::DispatchIndexes& indexes_;
  const frontend::Analysis& analysis_;
  const GraphOptions& options_;
  std::vector<const FunctionDecl*> functions_;  // source order
  std::unordered_map<std::u16string_view, size_t> byName_;  // the first declared
  std::unordered_set<size_t> drawnIds_;
  // In the order of their first call, which is the order draw() writes them in; the set beside it
  // only keeps out repeats.
  std::vector<size_t> calledOnly_;
  std::unordered_set<size_t> calledOnlySet_;
  // The number in each name's nofunction box, one box for a name across the whole picture.
  std::unordered_map<std::u16string_view, size_t> undeclared_;
  std::unordered_map<const Statement*, std::vector<const frontend::Finding*>> findingsIn_;
  const frontend::LabelIndex* labels_ = nullptr;  // of the function being drawn
  std::unordered_map<const Statement*, std::vector<std::u16string_view>> callees_;
  std::unordered_map<const Statement*, Value> values_;
  std::unordered_map<const Statement*, ListFacts> lists_;
  int64_t walked_ = 0;  // the entries of the tables walked so far
  std::string out_;
  std::string calls_;  // edges between functions, after every cluster
};

}  // namespace

std::string statementSentence(const Statement& s) {
  const frontend::StatementKindRow& row = frontend::rowOf(s.kind());
  Operand a = s.operandA(), b = s.operandB();
  std::string out;
  std::string_view picture = row.picture;
  for (size_t i = 0; i < picture.size(); ++i) {
    // A "%" as the last character has no letter behind it and stands for itself.
    if (picture[i] != '%' || i + 1 == picture.size()) {
      out += picture[i];
      continue;
    }
    switch (picture[++i]) {
      case 'a': out += operandText(a); break;
      case 'b': out += operandText(b); break;
      case 'o': out += frontend::operatorCppText(s.kind()); break;
      // The bare number of the second operand, where %b would write "slot 3" for a local variable.
      case 'n': out += std::to_string(b.payload.number); break;
      // Cut at the first NUL, quoted and shortened; %f below takes the whole text and no quotes.
      case 't': out += "\"" + shortText(platform::untilNul(a.payload.text.view())) + "\""; break;
      case 'f': out += shortText(a.payload.text.view()); break;
      case 'i':
        // The items are operands or labels by the kind's row, and reading one as the other would
        // be wrong, so the row decides. At most eight are named either way.
        out += row.items == frontend::ItemUse::Arguments
                   ? joined(s.itemList(), 8, [](const Item& item) { return operandText(item.operand()); })
                   : joined(s.itemList(), 8, [](const Item& item) { return shortText(item.payload().text.view()); });
        break;
      // Another letter stands for itself without its "%", so "%%" writes one "%". The sentence
      // comes out as plain text, and whoever puts it in a label must escape it.
      default: out += picture[i]; break;
    }
  }
  return out;
}

std::optional<std::string> dispatchGraph(const frontend::Program& program, frontend::DispatchIndexes& indexes,
                                         const frontend::Analysis& analysis, const GraphOptions& options) {
  // A new Drawer for each call, so nothing carries over between pictures except what the indexes
  // keep.
  return Drawer(program, indexes, analysis, options).draw();
}

}  // namespace graph
