#include "codegen/host_program.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "codegen/statement_forms.h"
#include "codegen/templates.h"
#include "frontend/diagnostics.h"
#include "frontend/operators.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "target/program_facts.h"
#include "target/program_interface_text.h"

namespace codegen {

using frontend::FunctionDecl;
using frontend::Item;
using frontend::Operand;
using frontend::OperandKind;
using frontend::Statement;
using frontend::StatementKind;

namespace {

// A call's local variables up to this many slots lie in its frame, where
// the stack check's margin holds them; more go on the heap.
constexpr int64_t kFrameSlots = 256;
// The most calls below a check of the stack that check only the depth.
constexpr uint32_t kDepthOnlyCalls = 4;
// The sizes past which a function is written in a less inlined form, so
// that a function of a million entries, or a STATING of a million labels,
// still compiles in bounded time and memory: a larger table is a loop over
// a table of its statements' functions, as A.CPP's dispatch loop, a longer
// STATING a function of its own (a loop over its items' functions when
// longer still), and past a number of statements written out in one body
// the STATINGs are called rather than expanded. Below them the host
// compiler's time grows about linearly.
constexpr size_t kDirectEntries = 2000;
constexpr size_t kInlineItems = 64;
constexpr size_t kTableItems = 1000;
constexpr size_t kBodyBudget = 4000;
// A STATING's own function expands less: there may be as many of them as
// there are STATINGs.
constexpr size_t kHelperBudget = 64;
constexpr size_t kInlineDepth = 16;
// A statement listed more than once is written out in each place where
// that costs no more than a few calls: a CALLING of up to this many
// arguments, a STATING that runs up to this many such statements in all.
constexpr size_t kCopiedArguments = 4;
constexpr uint8_t kCopiedStatements = 8;
// The most STATINGs of their own function that a program has: the host
// compiler takes about a millisecond and 75 KB for each function, a table's
// row next to nothing. Past it, the source functions that have the most of
// them have their STATINGs as data instead, until the rest are no more;
// the functions run faster where there are few.
constexpr size_t kStatingFunctions = 128;
// Below this many statements a program is one unit; above, one unit for
// about this many, never more than the jobs.
constexpr size_t kSplitFrom = 200;
constexpr size_t kStatementsPerUnit = 50;

}  // namespace

// What every unit begins with: the few C functions the program uses, then
// the runtime's interface, whose checks and wrapping operations are inline
// functions. The standard streams are read and written unlocked: the
// program's thread is the only one that uses them while it runs.
std::string HostProgram::unitHead() {
  std::string head =
      "extern \"C\" {\n"
      "int printf(const char*, ...);\n"
      "int putchar_unlocked(int);\n"
      "int puts(const char*);\n"
      "int getchar_unlocked();\n"
      "int rand();\n"
      "}\n";
  head += target::kProgramInterfaceText;
  head += "typedef int (*q_statement)(int, int*, int&);\n";
  return head;
}

namespace {

// Every call of a source function or of a statement's own function passes
// on its depth, `q_d`, and each call first checks it against q_max_depth,
// and (but for a few calls that cannot recur) the room left on the stack:
// so a recursion that never ends stops, also where the host compiler has
// turned a call in tail position into a jump, which takes no stack (a
// STATING that reaches itself, a function that calls itself last).
constexpr std::string_view kHelperParameters = "int q_d, int* lv, int& _";
// A statement's own function, as the tables of the loops hold them.
constexpr std::string_view kHelperType = "q_statement";

// What a traced program's units call; the trace's own unit defines them.
constexpr std::string_view kTraceDeclarations =
    "extern \"C\" {\n"
    "void q_trace_value(const q_site*, int);\n"
    "void q_trace_list(const q_site*);\n"
    "void q_trace_list_end();\n"
    "void q_trace_entry(const q_site*, int, int, int, int);\n"
    "void q_trace_call(const q_site*);\n"
    "void q_trace_return(const q_site*);\n"
    "}\n";

// The trace's own unit: its lines on standard error, after what the
// program printed before them, each "FILE:LINE:COLUMN: " and the statement,
// indented by the calls and STATINGs it runs in. Past the limit it says so
// once and writes no more. A run-time stop is told as the statement's last
// line, before the stop's message; a stack that runs out between the checks
// ends in the fault handler, where no trace line can be written safely.
constexpr std::string_view kTraceUnit = R"(extern "C" {
extern void (*q_stop_hook)(const q_site*);
}
namespace {
unsigned long q_written = 0;
int q_depth = 0, q_calls = 0;
bool q_open() {
  if (q_limit != 0 && q_written >= q_limit) {
    if (q_written++ == q_limit) {
      fflush(stdout);
      fprintf(stderr, "%s: the trace stops after %lu lines; the program goes on\n", q_file, q_limit);
    }
    return false;
  }
  ++q_written;
  fflush(stdout);
  return true;
}
void q_head(const q_site* s) {
  fprintf(stderr, "%s:%d:%d: %*s%s", q_file, s->line, s->column, 2 * (q_depth < 40 ? q_depth : 40), "", s->function);
  if (s->label) fprintf(stderr, " %s", s->label);
}
void q_stopped(const q_site* s) {
  if (!q_open()) return;
  q_head(s);
  fputs(" stops\n", stderr);
}
int q_hooked = (q_stop_hook = q_stopped, 0);
}
extern "C" {
void q_trace_value(const q_site* s, int value) {
  if (!q_open()) return;
  q_head(s);
  fprintf(stderr, " yields %d\n", value);
}
void q_trace_list(const q_site* s) {
  if (q_open()) {
    q_head(s);
    fputs(" runs its list\n", stderr);
  }
  ++q_depth;
}
void q_trace_list_end() { --q_depth; }
void q_trace_entry(const q_site* s, int value, int entry, int to, int size) {
  if (!q_open()) return;
  q_head(s);
  fprintf(stderr, ", entry %d, got %d: ", entry, value);
  if (value == 0 && entry + 1 == size) fputs("on to the end\n", stderr);
  else if (value == 0) fprintf(stderr, "on to entry %d\n", entry + 1);
  else if (to == size) fputs("jumps to the end\n", stderr);
  else fprintf(stderr, "jumps to entry %d\n", to);
}
void q_trace_call(const q_site* s) {
  ++q_calls;
  if (q_open()) {
    q_head(s);
    fprintf(stderr, " begins, call depth %d\n", q_calls);
  }
  ++q_depth;
}
void q_trace_return(const q_site* s) {
  --q_depth;
  if (q_open()) {
    q_head(s);
    fprintf(stderr, " ends, call depth %d\n", q_calls);
  }
  --q_calls;
}
}
)";

// The host text of a number, appended.
void appendNumber(std::string& out, int64_t value) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendLiteral(std::string& out, int32_t value) {
  if (value == INT32_MIN) {
    out += "(-2147483647 - 1)";
  } else if (value < 0) {
    out += '(';
    appendNumber(out, value);
    out += ')';
  } else {
    appendNumber(out, value);
  }
}

std::string number(int32_t value) {
  std::string out;
  appendLiteral(out, value);
  return out;
}

std::string utf8(std::u16string_view text) {
  std::string out;
  platform::appendUtf8(out, platform::untilNul(text));
  return out;
}

// A C string literal of any bytes, appended.
void appendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F || c == '?') {
      char octal[5] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                       static_cast<char>('0' + (u & 7)), 0};
      out += octal;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string quoted(std::string_view bytes) {
  std::string out;
  appendQuoted(out, bytes);
  return out;
}

std::string parameterList(const FunctionDecl& function, bool named) {
  std::string out = named ? "int q_d" : "int";
  for (int32_t i = 0; i < function.parameterCount; ++i) {
    out += ", int";
    if (named) out += " a" + std::to_string(i);
  }
  return out;
}

std::string hostName(const FunctionDecl& function) {
  return std::string(target::kHostFunctionPrefix) + utf8(function.name.view());
}

struct Unit {
  platform::File file;
  std::vector<bool> declared;  // by function ordinal
  size_t load = 0;
};

}  // namespace

struct HostProgram::State {
  const frontend::Program& program;
  frontend::DispatchIndexes& indexes;
  frontend::SourceLines lines;
  std::string fileName;
  std::string folder;
  HostSettings settings;
  std::string lineFile;  // the #line's file name, quoted
  std::vector<Unit> units;
  const CheerLines& cheers;
  const frontend::DispatchIndexes::Functions& byName;
  std::unordered_map<const FunctionDecl*, size_t> ordinal;
  std::unordered_map<const FunctionDecl*, size_t> unitOf;
  // By ordinal: whether a call of the function checks the depth alone
  // (findDepthOnly).
  std::vector<bool> depthOnly;
  // The functions whose STATINGs are tables.
  std::unordered_set<const FunctionDecl*> tableFunctions;
  // The site number of each statement of the function being written, by
  // its place in the function (0: none yet).
  std::vector<uint32_t> siteNumbers;
  // By the same places: how often each statement is listed (up to twice),
  // how many statements each STATING runs in all (up to a few) and how
  // deep it nests.
  std::vector<uint8_t> listings, runs;
  std::vector<uint32_t> nesting;
  // The places of the statements that each STATING lists, in list order:
  // those of the STATING at place p from itemsFrom[p] to itemsFrom[p + 1].
  std::vector<uint32_t> itemsFrom, itemPlaces;
  // The place of the statement that each dispatch entry runs.
  std::vector<uint32_t> entryPlaces;
  // The parts of the function being written, their room kept for the next.
  std::string sites, declarations, body, helpers;
  bool failed = false;
  int error = 0;

  State(const frontend::Program& program, frontend::DispatchIndexes& indexes, const CheerLines& cheers,
        std::u16string_view source)
      : program(program), indexes(indexes), lines(source), cheers(cheers), byName(indexes.functions(program)) {}

  // Under a debugger the code that follows is the source's at `offset`:
  // the line it begins on.
  void mark(std::string& out, uint32_t offset) {
    if (!settings.debugLines) return;
    out += "\n#line ";
    appendNumber(out, static_cast<int64_t>(lines.placeOf(offset).line));
    out += ' ';
    out += lineFile;
    out += '\n';
  }

  // Under a debugger the code written into `out` from `from` on lies on
  // the one line that its mark gave: no line below it is taken for the
  // next line of the source.
  void oneLine(std::string& out, size_t from) {
    if (!settings.debugLines || out.size() <= from + 1) return;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end() - 1, '\n', ' ');
  }

  // Straight to the unit's file, whose buffer gathers the small pieces and
  // lets the large ones through: a buffer of each unit's own would hold
  // about as much again, in every unit at once.
  void put(Unit& unit, std::string_view text) {
    if (!failed && !text.empty() && !platform::writeFile(unit.file, text.data(), text.size())) {
      failed = true;
      error = platform::lastError();
    }
  }
  // How a function's declaration begins: in a program of one unit, where
  // nothing outside calls them, its functions are static, so that the host
  // compiler inlines them as it does a hand-written file's own functions
  // (one called once, whole). One that calls itself is static inline: the
  // checks before its own calls make it larger than g++ unfolds into
  // itself unasked, and a static one that g++ does not unfold loses the
  // split of the test before those calls that an extern one gets.
  std::string_view linkage(const FunctionDecl& function) const {
    if (units.size() != 1) return "void ";
    for (const Statement* s = function.statements(); s; s = s->nextStatement())
      if (s->kind() == StatementKind::Calling && s->operandA().payload.text.view() == function.name.view())
        return "static inline void ";
    return "static void ";
  }
  // The functions whose calls check the depth but not the stack: one that
  // no chain of calls leads back to, whose slots lie in its frame, and
  // below which such calls nest at most kDepthOnlyCalls deep, counting its
  // own. Every recursion that uses up the stack passes a check of it on
  // each round, whose margin holds these frames; so g++ makes of a loop
  // that calls small functions, where the depth is known, what it makes of
  // a hand-written one, with no exit in it. The callers' strongly
  // connected components, with a walk of its own stack (Tarjan's), since a
  // chain of calls may be as long as the source.
  void findDepthOnly() {
    size_t n = ordinal.size();
    std::vector<const FunctionDecl*> byOrdinal(n);
    for (const auto& [f, i] : ordinal) byOrdinal[i] = f;
    std::vector<uint32_t> from(n + 1, 0), to;
    for (size_t i = 0; i < n; ++i) {
      from[i] = static_cast<uint32_t>(to.size());
      for (const Statement* s = byOrdinal[i]->statements(); s; s = s->nextStatement()) {
        if (s->kind() != StatementKind::Calling) continue;
        auto callee = byName.find(s->operandA().payload.text.view());
        if (callee != byName.end()) to.push_back(static_cast<uint32_t>(ordinal.at(callee->second)));
      }
    }
    from[n] = static_cast<uint32_t>(to.size());
    constexpr uint32_t kUnseen = UINT32_MAX;
    std::vector<uint32_t> index(n, kUnseen), low(n, 0), open;
    std::vector<bool> isOpen(n, false);
    // How deep the calls that check the depth alone nest from a call of
    // the function, its own counted; 0 for one whose calls check the stack.
    std::vector<uint32_t> chain(n, 0);
    depthOnly.assign(n, false);
    struct Step {
      uint32_t v, edge;
    };
    std::vector<Step> path;
    uint32_t next = 0;
    auto enter = [&](uint32_t v) {
      index[v] = low[v] = next++;
      open.push_back(v);
      isOpen[v] = true;
      path.push_back({v, from[v]});
    };
    for (uint32_t root = 0; root < n; ++root) {
      if (index[root] != kUnseen) continue;
      enter(root);
      while (!path.empty()) {
        uint32_t v = path.back().v;
        if (path.back().edge < from[v + 1]) {
          uint32_t w = to[path.back().edge++];
          if (index[w] == kUnseen)
            enter(w);
          else if (isOpen[w])
            low[v] = std::min(low[v], index[w]);
          continue;
        }
        path.pop_back();
        if (!path.empty()) low[path.back().v] = std::min(low[path.back().v], low[v]);
        if (low[v] != index[v]) continue;
        // A component, whose callees outside it are all known.
        bool alone = open.back() == v;
        bool callsItself = false;
        uint32_t deepest = 0;
        for (uint32_t e = from[v]; e < from[v + 1]; ++e) {
          callsItself = callsItself || to[e] == v;
          if (to[e] != v) deepest = std::max(deepest, chain[to[e]]);
        }
        uint32_t w;
        do {
          w = open.back();
          open.pop_back();
          isOpen[w] = false;
        } while (w != v);
        if (!alone || callsItself || target::slotCount(byOrdinal[v]->localCount) > kFrameSlots ||
            deepest + 1 > kDepthOnlyCalls)
          continue;
        chain[v] = deepest + 1;
        depthOnly[v] = true;
      }
    }
  }

  // "void u_F(int, ...);" once per unit.
  void declare(Unit& unit, const FunctionDecl& function) {
    size_t n = ordinal.at(&function);
    if (unit.declared[n]) return;
    unit.declared[n] = true;
    put(unit, std::string(linkage(function)) + hostName(function) + "(" + parameterList(function, false) + ");\n");
  }
};

namespace {

// One source function, written into its unit.
class FunctionWriter {
 public:
  FunctionWriter(HostProgram::State& state, Unit& unit, const FunctionDecl& function)
      : state_(state), unit_(unit), function_(function), id_("q_f" + std::to_string(state.ordinal.at(&function))),
        slots_(target::slotCount(function.localCount)) {
    state.siteNumbers.assign(function.statementCount(), 0);
    sites_.clear();
    declarations_.clear();
    helpers_.clear();
    sites_ += "static const char ";
    sites_ += id_;
    sites_ += "_n[] = ";
    appendQuoted(sites_, utf8(function.name.view()));
    sites_ += ";\n";
  }

  void write() {
    std::string& body = state_.body;
    body.clear();
    functionBody(body);
    // Helpers queued while writing, and the helpers that they queue.
    for (size_t i = 0; i < helperQueue_.size(); ++i) writeHelper(i);
    if (tables_) writeTables();
    for (const FunctionDecl* callee : callees_) state_.declare(unit_, *callee);
    state_.declare(unit_, function_);
    state_.put(unit_, sites_);
    state_.put(unit_, declarations_);
    state_.put(unit_, body);
    state_.put(unit_, helpers_);
  }

 private:
  // The statement that bears a label; null for a label that the analysis
  // found borne by none.
  const Statement* bearerOrNull(std::u16string_view label) {
    if (!labels_) labels_ = &state_.indexes.labels(function_);
    return labels_->find(label);
  }

  struct Body {
    std::string& out;
    size_t budget = kBodyBudget;
    std::vector<const Statement*> running;  // the STATINGs being expanded
    // The STATING whose own function this is, or null: the function's.
    const Statement* frame = nullptr;
    // Within a STATING written out in more than one place: what is listed
    // once is written as often as the STATING.
    bool copied = false;
  };

  // The C name of the statement's source place, made on first use and
  // appended. A function's statements lie side by side in the model, so
  // each has its number there; its site's number is kept in a table that
  // serves function after function.
  void site(std::string& out, const Statement& s) {
    uint32_t& number = state_.siteNumbers[static_cast<size_t>(function_.statements() - &s)];
    if (number == 0) {
      number = ++siteCount_;
      frontend::SourceLines::Place place = state_.lines.placeOf(s.sourceOffset);
      sites_ += "static const q_site ";
      sites_ += id_;
      sites_ += "_s";
      appendNumber(sites_, number);
      sites_ += " = {";
      appendNumber(sites_, static_cast<int64_t>(place.line));
      sites_ += ", ";
      appendNumber(sites_, static_cast<int64_t>(place.column));
      sites_ += ", ";
      sites_ += id_;
      sites_ += "_n, ";
      appendQuoted(sites_, utf8(s.label().view()));
      sites_ += "};\n";
    }
    out += id_;
    out += "_s";
    appendNumber(out, number);
  }
  std::string siteOf(const Statement& s) {
    std::string name;
    site(name, s);
    return name;
  }
  const std::string& declarationSite() {
    if (declarationSite_.empty()) {
      declarationSite_ = id_ + "_d";
      frontend::SourceLines::Place place = state_.lines.placeOf(function_.sourceOffset);
      sites_ += "static const q_site " + declarationSite_ + " = {" + std::to_string(place.line) + ", " +
                std::to_string(place.column) + ", " + id_ + "_n, 0};\n";
    }
    return declarationSite_;
  }

  // The C name of the text of the SAYING `s`, made on first use.
  const std::string& textOf(const Statement& s) {
    auto [at, added] = textNames_.try_emplace(&s);
    if (added) {
      at->second = id_ + "_t" + std::to_string(textNames_.size());
      sites_ += "static const char " + at->second + "[] = \"" + utf8(s.operandA().payload.text.view()) + "\";\n";
    }
    return at->second;
  }

  // Appends the operand's value.
  void read(std::string& out, const Statement& s, const Operand& operand) {
    switch (operand.kind) {
      case OperandKind::LocalVariable: {
        int32_t slot = operand.payload.number;
        if (target::isSlot(slot, function_.localCount)) {
          out += "lv[";
          appendNumber(out, slot);
          out += ']';
          return;
        }
        out += "q_local(&";
        site(out, s);
        out += ", ";
        appendLiteral(out, slot);
        out += ", ";
        appendNumber(out, slots_ - 1);
        out += ')';
        return;
      }
      case OperandKind::Accumulator:
        out += '_';
        return;
      case OperandKind::Literal:
        appendLiteral(out, operand.payload.number);
        return;
      case OperandKind::Memory: {
        out += "q_m[q_cell(_, &";
        site(out, s);
        out += ")]";
        return;
      }
      case OperandKind::Random:
        out += "rand()";
        return;
    }
    out += '0';
  }
  // Appends the store of `value` into the operand.
  void write(std::string& out, const Statement& s, const Operand& operand, std::string_view value) {
    switch (operand.kind) {
      case OperandKind::LocalVariable: {
        int32_t slot = operand.payload.number;
        read(out, s, operand);
        if (target::isSlot(slot, function_.localCount)) {
          out += " = ";
          out += value;
        }
        out += ';';
        return;
      }
      case OperandKind::Accumulator:
        out += "_ = ";
        out += value;
        out += ';';
        return;
      case OperandKind::Memory:
        read(out, s, operand);
        out += " = ";
        out += value;
        out += ';';
        return;
      case OperandKind::Literal:
      case OperandKind::Random:
        break;  // refused by the analysis
    }
    out += "(void)";
    out += value;
    out += ';';
  }

  static void yield(std::string& out, std::string_view target, std::string_view value) {
    if (target.empty()) {
      out += "(void)(";
      out += value;
      out += ");";
      return;
    }
    out += target;
    out += " = ";
    out += value;
    out += ';';
  }

  // The checks before a call that `s` makes: room on the stack for it, and
  // for the slots it takes from the heap, `heapSlots` (0: none).
  // Without `stack`, only the depth.
  void roomFor(std::string& out, const Statement& s, std::string_view what, int64_t heapSlots = 0,
               bool stack = true) {
    out += "if (__builtin_expect(q_d >= q_max_depth";
    if (stack) out += " || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor";
    if (heapSlots != 0) {
      out += " || q_heap_full(";
      appendNumber(out, heapSlots);
      out += ')';
    }
    out += ", 0)) q_stop_overflow(&";
    site(out, s);
    out += ", ";
    appendQuoted(out, what);
    out += ");";
  }
  std::string roomFor(const Statement& s, std::string_view what) {
    std::string out;
    roomFor(out, s, what);
    return out;
  }

  // One statement's effect, its value into `target` (empty: unused).
  void statement(Body& body, const Statement& s, std::string_view target) {
    std::string& out = body.out;
    if (body.budget > 0) --body.budget;
    state_.mark(out, s.sourceOffset);
    cheerLine(out, s);
    const StatementForm& form = formOf(s.kind());
    const Operand a = s.operandA();
    switch (form.a) {
      case Role::Text:
        // The text between quotes as A.CPP has it, so that its backslashes
        // mean the same escapes; where it may be written out in more than
        // one place, written once as an array that each place prints.
        if (body.copied || state_.listings[placeOf(s)] > 1)
          yield(out, target, "printf(\"%s\", " + textOf(s) + ")");
        else
          yield(out, target, "printf(\"%s\", \"" + utf8(a.payload.text.view()) + "\")");
        out += '\n';
        return;
      case Role::Callee:
        return call(out, s, target);
      case Role::Labels:
        body.running.push_back(&s);
        for (auto [item, end] = itemsOf(s); item != end; ++item)
          run(body, at(*item), item + 1 == end ? target : std::string_view());
        body.running.pop_back();
        return;
      case Role::None:
      case Role::Value:
      case Role::Target:
        break;
    }
    if (s.kind() == StatementKind::ComingFrom) return;
    // The operands in the order A.CPP's expression takes them: A, then B.
    out += "{ ";
    if (form.a == Role::Value) {
      out += "int q_a = ";
      read(out, s, a);
      out += "; ";
    }
    if (form.b == Role::Value) {
      out += "int q_b = ";
      read(out, s, s.operandB());
      out += "; ";
    }
    if (!form.hostFetch.empty()) {
      out += "int q_b = ";
      out += form.hostFetch;
      out += "; ";
    }
    if (form.a == Role::Target) {
      write(out, s, a, "q_b");
      out += ' ';
    }
    if (form.intoAccumulator) {
      out += "_ = ";
      if (!form.hostWrap.empty()) {
        out += form.hostWrap;
        out += "(q_a, q_b)";
      } else if (form.hostCheck.empty()) {
        out += "q_a ";
        out += frontend::operatorCppText(s.kind());
        out += " q_b";
      } else {
        out += form.hostCheck;
        out += "(q_a, q_b, &";
        site(out, s);
        out += ')';
      }
      out += "; ";
      if (!target.empty()) yield(out, target, "_");
    } else if (!target.empty() || form.hostEffect) {
      yield(out, target, form.hostValue);
    }
    out += " }\n";
  }

  // A CALLING: the arguments, the checks of the depth and the stack, the
  // direct call; it yields 0.
  void call(std::string& out, const Statement& s, std::string_view target) {
    const FunctionDecl* callee = state_.byName.at(s.operandA().payload.text.view());
    if (std::find(callees_.begin(), callees_.end(), callee) == callees_.end()) callees_.push_back(callee);
    items_.clear();
    for (const Item* item = s.itemList(); item; item = item->nextItem()) items_.push_back(item);
    out += "{ ";
    // The arguments from the last to the first, as the host compiler
    // evaluates A.CPP's call: the same random numbers go to the same
    // parameters.
    for (size_t i = items_.size(); i-- > 0;) {
      out += "int q_t";
      appendNumber(out, static_cast<int64_t>(i));
      out += " = ";
      read(out, s, items_[i]->operand());
      out += "; ";
    }
    int64_t calleeSlots = target::slotCount(callee->localCount);
    roomFor(out, s, "calls " + utf8(callee->name.view()), calleeSlots > kFrameSlots ? calleeSlots : 0,
            !state_.depthOnly[state_.ordinal.at(callee)]);
    out += ' ';
    out += target::kHostFunctionPrefix;
    platform::appendUtf8(out, platform::untilNul(callee->name.view()));
    out += "(q_d + 1";
    for (size_t i = 0; i < items_.size(); ++i) {
      out += ", q_t";
      appendNumber(out, static_cast<int64_t>(i));
    }
    out += "); ";
    if (!target.empty()) yield(out, target, formOf(s.kind()).hostValue);
    out += " }\n";
  }

  static size_t itemCount(const Statement& s) {
    size_t n = 0;
    for (const Item* item = s.itemList(); item; item = item->nextItem()) ++n;
    return n;
  }

  size_t placeOf(const Statement& s) const { return static_cast<size_t>(function_.statements() - &s); }

  // How often each statement is listed, up to twice: by a dispatch entry
  // or among a STATING's items. One listed once is written where it is
  // listed. One listed more often is written out in each place only where
  // that costs no more than a few calls (copiedWhereListed); else it is a
  // function of its own, written once and called from each place, which
  // the host compiler inlines where that pays. So the host program grows
  // with the source, however often STATINGs list a statement.
  void countListings(const std::vector<const Statement*>& going) {
    std::vector<uint8_t>& listed = state_.listings;
    listed.assign(function_.statementCount(), 0);
    state_.itemsFrom.assign(size_t{function_.statementCount()} + 1, 0);
    state_.itemPlaces.clear();
    auto list = [&](std::u16string_view label) {
      const Statement* s = bearerOrNull(label);
      if (!s) return kNoPlace;
      uint32_t place = static_cast<uint32_t>(placeOf(*s));
      if (listed[place] < 2) ++listed[place];
      return place;
    };
    state_.entryPlaces.clear();
    for (const Statement* entry : going) state_.entryPlaces.push_back(list(entry->operandA().payload.text.view()));
    uint32_t place = 0;
    for (const Statement* s = function_.statements(); s; s = s->nextStatement(), ++place) {
      state_.itemsFrom[place] = static_cast<uint32_t>(state_.itemPlaces.size());
      if (s->kind() == StatementKind::Stating)
        for (const Item* item = s->itemList(); item; item = item->nextItem())
          state_.itemPlaces.push_back(list(item->payload().text.view()));
    }
    state_.itemsFrom[place] = static_cast<uint32_t>(state_.itemPlaces.size());
  }
  // The statements that the STATING `s` lists, by place (kNoPlace for a
  // label that no statement bears).
  static constexpr uint32_t kNoPlace = UINT32_MAX;
  std::pair<const uint32_t*, const uint32_t*> itemsOf(const Statement& s) const {
    size_t place = placeOf(s);
    const uint32_t* first = state_.itemPlaces.data();
    return {first + state_.itemsFrom[place], first + state_.itemsFrom[place + 1]};
  }
  size_t listedCount(const Statement& s) const {
    auto [first, end] = itemsOf(s);
    return static_cast<size_t>(end - first);
  }
  const Statement& at(uint32_t place) const { return *(function_.statements() - place); }

  // How deep the STATINGs that `s` runs nest below it, counting `s`;
  // kReachesItself where they reach a STATING that states itself, directly
  // or through others.
  static constexpr uint32_t kReachesItself = UINT32_MAX;
  uint32_t nestingOf(const Statement& s) {
    knowNesting();
    return state_.nesting[placeOf(s)];
  }

  // Whether the call of the STATING `callee`'s own function from a frame
  // of `body` checks the depth and the stack first. A STATING that reaches
  // itself always does. Others do where the call passes from one band of
  // kInlineDepth nesting levels to another: so no more than kInlineDepth
  // frames ever lie below the last check, and a STATING listed in many
  // places is called as cheaply as it was written out in each.
  bool callIsChecked(const Body& body, const Statement& callee) {
    uint32_t below = nestingOf(callee);
    if (below == kReachesItself) return true;
    if (body.frame == nullptr) return false;
    uint32_t own = nestingOf(*body.frame);
    return own != kReachesItself && own / kInlineDepth != below / kInlineDepth;
  }

  // The nesting of each STATING, and how many statements it runs in all
  // (up to kCopiedStatements and one more): a walk with its own stack,
  // since a chain of STATINGs may be as long as the source.
  void measureNesting() {
    constexpr uint32_t kUnseen = UINT32_MAX - 1, kOpen = UINT32_MAX - 2;
    constexpr uint8_t kMany = kCopiedStatements + 1;
    std::vector<uint32_t>& depth = state_.nesting;
    std::vector<uint8_t>& runs = state_.runs;
    depth.assign(function_.statementCount(), kUnseen);
    runs.assign(function_.statementCount(), 0);
    // The STATINGs being walked, each with its next item, the deepest
    // nesting and the statements found below it so far.
    struct Step {
      uint32_t place;
      const uint32_t* item;
      uint32_t deepest;
      uint8_t runs;
    };
    std::vector<Step> path;
    auto deeper = [](uint32_t a, uint32_t b) {
      return a == kReachesItself || b == kReachesItself ? kReachesItself : std::max(a, b);
    };
    auto more = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::min<int>(kMany, a + b)); };
    const uint32_t* items = state_.itemPlaces.data();
    auto open = [&](uint32_t place) {
      depth[place] = kOpen;
      path.push_back({place, items + state_.itemsFrom[place], 0, 0});
    };
    for (uint32_t root = 0; root < function_.statementCount(); ++root) {
      if (at(root).kind() != StatementKind::Stating || depth[root] != kUnseen) continue;
      open(root);
      while (!path.empty()) {
        Step& step = path.back();
        if (step.item != items + state_.itemsFrom[step.place + 1]) {
          uint32_t next = *step.item++;
          if (next == kNoPlace) continue;
          if (at(next).kind() != StatementKind::Stating) {
            step.runs = more(step.runs, growsWithSource(at(next)) ? kMany : 1);
            continue;
          }
          uint32_t d = depth[next];
          if (d == kUnseen) {
            open(next);
          } else {
            step.deepest = deeper(step.deepest, d == kOpen ? kReachesItself : d);
            step.runs = more(step.runs, d == kOpen ? kMany : runs[next]);
          }
          continue;
        }
        uint32_t own = step.deepest == kReachesItself ? kReachesItself : step.deepest + 1;
        uint8_t ran = step.runs;
        depth[step.place] = own;
        runs[step.place] = ran;
        path.pop_back();
        if (!path.empty()) {
          path.back().deepest = deeper(path.back().deepest, own);
          path.back().runs = more(path.back().runs, ran);
        }
      }
    }
  }
  void knowNesting() {
    if (!nestingKnown_) {
      nestingKnown_ = true;
      measureNesting();
    }
  }

  // Whether the code of `s` grows with its source: a STATING's items, a
  // CALLING's arguments past a few. The others take a few dozen bytes
  // wherever they are written (a SAYING's text is written once, apart),
  // not much more than a call of a function of their own, and are written
  // out wherever they are listed.
  static bool growsWithSource(const Statement& s) {
    Role a = formOf(s.kind()).a;
    return a == Role::Labels || (a == Role::Callee && itemCount(s) > kCopiedArguments);
  }
  // Whether `s` is written out wherever it is listed: a statement that does
  // not grow with its source, or a STATING that runs no more than
  // kCopiedStatements of them in all.
  bool copiedWhereListed(const Statement& s) {
    if (s.kind() != StatementKind::Stating) return !growsWithSource(s);
    knowNesting();
    return state_.runs[placeOf(s)] <= kCopiedStatements;
  }

  // Whether `s` is written out where `body` runs it: where it is listed
  // once, or small, and the body has room.
  bool expands(const Body& body, const Statement& s) {
    bool stating = s.kind() == StatementKind::Stating;
    return (state_.listings[placeOf(s)] <= 1 || copiedWhereListed(s)) &&
           (!stating || (std::find(body.running.begin(), body.running.end(), &s) == body.running.end() &&
                         body.running.size() < kInlineDepth && listedCount(s) <= kInlineItems &&
                         listedCount(s) < body.budget));
  }

  // Runs `s` from where `body` is: written out where it expands; else its
  // own function called.
  void run(Body& body, const Statement& s, std::string_view target) {
    bool stating = s.kind() == StatementKind::Stating;
    if (expands(body, s)) {
      // A STATING's items are reserved up front, each a statement or a
      // call, so that a body stays within its budget.
      if (stating) body.budget -= std::min(body.budget, listedCount(s));
      bool copied = body.copied;
      body.copied = copied || state_.listings[placeOf(s)] > 1;
      if (state_.settings.trace)
        traced(body.out, s, target, [&](std::string_view into) { statement(body, s, into); });
      else
        statement(body, s, target);
      body.copied = copied;
      return;
    }
    // A STATING of a function written as tables runs in the tables' loop.
    const std::string helper = tables_ && stating ? tableCall(s) : helperFor(s) + "(";
    std::string& out = body.out;
    // The call is the statement's work here.
    state_.mark(out, s.sourceOffset);
    if (stating && callIsChecked(body, s)) {
      const Statement& caller = body.running.empty() ? s : *body.running.back();
      out += "{ ";
      roomFor(out, caller, "runs statement " + utf8(s.label().view()));
      out += target.empty() ? " " : " int q_h = ";
      out += helper;
      out += "q_d + 1, lv, _);";
      if (!target.empty()) {
        out += ' ';
        yield(out, target, "q_h");
      }
      out += " }\n";
      return;
    }
    // A CALLING's value is known here, so that a dispatch entry's jump
    // after it goes at once.
    bool known = s.kind() == StatementKind::Calling;
    if (!target.empty() && !known) {
      out += target;
      out += " = ";
    }
    out += helper;
    out += "q_d, lv, _);";
    if (!target.empty() && known) {
      out += ' ';
      yield(out, target, formOf(s.kind()).hostValue);
    }
    out += '\n';
  }

  // A statement run under the trace: a STATING tells that its list begins,
  // which runs one level deeper; any other statement its value once made.
  // A statement's own function traces itself where it is called.
  void traced(std::string& out, const Statement& s, std::string_view target,
              const std::function<void(std::string_view)>& write) {
    bool list = s.kind() == StatementKind::Stating;
    // Its own name: the statements of a STATING are traced inside it.
    std::string value = "q_tv" + std::to_string(traceValues_++);
    out += "{ int " + value + " = 0; ";
    if (list) {
      out += "q_trace_list(&";
      site(out, s);
      out += ");";
    }
    write(value);
    if (list) {
      out += "q_trace_list_end();";
    } else {
      out += "q_trace_value(&";
      site(out, s);
      out += ", " + value + ");";
    }
    if (!target.empty()) yield(out, target, value);
    out += " }\n";
  }

  // The function of its own that runs the statement `s`.
  const std::string& helperFor(const Statement& s) {
    auto [at, added] = helperNames_.try_emplace(&s);
    if (added) {
      at->second = id_ + "_r" + std::to_string(helperQueue_.size());
      helperQueue_.push_back(&s);
      declarations_ += "static inline int " + at->second + "(" + std::string(kHelperParameters) + ");\n";
    }
    return at->second;
  }

  // The function of its own of `s`: its statement written out; a long
  // STATING a loop over a table of its items' functions, so that no one
  // body is larger than a few hundred statements.
  void writeHelper(size_t index) {
    const Statement& s = *helperQueue_[index];
    const std::string name = helperNames_.at(&s);
    std::string& out = helpers_;
    state_.mark(out, s.sourceOffset);
    size_t head = out.size();
    out += "static inline int " + name + "(" + std::string(kHelperParameters) + ") {\nint q_v = 0;\n";
    state_.oneLine(out, head);
    auto write = [&](std::string_view into) {
      if (tables_ && s.kind() == StatementKind::Stating) {
        out += std::string(into) + " = " + tableCall(s) + "q_d, lv, _);\n";
      } else if (s.kind() == StatementKind::Stating && listedCount(s) > kTableItems) {
        state_.mark(out, s.sourceOffset);
        size_t loop = out.size();
        // Its cheer line first, as its statement method has it.
        cheerLine(out, s);
        std::string table;
        for (auto [item, end] = itemsOf(s); item != end; ++item)
          table += helperFor(at(*item)) + (item + 1 != end ? "," : "");
        // The items run one level deeper than the STATING.
        out += "static const " + std::string(kHelperType) + " q_items[] = {" + table + "};\n" +
               roomFor(s, "runs statement " + utf8(s.label().view())) + "\n" + "for (auto q_item : q_items) " +
               std::string(into) + " = q_item(q_d + 1, lv, _);\n";
        state_.oneLine(out, loop);
      } else {
        Body body{out, kHelperBudget, {}, s.kind() == StatementKind::Stating ? &s : nullptr};
        // Where `s` is listed more than once, it may also be written out
        // beside its function.
        body.copied = state_.listings[placeOf(s)] > 1;
        statement(body, s, into);
      }
    };
    if (state_.settings.trace)
      traced(out, s, "q_v", write);
    else
      write("q_v");
    state_.mark(out, s.sourceOffset);
    out += "return q_v;\n}\n";
  }

  // The entries of the dispatch table, each its statement written out and
  // its jump direct.
  void entries(std::string& out, const std::vector<const Statement*>& going) {
    int64_t size = static_cast<int64_t>(going.size());
    std::string table = quoted(utf8(function_.implementingLabel.view()));
    Body body{out, kBodyBudget, {}};
    for (size_t k = 0; k < going.size(); ++k) {
      const Statement& entry = *going[k];
      // A label that is jumped to has a line of its own: the entry's.
      state_.mark(out, entry.sourceOffset);
      out += "q_e";
      appendNumber(out, static_cast<int64_t>(k));
      out += ":\n";
      run(body, at(state_.entryPlaces[k]), "q_v");
      int64_t to = entry.operandB().payload.number;
      if (state_.settings.trace) {
        out += "q_trace_entry(&";
        site(out, entry);
        out += ", q_v, ";
        appendNumber(out, static_cast<int64_t>(k));
        out += ", ";
        appendLiteral(out, static_cast<int32_t>(to));
        out += ", ";
        appendNumber(out, size);
        out += ");\n";
      }
      if (to == static_cast<int64_t>(k) + 1) continue;
      // The jump is the entry's own work.
      state_.mark(out, entry.sourceOffset);
      if (!target::isJumpTarget(to, size)) {
        out += "if (q_v) q_stop_jump(&";
        site(out, entry);
        out += ", ";
        out += table;
        out += ", ";
        appendLiteral(out, static_cast<int32_t>(to));
        out += ", ";
        appendNumber(out, size);
        out += ");\n";
      } else if (to < size) {
        out += "if (q_v) goto q_e";
        appendNumber(out, to);
        out += ";\n";
      } else {
        out += "if (q_v) goto q_end;\n";
      }
    }
  }

  // A table too large to write out: a loop over the functions of its
  // entries' statements and their jump targets, as A.CPP's dispatch loop.
  std::string tableLoop(const std::vector<const Statement*>& going) {
    std::string size = std::to_string(going.size());
    std::string run, to, bad;
    for (size_t k = 0; k < going.size(); ++k) {
      const Statement& entry = *going[k];
      int32_t target = entry.operandB().payload.number;
      run += helperFor(at(state_.entryPlaces[k])) + ",";
      to += number(target) + ",";
      if (!target::isJumpTarget(target, static_cast<int64_t>(going.size())))
        bad += "case " + std::to_string(k) + ": q_stop_jump(&" + siteOf(entry) + ", " +
               quoted(utf8(function_.implementingLabel.view())) + ", q_to, " + size + ");\n";
    }
    std::string out = "static const " + std::string(kHelperType) + " q_run[] = {" + run + "};\n" +
                      "static const int q_jump[] = {" + to + "};\n" +
                      "for (int q_i = 0; q_i < " + size + ";) {\n";
    if (state_.settings.trace) {
      std::string sites;
      for (const Statement* entry : going) sites += "&" + siteOf(*entry) + ",";
      out += "static const q_site* const q_sites[] = {" + sites + "};\n" +
             "int q_tv = q_run[q_i](q_d, lv, _);\n" +
             "q_trace_entry(q_sites[q_i], q_tv, q_i, q_jump[q_i], " + size + ");\n" +
             "if (!q_tv) { ++q_i; continue; }\n";
    } else {
      out += "if (!q_run[q_i](q_d, lv, _)) { ++q_i; continue; }\n";
    }
    out += "int q_to = q_jump[q_i];\n";
    if (!bad.empty()) out += "if (static_cast<unsigned>(q_to) > " + size + "u) switch (q_i) {\n" + bad + "}\n";
    return out + "q_i = q_to;\n}\n";
  }

  // STATINGs as tables. In a function that would have many STATINGs of
  // their own function, each of them is a frame instead: a row of items in
  // one table, run by one loop with its own stack. Each item runs a
  // statement (a case of the loop's switch, written once), or another
  // frame: exactly where the own functions would call each other, with the
  // same checks of the depth and the stack at the same places and the same
  // depths, so that a program stops where and as it would with them. What
  // the function body writes out itself stays as it is.
  // What an item does, as the loop's switch has it: runs a statement; enters
  // a frame at its depth, or after the check, a level deeper; or checks and
  // runs the rest of its own frame a level deeper (a long STATING's).
  static constexpr uint32_t kRunsStatement = 0, kEnters = 1, kEntersChecked = 2, kDeepens = 3;

  bool writesTables() const { return state_.tableFunctions.count(&function_) != 0; }

  // The statement's cheer line, where /O gives it one.
  void cheerLine(std::string& out, const Statement& s) const {
    if (int cheer = state_.cheers.of(s); cheer >= 0) {
      out += "puts(";
      appendQuoted(out, templates::kCheerLines[cheer]);
      out += ");\n";
    }
  }

  // The GOING FROM statements that the function's dispatch table runs.
  std::vector<const Statement*> entriesRun() {
    std::vector<const Statement*> going;
    for (const Statement* s = function_.statements(); s; s = s->nextStatement()) {
      if (s->kind() == StatementKind::ComingFrom && s->label().view() == function_.implementingLabel.view()) {
        state_.indexes.of(function_).forEachMatch(*s, [&](const Statement& g) { going.push_back(&g); });
        break;
      }
    }
    return going;
  }

 public:
  // The STATINGs that would be functions of their own: the frames that the
  // function's entries reach, as they are written.
  size_t statingFunctions() {
    std::vector<const Statement*> going = entriesRun();
    countListings(going);
    std::vector<uint32_t> items;
    std::string unused;
    Body body{unused, kBodyBudget, {}};
    for (uint32_t place : state_.entryPlaces) {
      const Statement& s = at(place);
      if (going.size() <= kDirectEntries)
        itemsOf(body, s, items);
      else if (s.kind() == StatementKind::Stating)
        frameOf(s);  // each entry's own function, in the table of the loop
    }
    for (size_t f = 0; f < frames_.size(); ++f) frameItems(*frames_[f], items);
    return frames_.size();
  }

 private:
  // "q_fN_x(FRAME, ": the loop's call up to its depth, which the caller adds.
  std::string tableCall(const Statement& s) {
    if (frames_.empty()) declarations_ += "static int " + id_ + "_x(int, int, int*, int&);\n";
    return id_ + "_x(" + std::to_string(frameOf(s)) + ", ";
  }
  uint32_t frameOf(const Statement& s) {
    auto [at, added] = frameIds_.try_emplace(&s, static_cast<uint32_t>(frames_.size()));
    if (added) frames_.push_back(&s);
    return at->second;
  }
  // An item: what it does in its low two bits, its case, frame or entry above.
  static uint32_t item(uint32_t what, uint32_t index) { return index << 2 | what; }
  uint32_t runs(const Statement& s) {
    auto [at, added] = leafIds_.try_emplace(&s, static_cast<uint32_t>(leaves_.size()));
    if (added) leaves_.push_back(&s);
    return item(kRunsStatement, at->second);
  }
  // The way into `callee`'s frame from `caller`: the place a stop there
  // names.
  uint32_t entrance(uint32_t what, const Statement& caller, const Statement& callee) {
    uint64_t key = uint64_t{static_cast<uint32_t>(placeOf(caller))} << 32 | placeOf(callee);
    auto [at, added] = entranceIds_.try_emplace(key, static_cast<uint32_t>(entrances_.size()));
    if (added) entrances_.push_back({&caller, frameOf(callee)});
    return item(what, at->second);
  }

  // The items of the frame of `s`, as its own function runs them.
  void frameItems(const Statement& s, std::vector<uint32_t>& items) {
    if (listedCount(s) > kTableItems) {
      // Its cheer line, one check, then every item one level deeper.
      if (state_.cheers.of(s) >= 0) items.push_back(runs(s));
      items.push_back(entrance(kDeepens, s, s));
      for (auto [listed, end] = itemsOf(s); listed != end; ++listed) {
        const Statement& next = at(*listed);
        items.push_back(next.kind() == StatementKind::Stating ? entrance(kEnters, s, next) : runs(next));
      }
      return;
    }
    std::string unused;
    Body body{unused, kHelperBudget, {}, &s};
    if (body.budget > 0) --body.budget;
    listItems(body, s, items);
  }
  void listItems(Body& body, const Statement& s, std::vector<uint32_t>& items) {
    if (state_.cheers.of(s) >= 0) items.push_back(runs(s));
    body.running.push_back(&s);
    for (auto [listed, end] = itemsOf(s); listed != end; ++listed) itemsOf(body, at(*listed), items);
    body.running.pop_back();
  }
  // What run() would write for `s` from `body`, as items.
  void itemsOf(Body& body, const Statement& s, std::vector<uint32_t>& items) {
    bool stating = s.kind() == StatementKind::Stating;
    if (!expands(body, s)) {
      if (!stating)
        items.push_back(runs(s));
      else
        items.push_back(entrance(callIsChecked(body, s) ? kEntersChecked : kEnters,
                                 body.running.empty() ? s : *body.running.back(), s));
      return;
    }
    if (stating) body.budget -= std::min(body.budget, listedCount(s));
    if (body.budget > 0) --body.budget;
    if (stating)
      listItems(body, s, items);
    else
      items.push_back(runs(s));
  }

  // The tables, and the loop that runs them, after the helpers.
  void writeTables() {
    if (frames_.empty()) return;
    std::vector<uint32_t> items, starts;
    for (size_t f = 0; f < frames_.size(); ++f) {  // frames_ grows as they are walked
      starts.push_back(static_cast<uint32_t>(items.size()));
      frameItems(*frames_[f], items);
    }
    starts.push_back(static_cast<uint32_t>(items.size()));
    std::string& out = helpers_;
    auto list = [&](const std::string& type, const std::string& name, auto&& each, size_t count) {
      out += "static const " + type + " " + id_ + name + "[] = {";
      for (size_t i = 0; i < count; ++i) {
        each(i);
        out += ',';
      }
      out += "0};\n";
    };
    list("int", "_xi", [&](size_t i) { appendNumber(out, items[i]); }, items.size());
    list("int", "_xa", [&](size_t i) { appendNumber(out, starts[i]); }, starts.size());
    // The texts of the stops, in one array (for the host compiler a
    // string is dearer than a row): "runs statement LABEL" once for each
    // STATING, and its label at its end.
    constexpr std::string_view kRuns = "runs statement ";
    std::string texts;
    std::unordered_map<const Statement*, size_t> textAt;
    auto text = [&](const Statement& s) {
      auto [at, added] = textAt.try_emplace(&s, texts.size());
      if (added) {
        texts += kRuns;
        texts += utf8(s.label().view());
        texts += '\0';
      }
      return at->second;
    };
    std::vector<size_t> whats, labels;
    for (const Statement* frame : frames_) whats.push_back(text(*frame));
    for (const Entrance& e : entrances_) labels.push_back(text(*e.caller) + kRuns.size());
    out += "static const char " + id_ + "_xt[] = ";
    appendQuoted(out, texts);
    out += ";\n";
    list("int", "_xw", [&](size_t i) { appendNumber(out, static_cast<int64_t>(whats[i])); }, whats.size());
    list("int", "_xf", [&](size_t i) { appendNumber(out, entrances_[i].frame); }, entrances_.size());
    // The places of the statements whose items enter frames, as numbers: a
    // stop makes its q_site of them (as site() has it), and a row of
    // numbers costs the host compiler less than one of addresses.
    std::vector<frontend::SourceLines::Place> places;
    for (const Entrance& e : entrances_) places.push_back(state_.lines.placeOf(e.caller->sourceOffset));
    list("int", "_xl", [&](size_t i) { appendNumber(out, static_cast<int64_t>(places[i].line)); }, places.size());
    list("int", "_xc", [&](size_t i) { appendNumber(out, static_cast<int64_t>(places[i].column)); }, places.size());
    list("int", "_xo", [&](size_t i) { appendNumber(out, static_cast<int64_t>(labels[i])); }, labels.size());
    out += "static q_site " + id_ + "_xp(int q_k) { return {" + id_ + "_xl[q_k], " + id_ + "_xc[q_k], " + id_ +
           "_n, " + id_ + "_xt + " + id_ + "_xo[q_k]}; }\n";
    std::string cases;
    for (size_t k = 0; k < leaves_.size(); ++k) {
      const Statement& s = *leaves_[k];
      cases += "case ";
      appendNumber(cases, static_cast<int64_t>(k));
      cases += ": {\n";
      if (s.kind() == StatementKind::Stating) {
        // A STATING's own part: its cheer line, before its items.
        cheerLine(cases, s);
      } else {
        // Written once here, a text among the others.
        Body body{cases, kHelperBudget, {}};
        body.copied = true;
        statement(body, s, "q_v");
      }
      cases += "} break;\n";
    }
    const std::string x = id_ + "_x";
    const std::string check =
        "if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < "
        "q_stack_floor, 0)) {\nq_site q_s = " + x + "p(q_k);\nq_stop_overflow(&q_s, " + x + "t + " + x + "w[" + x +
        "f[q_k]]);\n}\n";
    // The frames to go on with, three ints each: the next item, the end, the
    // depth. The first few lie here; more on the heap, counted with the
    // local variables there.
    out += "static int " + x + "(int q_h, int q_d, int* lv, int& _) {\n"
           "int q_v = 0, q_at = " + x + "a[q_h], q_end = " + x + "a[q_h + 1];\n"
           "int q_own[24];\nint* q_st = q_own;\nint q_n = 0, q_cap = 24;\n"
           "for (;;) {\n"
           "if (q_at == q_end) {\n"
           "if (q_n == 0) break;\n"
           "q_n -= 3; q_at = q_st[q_n]; q_end = q_st[q_n + 1]; q_d = q_st[q_n + 2];\n"
           "continue;\n}\n"
           "int q_item = " + x + "i[q_at++], q_k = q_item >> 2, q_to = q_k, q_in = q_d;\n"
           "switch (q_item & 3) {\n"
           "case 0:\nswitch (q_k) {\n" + cases + "}\ncontinue;\n"
           "case 1:\nq_to = " + x + "f[q_k];\nbreak;\n"
           "case 2:\n" + check + "q_to = " + x + "f[q_k];\nq_in = q_d + 1;\nbreak;\n"
           "default:\n" + check + "++q_d;\ncontinue;\n"
           "}\n"
           // The rest of this frame after the other; none to keep after its last item.
           "if (q_at != q_end) {\n"
           "if (q_n + 3 > q_cap) {\n"
           "q_site q_s = " + x + "p(q_k);\n"
           "if (q_heap_full(2 * q_cap)) q_stop_overflow(&q_s, " + x + "t + " + x + "w[q_to]);\n"
           "int* q_more = q_locals(&q_s, 2 * q_cap);\n"
           "for (int q_i = 0; q_i < q_n; ++q_i) q_more[q_i] = q_st[q_i];\n"
           "if (q_st != q_own) q_free_locals(q_st, q_cap);\n"
           "q_st = q_more;\nq_cap *= 2;\n}\n"
           "q_st[q_n] = q_at; q_st[q_n + 1] = q_end; q_st[q_n + 2] = q_d; q_n += 3;\n}\n"
           "q_at = " + x + "a[q_to]; q_end = " + x + "a[q_to + 1]; q_d = q_in;\n"
           "}\n"
           "if (q_st != q_own) q_free_locals(q_st, q_cap);\n"
           "return q_v;\n}\n";
  }

  void functionBody(std::string& out) {
    std::vector<const Statement*> going = entriesRun();
    countListings(going);
    tables_ = writesTables();
    state_.mark(out, function_.sourceOffset);
    size_t head = out.size();
    out += std::string(state_.linkage(function_)) + hostName(function_) + "(" + parameterList(function_, true) + ") {\n";
    bool onHeap = slots_ > kFrameSlots;
    if (onHeap)
      out += "int* lv = q_locals(&" + declarationSite() + ", " + std::to_string(slots_) + ");\n";
    else
      out += "int lv[" + std::to_string(slots_) + "] = {};\n";
    out += "int _ = 0;\nint q_v = 0;\n(void)q_v;\n";
    if (state_.settings.trace) out += "q_trace_call(&" + declarationSite() + ");\n";
    int64_t parameters = function_.parameterCount;
    for (int64_t i = 0; i < std::min(parameters, slots_); ++i)
      out += "lv[" + std::to_string(i) + "] = a" + std::to_string(i) + ";\n";
    if (parameters > slots_)
      out += "q_stop_parameters(&" + declarationSite() + ", " + std::to_string(parameters) + ", " +
             std::to_string(slots_) + ");\n";
    state_.oneLine(out, head);
    state_.mark(out, function_.sourceOffset);
    size_t end = out.size();
    if (going.size() <= kDirectEntries) {
      entries(out, going);
      state_.mark(out, function_.sourceOffset);
      end = out.size();
      out += "q_end:;\n";
    } else {
      out += tableLoop(going);
    }
    if (state_.settings.trace) out += "q_trace_return(&" + declarationSite() + ");\n";
    if (onHeap) out += "q_free_locals(lv, " + std::to_string(slots_) + ");\n";
    out += "}\n";
    state_.oneLine(out, end);
  }

  HostProgram::State& state_;
  Unit& unit_;
  const FunctionDecl& function_;
  std::string id_;
  int64_t slots_;
  const frontend::LabelIndex* labels_ = nullptr;
  bool nestingKnown_ = false;
  uint32_t siteCount_ = 0;
  uint32_t traceValues_ = 0;
  std::string declarationSite_;
  std::string& sites_ = state_.sites;
  std::string& declarations_ = state_.declarations;
  std::string& helpers_ = state_.helpers;
  std::unordered_map<const Statement*, std::string> helperNames_;
  std::unordered_map<const Statement*, std::string> textNames_;
  std::vector<const Statement*> helperQueue_;
  std::vector<const FunctionDecl*> callees_;
  std::vector<const Item*> items_;  // a CALLING's arguments, reused
  // The tables, where the function has them: the STATINGs' frames, the
  // statements their items run, the frames their items enter and from where.
  bool tables_ = false;
  std::unordered_map<const Statement*, uint32_t> frameIds_, leafIds_;
  std::vector<const Statement*> frames_, leaves_;
  struct Entrance {
    const Statement* caller;
    uint32_t frame;
  };
  std::unordered_map<uint64_t, uint32_t> entranceIds_;
  std::vector<Entrance> entrances_;
};

}  // namespace

size_t HostProgram::plannedUnits(size_t statements, size_t jobs, size_t asked) {
  if (asked != 0) return asked;
  if (statements < kSplitFrom) return 1;
  return std::min(jobs, std::max<size_t>(2, statements / kStatementsPerUnit));
}

HostProgram::HostProgram(const frontend::Program& program, frontend::DispatchIndexes& indexes,
                         const CheerLines& cheers, std::u16string_view source, std::string_view fileName,
                         std::string folder, size_t jobs, size_t askedUnits, const HostSettings& settings)
    : state_(std::make_unique<State>(program, indexes, cheers, source)) {
  State& st = *state_;
  st.fileName = fileName;
  st.folder = std::move(folder);
  st.settings = settings;
  if (settings.debugLines) st.lineFile = quoted(settings.lineFile);
  // The functions by size, the largest first, each to the unit that has
  // the least so far.
  std::vector<std::pair<size_t, const FunctionDecl*>> sizes;
  size_t total = 0;
  for (const FunctionDecl* f = program.functions(); f; f = f->nextFunction) {
    size_t statements = size_t{f->statementCount()} + 1;
    st.ordinal.emplace(f, st.ordinal.size());
    sizes.emplace_back(statements, f);
    total += statements - 1;
  }
  size_t units = plannedUnits(total, jobs, askedUnits);
  size_t count = std::max<size_t>(1, std::min(units, sizes.size()));
  std::stable_sort(sizes.begin(), sizes.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  using Load = std::pair<size_t, size_t>;  // load, unit
  std::priority_queue<Load, std::vector<Load>, std::greater<Load>> least;
  for (size_t u = 0; u < count; ++u) least.emplace(0, u);
  for (const auto& [statements, f] : sizes) {
    auto [load, u] = least.top();
    least.pop();
    st.unitOf.emplace(f, u);
    least.emplace(load + statements, u);
  }

  st.findDepthOnly();
  st.units.resize(count);
  std::string head = unitHead();
  for (size_t u = 0; u < count; ++u) {
    Unit& unit = st.units[u];
    unit.declared.assign(st.ordinal.size(), false);
    unit.file = platform::createForWriting(st.folder + "/u" + std::to_string(u) + ".cpp");
    if (!unit.file.isOpen() && !st.failed) {
      st.failed = true;
      st.error = platform::lastError();
    }
    st.put(unit, head);
    // A debugger shows the slots and the accumulator as the source names
    // them: NOT 3 is NOT[3]. The host program's own names stay as they are.
    if (settings.debugLines) st.put(unit, "#define lv NOT\n#define _ IGNORED\n");
    if (settings.trace) st.put(unit, kTraceDeclarations);
  }
  Unit& first = st.units[0];
  st.put(first, "int q_m[" + std::to_string(target::kMemoryCells) + "];\n");
  st.put(first, "extern \"C\" const char q_source_file[] = " + quoted(st.fileName) + ";\n");
}

HostProgram::~HostProgram() = default;

size_t HostProgram::unitCount() const { return state_->units.size(); }

void HostProgram::writeFunctions() {
  State& st = *state_;
  // Which functions have their STATINGs as tables: none where the program
  // has few STATINGs of their own function, as where it has few STATINGs.
  auto statings = [](const FunctionDecl& f) {
    size_t n = 0;
    for (const Statement* s = f.statements(); s; s = s->nextStatement()) n += s->kind() == StatementKind::Stating;
    return n;
  };
  size_t all = 0;
  for (const FunctionDecl* f = st.program.functions(); f && all <= kStatingFunctions; f = f->nextFunction)
    all += statings(*f);
  if (!st.settings.trace && !st.settings.debugLines && (all > kStatingFunctions || st.settings.statingTables)) {
    std::vector<std::pair<size_t, const FunctionDecl*>> counts;
    size_t total = 0;
    for (const FunctionDecl* f = st.program.functions(); f; f = f->nextFunction) {
      size_t n = statings(*f) == 0 ? 0 : FunctionWriter(st, st.units[st.unitOf.at(f)], *f).statingFunctions();
      if (n != 0) counts.emplace_back(n, f);
      total += n;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [n, f] : counts) {
      if (total <= kStatingFunctions && !st.settings.statingTables) break;
      st.tableFunctions.insert(f);
      total -= n;
    }
  }
  for (const FunctionDecl* f = st.program.functions(); f && !st.failed; f = f->nextFunction)
    FunctionWriter(st, st.units[st.unitOf.at(f)], *f).write();
}

bool HostProgram::finish() {
  State& st = *state_;
  Unit& first = st.units[0];
  auto main = st.byName.find(target::kEntryFunction);
  if (main != st.byName.end()) {
    st.declare(first, *main->second);
    std::string line;
    st.mark(line, main->second->sourceOffset);
    st.put(first, line);
    st.put(first, "extern \"C\" void q_program_main() { " + hostName(*main->second) + "(0); }\n");
  } else {
    st.put(first, "extern \"C\" void q_program_main() {}\n");
  }
  if (st.settings.trace && !st.failed) {
    // The unit after the last, which the build runner compiles with them.
    platform::File file = platform::createForWriting(st.folder + "/u" + std::to_string(st.units.size()) + ".cpp");
    std::string text = "#include <stdio.h>\n" + std::string(target::kProgramInterfaceText) +
                       "namespace {\nconst char q_file[] = " + quoted(st.settings.traceFile) +
                       ";\nconst unsigned long q_limit = " + std::to_string(st.settings.traceLimit) + ";\n}\n";
    text += kTraceUnit;
    if (!file.isOpen() || !platform::writeFile(file, text.data(), text.size()) || !file.flushWrites()) {
      st.failed = true;
      st.error = platform::lastError();
    }
    file.close();
  }
  for (Unit& unit : st.units) {
    if (!unit.file.flushWrites() && !st.failed) {
      st.failed = true;
      st.error = platform::lastError();
    }
    unit.file.close();
  }
  if (st.failed) platform::setLastError(st.error);
  return !st.failed;
}

}  // namespace codegen
