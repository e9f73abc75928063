/*
 * Builds the text shown for a word of the source, from the Document's view of the program.
 * hoverText chooses by the word's role: a jump target goes through reachOf, a listed label through
 * listedText, other labels and function names to what they refer to, and the rest to the number,
 * statement or function at hand. statementText does most of the wording, led by the row of the
 * statement's kind. No state is kept between calls; text is cut from the source in UTF-16 units
 * and comes out as UTF-8.
 */
#include "lsp/describe.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "frontend/statement_kinds.h"
#include "platform/text.h"

namespace lsp {

using frontend::FunctionDecl;
using frontend::Item;
using frontend::Operand;
using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;
using frontend::WordRole;

namespace {

// A table's entries shown one by one up to this many.
constexpr size_t kShownEntries = 20;

std::string utf8(std::u16string_view text) { return platform::toUtf8(text); }
std::string labelOf(const Statement& s) { return utf8(s.label().view()); }

std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The number in the payload is read for a local variable and a literal alone; the other kinds have
// fixed wording.
std::string operandText(const Operand& operand) {
  switch (operand.kind) {
    case OperandKind::LocalVariable:
      return "local variable " + std::to_string(operand.payload.number);
    case OperandKind::Accumulator:
      return "the accumulator";
    case OperandKind::Literal:
      return std::to_string(operand.payload.number);
    case OperandKind::Memory:
      return "the memory cell at the accumulator's value";
    case OperandKind::Random:
      return "a random number";
  }
  return {};
}

// The items of a list in source order.
std::vector<const Item*> sourceOrder(const Statement& s) {
  std::vector<const Item*> items;
  // The links run from the last item written to the first, hence the reversal. Callers that want
  // parameter or run order count back from the end of this vector.
  for (const Item* item = s.itemList(); item; item = item->nextItem()) items.push_back(item);
  std::reverse(items.begin(), items.end());
  return items;
}

// Goes by the statement's place in the source, so the answer is null when no item lies at that
// offset.
const FunctionDecl* functionOf(const Document& document, const Statement& s) {
  const ItemSpan* item = document.itemAt(s.sourceOffset);
  return item ? document.functionOf(*item) : nullptr;
}

// The count has to be the table's own entry count, since each entry below it is dereferenced. With
// 25 entries the lines are 0 to 19, "...", then "entry 25: the end"; an empty table adds nothing.
std::string entryList(const Document& document, const Statement& table, int64_t count) {
  std::string out;
  for (int64_t i = 0; i < count && i < static_cast<int64_t>(kShownEntries); ++i) {
    const Statement* entry = document.entry(table, i);
    out += "\n  entry " + std::to_string(i) + ": " + labelOf(*entry) + ", runs " +
           utf8(entry->operandA().payload.text.view()) + ", on non-zero to " +
           std::to_string(entry->operandB().payload.number);
  }
  if (count > static_cast<int64_t>(kShownEntries)) out += "\n  ...";
  if (count != 0) out += "\n  entry " + std::to_string(count) + ": the end";
  return out;
}

// The row's sentence with the operands and the operator filled in.
std::string filled(std::string_view sentence, const Statement& s) {
  std::string out;
  for (size_t i = 0; i < sentence.size(); ++i) {
    // A '%' that ends the sentence has no letter after it and is copied as it stands.
    if (sentence[i] != '%' || i + 1 == sentence.size()) {
      out += sentence[i];
      continue;
    }
    // Steps over the letter as well. With the accumulator and the literal 3 as operands, "%a by
    // %b" becomes "the accumulator by 3"; an unknown letter keeps its '%'.
    char place = sentence[++i];
    if (place == 'a') out += operandText(s.operandA());
    else if (place == 'b') out += operandText(s.operandB());
    else if (place == 'o') out += utf8(frontend::operatorKeyword(s.kind()));
    else out += std::string{'%', place};
  }
  return out;
}

// What the statement does, in a sentence or two.
std::string statementText(const Document& document, const Statement& s) {
  const frontend::StatementKindRow& row = frontend::rowOf(s.kind());
  std::string head = labelOf(s) + " (" + frontend::formName(s.kind()) + "): ";
  // A row with a sentence of its own settles the wording here. The branches below are for kinds
  // without one, whose text depends on a list, a table or a called function; a kind that fits none
  // gets the head alone.
  if (!row.sentence.empty()) return head + filled(row.sentence, s);
  Operand a = s.operandA(), b = s.operandB();
  if (row.a == frontend::OperandUse::FunctionName) {
    std::string out = head + "calls " + utf8(a.payload.text.view());
    std::vector<const Item*> items = sourceOrder(s);
    if (items.empty()) return out + " with no arguments; yields 0.";
    // The arguments are passed from the last one written.
    out += " with ";
    // Parameter 1 takes the last item: arguments written 5, 6, 7 read "parameter 1 = 7, parameter
    // 2 = 6, parameter 3 = 5".
    for (size_t i = 0; i < items.size(); ++i)
      out += (i ? ", " : "") + std::string("parameter ") + std::to_string(i + 1) + " = " +
             operandText(items[items.size() - 1 - i]->operand());
    return out + "; yields 0.";
  }
  if (row.isEntry) {
    std::string out = head + "runs " + utf8(a.payload.text.view()) + "; when that yields anything but 0, "
                      "the table goes on at entry " + std::to_string(b.payload.number) +
                      ", else at the next entry.";
    // An entry can stand in no table, so its number is asked for only once a table is found.
    if (const Statement* table = document.tableOf(s)) {
      int64_t at = document.entryNumber(*table, s);
      out += " It is entry " + std::to_string(at) + " of table " + labelOf(*table) + ".";
    } else {
      out += " No table of its function lists it.";
    }
    return out;
  }
  if (row.isTable) {
    int64_t count = document.entryCount(s);
    std::string out = head + "a dispatch table of " + counted(static_cast<size_t>(count), "entry", "entries");
    const FunctionDecl* function = functionOf(document, s);
    // A table is the function's body only when its label is the one the function names as
    // implementing it; another table in the same function gets no such remark.
    if (function && function->implementingLabel.view() == s.label().view())
      out += ", the body of " + utf8(function->name.view()) + ": each call runs it from entry 0";
    return out + "." + entryList(document, s, count);
  }
  if (row.items == frontend::ItemUse::Labels) {
    std::vector<const Item*> items = sourceOrder(s);
    std::string out = head + "runs ";
    // Counts down because the list runs from its last label to its first: A, B, C in the source
    // reads "runs C, B, A". The value is that of A, the front item, which runs last.
    for (size_t i = items.size(); i-- > 0;)
      out += utf8(items[i]->payload().text.view()) + (i ? ", " : "");
    return out + " in this order and yields the value of " + utf8(items.front()->payload().text.view()) + ".";
  }
  return head;
}

std::string functionText(const FunctionDecl& function) {
  // A negative parameter count is raised to 0 before the cast, which would otherwise make it a
  // huge unsigned number.
  return "function " + utf8(function.name.view()) + " of " +
         counted(static_cast<size_t>(std::max(function.parameterCount, 0)), "parameter", "parameters") +
         ", local variables 0 to " + std::to_string(function.localCount) + "; its body is " +
         utf8(function.implementingLabel.view()) + ".";
}

std::string numberText(const Document& document, const Word& word) {
  std::u16string_view digits = std::u16string_view(document.text()).substr(word.offset, word.length);
  frontend::WrittenNumber number = frontend::writtenNumber(digits);
  int32_t value = number.value;
  bool wraps = number.wraps;
  std::string written = utf8(digits);
  // Digits that already read as their value come back bare, and hoverText relies on that to leave
  // out a needless line. Otherwise both forms are shown: 4294967295 wraps to -1.
  if (!wraps && std::to_string(value) == written) return written;
  std::string out = written + " is " + std::to_string(value) + " to the program";
  if (wraps || value < 0) out += " (a number wraps modulo 2^32 to a signed 32-bit value)";
  return out + ".";
}

// The entries that a label listed in a COMING FROM makes.
std::string listedText(const Document& document, const Word& word) {
  const Statement& table = *document.statementOf(word);
  const FunctionDecl* function = document.functionOf(word);
  std::u16string_view label = std::u16string_view(document.text()).substr(word.offset, word.length);
  // Asked by the word's place in the list, not by its text. One label can make several entries in
  // a row: first 4 and count 3 read "entries 4 to 6".
  frontend::ListedEntries entries = document.entriesOfLabel(table, word.listIndex);
  size_t first = entries.first, count = entries.count;
  std::string name = utf8(label);
  if (count == 0) return name + " makes no entry of table " + labelOf(table) + ": no GOING FROM statement of " +
                         utf8(function->name.view()) + " is labeled " + name + ".";
  std::string out = name + " is entry " + std::to_string(first);
  if (count > 1) out = name + " makes entries " + std::to_string(first) + " to " + std::to_string(first + count - 1);
  return out + " of table " + labelOf(table) + " (entries count from the end of the list).";
}

}  // namespace

// Filled in stages, so what is still null tells how far the jump got: no table, then no entry,
// then no statement bearing the label that the entry runs. The word has to belong to a statement.
Reach reachOf(const Document& document, const Word& jumpTarget) {
  Reach reach;
  const Statement& going = *document.statementOf(jumpTarget);
  reach.number = going.operandB().payload.number;
  reach.table = document.tableOf(going);
  if (!reach.table) return reach;
  int64_t count = document.entryCount(*reach.table);
  reach.entryCount = static_cast<size_t>(count);
  // The number equal to the count stops here too, though it is the table's end and not a fault;
  // hoverText tells the two apart.
  if (reach.number < 0 || reach.number >= count) return reach;
  reach.entry = document.entry(*reach.table, reach.number);
  if (const FunctionDecl* function = document.functionOf(jumpTarget))
    reach.reached = document.statementLabeled(*function, reach.entry->operandA().payload.text.view());
  return reach;
}

std::string hoverText(const Document& document, const Word& word) {
  switch (word.role()) {
    case WordRole::JumpTarget: {
      Reach reach = reachOf(document, word);
      std::string head = "TO " + std::to_string(reach.number) + ": ";
      std::string number = numberText(document, word);
      // The written form gets a line of its own only when it differs from the value, as with a
      // number that wraps.
      if (number != std::to_string(reach.number)) head = number + "\n" + head;
      if (!reach.table) return head + "no table of this function lists this GOING FROM statement.";
      std::string table = labelOf(*reach.table);
      if (reach.entry) {
        std::string out = head + "entry " + std::to_string(reach.number) + " of table " + table + ", " +
                          labelOf(*reach.entry) + ", which runs ";
        return out + (reach.reached ? statementText(document, *reach.reached)
                                    : utf8(reach.entry->operandA().payload.text.view()) + ", a label no statement bears.");
      }
      // No entry was found, so the number is the end or outside. For 3 entries, TO 3 returns from
      // the function, while TO 4 and TO -1 stop the program. The sign is tested because the cast
      // makes a negative number large.
      if (static_cast<size_t>(reach.number) == reach.entryCount && reach.number >= 0)
        return head + "the end of table " + table + ": the function returns.";
      return head + "outside table " + table + ", whose entries are 0 to " + std::to_string(reach.entryCount) +
             " (the end): the program stops there.";
    }
    case WordRole::LabelListed:
      return listedText(document, word);
    case WordRole::FunctionDeclared:
    case WordRole::FunctionCalled: {
      const FunctionDecl* function =
          document.functionNamed(std::u16string_view(document.text()).substr(word.offset, word.length));
      if (!function) return "no function of this name is declared.";
      return functionText(*function);
    }
    case WordRole::LabelImplemented:
    case WordRole::LabelStated:
    case WordRole::LabelFrom: {
      // A use of a label is followed to its declaration and from there to the statement bearing
      // it; a miss at either step gives the same answer.
      const Word* declaration = document.declarationOf(word);
      const Statement* bearer = declaration ? document.statementOf(*declaration) : nullptr;
      if (!bearer) return "no statement of this function bears this label.";
      return statementText(document, *bearer);
    }
    // Told by what holds them, below.
    case WordRole::Keyword:
    case WordRole::Operator:
    case WordRole::Punctuation:
    case WordRole::LabelDeclared:
    case WordRole::Count:
    case WordRole::Literal:
    case WordRole::Operand:
    case WordRole::Text:
      break;
  }
  // Numbers are tried before the statement around them, or hovering a literal would describe the
  // whole statement instead.
  if (frontend::isNumber(word.role())) return numberText(document, word);
  if (const Statement* statement = document.statementOf(word)) return statementText(document, *statement);
  // The other words of a declaration, or of a local-variable declaration.
  if (const FunctionDecl* function = document.functionOf(word)) return functionText(*function);
  return {};
}

}  // namespace lsp
