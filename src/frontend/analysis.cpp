#include "frontend/analysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/build_limits.h"
#include "frontend/messages.h"
#include "frontend/parser.h"
#include "frontend/reserved_names.h"
#include "frontend/source_words.h"
#include "frontend/statement_kinds.h"
#include "frontend/stating_cycles.h"
#include "frontend/syntax_errors.h"
#include "platform/text.h"
#include "target/program_facts.h"

namespace frontend {

namespace {

using Severity = Finding::Severity;

// Whether an error is kept when `kept` are before it: up to the cap, and
// the first past a size limit beyond it.
bool errorShown(size_t kept, bool beyondLimit, bool limitKept) {
  return kept < kMaxErrorsShown || (beyondLimit && !limitKept);
}

std::string counted(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// 1000000 as "1,000,000", as the guide writes the limits.
std::string grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

bool isHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
uint32_t hexValue(char16_t c) {
  return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
}

// Where the words that findings point at begin. The model's names, labels
// and texts are views into the source, so each lies where its view begins;
// the counts' places are the parser's. Only an operand's place is not kept:
// the parser reads its one statement again, with its words. Without the source
// text every place is the item's.
class Places {
 public:
  explicit Places(std::u16string_view source) : source_(source) {}

  bool available() const { return !source_.empty(); }
  // Whether `word` is written at `at`: a fix may replace it there.
  bool holds(uint32_t at, std::u16string_view word) const {
    return available() && at <= source_.size() && source_.substr(at, word.size()) == word;
  }
  // Where `word` stands right in front of `at`, blanks between: the keyword
  // of a form, in front of its name. None (-1) where it does not.
  int64_t before(uint32_t at, std::u16string_view word) const {
    if (!available() || at > source_.size()) return -1;
    size_t end = at;
    while (end > 0 && isBlank(source_[end - 1])) --end;
    if (end == at || end < word.size() || source_.substr(end - word.size(), word.size()) != word) return -1;
    return static_cast<int64_t>(end - word.size());
  }

  uint32_t of(const Text& text, uint32_t fallback) const {
    if (!available() || text.data < source_.data() || text.data > source_.data() + source_.size()) return fallback;
    return static_cast<uint32_t>(text.data - source_.data());
  }
  uint32_t parameterCount(const FunctionDecl& f) const {
    return available() ? f.parameterCountOffset : f.sourceOffset;
  }
  uint32_t implementingLabel(const FunctionDecl& f) const { return of(f.implementingLabel, f.sourceOffset); }
  // The label after "IS LABELED".
  uint32_t label(const Statement& s) const { return of(s.label(), s.sourceOffset); }
  // A label of a list, the name after CALLING, the label after GOING FROM.
  uint32_t name(const Statement& s, const Text& text) const { return of(text, s.sourceOffset); }
  // Unit `i` of a SAYING text.
  uint32_t textUnit(const Statement& s, size_t i) const {
    return of(s.operandA().payload.text, s.sourceOffset - static_cast<uint32_t>(i)) + static_cast<uint32_t>(i);
  }
  // The operand that the statement stores into (its first), or the right
  // operand of an operator form (the word behind the operator).
  uint32_t storedOperand(const Statement& s) const { return operandWord(s, false); }
  uint32_t rightOperand(const Statement& s) const { return operandWord(s, true); }

  // The count written from `offset` on, `length` units, and whether it is
  // above `limit` before the wrap modulo 2^32 that the model's count went
  // through.
  bool countAbove(uint32_t offset, uint32_t length, int64_t limit) const {
    std::u16string_view digits = countDigits(offset, length);
    if (digits.empty()) return false;
    WrittenNumber n = writtenNumber(digits);
    return n.wraps || static_cast<uint32_t>(n.value) > limit;
  }
  // The digits of the count as written, when they are there.
  std::string countText(uint32_t offset, uint32_t length, std::string fallback) const {
    std::u16string_view digits = countDigits(offset, length);
    return digits.empty() ? fallback : platform::toUtf8(digits);
  }

 private:
  std::u16string_view countDigits(uint32_t offset, uint32_t length) const {
    if (!available() || offset >= source_.size() || length == 0 || !isDigit(source_[offset])) return {};
    return source_.substr(offset, length);
  }
  uint32_t operandWord(const Statement& s, bool behindOperator) const {
    if (!available()) return s.sourceOffset;
    std::vector<SourceWord> words = wordsOfStatement(source_, s.sourceOffset);
    size_t at = 0;
    while (at < words.size() && words[at].role == WordRole::Keyword) ++at;
    if (behindOperator) {
      while (at < words.size() && words[at].role != WordRole::Operator) ++at;
      while (at < words.size() && words[at].role == WordRole::Operator) ++at;
    }
    return at < words.size() ? words[at].offset : s.sourceOffset;
  }

  std::u16string_view source_;
};

// The statements of a function in source order.
struct FunctionFacts {
  const FunctionDecl* function = nullptr;
  std::vector<const Statement*> statements;  // source order
};

class Checker {
 public:
  Checker(const Program& program, std::u16string_view source, DispatchIndexes& indexes, Analysis& result,
          const UnreadItems* unread)
      : places_(source),
        indexes_(indexes),
        result_(result),
        unread_(unread),
        sourceBytes_(source.empty() ? 0 : 2 + 2 * uint64_t{source.size()}) {
    for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) functions_.push_back(f);
    std::reverse(functions_.begin(), functions_.end());
    byName_ = &indexes_.functions(program);
  }

  void run() {
    facts_.resize(functions_.size());
    for (size_t i = 0; i < functions_.size(); ++i) {
      FunctionFacts& facts = facts_[i];
      facts.function = functions_[i];
      size_t count = 0;
      for (const Statement* s = functions_[i]->statements(); s; s = s->nextStatement()) ++count;
      // Sized once: a function of a million statements grows nothing.
      facts.statements.resize(count);
      for (const Statement* s = functions_[i]->statements(); s; s = s->nextStatement()) facts.statements[--count] = s;
    }
    // Labels borne twice are judged first: where they show a forgotten
    // declaration of a function that is called, its CALLINGs are the same
    // mistake and get no error of their own, wherever they stand.
    std::vector<char> joined(facts_.size(), 0);
    for (size_t i = 0; i < facts_.size(); ++i) {
      if (facts_[i].function->name.length == 0) continue;
      prepare(facts_[i]);
      joined[i] = checkRelabeled(facts_[i].statements);
    }
    bool hasMain = false;
    for (size_t i = 0; i < facts_.size(); ++i) {
      FunctionFacts& facts = facts_[i];
      if (facts.function->name.length == 0) continue;
      hasMain = hasMain || facts.function->name.view() == target::kEntryFunction;
      checkFunction(facts, joined[i] != 0);
    }
    if (!hasMain && !mayBeUnread(target::kEntryFunction)) {
      result_.errorFound = true;
      Finding finding;
      finding.severity = Severity::Error;
      finding.wholeFile = true;
      finding.message = std::string(kNoMain);
      meantMain(finding);
      result_.findings.push_back(std::move(finding));
    }
  }

 private:
  // A function named as MAIN mistyped (Main) was meant to be it: the note
  // says so at its name, and the fix renames it where it is declared and
  // where it is called.
  void meantMain(Finding& finding) {
    const FunctionDecl* meant = nullptr;
    size_t best = kNotClose;
    for (const FunctionDecl* f : functions_) {
      size_t d = f->name.length == 0 ? kNotClose : mistypingDistance(f->name.view(), u"MAIN");
      if (d < best) best = d, meant = f;
    }
    if (!meant) return;
    std::u16string_view name = meant->name.view();
    finding.note = Finding::Note{meant->sourceOffset, platform::formatMessage(kDidYouMean, {std::u16string_view(u"MAIN")})};
    if (!places_.holds(meant->sourceOffset, name)) return;
    auto rename = [&](uint32_t at) {
      finding.fix.push_back({at, static_cast<uint32_t>(at + name.size()), u"MAIN"});
    };
    rename(meant->sourceOffset);
    for (const FunctionFacts& facts : facts_)
      for (const Statement* s : facts.statements)
        if (rowOf(s->kind()).a == OperandUse::FunctionName && s->operandA().payload.text.view() == name) {
          uint32_t at = places_.name(*s, s->operandA().payload.text);
          if (!places_.holds(at, name)) return finding.fix.clear();
          rename(at);
        }
  }

  void prepare(const FunctionFacts& facts) {
    function_ = facts.function;
    // Who bears each label, kept for the writers.
    labels_ = &indexes_.labels(*facts.function);
    statements_ = &facts.statements;
    labelMapBuilt_ = false;
    relabeled_.clear();
    for (size_t i = 0; i < labels_->repeatCount(); ++i) relabeled_.push_back(&labels_->repeat(i));
  }

  void checkFunction(const FunctionFacts& facts, bool bodiesJoined) {
    const FunctionDecl& function = *facts.function;
    prepare(facts);
    checkDeclaration(function);

    bool hasTable = false;
    listed_.clear();
    for (const Statement* s : facts.statements) {
      if (!isTable(*s)) continue;
      hasTable = true;
      for (const Item* item = s->itemList(); item; item = item->nextItem()) listed_.insert(item->payload().text.view());
    }

    const GoingFromIndex* index = nullptr;
    if (hasTable) index = &indexes_.of(function);
    for (const Statement* s : facts.statements) {
      checkStatement(*s);
      if (isTable(*s)) checkTable(*s, *index);
    }
    checkStatingCycles(facts);
    const Statement* implemented = labels_->find(function.implementingLabel.view());
    // Where two bodies joined, the table holds the entries of both.
    if (implemented && isTable(*implemented) && !bodiesJoined)
      checkEndless(*implemented, *index);
  }

  // A label borne twice is one error each; but where a function's
  // declaration line was forgotten, its statements join the function in
  // front, and their labels repeat that one's. So the statements are cut
  // into runs in which no label is borne twice: first each as long as it
  // goes, then each begun as early as it can be without a label twice and
  // without taking the only dispatch table of the run in front. A run that
  // repeats two labels or more and holds a dispatch table of its own reads
  // as a second function's body: one error, with a note where it begins.
  // Returns whether one was told.
  bool checkRelabeled(const std::vector<const Statement*>& statements) {
    std::u16string_view fn = function_->name.view();
    auto twice = [&](const Statement& s) {
      add(Severity::Error, places_.label(s), kLabelTwice, {fn, s.label().view()},
          Finding::Note{places_.label(*labels_->find(s.label().view())),
                        platform::formatMessage(kLabelFirst, {s.label().view()})});
    };
    if (relabeled_.size() < 2) {
      for (const Statement* s : relabeled_) twice(*s);
      return false;
    }
    const size_t n = statements.size();
    struct Bearer {
      size_t first = 0, run = 0;
    };
    std::unordered_map<std::u16string_view, Bearer> bearers;
    bearers.reserve(n);
    std::vector<size_t> begins{0};
    for (size_t i = 0; i < n; ++i) {
      auto [bearer, fresh] = bearers.try_emplace(statements[i]->label().view(), Bearer{i, begins.size() - 1});
      if (fresh) continue;
      if (bearer->second.run == begins.size() - 1) begins.push_back(i);
      bearer->second.run = begins.size() - 1;
    }
    std::vector<size_t> tables(n + 1, 0);  // before each statement
    for (size_t i = 0; i < n; ++i) tables[i + 1] = tables[i] + (isTable(*statements[i]) ? 1 : 0);
    // Emptied label by label: a clear() would cost the room of the largest
    // run for each of a million small ones.
    std::unordered_set<std::u16string_view> inRun;
    for (size_t r = begins.size() - 1; r >= 1; --r) {
      size_t end = r + 1 < begins.size() ? begins[r + 1] : n;
      for (size_t i = begins[r]; i < end; ++i) inRun.insert(statements[i]->label().view());
      size_t& begin = begins[r];
      while (begin > begins[r - 1] + 1 && !inRun.count(statements[begin - 1]->label().view()) &&
             !(isTable(*statements[begin - 1]) && tables[begin - 1] == tables[begins[r - 1]]))
        inRun.insert(statements[--begin]->label().view());
      for (size_t i = begin; i < end; ++i) inRun.erase(statements[i]->label().view());
    }

    constexpr size_t kNamed = 8;
    bool told = false;
    for (size_t r = 1; r < begins.size(); ++r) {
      size_t end = r + 1 < begins.size() ? begins[r + 1] : n;
      std::vector<const Statement*> repeats;
      for (size_t i = begins[r]; i < end; ++i)
        if (bearers.at(statements[i]->label().view()).first != i) repeats.push_back(statements[i]);
      if (repeats.size() < 2 || tables[end] == tables[begins[r]]) {
        for (const Statement* s : repeats) twice(*s);
        continue;
      }
      told = true;
      std::string labels;
      size_t named = std::min(repeats.size(), kNamed);
      for (size_t i = 0; i < named; ++i) {
        if (i != 0) labels += i + 1 == named && named == repeats.size() ? " and " : ", ";
        labels += platform::toUtf8(repeats[i]->label().view());
      }
      if (size_t more = repeats.size() - named; more != 0)
        labels += " and " + grouped(static_cast<int64_t>(more)) + (more == 1 ? " other" : " others");
      std::u16string_view called = calledOnlyUndeclared();
      if (!called.empty()) undeclaredExplained_ = called;
      add(Severity::Error, places_.label(*repeats[0]), kLabelsRepeated, {fn, labels},
          Finding::Note{statements[begins[r]]->sourceOffset,
                        called.empty() ? platform::formatMessage(kDeclarationMissing, {fn})
                                       : platform::formatMessage(kDeclarationMissingOf, {called, called, fn})});
    }
    return told;
  }

  // The one name that CALLINGs call and no function bears, the function
  // whose declaration is the likeliest missing; empty where there are none
  // or several.
  std::u16string_view calledOnlyUndeclared() {
    std::u16string_view only;
    for (const FunctionFacts& facts : facts_)
      for (const Statement* s : facts.statements) {
        if (rowOf(s->kind()).a != OperandUse::FunctionName) continue;
        std::u16string_view called = s->operandA().payload.text.view();
        if (byName_->count(called) || mayBeUnread(called) || isClassMember(called) || called == only) continue;
        if (!only.empty()) return {};
        only = called;
      }
    return only;
  }

  // "X states itself" or "X states itself through Y, then Z", naming at
  // most a few of a long cycle's labels.
  void checkStatingCycles(const FunctionFacts& facts) {
    constexpr size_t kNamed = 8;
    for (const StatingCycle& cycle : statingCycles(facts.statements, *labels_)) {
      std::string through;
      for (size_t i = 1; i < cycle.size() && i <= kNamed; ++i)
        through += (i == 1 ? " through " : ", then ") + platform::toUtf8(cycle[i]->label().view());
      if (size_t more = cycle.size() - std::min(cycle.size(), kNamed + 1); more != 0)
        through += ", then " + grouped(static_cast<int64_t>(more)) + (more == 1 ? " other" : " others");
      add(Severity::Warning, places_.label(*cycle[0]), kStatesItself,
          {function_->name.view(), cycle[0]->label().view(), through});
    }
  }

  // Whether a statement surely runs without a run-time stop: it reads no
  // memory cell and no slot outside the function's, and calls nothing.
  bool neverStops(const Statement& s, int depth = 0) {
    auto safe = [&](const Operand& o) {
      if (o.kind == OperandKind::Memory) return false;
      if (o.kind == OperandKind::LocalVariable)
        return target::isSlot(o.payload.number, function_->localCount);
      return true;
    };
    const StatementKindRow& row = rowOf(s.kind());
    switch (row.stops) {
      case StopRule::NeverStops:
        return true;
      case StopRule::IfOperandsSafe:
        return (!holdsSlot(row.a) || safe(s.operandA())) && (!holdsSlot(row.b) || safe(s.operandB()));
      case StopRule::IfStatedNever:
        if (depth > 64) return false;
        for (const Item* item = s.itemList(); item; item = item->nextItem()) {
          const Statement* bearer = labels_->find(item->payload().text.view());
          if (!bearer || rowOf(bearer->kind()).isTable ||
              !neverStops(*bearer, depth + 1))
            return false;
        }
        return true;
      case StopRule::MayStop:
        return false;
    }
    return false;
  }

  // Whether a statement that runs without a stop surely yields non-zero:
  // a SAYING (printf counts what it printed, putchar gives back the byte),
  // an assignment of a non-zero number, a THAT RETURNS of one, a STATING
  // whose value, that of its first label (run last), is one of these.
  bool alwaysNonZero(const Statement& s, int depth = 0) {
    const StatementKindRow& row = rowOf(s.kind());
    switch (row.yields) {
      case ValueRule::Zero:
        return false;
      case ValueRule::LiteralA:
        return s.operandA().kind == OperandKind::Literal && s.operandA().payload.number != 0;
      case ValueRule::NumberB:
        return s.operandB().payload.number != 0;
      case ValueRule::ByNonZeroRule:
        break;
    }
    switch (row.nonZero) {
      case NonZeroRule::Always:
        return true;
      case NonZeroRule::LiteralLowByte:
        return s.operandA().kind == OperandKind::Literal && (s.operandA().payload.number & 0xFF) != 0;
      case NonZeroRule::TextBeginsPrintable: {
        std::u16string_view text = s.operandA().payload.text.view();
        return !text.empty() && text[0] != u'\\';
      }
      case NonZeroRule::NonZeroLiteralStored:
        return s.operandB().kind == OperandKind::Literal && s.operandB().payload.number != 0;
      case NonZeroRule::FirstStated: {
        if (depth > 64) return false;
        const Item* first = s.itemList();
        while (first && first->nextItem()) first = first->nextItem();
        if (!first) return false;
        const Statement* bearer = labels_->find(first->payload().text.view());
        return bearer && !rowOf(bearer->kind()).isTable &&
               alwaysNonZero(*bearer, depth + 1);
      }
      case NonZeroRule::Unknown:
        return false;
    }
    return false;
  }

  // From entry 0, an entry whose statement always yields non-zero jumps to
  // its target; where that walk comes round to an entry again, the
  // dispatch can never end.
  void checkEndless(const Statement& table, const GoingFromIndex& index) {
    if (unwalkedTables_.count(&table)) return;
    std::vector<const Statement*> entries;
    index.forEachMatch(table, [&](const Statement& going) { entries.push_back(&going); });
    std::vector<bool> seen(entries.size());
    std::vector<size_t> walk;
    for (size_t i = 0; i < entries.size();) {
      if (seen[i]) {
        std::string involved;
        for (size_t n = 0; n < walk.size(); ++n) {
          if (n != 0) involved += n + 1 == walk.size() ? " and " : ", ";
          involved += std::to_string(walk[n]) + " (statement " +
                      platform::toUtf8(entries[walk[n]]->operandA().payload.text.view()) + ")";
        }
        add(Severity::Warning, places_.label(table), kEndlessDispatch,
            {function_->name.view(), table.label().view(),
             std::string(walk.size() == 1 ? "entry " : "entries ") + involved},
            zeroListedLate(entries, walk));
        return;
      }
      seen[i] = true;
      walk.push_back(i);
      const Statement* bearer = labels_->find(entries[i]->operandA().payload.text.view());
      if (!bearer || !neverStops(*bearer) || !alwaysNonZero(*bearer)) return;
      int32_t target = entries[i]->operandB().payload.number;
      if (target < 0) return;
      i = static_cast<size_t>(target);
    }
  }

  // A THAT RETURNS 0 listed after the first label of a STATING that an
  // endless walk runs was meant to end it; but the first label's value is
  // the STATING's, so the 0 is dropped. Told at the first such label.
  std::optional<Finding::Note> zeroListedLate(const std::vector<const Statement*>& entries,
                                              const std::vector<size_t>& walk) {
    for (size_t i : walk) {
      const Statement* stating = labels_->find(entries[i]->operandA().payload.text.view());
      if (!stating || stating->kind() != StatementKind::Stating) continue;
      const std::vector<const Item*>& items = sourceOrder(stating->itemList());
      for (size_t n = 1; n < items.size(); ++n) {
        const Statement* bearer = labels_->find(items[n]->payload().text.view());
        if (!bearer || bearer->kind() != StatementKind::Returns || bearer->operandA().kind != OperandKind::Literal ||
            bearer->operandA().payload.number != 0)
          continue;
        std::u16string_view zero = items[n]->payload().text.view(), first = items[0]->payload().text.view();
        return Finding::Note{places_.name(*stating, items[n]->payload().text),
                             platform::formatMessage(kHintZeroListedLate, {zero, first, zero})};
      }
    }
    return std::nullopt;
  }

  void checkDeclaration(const FunctionDecl& function) {
    std::u16string_view name = function.name.view();
    const FunctionDecl* first = byName_->at(name);
    if (first != &function)
      add(Severity::Error, function.sourceOffset, kFunctionTwice, {name},
          Finding::Note{first->sourceOffset, platform::formatMessage(kFunctionFirst, {name})});
    switch (reservedKind(name, function.parameterCount)) {
      case ReservedKind::Keyword:
        add(Severity::Error, function.sourceOffset, kReservedKeyword, {name});
        break;
      case ReservedKind::Generated:
        add(Severity::Error, function.sourceOffset, kReservedGenerated, {name});
        break;
      case ReservedKind::Header:
        add(Severity::Error, function.sourceOffset, kReservedHeader, {name});
        break;
      case ReservedKind::None:
        break;
    }

    // The counts as read wrap modulo 2^32: negative, they are written as
    // no parameter at all, or as slots below zero.
    int32_t parameters = function.parameterCount;
    if (parameters < 0 || parameters > kMaxParameters ||
        places_.countAbove(function.parameterCountOffset, function.parameterCountLength, kMaxParameters)) {
      uint32_t at = places_.parameterCount(function);
      std::string written = places_.countText(function.parameterCountOffset, function.parameterCountLength,
                                              std::to_string(static_cast<uint32_t>(parameters)));
      add(Severity::Error, at, kCountPastLimit,
          {name, written, std::string_view(written == "1" ? "parameter" : "parameters"),
           grouped(kMaxParameters)},
          {}, parameters > kMaxParameters);
    } else {
      if (name == target::kEntryFunction && parameters != 0)
        add(Severity::Error, places_.parameterCount(function), kMainParameters,
            {counted(parameters, "parameter", "parameters")});
      chargePairs(functionPairs(parameters), places_.parameterCount(function), [&] {
        return platform::formatMessage(kParametersPastSize, {name, grouped(parameters),
                                                             grouped(parametersAllowed(sourceBytes_)),
                                                             grouped(static_cast<int64_t>(sourceBytes_))});
      }, [&] {
        return platform::formatMessage(kParameterPairsPastSize,
                                       {name, grouped(parameters), grouped(pairs_), grouped(pairsAllowed()),
                                        grouped(static_cast<int64_t>(sourceBytes_))});
      });
    }
    int32_t locals = function.localCount;
    checkLocalCount(name, locals, function.localCountOffset, function.localCountLength);
    // Where the parse stopped inside this function and reading on changed
    // its count, the count as it stood there is the program's: past the
    // limit, it keeps the program from being written as well.
    if (const Program::Extent* stop = unread_ ? unread_->countAtStop : nullptr;
        stop && stop->current == &function && stop->localCountOffset != function.localCountOffset)
      checkLocalCount(name, stop->localCount, stop->localCountOffset, stop->localCountLength);

    int64_t slots = int64_t{locals} + 1;
    if (parameters > slots && locals >= 0 && parameters <= kMaxParameters && !localsUnread())
      add(Severity::Warning, function.sourceOffset, kTooManyParameters,
          {name, counted(parameters, "parameter", "parameters"),
           counted(slots, "local-variable slot", "local-variable slots")});

    // Only a COMING FROM statement has the two tables that the dispatch
    // loop reads.
    std::u16string_view implemented = function.implementingLabel.view();
    const Statement* bearer = labels_->find(implemented);
    if (!bearer) {
      if (mayBeUnread(implemented)) return;
      if (std::optional<Finding::Note> hint = functionHint(implemented, Named::Implemented))
        add(Severity::Error, places_.implementingLabel(function), kImplementsUnknown,
            {name, implemented, name, implemented}, std::move(hint));
      else
        add(Severity::Error, places_.implementingLabel(function), kImplementsUnknown,
            {name, implemented, name, implemented}, nearLabel(implemented));
    }
    else if (!isTable(*bearer))
      add(Severity::Error, places_.implementingLabel(function), kImplementsNoTable,
          {name, implemented, implemented});
  }

  void checkLocalCount(std::u16string_view name, int32_t locals, uint32_t offset, uint32_t length) {
    if (locals >= 0 && locals <= kMaxLocalVariables && !places_.countAbove(offset, length, kMaxLocalVariables))
      return;
    std::string written = places_.countText(offset, length, std::to_string(static_cast<uint32_t>(locals)));
    add(Severity::Error, offset, kCountPastLimit,
        {name, written, std::string_view("local variables"), grouped(kMaxLocalVariables)}, {},
        locals > kMaxLocalVariables);
  }

  // The items of a list in source order, in room kept for the next list:
  // every CALLING statement asks, findings or not.
  const std::vector<const Item*>& sourceOrder(const Item* list) {
    ordered_.clear();
    for (const Item* item = list; item; item = item->nextItem()) ordered_.push_back(item);
    std::reverse(ordered_.begin(), ordered_.end());
    return ordered_;
  }

  bool listWithinLimit(const Statement& s, size_t length, std::string_view verb, std::string_view what) {
    if (static_cast<int64_t>(length) <= kMaxListLength) return true;
    add(Severity::Error, s.sourceOffset, kListPastLimit,
        {function_->name.view(), s.label().view(), verb,
         grouped(static_cast<int64_t>(length)) + " " + std::string(what), grouped(kMaxListLength)},
        {}, true);
    return false;
  }

  // What a statement's kind asks of it, by its row.
  void checkStatement(const Statement& s) {
    checkOperands(s);
    const StatementKindRow& row = rowOf(s.kind());
    if (!row.checked) return;
    std::u16string_view fn = function_->name.view();
    if (row.items == ItemUse::Labels && !row.labelVerb.empty()) {
      // The labels it runs: a STATING's.
      const std::vector<const Item*>& items = sourceOrder(s.itemList());
      if (listWithinLimit(s, items.size(), row.labelVerb, "labels"))
        for (size_t i = 0; i < items.size(); ++i)
          checkTarget(s, items[i]->payload().text.view(), row.labelVerb,
                      [&] { return places_.name(s, items[i]->payload().text); }, i != 0);
    }
    if (row.a == OperandUse::Label) {
      // Only a table's entries bring a GOING FROM into A.CPP.
      if (listed_.count(s.label().view()))
        checkTarget(s, s.operandA().payload.text.view(), row.labelVerb,
                    [&] { return places_.name(s, s.operandA().payload.text); });
      else if (!mayBeUnread(s.label().view()))
        add(Severity::Warning, places_.label(s), kGoingFromUnlisted, {fn, s.label().view()});
    }
    if (row.a == OperandUse::FunctionName) checkCall(s);
    if (!row.storesVerb.empty() && s.operandA().kind == OperandKind::Random)
      add(Severity::Error, places_.storedOperand(s), kAssignsRandom, {fn, s.label().view(), row.storesVerb});
    if (!row.byZeroVerb.empty() && s.operandB().kind == OperandKind::Literal && s.operandB().payload.number == 0)
      add(Severity::Warning, places_.rightOperand(s), kDividesByZero, {fn, s.label().view(), row.byZeroVerb});
    if (row.a == OperandUse::Text) checkText(s);
  }

  // A STATING or GOING FROM label names a statement method of this very
  // function: a member of its class.
  // A table anywhere but first in a STATING (`valueUnused`) is called and
  // its result dropped: it compiles, and runs nothing.
  template <typename Where>
  void checkTarget(const Statement& s, std::u16string_view label, std::string_view verb, Where where,
                   bool valueUnused = false) {
    std::u16string_view fn = function_->name.view();
    const Statement* bearer = labels_->find(label);
    if (bearer && !isTable(*bearer)) return;
    if (bearer && valueUnused) {
      add(Severity::Warning, where(), kStatesTable, {fn, s.label().view(), label, label});
      return;
    }
    if (bearer) {
      add(Severity::Error, where(), kTargetTable, {fn, s.label().view(), verb, label, label});
      return;
    }
    if (const FunctionDecl* owner = labelOwner(label)) {
      add(Severity::Error, where(), kTargetElsewhere, {fn, s.label().view(), verb, label, label, owner->name.view()});
    } else if (!mayBeUnread(label)) {
      // A STATING of one function of no parameters was meant as its CALLING.
      auto called = byName_->find(label);
      int64_t keyword = places_.before(where(), keyword::STATING);
      std::optional<Finding::Note> hint =
          functionHint(label, s.kind() == StatementKind::Stating ? Named::Stated : Named::Entry);
      std::optional<Suggestion> near = hint ? std::nullopt : nearLabel(label);
      if (near) hint = near->note;
      std::vector<Finding::Edit> fix;
      if (s.kind() == StatementKind::Stating && s.itemList() && !s.itemList()->nextItem() &&
          called != byName_->end() && called->second->parameterCount == 0 && keyword >= 0) {
        auto at = static_cast<uint32_t>(keyword);
        fix = {{at, static_cast<uint32_t>(at + keyword::STATING.size()), std::u16string(keyword::CALLING)}};
      } else if (near && places_.holds(where(), label)) {
        fix = {{where(), static_cast<uint32_t>(where() + label.size()), std::u16string(near->meant)}};
      }
      addMessage(Severity::Error, where(),
                 platform::formatMessage(kTargetUnknown, {fn, s.label().view(), verb, label, fn, label}), false,
                 std::move(hint), std::move(fix));
    }
  }

  // The first function bearing `label`, looked up only for a message that
  // is told.
  const FunctionDecl* labelOwner(std::u16string_view label) {
    if (labelOwners_.empty())
      for (const FunctionFacts& other : facts_)
        if (other.function->name.length != 0)
          for (const Statement* bearer : other.statements) labelOwners_.emplace(bearer->label().view(), other.function);
    auto found = labelOwners_.find(label);
    return found == labelOwners_.end() ? nullptr : found->second;
  }

  // Where a label is wanted and a function's name is written, what runs
  // the function instead, at its declaration.
  enum class Named { Stated, Entry, Listed, Implemented };
  std::optional<Finding::Note> functionHint(std::u16string_view name, Named where) {
    auto declared = byName_->find(name);
    if (declared == byName_->end()) return std::nullopt;
    const FunctionDecl& f = *declared->second;
    std::string message;
    int32_t parameters = f.parameterCount;
    switch (where) {
      case Named::Stated:
        message = parameters > 0 && parameters <= kMaxParameters
                      ? platform::formatMessage(kHintFunctionStatedWith,
                                                {name, name, counted(parameters, "argument", "arguments")})
                      : platform::formatMessage(kHintFunctionStated, {name, name});
        break;
      case Named::Entry:
        message = platform::formatMessage(kHintFunctionEntry, {name, name});
        break;
      case Named::Listed:
        message = platform::formatMessage(kHintFunctionListed, {name, name});
        break;
      case Named::Implemented:
        message = platform::formatMessage(kHintFunctionImplemented, {name, function_->name.view()});
        break;
    }
    return Finding::Note{f.sourceOffset, std::move(message)};
  }

  // Where a function is wanted and a statement's label is written: whose
  // statement it is, at its label. A table is left to the other notes.
  std::optional<Finding::Note> statementHint(std::u16string_view label) {
    std::u16string_view fn = function_->name.view();
    if (const Statement* here = labels_->find(label))
      return isTable(*here) ? std::nullopt
                            : std::optional<Finding::Note>(Finding::Note{
                                  places_.label(*here), platform::formatMessage(kHintStatementHere, {label, fn})});
    const FunctionDecl* owner = labelOwner(label);
    if (!owner) return std::nullopt;
    const Statement* there = indexes_.labels(*owner).find(label);
    if (!there || isTable(*there)) return std::nullopt;
    return Finding::Note{places_.label(*there), platform::formatMessage(kHintStatementThere,
                                                                        {label, owner->name.view(), owner->name.view()})};
  }

  void checkCall(const Statement& s) {
    std::u16string_view fn = function_->name.view();
    std::u16string_view called = s.operandA().payload.text.view();
    size_t arguments = 0;
    for (const Item* item = s.itemList(); item; item = item->nextItem()) ++arguments;
    if (!listWithinLimit(s, arguments, "passes", "arguments")) return;
    auto declared = byName_->find(called);
    uint32_t at = places_.name(s, s.operandA().payload.text);
    if (isClassMember(called)) {
      add(Severity::Error, at, kCallsClassMember, {fn, s.label().view(), called, called});
      return;
    }
    if (declared == byName_->end()) {
      if (mayBeUnread(called) || called == undeclaredExplained_) return;
      // A CALLING of a statement of this function, with no arguments, was
      // meant as its STATING.
      int64_t keyword = places_.before(at, keyword::CALLING);
      std::optional<Finding::Note> hint = statementHint(called);
      std::optional<Suggestion> near =
          hint ? std::nullopt : nearest(called, *byName_, [](const auto& f) { return f.second->sourceOffset; });
      if (arguments == 0 && labels_->find(called) && !isTable(*labels_->find(called)) && keyword >= 0) {
        auto from = static_cast<uint32_t>(keyword);
        addMessage(Severity::Error, at, platform::formatMessage(kCallsUndeclared, {fn, s.label().view(), called, called}),
                   false, hint ? hint : near ? std::optional<Finding::Note>(near->note) : std::nullopt,
                   {{from, static_cast<uint32_t>(from + keyword::CALLING.size()), std::u16string(keyword::STATING)}});
        return;
      }
      if (hint) {
        add(Severity::Error, at, kCallsUndeclared, {fn, s.label().view(), called, called}, std::move(hint));
        return;
      }
      add(Severity::Error, at, kCallsUndeclared, {fn, s.label().view(), called, called}, near);
      return;
    }
    int32_t parameters = declared->second->parameterCount;
    if (parameters < 0 || parameters > kMaxParameters) return;  // told at the declaration
    if (static_cast<int64_t>(arguments) != parameters) {
      add(Severity::Error, at, kCallsWrongCount,
          {fn, s.label().view(), called, counted(static_cast<int64_t>(arguments), "argument", "arguments"), called,
           counted(parameters, "parameter", "parameters")},
          Finding::Note{declared->second->sourceOffset, platform::formatMessage(kCalledDeclared, {called})});
      return;
    }
    // Only a call that compiles costs the host compiler its pairs.
    auto message = [&] {
      return platform::formatMessage(kArgumentPairsPastSize,
                                     {fn, s.label().view(), grouped(parameters), grouped(pairs_),
                                      grouped(pairsAllowed()), grouped(static_cast<int64_t>(sourceBytes_))});
    };
    chargePairs(callPairs(parameters), s.sourceOffset, message, message);
  }

  // Adds what an item costs to the program's parameter pairs; the first
  // item that takes them past what the source's size allows is told, as
  // past its own limit when it alone would be (`alone`), else as the one
  // that brings the program past (`brings`).
  template <typename Alone, typename Brings>
  void chargePairs(int64_t pairs, uint32_t at, Alone alone, Brings brings) {
    pairs_ += pairs;
    if (pairs_ <= pairsAllowed() || pairsLimitReported_) return;
    pairsLimitReported_ = true;
    addMessage(Severity::Error, at, pairs > pairsAllowed() ? alone() : brings(), true);
  }
  int64_t pairsAllowed() const { return parameterPairsAllowed(sourceBytes_); }

  // A text goes unchanged between the quotes of a C++ string literal, up to
  // its first U+0000 (the generator writes no further), so C++'s escapes
  // are the language's. What the C++ compiler rejects is an error; what it
  // warns about and changes, a warning.
  void checkText(const Statement& s) {
    std::u16string_view full = s.operandA().payload.text.view();
    std::u16string_view text = platform::untilNul(full);
    auto error = [&](size_t i, const std::string& what) {
      add(Severity::Error, places_.textUnit(s, i), kSaysText, {function_->name.view(), s.label().view(), what});
    };
    auto warning = [&](size_t i, const std::string& what) {
      add(Severity::Warning, places_.textUnit(s, i), kSaysText, {function_->name.view(), s.label().view(), what});
    };
    auto piece = [&](size_t from, size_t to) { return platform::toUtf8(text.substr(from, to - from)); };
    using F = TextFault;
    auto fault = [](std::string_view format, std::initializer_list<platform::FormatArg> args = {}) {
      return platform::formatMessage(format, args);
    };
    auto byteEscape = [&](size_t start, size_t end, uint32_t value, bool above, bool octal) {
      std::string escape = piece(start, end);
      if (!above) {
        if (value == 0) warning(start, fault(F::kCutsShort, {escape}));
        return;
      }
      uint8_t byte = static_cast<uint8_t>(value);
      std::string_view top = octal ? "\\377" : "\\xFF";
      if (byte == 0) {
        warning(start, fault(F::kOutOfRangeCuts, {escape, top}));
        return;
      }
      char wrapped[8];
      std::snprintf(wrapped, sizeof wrapped, octal ? "\\%o" : "\\x%X", static_cast<unsigned>(byte));
      warning(start, fault(F::kOutOfRange, {escape, top, std::string_view(wrapped)}));
    };

    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      if (c == u'\n' || c == u'\r') {
        error(i, fault(F::kLineBreak));
        continue;
      }
      if (c == u'?' && i + 2 < text.size() && text[i + 1] == u'?' &&
          std::u16string_view(u"=/'()!<>-").find(text[i + 2]) != std::u16string_view::npos) {
        warning(i, fault(F::kNoTrigraph, {piece(i, i + 3)}));
        i += 1;
        continue;
      }
      if (c != u'\\') continue;
      size_t start = i;
      if (i + 1 == text.size()) {
        error(start, fault(F::kLastBackslash));
        break;
      }
      char16_t e = text[++i];
      if (e == u'\n' || e == u'\r') {
        --i;  // told as the line break
        continue;
      }
      if (std::u16string_view(u"\\'\"?abfnrtveE({[%").find(e) != std::u16string_view::npos) continue;
      if (e >= u'0' && e <= u'7') {
        uint32_t value = 0;
        size_t end = i;
        while (end < text.size() && end < i + 3 && text[end] >= u'0' && text[end] <= u'7')
          value = value * 8 + (text[end++] - u'0');
        byteEscape(start, end, value, value > 0xFF, true);
        i = end - 1;
        continue;
      }
      if (e == u'x') {
        size_t end = i + 1;
        uint32_t value = 0;
        bool above = false;
        while (end < text.size() && isHexDigit(text[end])) {
          value = value * 16 + hexValue(text[end++]);
          above = above || value > 0xFF;
        }
        if (end == i + 1)
          error(start, fault(F::kNoHexDigits));
        else
          byteEscape(start, end, value, above, false);
        i = end - 1;
        continue;
      }
      if (e == u'u' || e == u'U') {
        size_t digits = e == u'u' ? 4 : 8;
        size_t end = i + 1;
        uint32_t value = 0;
        while (end < text.size() && end < i + 1 + digits && isHexDigit(text[end]))
          value = value * 16 + hexValue(text[end++]);
        if (end != i + 1 + digits)
          error(start, fault(F::kHexDigitsNeeded, {piece(start, end), static_cast<int>(digits)}));
        else if (value >= 0xD800 && value <= 0xDFFF)
          error(start, fault(F::kHalfSurrogate, {piece(start, end)}));
        else if (value > 0x7FFFFFFF)  // what the compiler takes, if no character
          error(start, fault(F::kNoCharacter, {piece(start, end)}));
        else if (value > 0x10FFFF)  // taken, with a warning, as bytes that are no UTF-8
          warning(start, fault(F::kPastUnicode, {piece(start, end)}));
        else if (value == 0)
          warning(start, fault(F::kCutsShort, {piece(start, end)}));
        i = end - 1;
        continue;
      }
      // Anything else, a digit 8 or 9 among it, is no escape: the compiler
      // warns and keeps the unit without its backslash.
      size_t end = i + 1;
      if (end < text.size() && (e >= 0xD800 && e <= 0xDBFF)) ++end;
      warning(start, fault(F::kNoEscape, {piece(start, end)}));
      i = end - 1;
    }
    if (text.size() != full.size()) warning(text.size(), fault(F::kCutsShort, {std::string_view("U+0000")}));
  }

  // The operand positions of each kind, as the generator writes them. One
  // line per statement, however many of its operands are outside: a long
  // CALLING then costs its label once, not once per argument.
  void checkOperands(const Statement& s) {
    outside_.clear();
    const StatementKindRow& row = rowOf(s.kind());
    if (holdsSlot(row.a)) checkOperand(s.operandA());
    if (row.items == ItemUse::Arguments)
      for (const Item* item : sourceOrder(s.itemList())) checkOperand(item->operand());
    if (holdsSlot(row.b)) checkOperand(s.operandB());
    if (outside_.empty() || function_->localCount < 0 || localsUnread()) return;
    // "local variable 7", "local variables 7 and 9", "local variables 7, 8 and 9"
    std::string uses = outside_.size() == 1 ? "local variable " : "local variables ";
    for (size_t i = 0; i < outside_.size(); ++i) {
      if (i != 0) uses += i + 1 == outside_.size() ? " and " : ", ";
      uses += std::to_string(outside_[i]);
    }
    add(Severity::Warning, s.sourceOffset, kLocalOutside,
        {function_->name.view(), s.label().view(), uses, function_->localCount});
  }

  static bool isTable(const Statement& s) { return rowOf(s.kind()).isTable; }

  // Whether an operand position may hold a local variable.
  static bool holdsSlot(OperandUse use) { return use == OperandUse::Read || use == OperandUse::Stored; }

  void checkOperand(const Operand& operand) {
    if (operand.kind != OperandKind::LocalVariable) return;
    int32_t index = operand.payload.number;
    if (!target::isSlot(index, function_->localCount)) outside_.push_back(index);
  }

  // What the COMING FROM lists, how large its table grows, and the jump
  // targets of its entries: valid are 0 to N, N itself ends the function.
  void checkTable(const Statement& comingFrom, const GoingFromIndex& index) {
    std::u16string_view fn = function_->name.view();
    const std::vector<const Item*>& items = sourceOrder(comingFrom.itemList());
    if (!listWithinLimit(comingFrom, items.size(), "lists", "labels")) {
      unwalkedTables_.insert(&comingFrom);
      return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
      std::u16string_view label = items[i]->payload().text.view();
      const Statement* bearer = labels_->find(label);
      if (!bearer) {
        if (mayBeUnread(label)) continue;
        uint32_t at = places_.name(comingFrom, items[i]->payload().text);
        if (std::optional<Finding::Note> hint = functionHint(label, Named::Listed))
          add(Severity::Warning, at, kListsNoGoingFrom, {fn, comingFrom.label().view(), label, fn, label},
              std::move(hint));
        else
          add(Severity::Warning, at, kListsNoGoingFrom, {fn, comingFrom.label().view(), label, fn, label},
              nearLabel(label));
      }
      else if (!rowOf(bearer->kind()).isEntry)
        add(Severity::Warning, places_.name(comingFrom, items[i]->payload().text), kListsOtherStatement,
            {fn, comingFrom.label().view(), label});
    }

    // Counted, not walked: what is past a limit is refused before any of
    // its entries is visited. Past the limits of all tables together, the
    // tables after the one told are not walked either.
    int64_t entries = index.matchCount(comingFrom);
    bool pastBefore = entriesLimitReported_;
    programEntries_ += entries;
    if (entries > kMaxTableEntries || pastBefore) unwalkedTables_.insert(&comingFrom);
    if (entries > kMaxTableEntries) {
      add(Severity::Error, places_.label(comingFrom), kTablePastLimit,
          {fn, comingFrom.label().view(), grouped(entries), grouped(kMaxTableEntries)}, {}, true);
      return;
    }
    if (programEntries_ > kMaxProgramEntries && !entriesLimitReported_) {
      entriesLimitReported_ = true;
      add(Severity::Error, places_.label(comingFrom), kTablesPastLimit,
          {fn, comingFrom.label().view(), grouped(programEntries_), grouped(kMaxProgramEntries)}, {},
          true);
    } else if (programEntries_ > tableEntriesAllowed(sourceBytes_) && !entriesLimitReported_) {
      entriesLimitReported_ = true;
      add(Severity::Error, places_.label(comingFrom), kTablesPastSize,
          {fn, comingFrom.label().view(), grouped(programEntries_), grouped(tableEntriesAllowed(sourceBytes_)),
           grouped(static_cast<int64_t>(sourceBytes_))},
          {}, true);
    }
    if (pastBefore) return;
    index.forEachMatch(comingFrom, [&](const Statement& going) {
      int32_t target = going.operandB().payload.number;
      if (target::isJumpTarget(target, entries)) return;
      // A label listed twice gives the same entry twice: one warning.
      const Statement*& warned = warnedIn_[&going];
      if (warned == &comingFrom) return;
      warned = &comingFrom;
      add(Severity::Warning, going.sourceOffset, kJumpOutside,
          {fn, going.label().view(), target, comingFrom.label().view(), counted(entries, "entry", "entries")});
    });
  }

  // A name or label that an item which could not be read may declare.
  bool mayBeUnread(std::u16string_view name) const { return unread_ && unread_->words.count(name); }
  bool localsUnread() const { return unread_ && unread_->localsUnread.count(function_); }

  // "did you mean" the closest of `candidates` to `name`, at its place.
  // The search looks at every name of its kind: a source of a million
  // labels, each missing one, would take a million times a million steps,
  // and two names of a million letters a few million letters compared.
  // Past a budget of names looked at and letters compared, no more is
  // suggested.
  // A name meant, where another was written: told by a note, mended by
  // writing the one for the other.
  struct Suggestion {
    Finding::Note note;
    std::u16string_view written, meant;
  };
  template <typename Candidates, typename Place>
  std::optional<Suggestion> nearest(std::u16string_view name, const Candidates& candidates, Place place) {
    if (suggestionSteps_ + candidates.size() > kSuggestionSteps) return {};
    suggestionSteps_ += candidates.size();
    size_t best = kNotClose;
    decltype(&*std::begin(candidates)) found = nullptr;
    for (const auto& candidate : candidates) {
      size_t cells = mistypingCells(name, candidate.first);
      if (suggestionSteps_ + cells > kSuggestionSteps) {
        suggestionSteps_ = kSuggestionSteps;
        return {};
      }
      suggestionSteps_ += cells;
      size_t d = mistypingDistance(name, candidate.first);
      if (d < best && candidate.first != name) {
        best = d;
        found = &candidate;
      }
    }
    if (!found) return {};
    return Suggestion{Finding::Note{place(*found), platform::formatMessage(kDidYouMeanDeclared, {found->first})},
                      name, found->first};
  }
  const std::unordered_map<std::u16string_view, const Statement*>& labelMap() {
    if (!labelMapBuilt_) {
      byLabel_.clear();
      byLabel_.reserve(statements_->size());
      for (const Statement* s : *statements_) byLabel_.emplace(s->label().view(), s);
      labelMapBuilt_ = true;
    }
    return byLabel_;
  }
  std::optional<Suggestion> nearLabel(std::u16string_view label) {
    return nearest(label, labelMap(), [&](const auto& bearer) { return places_.label(*bearer.second); });
  }

  void add(Severity severity, uint32_t sourceOffset, std::string_view format,
           std::initializer_list<platform::FormatArg> args, std::optional<Finding::Note> note = {},
           bool beyondLimit = false) {
    addMessage(severity, sourceOffset, platform::formatMessage(format, args), beyondLimit, std::move(note));
  }
  // The word at `sourceOffset` is the name written.
  void add(Severity severity, uint32_t sourceOffset, std::string_view format,
           std::initializer_list<platform::FormatArg> args, std::optional<Suggestion> suggestion) {
    if (!suggestion) return add(severity, sourceOffset, format, args);
    std::vector<Finding::Edit> fix;
    if (places_.holds(sourceOffset, suggestion->written))
      fix.push_back({sourceOffset, static_cast<uint32_t>(sourceOffset + suggestion->written.size()),
                     std::u16string(suggestion->meant)});
    addMessage(severity, sourceOffset, platform::formatMessage(format, args), false, std::move(suggestion->note),
               std::move(fix));
  }
  void addMessage(Severity severity, uint32_t sourceOffset, std::string message, bool beyondLimit = false,
                  std::optional<Finding::Note> note = {}, std::vector<Finding::Edit> fix = {}) {
    result_.limitPassed = result_.limitPassed || beyondLimit;
    result_.errorFound = result_.errorFound || severity == Severity::Error;
    // A source with a warning in every item would fill the console, and the
    // memory, with messages: past the first ones only their count is kept.
    // Errors have a count of their own, so that warnings never take their
    // room; the first error past a size limit is told whatever the count, as
    // the reason why nothing is written.
    if (severity == Severity::Warning && result_.findings.size() >= kMaxFindingsShown) {
      ++result_.warningsNotShown;
      return;
    }
    if (severity == Severity::Error) {
      if (!errorShown(errorsKept_, beyondLimit, limitKept_)) {
        ++result_.errorsNotShown;
        return;
      }
      ++errorsKept_;
      limitKept_ = limitKept_ || beyondLimit;
    }
    Finding finding;
    finding.beyondLimit = beyondLimit;
    finding.severity = severity;
    finding.sourceOffset = sourceOffset;
    finding.message = std::move(message);
    finding.note = std::move(note);
    finding.fix = std::move(fix);
    result_.findings.push_back(std::move(finding));
  }

  Places places_;
  DispatchIndexes& indexes_;
  Analysis& result_;
  const UnreadItems* unread_;
  size_t errorsKept_ = 0;
  bool limitKept_ = false;
  static constexpr size_t kSuggestionSteps = 20'000'000;
  size_t suggestionSteps_ = 0;
  std::vector<const FunctionDecl*> functions_;  // source order
  std::vector<FunctionFacts> facts_;
  // Of the function being checked: the first statement bearing each label,
  // and those bearing a label borne before.
  const LabelIndex* labels_ = nullptr;
  // The same as a map, made only for a "did you mean" among them: one map
  // at a time, its room kept for the next.
  std::unordered_map<std::u16string_view, const Statement*> byLabel_;
  bool labelMapBuilt_ = false;
  const std::vector<const Statement*>* statements_ = nullptr;  // source order
  std::vector<const Statement*> relabeled_;
  // The function whose forgotten declaration a joined body was told with.
  std::u16string_view undeclaredExplained_;
  // The labels the function's tables list.
  std::unordered_set<std::u16string_view> listed_;
  // The first function bearing each label, made only for a message that
  // names another function's label.
  std::unordered_map<std::u16string_view, const FunctionDecl*> labelOwners_;
  const DispatchIndexes::Functions* byName_ = nullptr;  // the first declared
  const FunctionDecl* function_ = nullptr;
  const uint64_t sourceBytes_;
  int64_t pairs_ = 0;  // see build_limits.h
  bool pairsLimitReported_ = false;
  int64_t programEntries_ = 0;
  bool entriesLimitReported_ = false;
  // The tables past a limit, whose entries are never visited.
  std::unordered_set<const Statement*> unwalkedTables_;
  // The table last warned about, by GoingFrom statement; never cleared, so
  // that no function pays for the size of an earlier one.
  std::unordered_map<const Statement*, const Statement*> warnedIn_;
  std::vector<int32_t> outside_;  // the local-variable indexes of one statement
  std::vector<const Item*> ordered_;  // see sourceOrder
};

}  // namespace

std::vector<std::string> Analysis::notShownMessages() const {
  std::vector<std::string> out;
  auto message = [&](size_t notShown, std::string_view one, std::string_view many, size_t first) {
    if (notShown == 0) return;
    std::string counts = grouped(static_cast<int64_t>(notShown)) + " " + std::string(notShown == 1 ? one : many);
    out.push_back(platform::formatMessage(kMoreNotShown, {counts, grouped(static_cast<int64_t>(first))}));
  };
  message(errorsNotShown, "error", "errors", kMaxErrorsShown);
  message(warningsNotShown, "warning", "warnings", kMaxFindingsShown);
  return out;
}

std::string Analysis::notShownLine(std::string_view fileName) const {
  std::string out;
  for (const std::string& message : notShownMessages()) out += messageForFile(fileName, "note", message);
  return out;
}

Analysis analyze(const Program& program, std::u16string_view source) {
  DispatchIndexes indexes;
  return analyze(program, indexes, source);
}

Analysis analyze(const Program& program, DispatchIndexes& indexes, std::u16string_view source) {
  return analyze(program, indexes, source, nullptr);
}

Analysis analyze(const Program& program, DispatchIndexes& indexes, std::u16string_view source,
                 const UnreadItems* unread) {
  Analysis result;
  Checker(program, source, indexes, result, unread).run();
  if (unread) {
    result.errorFound = result.errorFound || !unread->errors.empty() || unread->errorsNotShown != 0;
    result.errorsNotShown += unread->errorsNotShown;
    result.findings.insert(result.findings.end(), unread->errors.begin(), unread->errors.end());
  }
  // Source order; a finding about the whole file comes last.
  std::stable_sort(result.findings.begin(), result.findings.end(), [](const Finding& a, const Finding& b) {
    if (a.wholeFile != b.wholeFile) return b.wholeFile;
    return a.sourceOffset < b.sourceOffset;
  });
  // The errors of the reading on and of the analysis, each kept up to the
  // cap, are held to it together: the first in source order are told.
  size_t errors = 0, kept = 0;
  bool limitKept = false;
  for (Finding& finding : result.findings) {
    if (finding.severity == Severity::Error && !finding.wholeFile) {
      if (!errorShown(errors, finding.beyondLimit, limitKept)) {
        ++result.errorsNotShown;
        continue;
      }
      ++errors;
      limitKept = limitKept || finding.beyondLimit;
    }
    if (&result.findings[kept] != &finding) result.findings[kept] = std::move(finding);
    ++kept;
  }
  result.findings.resize(kept);
  return result;
}

std::vector<Finding> analyzeProgram(const Program& program) { return analyze(program).findings; }

Analysis analyzeSource(std::u16string_view source) {
  Program program(source.size());
  UnreadItems unread = parseForMessages(program, source);
  DispatchIndexes indexes;
  return analyze(program, indexes, source, &unread);
}

std::u16string applyFix(std::u16string_view text, const std::vector<Finding::Edit>& fix) {
  std::vector<const Finding::Edit*> edits;
  for (const Finding::Edit& edit : fix) edits.push_back(&edit);
  std::sort(edits.begin(), edits.end(), [](const Finding::Edit* a, const Finding::Edit* b) { return a->begin < b->begin; });
  std::u16string out;
  size_t at = 0;
  for (const Finding::Edit* edit : edits) {
    size_t begin = std::clamp<size_t>(edit->begin, at, text.size());
    out.append(text.substr(at, begin - at));
    out += edit->text;
    at = std::clamp<size_t>(edit->end, begin, text.size());
  }
  out.append(text.substr(at));
  return out;
}

std::string fixTitle(std::u16string_view text, const std::vector<Finding::Edit>& fix) {
  // A word of a million letters is shown by its start.
  auto quoted = [](std::u16string_view words) {
    constexpr size_t kShown = 64;
    std::string shown = platform::toUtf8(words.substr(0, kShown));
    return "\"" + shown + (words.size() > kShown ? "...\"" : "\"");
  };
  std::string title;
  for (const Finding::Edit& edit : fix) {
    if (!title.empty()) title += ", ";
    std::string put = quoted(edit.text);
    size_t begin = std::min<size_t>(edit.begin, text.size());
    size_t end = std::clamp<size_t>(edit.end, begin, text.size());
    if (begin == end)
      title += "insert " + put;
    else if (edit.text.empty())
      title += "remove " + quoted(text.substr(begin, end - begin));
    else
      title += "change " + quoted(text.substr(begin, end - begin)) + " to " + put;
  }
  return title;
}

std::string findingLine(const Finding& finding) {
  constexpr std::string_view kLine = "%s: %s\n";
  return platform::formatMessage(
      kLine, {std::string_view(finding.severity == Severity::Error ? "error" : "warning"), finding.message});
}

std::string findingText(std::string_view fileName, const SourceLines& lines, const Finding& finding) {
  std::string_view kind = finding.severity == Severity::Error ? "error" : "warning";
  if (finding.wholeFile) return messageForFile(fileName, kind, finding.message);
  std::string out = messageAt(fileName, lines, finding.sourceOffset, kind, finding.message);
  if (finding.note && finding.note->lineOnly) {
    SourceLines::Place place = lines.placeOf(finding.note->sourceOffset);
    out += std::string(fileName) + ':' + std::to_string(place.line) + ':' + std::to_string(place.column) +
           ": note: " + finding.note->message + '\n';
  } else if (finding.note) {
    out += messageAt(fileName, lines, finding.note->sourceOffset, "note", finding.note->message);
  }
  return out;
}

}  // namespace frontend
