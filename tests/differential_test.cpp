// Every program behaves exactly as its A.CPP says. Seeded generated programs
// that use every statement form are built twice: by QUENTHAL itself (as one
// unit and split into units), and independently from the A.CPP it wrote,
// turned into standard C++ by the least possible change (the windows.h line
// dropped, each bare func_X of a func_ table written &CLASS::func_X) and
// compiled plainly. Both run on the same input and must print the same bytes
// and end the same way.
//
// A program that stops at run time has no defined behaviour in the plain
// build, so its reference is a twin whose stopping statement prints a marker
// instead: the stopping program must print exactly what the twin prints
// before the marker, and end with status 1 and a run-time error.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

// A fixed generator, so that a seed gives the same program everywhere (the
// standard distributions differ between libraries).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) { return items[static_cast<size_t>(below(static_cast<int>(items.size())))]; }

 private:
  uint64_t state_;
};

// Numbers as written; the last four wrap to INT_MIN, -1, -2 and 0 as read.
const std::vector<std::string> kLiterals = {"0",          "1",          "2",          "7",
                                            "100",        "2816",       "65536",      "2147483647",
                                            "2147483648", "4294967295", "4294967294", "4294967296"};
// Divisors: never zero, never -1 (INT_MIN / -1 stops).
const std::vector<std::string> kDivisors = {"1", "2", "3", "7", "10", "2817", "65536", "2147483647",
                                            "2147483648", "4294967294"};
// Whether a number as written reads negative: numbers are read modulo 2^32,
// as a signed int.
bool readsNegative(const std::string& written) {
  if (written.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoull(written) % 4294967296ull >= 2147483648ull;
}
// Texts as written between the quotes: escapes, printf's own signs, a NUL
// that ends the text, UTF-8 beyond ASCII, the empty text.
const std::vector<std::string> kTexts = {"Hello, world!", "a\\tb\\\\c",   "100% %d %s %%", "\\x41\\u00e9-\\101",
                                         "ab\\0cd",       "größer € 😀", "",              "\\n"};
const char* const kOperators[] = {"<=", "<", ">=", ">", "!=", "==", "+", "-", "*", "/", "%"};

// One source function as it is generated: its statements in source order
// and its dispatch table's entries.
struct Function {
  std::string name;
  int parameters = 0;
  int counters = 2;  // loop counters, one per nesting depth
  int scratch = 3;
  std::string text;  // the labeled statements
  struct Entry {
    std::string label, runs;
    int to = 0;
  };
  std::vector<Entry> entries;
  // Listed in the COMING FROM after every entry: a GOING FROM listed again
  // adds its entry once more at the end of the table.
  std::vector<std::string> listedAgain;
  // Listed among the entries, adding none: labels of other statements.
  std::vector<std::string> listedForNothing;
  bool spareTable = false;  // a second COMING FROM, never run
  int labels = 0;
  std::string zero;  // a THAT RETURNS 0, made when first needed
  std::vector<std::string> plainBlocks;  // STATINGs of the top level that yield 0

  int counterSlot(int depth) const { return parameters + depth; }
  int firstScratch() const { return parameters + counters; }
  int slots() const { return parameters + counters + scratch; }

  std::string statement(const std::string& form, const std::string& prefix = "S") {
    std::string label = prefix + std::to_string(labels++);
    text += "THE STATEMENT " + form + " IS LABELED " + label + ".\n";
    return label;
  }
  // A STATING that runs `runs` in this order (it runs its list from the end).
  std::string stating(const std::vector<std::string>& runs) {
    std::string list;
    for (const std::string& r : runs) list = r + (list.empty() ? "" : ", ") + list;
    return statement("STATING " + list, "B");
  }
  std::string source() const {
    std::string s = name + " IS A FUNCTION OF " + (parameters ? std::to_string(parameters) : "NO") +
                    " PARAMETERS THAT IMPLEMENTS BODY.\nIT USES " + std::to_string(slots() - 1) +
                    " LOCAL VARIABLES.\n" + text;
    std::vector<std::string> listed;
    for (size_t k = 0; k < entries.size(); ++k) {
      s += "THE STATEMENT GOING FROM " + entries[k].runs + " TO " + std::to_string(entries[k].to) +
           " IS LABELED " + entries[k].label + ".\n";
      listed.push_back(entries[k].label);
      if (k < listedForNothing.size()) listed.push_back(listedForNothing[k]);
    }
    listed.insert(listed.end(), listedAgain.begin(), listedAgain.end());
    // The list is written from its last entry to its first.
    std::string list;
    for (const std::string& label : listed) list = label + (list.empty() ? "" : ", ") + list;
    if (spareTable) s += "THE STATEMENT COMING FROM " + list + " IS LABELED SPARE.\n";
    return s + "THE STATEMENT COMING FROM " + list + " IS LABELED BODY.\n";
  }
};

// Makes one program: helper functions that call only those made before
// them, a recursive function, and MAIN, whose last entry always runs.
class ProgramMaker {
 public:
  ProgramMaker(uint64_t seed, int helpers, int blocks) : rng_(seed), helpers_(helpers), blocks_(blocks) {}

  // The source, with `stopper` (a statement form) run in MAIN's last entry
  // when it is given.
  std::string make(const std::string& stopper = {}, const std::string& stopperFunctions = {}) {
    std::string source = recursive() + stopperFunctions;
    for (int h = 0; h < helpers_; ++h) {
      Function f;
      f.name = "F" + std::to_string(h);
      f.parameters = rng_.below(4);
      source += body(f, false, {}) + "\n";
      callable_.push_back({f.name, f.parameters});
    }
    Function main;
    main.name = "MAIN";
    return source + body(main, true, stopper);
  }

 private:
  struct Callee {
    std::string name;
    int parameters;
  };

  // REC(n, tag): prints tag, calls itself for n-1 and n-2 while n >= 2, adds
  // n into the top cell, and prints its own n again after each call, which
  // shows that every call has slots of its own.
  std::string recursive() {
    callable_.push_back({"REC", 2});
    return "REC IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS BODY.\n"
           "IT USES 3 LOCAL VARIABLES.\n"
           "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOADN.\n"
           "THE STATEMENT IGNORED IS < 2 IS LABELED SMALL.\n"
           "THE STATEMENT SAYING NOT 1 IS LABELED SAYTAG.\n"
           "THE STATEMENT SAYING NOT 0 IS LABELED SAYN.\n"
           "THE STATEMENT IGNORED IS - 1 IS LABELED DEC.\n"
           "THE STATEMENT NOT 2 IS NOT IGNORED IS LABELED SAVE.\n"
           "THE STATEMENT IGNORED IS NOT NOT 1 IS LABELED LOADTAG.\n"
           "THE STATEMENT IGNORED IS * 3 IS LABELED TRIPLE.\n"
           "THE STATEMENT NOT 3 IS + 1 IS LABELED NEXTTAG.\n"
           "THE STATEMENT NOT 3 IS NOT IGNORED IS LABELED SAVETAG.\n"
           "THE STATEMENT CALLING REC NOT 3 NOT 2 IS LABELED CALLONE.\n"
           "THE STATEMENT CALLING REC NOT 1 NOT 2 IS LABELED CALLTWO.\n"
           "THE STATEMENT IGNORED IS NOT 2816 IS LABELED TOP.\n"
           "THE STATEMENT NOT 3 IS NOT NOTHING IS LABELED TAKETOP.\n"
           "THE STATEMENT NOT 3 IS + NOT 0 IS LABELED ADDN.\n"
           "THE STATEMENT NOTHING IS NOT NOT 3 IS LABELED PUTTOP.\n"
           "THE STATEMENT SAYING 46 AS CHAR IS LABELED DOT.\n"
           "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n"
           "THE STATEMENT STATING SMALL, LOADN, SAYTAG IS LABELED TEST.\n"
           "THE STATEMENT STATING ZERO, SAYN, CALLTWO, SAVE, DEC, DEC, LOADN, SAYN, CALLONE, SAVETAG, NEXTTAG, "
           "SAVETAG, TRIPLE, LOADTAG, SAVE, DEC, LOADN IS LABELED SPLIT.\n"
           "THE STATEMENT STATING ZERO, DOT, PUTTOP, TOP, SAVETAG, ADDN, TAKETOP, TOP IS LABELED ADD.\n"
           "THE STATEMENT GOING FROM TEST TO 2 IS LABELED E0.\n"
           "THE STATEMENT GOING FROM SPLIT TO 0 IS LABELED E1.\n"
           "THE STATEMENT GOING FROM ADD TO 0 IS LABELED E2.\n"
           "THE STATEMENT COMING FROM E2, E1, E0 IS LABELED BODY.\n\n";
  }

  std::string literal() { return rng_.pick(kLiterals); }
  std::string slot(const Function& f) {
    int n = rng_.below(f.slots());
    return n == 0 && rng_.chance(50) ? "NOT ANYTHING" : "NOT " + std::to_string(n);
  }
  std::string scratchSlot(const Function& f) { return "NOT " + std::to_string(f.firstScratch() + rng_.below(f.scratch)); }
  // Before a statement that uses NOTHING: a cell index into the accumulator.
  void index(Function& f, std::vector<std::string>& runs, int depth) {
    if (depth > 0 && rng_.chance(50))
      runs.push_back(f.statement("IGNORED IS NOT NOT " + std::to_string(f.counterSlot(depth - 1))));
    else
      runs.push_back(f.statement("IGNORED IS NOT " + std::to_string(rng_.chance(30) ? 2816 * rng_.below(2) : rng_.below(2817))));
  }
  // An operand to read, `random` allowing ANYTHING; NOTHING comes with its index.
  std::string operand(Function& f, std::vector<std::string>& runs, int depth, bool& usesMemory, bool random = true) {
    switch (rng_.below(random ? 5 : 4)) {
      case 0: return literal();
      case 1: return slot(f);
      case 2: return rng_.chance(50) ? "IGNORED" : "IGNORE";
      case 3:
        if (!usesMemory) index(f, runs, depth);
        usesMemory = true;
        return "NOTHING";
      default: return "ANYTHING";
    }
  }

  // One simple statement, with what it needs run before it.
  void simple(Function& f, std::vector<std::string>& runs, int depth) {
    bool memory = false;
    switch (rng_.below(10)) {
      case 0:
      case 1: {  // assignment
        std::string from = operand(f, runs, depth, memory);
        int to = rng_.below(memory ? 2 : 3);
        std::string into = to == 0 ? scratchSlot(f) : to == 1 ? "IGNORED" : "NOTHING";
        if (into == "NOTHING") index(f, runs, depth);
        runs.push_back(f.statement(into + " IS NOT " + from));
        break;
      }
      case 2:
      case 3:
      case 4: {  // arithmetic and comparison into the accumulator
        std::string op = kOperators[rng_.below(11)];
        std::string left;
        switch (rng_.below(4)) {
          case 0: left = "IGNORED"; break;
          case 1: left = slot(f); break;
          case 2: left = "ANYTHING"; break;
          default: left = "NOTHING"; index(f, runs, depth); memory = true;
        }
        std::string right = op == "/" || op == "%" ? rng_.pick(kDivisors)
                                                   : operand(f, runs, depth, memory, left != "ANYTHING");
        // A.CPP writes "_=_-" and then the number: one that reads negative
        // would give "_=_--1", which is no C++ (QUENTHAL builds it all the same).
        if (op == "-" && readsNegative(right)) right = right == "2147483648" ? "2147483647" : "65536";
        runs.push_back(f.statement(left + " IS " + op + " " + right));
        break;
      }
      case 5:
        runs.push_back(f.statement("SAYING " + operand(f, runs, depth, memory)));
        break;
      case 6:
        runs.push_back(f.statement("SAYING " + operand(f, runs, depth, memory) + " AS CHAR"));
        break;
      case 7:
        runs.push_back(f.statement("SAYING \"" + rng_.pick(kTexts) + "\""));
        break;
      case 8: {
        int to = rng_.below(3);
        if (to == 2) index(f, runs, depth);
        runs.push_back(f.statement("READING " + std::string(to == 0 ? scratchSlot(f) : to == 1 ? "IGNORE" : "NOTHING")));
        break;
      }
      default: {
        // Calls only at the top level, so that loops do not multiply them.
        if (depth > 0 || callable_.empty()) return simple(f, runs, depth);
        call(f, runs, depth, rng_.pick(callable_));
      }
    }
  }

  void call(Function& f, std::vector<std::string>& runs, int depth, const Callee& c) {
    std::string form = "CALLING " + c.name;
    bool memory = false, random = true;
    for (int i = 0; i < c.parameters; ++i) {
      // REC's first parameter, written last, decides its depth: a small one.
      if (c.name == "REC" && i == c.parameters - 1) {
        form += " " + std::to_string(rng_.below(9));
        continue;
      }
      std::string arg = operand(f, runs, depth, memory, random);
      random = random && arg != "ANYTHING";  // the order of two draws would be unspecified
      form += " " + arg;
    }
    runs.push_back(f.statement(form));
  }

  std::vector<std::string> simples(Function& f, int depth, int at_least) {
    std::vector<std::string> runs;
    for (int n = at_least + rng_.below(4); n > 0; --n) simple(f, runs, depth);
    return runs;
  }

  int entry(Function& f, const std::vector<std::string>& runs, int to) {
    f.entries.push_back({"E" + std::to_string(f.entries.size()), f.stating(runs), to});
    return static_cast<int>(f.entries.size()) - 1;
  }

  // Entries up to the end of the enclosing range; a conditional entry jumps
  // forward within it (its target is fixed when the range's end is known).
  void segments(Function& f, int depth, int count, std::vector<int>& forward) {
    for (int s = 0; s < count; ++s) {
      int kind = depth < 2 ? rng_.below(4) : rng_.below(2);
      if (kind == 0) {  // runs through: yields 0
        std::vector<std::string> runs = simples(f, depth, 1);
        // Where no NOTHING waits for its index: an earlier block run again,
        // or a GOING FROM run as a statement (it yields its number).
        if (depth == 0 && !f.plainBlocks.empty() && rng_.chance(30))
          runs.insert(rng_.chance(50) ? runs.begin() : runs.end(), rng_.pick(f.plainBlocks));
        if (rng_.chance(25))
          runs.insert(runs.begin() + rng_.below(static_cast<int>(runs.size()) + 1),
                      "E" + std::to_string(rng_.below(static_cast<int>(f.entries.size()))));
        runs.push_back(zero(f));
        int k = entry(f, runs, rng_.below(static_cast<int>(f.entries.size()) + 1));
        if (depth == 0) f.plainBlocks.push_back(f.entries[k].runs);
      } else if (kind == 1) {  // jumps forward when its last value is not 0
        std::vector<std::string> runs = simples(f, depth, 1);
        if (rng_.chance(50)) {
          bool memory = false;
          std::string op = kOperators[rng_.below(6)];
          std::string right = operand(f, runs, depth, memory);
          runs.push_back(f.statement("IGNORED IS " + op + " " + right));
        }
        forward.push_back(entry(f, runs, 0));
      } else {  // a bounded loop over entries of its own
        int counter = f.counterSlot(depth), limit = 1 + rng_.below(depth ? 3 : 5);
        std::string c = "NOT " + std::to_string(counter);
        std::vector<std::string> init = simples(f, depth, 0);
        init.push_back(f.statement(c + " IS NOT 0"));
        init.push_back(zero(f));
        int first = entry(f, init, 0) + 1;
        std::vector<int> inner;
        if (kind == 3) segments(f, depth + 1, 1 + rng_.below(2), inner);
        std::vector<std::string> tail = simples(f, depth + 1, kind == 3 ? 0 : 1);
        tail.push_back(f.statement("IGNORED IS NOT " + c));
        tail.push_back(f.statement("IGNORED IS + 1"));
        tail.push_back(f.statement(c + " IS NOT IGNORE"));
        tail.push_back(f.statement(rng_.chance(50) ? "IGNORED IS < " + std::to_string(limit)
                                                   : c + " IS < " + std::to_string(limit)));
        int last = entry(f, tail, first);
        for (int k : inner) f.entries[k].to = k + 1 + rng_.below(last - k);
      }
    }
  }

  std::string zero(Function& f) {
    if (f.zero.empty()) f.zero = f.statement("THAT RETURNS 0");
    return f.zero;
  }

  std::string body(Function& f, bool isMain, const std::string& stopper) {
    // Every slot past the parameters, and the accumulator, written first.
    std::vector<std::string> init;
    init.push_back(f.statement("IGNORED IS NOT " + literal()));
    for (int n = f.parameters; n < f.slots(); ++n)
      init.push_back(f.statement("NOT " + std::to_string(n) + " IS NOT " + (n < f.firstScratch() ? "0" : literal())));
    init.push_back(zero(f));
    entry(f, init, 0);
    std::vector<int> forward;
    segments(f, 0, blocks_, forward);
    int end = static_cast<int>(f.entries.size());
    if (isMain) {
      // The last entry always runs: it calls every function once, and a
      // stopper stands among its statements.
      std::vector<std::string> runs = simples(f, 0, 2);
      for (const Callee& c : callable_) {
        std::vector<std::string> more;
        call(f, more, 0, c);
        runs.insert(runs.begin() + rng_.below(static_cast<int>(runs.size()) + 1), more.begin(), more.end());
      }
      if (!stopper.empty())
        runs.insert(runs.begin() + rng_.below(static_cast<int>(runs.size()) + 1), f.statement(stopper, "STOP"));
      for (std::string& extra : simples(f, 0, 1)) runs.push_back(extra);
      runs.push_back(f.statement("SAYING 10 AS CHAR"));
      runs.push_back(zero(f));
      entry(f, runs, 0);
      // Then the rest of the input, to its end (-1).
      std::string slot = "NOT " + std::to_string(f.firstScratch());
      int drain = static_cast<int>(f.entries.size());
      entry(f, {f.statement("READING " + slot), f.statement("SAYING " + slot),
                f.statement(slot + " IS != 4294967295")}, drain);
    }
    for (int k : forward) f.entries[k].to = k + 1 + rng_.below(end - k);
    // A block that yields 0 at the end of the table once more, labels that
    // add no entry, a table that is never run.
    if (!f.plainBlocks.empty() && rng_.chance(40)) {
      for (size_t k = 0; k < f.entries.size(); ++k)
        if (f.entries[k].runs == f.plainBlocks.front()) f.listedAgain.push_back(f.entries[k].label);
    }
    if (rng_.chance(40)) f.listedForNothing = {"S" + std::to_string(rng_.below(f.labels)), "NONE"};
    f.spareTable = rng_.chance(30);
    return f.source();
  }

  Rng rng_;
  int helpers_, blocks_;
  std::vector<Callee> callable_;
};

// A.CPP as standard C++: the windows.h line dropped, and the bare func_X
// entries of each func_ table written &CLASS::func_X. Nothing else changes.
std::string standardCpp(const std::string& acpp) {
  const std::string windows = "#include <windows.h>\r\n";
  EXPECT_EQ(acpp.compare(0, windows.size(), windows), 0);
  std::string out, owner;
  size_t at = acpp.compare(0, windows.size(), windows) == 0 ? windows.size() : 0;
  while (at < acpp.size()) {
    size_t end = acpp.find('\n', at);
    end = end == std::string::npos ? acpp.size() : end + 1;
    std::string line = acpp.substr(at, end - at);
    at = end;
    // "NAME_Function::f* NAME_Function::func_LABEL()" heads a func_ table.
    size_t cls = line.find("_Function::f* ");
    if (cls != std::string::npos && line.find(' ') == cls + 13) owner = line.substr(0, cls) + "_Function";
    const std::string table = "    static f c[] = { ";
    if (!owner.empty() && line.compare(0, table.size(), table) == 0) {
      std::string converted = table;
      for (size_t i = table.size(); i < line.size(); ++i) {
        if (line.compare(i, 5, "func_") == 0 && (line[i - 1] == ' ' || line[i - 1] == ',')) converted += "&" + owner + "::";
        converted += line[i];
      }
      line = converted;
      owner.clear();
    }
    out += line;
  }
  return out;
}

// What the programs read: bytes of every kind, then the end of the input.
const std::string kInput = std::string("Hi!\0\x7f\x80\xff\n", 8) + "some more input";

std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string item = *e;
    // A stack trace (which the sanitizer run asks for) would differ between builds.
    if (item.rfind("UBSAN_OPTIONS=", 0) == 0 || item.rfind("QUENTHAL_", 0) == 0) continue;
    env.push_back(item);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// What one build of a program gave.
struct Built {
  ts::RunResult compile, program;
  std::string acpp;
  size_t compiles = 0;
};

// A QUENTHAL whose host program has the STATINGs of every function that
// has one of their own functions as tables.
const fs::path kTablesExe = QUENTHAL_TABLES_EXE;

// QUENTHAL (or `exe`) on `source` with `settings` in its environment, then
// the program.
Built throughQuenthal(const std::string& source, const std::vector<std::string>& settings, bool count = false,
                      const fs::path& exe = ts::quenthalExe()) {
  ts::ScratchDir dir;
  ts::writeFile(dir / "prog.qnt", ts::utf16le(source));
  std::vector<std::string> env = settings;
  if (count) {
    // The shell itself, with the script as its argument: a script file
    // written while other threads start programs could be held open for
    // writing by one of them when it is run ("Text file busy"). The
    // compiler's environment keeps a launcher's own variables only: those
    // named after it, SH_ for sh.
    env.push_back("QUENTHAL_CXX_LAUNCHER=/bin/sh;-c;echo \"$*\" >> \"$SH_COUNT_FILE\"\nexec \"$@\";count");
    env.push_back("SH_COUNT_FILE=" + (dir / "compiles").string());
  }
  ts::RunSetup setup;
  setup.environment = environmentWith(env);
  Built b;
  b.compile = ts::run(exe, {"prog.qnt"}, dir.path(), setup);
  if (fs::exists(dir / "A.CPP")) b.acpp = ts::readFile(dir / "A.CPP");
  if (count && fs::exists(dir / "compiles")) {
    std::string lines = ts::readFile(dir / "compiles");
    b.compiles = static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
  }
  if (b.compile.status == 0) {
    setup.input = kInput;
    b.program = ts::run(dir / "a", {}, dir.path(), setup);
  }
  return b;
}

// The plain build of an A.CPP, and its run.
Built plainly(const std::string& acpp) {
  ts::ScratchDir dir;
  ts::writeFile(dir / "plain.cpp", standardCpp(acpp));
  ts::RunSetup setup;
  setup.environment = environmentWith({});
  Built b;
  b.acpp = acpp;
  b.compile = ts::run(QUENTHAL_CXX, {"-O0", "-fwrapv", "-w", "-o", "plain", "plain.cpp"}, dir.path(), setup);
  if (b.compile.status == 0) {
    setup.input = kInput;
    b.program = ts::run(dir / "plain", {}, dir.path(), setup);
  }
  return b;
}

// Runs the jobs on a few threads at once: each job starts compilers.
void runAll(const std::vector<std::function<void()>>& jobs) {
  unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs.size();) jobs[j]();
    });
  for (std::thread& t : pool) t.join();
}

const std::vector<std::string> kOneUnit = {"QUENTHAL_UNITS=1"};
const std::vector<std::string> kSplit = {"QUENTHAL_UNITS=3", "QUENTHAL_JOBS=3"};

// QUENTHAL's build as one unit, split, and split with its STATINGs as
// tables, against the plain build of its A.CPP.
struct Comparison {
  std::string name, source;
  Built one, split, plain, tables;
};

Built withTables(const std::string& source) { return throughQuenthal(source, kSplit, false, kTablesExe); }

void buildAll(std::vector<Comparison>& cases) {
  std::vector<std::function<void()>> jobs;
  for (Comparison& c : cases) {
    jobs.push_back([&c] { c.one = throughQuenthal(c.source, kOneUnit); });
    jobs.push_back([&c] { c.split = throughQuenthal(c.source, kSplit); });
    jobs.push_back([&c] { c.tables = withTables(c.source); });
  }
  runAll(jobs);
  jobs.clear();
  for (Comparison& c : cases)
    jobs.push_back([&c] { c.plain = plainly(c.one.acpp); });
  runAll(jobs);
}

void expectSameRun(const Comparison& c) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(c.one.compile.status, 0) << c.one.compile.err << "\n" << c.source;
  ASSERT_EQ(c.plain.compile.status, 0) << c.plain.compile.err;
  EXPECT_EQ(c.split.acpp, c.one.acpp);
  EXPECT_EQ(c.tables.acpp, c.one.acpp);
  for (const Built* b : {&c.one, &c.split, &c.tables}) {
    SCOPED_TRACE(b == &c.one ? "one unit" : b == &c.split ? "split" : "tables");
    EXPECT_EQ(b->compile.status, 0) << b->compile.err;
    EXPECT_EQ(b->program.status, c.plain.program.status) << b->program.err;
    EXPECT_EQ(b->program.out, c.plain.program.out) << c.source;
    EXPECT_EQ(b->program.err, "");
  }
}

TEST(Differential, GeneratedProgramsRunAsTheirACpp) {
  std::vector<Comparison> cases;
  for (uint64_t seed = 1; seed <= 12; ++seed)
    cases.push_back({"seed " + std::to_string(seed), ProgramMaker(seed, 1 + seed % 3, 2 + seed % 3).make(), {}, {}, {}, {}});
  buildAll(cases);
  for (const Comparison& c : cases) {
    expectSameRun(c);
    // A program that printed nothing would show little.
    EXPECT_GT(c.plain.program.out.size(), 20u) << c.name;
  }
}

TEST(Differential, ALargeProgramSplitByItsSize) {
  std::string source = ProgramMaker(99, 6, 8).make();
  ASSERT_GT(std::count(source.begin(), source.end(), '\n'), 400);
  Comparison c{"large", source, {}, {}, {}, {}};
  runAll({[&] { c.one = throughQuenthal(source, kOneUnit); },
          [&] { c.tables = withTables(source); },
          // No unit count given: the program's size alone makes the split.
          [&] { c.split = throughQuenthal(source, {"QUENTHAL_JOBS=3"}, true); }});
  c.plain = plainly(c.one.acpp);
  expectSameRun(c);
  EXPECT_GE(c.split.compiles, 2u) << "the program was not split";
}

// Statements listed in many places, as STATINGs and dispatch entries list
// them: small ones, a text, a CALLING of six arguments, STATINGs that run
// many statements, and a chain of them 40 deep that each run from two
// places, with the values they leave behind printed along the way.
TEST(Differential, StatementsListedInManyPlacesRunAsTheirACpp) {
  std::string chain, all;
  for (int i = 0; i < 40; ++i) {
    std::string next = i + 1 < 40 ? "D" + std::to_string(i + 1) + ", " : "";
    chain += "THE STATEMENT STATING ZERO, SAYACC, " + next + "INC, SAVE IS LABELED D" + std::to_string(i) + ".\n";
    all = "D" + std::to_string(i) + (i ? ", " : "") + all;
  }
  const std::string source =
      "SHOW IS A FUNCTION OF 6 PARAMETERS THAT IMPLEMENTS SB.\n"
      "IT USES 6 LOCAL VARIABLES.\n"
      "THE STATEMENT SAYING NOT 0 IS LABELED P0.\n"
      "THE STATEMENT SAYING NOT 1 IS LABELED P1.\n"
      "THE STATEMENT SAYING NOT 2 IS LABELED P2.\n"
      "THE STATEMENT SAYING NOT 5 IS LABELED P5.\n"
      "THE STATEMENT SAYING 10 AS CHAR IS LABELED NL.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED SZ.\n"
      "THE STATEMENT STATING SZ, NL, P5, P2, P1, P0 IS LABELED SHOWALL.\n"
      "THE STATEMENT GOING FROM SHOWALL TO 1 IS LABELED SE.\n"
      "THE STATEMENT COMING FROM SE IS LABELED SB.\n\n"
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "IT USES 2 LOCAL VARIABLES.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n"
      "THE STATEMENT SAYING \"a\\tb 100% %d größer € 😀\\n\" IS LABELED T.\n"
      "THE STATEMENT SAYING \"once\\x21\" IS LABELED ONCE.\n"
      "THE STATEMENT SAYING IGNORED IS LABELED SAYACC.\n"
      "THE STATEMENT IGNORED IS + 3 IS LABELED INC.\n"
      "THE STATEMENT NOT 1 IS NOT IGNORED IS LABELED SAVE.\n"
      "THE STATEMENT IGNORED IS NOT NOT 1 IS LABELED LOAD.\n"
      "THE STATEMENT CALLING SHOW IGNORED NOT 1 7 NOT 2 IGNORE 4294967295 IS LABELED C.\n"
      "THE STATEMENT STATING ZERO, ONCE, INC IS LABELED SMALL.\n"
      "THE STATEMENT STATING ZERO, C, SAVE, INC, T, INC, SMALL, C, INC, LOAD, T, SMALL IS LABELED BIG.\n" +
      chain +
      "THE STATEMENT STATING ZERO, " + all + " IS LABELED ALL.\n"
      "THE STATEMENT STATING ZERO, BIG, T, SMALL, BIG IS LABELED TWICE.\n"
      "THE STATEMENT GOING FROM TWICE TO 0 IS LABELED E0.\n"
      "THE STATEMENT GOING FROM BIG TO 0 IS LABELED E1.\n"
      "THE STATEMENT GOING FROM SMALL TO 0 IS LABELED E2.\n"
      "THE STATEMENT GOING FROM C TO 0 IS LABELED E3.\n"
      "THE STATEMENT GOING FROM ALL TO 0 IS LABELED E4.\n"
      "THE STATEMENT GOING FROM D30 TO 0 IS LABELED E5.\n"
      "THE STATEMENT GOING FROM TWICE TO 0 IS LABELED E6.\n"
      "THE STATEMENT COMING FROM E6, E5, E4, E3, E2, E1, E0 IS LABELED BODY.\n";
  std::vector<Comparison> cases{{"listed in many places", source, {}, {}, {}, {}}};
  buildAll(cases);
  expectSameRun(cases[0]);
  // Every statement ran, the chain's deepest too.
  EXPECT_NE(cases[0].plain.program.out.find("once!"), std::string::npos);
  EXPECT_GT(cases[0].plain.program.out.size(), 2000u);
}

// Calls of every shape: a chain of seven functions, each saying its
// parameter and calling the next with one more (deeper than the calls that
// go unchecked), and PING and PONG, which call each other down to 0 and
// call the chain at every level; MAIN calls the chain, then PING.
TEST(Differential, ChainsAndCyclesOfCallsRunAsTheirACpp) {
  auto function = [](const std::string& name, const std::string& statements, const std::string& entries) {
    return name + " IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS BODY.\nIT USES 1 LOCAL VARIABLE.\n" +
           statements + entries;
  };
  std::string source;
  for (int k = 0; k < 7; ++k) {
    std::string next = k + 1 < 7 ? "THE STATEMENT CALLING C" + std::to_string(k + 1) + " IGNORED IS LABELED NEXT.\n" : "";
    source += function("C" + std::to_string(k),
                       "THE STATEMENT SAYING NOT 0 IS LABELED SAY.\n"
                       "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOAD.\n"
                       "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n" +
                           next + "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n" +
                           "THE STATEMENT STATING ZERO, " + (next.empty() ? "" : "NEXT, ") +
                           "INC, LOAD, SAY IS LABELED RUN.\n",
                       "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\nTHE STATEMENT COMING FROM E0 IS LABELED BODY.\n");
  }
  for (auto [name, other] : {std::pair{"PING", "PONG"}, std::pair{"PONG", "PING"}})
    source += function(name,
                       std::string("THE STATEMENT SAYING \"") + name + "\" IS LABELED NAME.\n"
                       "THE STATEMENT SAYING NOT 0 IS LABELED SAY.\n"
                       "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOAD.\n"
                       "THE STATEMENT IGNORED IS == 0 IS LABELED ISZERO.\n"
                       "THE STATEMENT STATING ISZERO, LOAD, SAY, NAME IS LABELED TEST.\n"
                       "THE STATEMENT IGNORED IS - 1 IS LABELED DEC.\n"
                       "THE STATEMENT CALLING C0 NOT 0 IS LABELED CHAIN.\n"
                       "THE STATEMENT CALLING " + other + " IGNORED IS LABELED CALL.\n"
                       "THE STATEMENT STATING CALL, DEC, LOAD, CHAIN IS LABELED GO.\n",
                       "THE STATEMENT GOING FROM TEST TO 2 IS LABELED E0.\n"
                       "THE STATEMENT GOING FROM GO TO 2 IS LABELED E1.\n"
                       "THE STATEMENT COMING FROM E1, E0 IS LABELED BODY.\n");
  source +=
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT CALLING C0 5 IS LABELED CHAIN.\n"
      "THE STATEMENT CALLING PING 20 IS LABELED CALL.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n"
      "THE STATEMENT STATING ZERO, CALL, CHAIN IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  std::vector<Comparison> cases{{"chains and cycles", source, {}, {}, {}, {}}};
  buildAll(cases);
  expectSameRun(cases[0]);
  const std::string& out = cases[0].plain.program.out;
  EXPECT_TRUE(out.starts_with("5 6 7 8 9 10 11 PING20 20 21 22 23 24 25 26 PONG19 ")) << out;
  EXPECT_TRUE(out.ends_with("PONG1 1 2 3 4 5 6 7 PING0 ")) << out;
}

// Where a function's STATINGs are tables, each runs as its own function
// would: a chain of STATINGs that each run from two places, with CALLINGs,
// THAT RETURNS and READING inside and their values deciding the jumps, as
// its A.CPP says. And each stops as its own function does, with the same
// output before the same message: STATINGs that reach themselves, directly
// before an item of their own or through another (each frame a level
// deeper, to the calls' depth), and stops in statements that a long STATING
// and a chain run.
TEST(Differential, StatingsAsTablesRunAndStopAsTheirOwnFunctions) {
  const std::string show =
      "SHOW IS A FUNCTION OF 2 PARAMETERS THAT IMPLEMENTS SB.\n"
      "IT USES 1 LOCAL VARIABLE.\n"
      "THE STATEMENT SAYING NOT 0 IS LABELED P0.\n"
      "THE STATEMENT SAYING NOT 1 IS LABELED P1.\n"
      "THE STATEMENT SAYING 10 AS CHAR IS LABELED NL.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED SZ.\n"
      "THE STATEMENT STATING SZ, NL, P1, P0 IS LABELED SHOWALL.\n"
      "THE STATEMENT GOING FROM SHOWALL TO 1 IS LABELED SE.\n"
      "THE STATEMENT COMING FROM SE IS LABELED SB.\n\n"
      "QUIET IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS QB.\n"
      "THE STATEMENT IGNORED IS * NOT 0 IS LABELED Q0.\n"
      "THE STATEMENT GOING FROM Q0 TO 0 IS LABELED QE.\n"
      "THE STATEMENT COMING FROM QE IS LABELED QB.\n\n";
  const std::string head =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "IT USES 2 LOCAL VARIABLES.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n"
      "THE STATEMENT THAT RETURNS 1 IS LABELED ONE.\n"
      "THE STATEMENT READING NOT 1 IS LABELED READ.\n"
      "THE STATEMENT SAYING NOT 1 IS LABELED SAYREAD.\n"
      "THE STATEMENT NOT 1 IS != 4294967295 IS LABELED MORE.\n"
      "THE STATEMENT IGNORED IS + 3 IS LABELED INC.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED COUNT.\n"
      "THE STATEMENT CALLING SHOW IGNORED NOT 1 IS LABELED C.\n"
      "THE STATEMENT CALLING QUIET IGNORED IS LABELED CQ.\n"
      "THE STATEMENT SAYING \"once\" IS LABELED HELLO.\n"
      "THE STATEMENT SAYING 46 AS CHAR IS LABELED DOT.\n"
      "THE STATEMENT SAYING \"skipped\" IS LABELED SKIPPED.\n"
      "THE STATEMENT IGNORED IS NOT 2817 IS LABELED SETBAD.\n"
      "THE STATEMENT SAYING NOTHING IS LABELED READBAD.\n"
      "THE STATEMENT IGNORED IS / 0 IS LABELED DIVZERO.\n";
  // N STATINGs, each run by the one before it and by ALL; `last` what the
  // last of them runs.
  auto chain = [](int n, const std::string& last) {
    std::string links, all;
    for (int i = 0; i < n; ++i) {
      std::string next = i + 1 < n ? "D" + std::to_string(i + 1) : last;
      links += "THE STATEMENT STATING " + std::string(i % 2 ? "ZERO" : "ONE") + ", SAYREAD, " + next +
               ", C, INC, READ IS LABELED D" + std::to_string(i) + ".\n";
      all = "D" + std::to_string(i) + ", " + all;
    }
    return links + "THE STATEMENT STATING " + all + "ZERO IS LABELED ALL.\n";
  };
  auto body = [](const std::vector<std::string>& entries) {
    std::string text, list;
    for (size_t k = 0; k < entries.size(); ++k) {
      text += "THE STATEMENT GOING FROM " + entries[k] + " IS LABELED E" + std::to_string(k) + ".\n";
      list = "E" + std::to_string(k) + (k ? ", " : "") + list;
    }
    return text + "THE STATEMENT COMING FROM " + list + " IS LABELED BODY.\n";
  };
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += ", X";

  // D1 yields 0 and goes on, D0 yields 1 and jumps past SKIPPED; DRAIN
  // reads the rest of the input.
  std::vector<Comparison> cases{
      {"a chain with calls, values and input",
       show + head + chain(30, "DOT") + "THE STATEMENT STATING MORE, SAYREAD, READ IS LABELED DRAIN.\n" +
           body({"D1 TO 5", "D0 TO 3", "SKIPPED TO 5", "ALL TO 0", "DRAIN TO 4"}),
       {}, {}, {}, {}}};
  buildAll(cases);
  expectSameRun(cases[0]);
  EXPECT_EQ(cases[0].plain.program.out.find("skipped"), std::string::npos);
  EXPECT_GT(cases[0].plain.program.out.size(), 2000u);

  struct Stop {
    const char* name;
    std::string statements;
    const char* message;  // the end of the stop's message
  };
  const Stop stops[] = {
      {"a STATING that runs itself before an item of its own",
       "THE STATEMENT STATING COUNT, AGAIN, DOT IS LABELED AGAIN.\n"
       "THE STATEMENT STATING AGAIN, HELLO IS LABELED RUN.\n" + body({"RUN TO 1"}),
       "statement AGAIN of function MAIN runs statement AGAIN: stack overflow: the calls nest too deep\n"},
      {"two STATINGs that state each other, each run from two places",
       "THE STATEMENT STATING BACK, DOT, CQ IS LABELED THERE.\n"
       "THE STATEMENT STATING THERE, COUNT IS LABELED BACK.\n"
       "THE STATEMENT STATING THERE, BACK, HELLO IS LABELED RUN.\n" + body({"RUN TO 1"}),
       "statement CQ of function MAIN calls QUIET: stack overflow: the calls nest too deep\n"},
      {"a stop in a long STATING",
       "THE STATEMENT STATING ZERO, DOT, C IS LABELED X.\n"
       "THE STATEMENT STATING DIVZERO" + thousand + " IS LABELED LONG.\n" + body({"LONG TO 1"}),
       "statement DIVZERO of function MAIN divides 0 by zero\n"},
      {"a stop at the end of a chain",
       chain(20, "READBAD") + "THE STATEMENT STATING ALL, SETBAD IS LABELED RUN.\n" + body({"RUN TO 1"}),
       "statement READBAD of function MAIN uses memory cell 2877, outside 0 to 2816\n"},
  };
  struct Run {
    const Stop* stop;
    Built one, tables;
  };
  std::vector<Run> runs;
  for (const Stop& stop : stops) runs.push_back({&stop, {}, {}});
  std::vector<std::function<void()>> jobs;
  for (Run& r : runs) {
    std::string source = show + head + r.stop->statements;
    jobs.push_back([&r, source] { r.one = throughQuenthal(source, kOneUnit); });
    jobs.push_back([&r, source] { r.tables = withTables(source); });
  }
  runAll(jobs);
  for (const Run& r : runs) {
    SCOPED_TRACE(r.stop->name);
    ASSERT_EQ(r.one.compile.status, 0) << r.one.compile.err;
    ASSERT_EQ(r.tables.compile.status, 0) << r.tables.compile.err;
    EXPECT_EQ(r.one.program.status, 1);
    EXPECT_TRUE(r.one.program.err.ends_with(r.stop->message)) << r.one.program.err;
    EXPECT_EQ(r.tables.program.status, 1);
    EXPECT_EQ(r.tables.program.err, r.one.program.err);
    // Millions of dots where the depth decides: compared whole, told by size.
    EXPECT_TRUE(r.tables.program.out == r.one.program.out)
        << r.tables.program.out.size() << " bytes, not " << r.one.program.out.size();
  }
  // Each frame of the first is one level deeper: the depth of the calls.
  EXPECT_EQ(runs[0].tables.program.out.size(), 4u + 10000000u);
}

// A program that stops at its statement STOP..., and its twin that prints
// a marker there instead.
struct StopCase {
  const char* name;
  const char* stopper;
  const char* functions;  // more functions the stopper needs
};

constexpr const char* kMarker = "@@MARKER@@";

TEST(Differential, StoppingProgramsPrintWhatTheirACppPrintsBeforeTheStop) {
  const char* forever =
      "FOREVER IS A FUNCTION OF 1 PARAMETER THAT IMPLEMENTS BODY.\n"
      "IT USES 2 LOCAL VARIABLES.\n"
      "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED COPY.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n"
      "THE STATEMENT CALLING FOREVER IGNORED IS LABELED AGAIN.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\n"
      "THE STATEMENT STATING ZERO, AGAIN, INC, COPY IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 0 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n\n";
  // Stoppers that set up their own fault: a STATING of statements of the
  // form's function, written here as one form with its helpers.
  const StopCase stops[] = {
      {"memory cell above the top", "STATING READBAD, SETBAD", nullptr},
      {"memory cell below zero", "STATING WRITEBAD, SETNEG", nullptr},
      {"local variable outside the slots", "SAYING NOT 99", nullptr},
      {"local variable at -1", "READING NOT 4294967295", nullptr},
      {"division by zero", "STATING DIVZERO, SETSEVEN", nullptr},
      {"remainder by a zero slot", "STATING REMSLOT, SETZERO, SETSEVEN", nullptr},
      {"INT_MIN / -1", "STATING DIVMINUSONE, SETMIN", nullptr},
      {"INT_MIN % -1", "STATING REMMINUSONE, SETMIN", nullptr},
      {"calls nested too deep", "CALLING FOREVER 1", forever},
      {"a STATING that reaches itself through another", "STATING CYCLEA", nullptr},
  };
  // The helpers the stoppers name, in MAIN.
  const std::string faults =
      "THE STATEMENT IGNORED IS NOT 2817 IS LABELED SETBAD.\n"
      "THE STATEMENT SAYING NOTHING IS LABELED READBAD.\n"
      "THE STATEMENT IGNORED IS NOT 4294967295 IS LABELED SETNEG.\n"
      "THE STATEMENT NOTHING IS NOT 5 IS LABELED WRITEBAD.\n"
      "THE STATEMENT IGNORED IS NOT 7 IS LABELED SETSEVEN.\n"
      "THE STATEMENT IGNORED IS / 0 IS LABELED DIVZERO.\n"
      "THE STATEMENT NOT 2 IS NOT 0 IS LABELED SETZERO.\n"
      "THE STATEMENT IGNORED IS % NOT 2 IS LABELED REMSLOT.\n"
      "THE STATEMENT IGNORED IS NOT 2147483648 IS LABELED SETMIN.\n"
      "THE STATEMENT IGNORED IS / 4294967295 IS LABELED DIVMINUSONE.\n"
      "THE STATEMENT IGNORED IS % 4294967295 IS LABELED REMMINUSONE.\n"
      "THE STATEMENT STATING CYCLEB, SETSEVEN IS LABELED CYCLEA.\n"
      "THE STATEMENT STATING CYCLEA, SETSEVEN IS LABELED CYCLEB.\n";

  struct Run {
    std::string name, source, twin;
    Built one, split, plain, tables;
  };
  std::vector<Run> runs;
  uint64_t seed = 200;
  for (const StopCase& s : stops) {
    std::string functions = s.functions ? s.functions : "";
    auto withFaults = [&](std::string text) {
      size_t main = text.find("MAIN IS A FUNCTION");
      size_t after = text.find('\n', text.find('\n', main) + 1) + 1;
      return text.insert(after, faults);
    };
    runs.push_back({s.name, withFaults(ProgramMaker(seed, 2, 3).make(s.stopper, functions)),
                    withFaults(ProgramMaker(seed, 2, 3).make(std::string("SAYING \"") + kMarker + "\"", functions)),
                    {}, {}, {}, {}});
    ++seed;
  }
  // A jump outside the table: MAIN's last entry jumps when its stopper
  // yields 1; the twin's yields 0 and prints the marker.
  {
    Function main;
    main.name = "MAIN";
    std::string before = main.statement("SAYING \"before the jump\"");
    std::string one = main.statement("THAT RETURNS 1"), zero = main.statement("THAT RETURNS 0");
    std::string marker = main.statement(std::string("SAYING \"") + kMarker + "\"");
    std::string after = main.statement("SAYING \"after the jump\"");
    main.entries.push_back({"E0", main.stating({before, one}), 5});
    main.entries.push_back({"E1", main.stating({after, zero}), 0});
    std::string stopping = main.source();
    main.entries[0].runs = main.stating({before, marker, zero});
    runs.push_back({"jump outside the table", stopping, main.source(), {}, {}, {}, {}});
  }

  std::vector<std::function<void()>> jobs;
  for (Run& r : runs) {
    jobs.push_back([&r] { r.one = throughQuenthal(r.source, kOneUnit); });
    jobs.push_back([&r] { r.split = throughQuenthal(r.source, kSplit); });
    jobs.push_back([&r] { r.tables = withTables(r.source); });
    jobs.push_back([&r] {
      Built twin = throughQuenthal(r.twin, kOneUnit);
      r.plain = twin.compile.status == 0 ? plainly(twin.acpp) : twin;
    });
  }
  runAll(jobs);

  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(r.plain.compile.status, 0) << r.plain.compile.err << "\n" << r.twin;
    ASSERT_EQ(r.plain.program.status, 0) << r.plain.program.err;
    size_t marker = r.plain.program.out.find(kMarker);
    ASSERT_NE(marker, std::string::npos) << "the twin never reaches the stopper";
    std::string before = r.plain.program.out.substr(0, marker);
    for (const Built* b : {&r.one, &r.split, &r.tables}) {
      SCOPED_TRACE(b == &r.one ? "one unit" : b == &r.split ? "split" : "tables");
      ASSERT_EQ(b->compile.status, 0) << b->compile.err << "\n" << r.source;
      EXPECT_EQ(b->program.status, 1);
      EXPECT_EQ(b->program.out, before);
      EXPECT_NE(b->program.err.find("prog.qnt"), std::string::npos) << b->program.err;
      EXPECT_NE(b->program.err.find("runtime error: "), std::string::npos) << b->program.err;
    }
    // The same stop, at the same statement.
    EXPECT_EQ(r.tables.program.err, r.one.program.err);
  }
}

// The language's int at its edges, from values that are known only at run
// time (the -1 that READING gives at the end of the input, and INT_MAX and
// INT_MIN made from it) and from literals: + - * wrap, / and % truncate, a
// comparison sees the wrapped value, READING at the end keeps giving -1;
// and INT_MIN / -1 and INT_MIN % -1 still stop, with their message.
TEST(Differential, ArithmeticWrapsAtTheEdgesOfTheInt) {
  struct Row {
    std::vector<std::string> runs;  // in the order they run; then the value is said
    int expected;
  };
  const int kMin = INT32_MIN, kMax = INT32_MAX;
  // Slot 1 holds -1, slot 2 INT_MAX, slot 3 INT_MIN.
  const Row rows[] = {
      {{"NOT 2 IS + 1"}, kMin},
      {{"NOT 3 IS - 1"}, kMax},
      {{"NOT 3 IS * NOT 1"}, kMin},
      {{"NOT 1 IS * NOT 3"}, kMin},
      {{"NOT 2 IS * NOT 2"}, 1},
      {{"NOT 3 IS * NOT 3"}, 0},
      {{"NOT 2 IS * 65536"}, -65536},
      {{"NOT 3 IS + NOT 3"}, 0},
      {{"NOT 2 IS + NOT 2"}, -2},
      {{"NOT 3 IS - NOT 2"}, 1},
      {{"NOT 2 IS - NOT 3"}, -1},
      {{"NOT 3 IS % 7"}, -2},
      {{"NOT 3 IS % NOT 2"}, -1},
      {{"NOT 2 IS % NOT 3"}, kMax},
      {{"NOT 3 IS / NOT 2"}, -1},
      {{"NOT 3 IS / 2"}, -1073741824},
      {{"NOT 3 IS % 4294967294"}, 0},
      {{"NOT 2 IS / 4294967294"}, -1073741823},
      {{"NOT 1 IS % 2"}, -1},
      {{"NOT 1 IS / 2"}, 0},
      {{"NOT 2 IS + 1", "IGNORED IS < NOT 2"}, 1},
      {{"NOT 3 IS - 1", "IGNORED IS > NOT 3"}, 1},
      {{"NOT 2 IS + 1", "IGNORED IS > 0"}, 0},
      {{"IGNORED IS NOT 2147483647", "IGNORED IS + 1"}, kMin},
      {{"IGNORED IS NOT 2147483648", "IGNORED IS * 4294967295"}, kMin},
      {{"IGNORED IS NOT 65536", "IGNORED IS * 65536"}, 0},
      {{"READING NOT 4", "IGNORED IS NOT NOT 4"}, -1},
  };
  Function main;
  main.name = "MAIN";
  main.parameters = 0;
  main.counters = 0;
  main.scratch = 5;
  std::string zero = main.statement("THAT RETURNS 0");
  // The input read to its end, then the edges made from the -1 it gives.
  main.entries.push_back(
      {"E0", main.stating({main.statement("READING NOT 1"), main.statement("NOT 1 IS != 4294967295")}), 0});
  main.entries.push_back({"E1",
                          main.stating({main.statement("NOT 1 IS * 2147483649"), main.statement("NOT 2 IS NOT IGNORED"),
                                        main.statement("NOT 1 IS * NOT 2"), main.statement("IGNORED IS + NOT 1"),
                                        main.statement("NOT 3 IS NOT IGNORED"), zero}),
                          0});
  std::string expected;
  for (const Row& row : rows) {
    std::vector<std::string> runs;
    for (const std::string& r : row.runs) runs.push_back(main.statement(r));
    runs.push_back(main.statement("SAYING IGNORED"));
    runs.push_back(zero);
    main.entries.push_back({"E" + std::to_string(main.entries.size()), main.stating(runs), 0});
    expected += std::to_string(row.expected) + " ";
  }
  std::vector<Comparison> cases{{"edges", main.source(), {}, {}, {}, {}}};
  buildAll(cases);
  expectSameRun(cases[0]);
  EXPECT_EQ(cases[0].one.program.out, expected);

  struct Stop {
    const char* statement;
    const char* message;
  };
  const Stop stops[] = {
      {"NOT 3 IS / NOT 1", "divides -2147483648 by -1, whose quotient 2147483648 does not fit in an int\n"},
      {"NOT 3 IS % NOT 1",
       "takes the remainder of -2147483648 divided by -1, whose quotient 2147483648 does not fit in an int\n"},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.statement);
    Function stopping = main;
    stopping.text += "THE STATEMENT " + std::string(stop.statement) + " IS LABELED STOP.\n";
    stopping.entries.push_back({"E" + std::to_string(stopping.entries.size()), stopping.stating({"STOP"}), 0});
    for (const std::vector<std::string>& settings : {kOneUnit, kSplit}) {
      Built b = throughQuenthal(stopping.source(), settings);
      ASSERT_EQ(b.compile.status, 0) << b.compile.err;
      EXPECT_EQ(b.program.status, 1);
      EXPECT_EQ(b.program.out, expected);
      EXPECT_TRUE(b.program.err.starts_with("prog.qnt:")) << b.program.err;
      EXPECT_TRUE(b.program.err.ends_with(": runtime error: statement STOP of function MAIN " +
                                          std::string(stop.message)))
          << b.program.err;
    }
  }
}

// Two statements of one function with the same text: the stop must name
// the one that stopped, each with its own place.
TEST(Differential, AStopNamesTheStatementThatStopped) {
  const std::string source =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT IGNORED IS NOT 2817 IS LABELED HIGH.\n"
      "THE STATEMENT SAYING NOTHING IS LABELED SECOND.\n"
      "THE STATEMENT IGNORED IS NOT 1 IS LABELED LOW.\n"
      "THE STATEMENT SAYING NOTHING IS LABELED FIRST.\n"
      "THE STATEMENT STATING SECOND, HIGH, FIRST, LOW IS LABELED RUN.\n"
      "THE STATEMENT GOING FROM RUN TO 0 IS LABELED E0.\n"
      "THE STATEMENT COMING FROM E0 IS LABELED BODY.\n";
  for (const std::vector<std::string>& settings : {kOneUnit, kSplit}) {
    Built b = throughQuenthal(source, settings);
    EXPECT_EQ(b.program.out, "0 ");
    EXPECT_EQ(b.program.err,
              "prog.qnt:3:1: runtime error: statement SECOND of function MAIN uses memory cell 2817, outside 0 to "
              "2816\n");
  }
}

}  // namespace
