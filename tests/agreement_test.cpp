// The analysis and the host compiler agree: random sound programs, and
// programs with one mistake put in, go through QUENTHAL (its compile step
// replaced) and through the host compiler's syntax check of the A.CPP it
// wrote. QUENTHAL tells an error exactly when the compiler rejects A.CPP,
// and where QUENTHAL tells nothing at all the compiler says nothing either.
//
// Mistakes that the compiler lets pass although the program would not do
// what the source says (a function getchar that would replace the C
// library's, a CALLING of the C library's atoi) are errors that this
// comparison cannot show; analysis_test and reserved_names_test hold them.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// Each seed gives one Program: Generator::program() builds a sound one and mutate() may then spoil
// it, so program() must run first to fill in the bodies that mutate() edits. render() turns the
// structures into source text, and check() takes that text through both tools in a directory of
// its own and returns an Outcome. The test makes all programs on one thread, checks them on
// several, and compares the outcomes once all workers have joined. The compiler only checks
// syntax, so a generated program may recurse without end or divide by a variable that is zero.
enum class Kind { Returns, Operator, SayNumber, SayChar, SayText, Calling, Stating, GoingFrom, Reading, ComingFrom };

struct Statement {
  Kind kind = Kind::Returns;
  std::string label;
  std::string body;                 // the text between STATEMENT and IS LABELED
  std::vector<std::string> labels;  // Stating, ComingFrom: the list; GoingFrom: the target
  std::string text;                 // SayText
};

struct Function {
  std::string name;
  int parameters = 0;
  // Counts the parameters too: function() never makes it smaller than `parameters`.
  int locals = 0;
  std::string implementing;
  std::vector<Statement> statements;
};

struct Program {
  std::vector<Function> functions;
  // Stays "none" when the chosen mistake found no statement of its kind, so it tells what was
  // really changed.
  std::string mutation = "none";
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // A number from 0 to n - 1; n must be above 0, so pick() needs a list that is not empty. The
  // plain remainder is used with mt19937, whose sequence the standard fixes, so a seed gives the
  // same program with every standard library.
  int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  template <typename T>
  const T& pick(const std::vector<T>& items) { return items[below(static_cast<int>(items.size()))]; }

  Program program() {
    Program p;
    int helpers = below(3);
    for (int i = 0; i < helpers; ++i) p.functions.push_back(function("F" + std::to_string(i), below(4)));
    // MAIN goes in even when there are no helpers, so the choice of a callee below has at least
    // one function to pick.
    p.functions.push_back(function("MAIN", 0));
    // Calls need every function's parameter count: filled in afterwards.
    for (Function& f : p.functions)
      for (Statement& s : f.statements)
        if (s.kind == Kind::Calling) {
          // Any function may be called, the caller itself and MAIN included.
          const Function& callee = pick(p.functions);
          s.body = "CALLING " + callee.name;
          // The arguments are operands of the caller f, not of the callee, because a "NOT n" among
          // them is numbered by the caller's local variables.
          for (int a = 0; a < callee.parameters; ++a) s.body += " " + operand(f, true);
          // render() does not print the labels of a call; they keep the callee's name for
          // mutate(), which rebuilds the call without its arguments.
          s.labels = {callee.name};
        }
    return p;
  }

  // ANYTHING is the last choice and is drawn only where the operand is merely read; a place that
  // is assigned to passes false and gets one of the first four.
  std::string named(const Function& f, bool readOnly) {
    switch (below(readOnly ? 5 : 4)) {
      case 0: return "IGNORED";
      case 1: return "NOTHING";
      case 2: return "NOT ANYTHING";
      // The number may equal f.locals: with 2 local variables it is 0, 1 or 2. The + 1 also keeps
      // below() from dividing by zero in a function without any.
      case 3: return "NOT " + std::to_string(below(f.locals + 1));
      default: return "ANYTHING";
    }
  }
  std::string operand(const Function& f, bool readOnly) {
    return below(3) == 0 ? std::to_string(below(1000)) : named(f, readOnly);
  }

  std::string text() {
    // No piece starts with a hexadecimal digit, so the piece after "\x41" cannot lengthen that
    // escape.
    static const std::vector<std::string> kPieces = {"ok", " ", "\\n", "%d", "\\\\", "\\x41", "\\101", "\xC3\xA9",
                                                     "\\t", "?", "\\u00e9", "'"};
    std::string t;
    for (int i = below(5); i > 0; --i) t += pick(kPieces);
    return t;
  }

  Function function(const std::string& name, int parameters) {
    Function f;
    f.name = name;
    f.parameters = parameters;
    f.locals = parameters + below(3);
    f.implementing = "BODY";
    int count = 2 + below(6);
    // Labels are shared between functions now and then: "A1" may be in two.
    for (int i = 0; i < count; ++i) {
      Statement s;
      // The index keeps labels apart within one function, with or without the name behind it: "A1"
      // or "A1F0".
      s.label = "A" + std::to_string(i) + (below(2) ? "" : name);
      f.statements.push_back(s);
    }
    // Taken before the G statements and BODY are added, so STATING and GOING FROM name only the A
    // statements and a sound program never refers to its table by mistake.
    std::vector<std::string> runnable;
    for (const Statement& s : f.statements) runnable.push_back(s.label);
    static const std::vector<std::string> kOperators = {"NOT", "+", "-", "*", "/", "%", "<", "<=", ">", ">=", "==", "!="};
    for (Statement& s : f.statements) {
      switch (below(9)) {
        case 0: s.kind = Kind::Returns; s.body = "THAT RETURNS " + operand(f, true); break;
        case 1: {
          s.kind = Kind::Operator;
          std::string op = pick(kOperators);
          std::string right = operand(f, true);
          // operand() can give the number 0, and a constant division by zero may draw a compiler
          // warning, which a sound program must not.
          if ((op == "/" || op == "%") && right == "0") right = "7";
          // With NOT the left side is assigned to, so ANYTHING is kept out of it; the other
          // operators only read it.
          s.body = named(f, op != "NOT") + " IS " + op + " " + right;
          break;
        }
        case 2: s.kind = Kind::SayNumber; s.body = "SAYING " + operand(f, true); break;
        case 3: s.kind = Kind::SayChar; s.body = "SAYING " + operand(f, true) + " AS CHAR"; break;
        case 4: s.kind = Kind::SayText; s.text = text(); break;
        // The body stays empty until program() knows every function's parameter count.
        case 5: s.kind = Kind::Calling; break;
        case 6: {
          s.kind = Kind::Stating;
          for (int i = 1 + below(3); i > 0; --i) s.labels.push_back(pick(runnable));
          break;
        }
        case 7: s.kind = Kind::Reading; s.body = "READING " + named(f, false); break;
        default: s.kind = Kind::Returns; s.body = "THAT RETURNS 0"; break;
      }
    }
    // The table: GOING FROM statements, every one listed, then the body.
    std::vector<std::string> listed;
    for (int i = 1 + below(3); i > 0; --i) {
      Statement g;
      g.kind = Kind::GoingFrom;
      g.label = "G" + std::to_string(i);
      g.labels = {pick(runnable)};
      // The place is drawn from 0 to the size, both included, so the statement may also land
      // behind the last one. The order in `listed` does not depend on it: three of them are listed
      // as G3, G2, G1.
      f.statements.insert(f.statements.begin() + below(static_cast<int>(f.statements.size()) + 1), g);
      listed.push_back(g.label);
    }
    // The entry may equal the number of listed statements: with two listed it is 0, 1 or 2.
    for (Statement& s : f.statements)
      if (s.kind == Kind::GoingFrom) s.body = std::to_string(below(static_cast<int>(listed.size()) + 1));
    Statement body;
    body.kind = Kind::ComingFrom;
    body.label = "BODY";
    body.labels = listed;
    f.statements.push_back(body);
    return f;
  }

  // One mistake, or none; its name tells what a failure is about.
  void mutate(Program& p) {
    Function& f = p.functions[below(static_cast<int>(p.functions.size()))];
    // Null when the function has no statement of that kind; the cases below then leave the program
    // as it is. The pointer goes into f.statements and holds only until that vector changes.
    auto statementOf = [&](Kind kind) -> Statement* {
      std::vector<Statement*> found;
      for (Statement& s : f.statements)
        if (s.kind == kind) found.push_back(&s);
      return found.empty() ? nullptr : found[below(static_cast<int>(found.size()))];
    };
    Statement& any = f.statements[below(static_cast<int>(f.statements.size()))];
    static const std::vector<std::string> kReserved = {"and", "not", "int", "class", "m", "main", "FILE", "EOF",
                                                       "NULL", "stdin", "unix", "linux", "std", "BUFSIZ"};
    // The C library's names that a function overloads, the keywords of later
    // standards and the class members that fail only when called.
    static const std::vector<std::string> kWorking = {"printf", "puts", "select", "qsort", "timeval", "srand",
                                                      "concept", "requires", "consteval", "f", "lv", "execute"};
    switch (below(24)) {
      // 3 of the 24 draws leave the program sound on purpose.
      case 0: case 1: case 2: return;
      case 3:
        if (Statement* s = statementOf(Kind::Stating)) { s->labels[below(static_cast<int>(s->labels.size()))] = "ZZ"; p.mutation = "states an unknown label"; }
        return;
      case 4:
        // The value of a STATING is that of its first label.
        if (Statement* s = statementOf(Kind::Stating)) { s->labels[0] = "BODY"; p.mutation = "states the table"; }
        return;
      case 5:
        if (Statement* s = statementOf(Kind::GoingFrom)) { s->labels = {"ZZ"}; p.mutation = "goes from an unknown label"; }
        return;
      case 6:
        if (Statement* s = statementOf(Kind::GoingFrom)) { s->labels = {"BODY"}; p.mutation = "goes from the table"; }
        return;
      case 7: case 8:
        // The erased statement may be one that nothing refers to, so this mistake need not make an
        // error; both tools must still agree.
        f.statements.erase(f.statements.begin() + below(static_cast<int>(f.statements.size())));
        p.mutation = "drops a statement";
        return;
      case 9:
        if (Statement* s = statementOf(Kind::Calling)) {
          if (below(2)) {
            s->body += " 1";
            p.mutation = "one argument more";
          } else {
            // For a callee without parameters this is the same call as before, and the program
            // stays sound.
            s->body = "CALLING " + s->labels[0];
            p.mutation = "no arguments";
          }
        }
        return;
      case 10:
        if (Statement* s = statementOf(Kind::Calling)) { s->body = "CALLING QQ"; p.mutation = "calls an undeclared function"; }
        return;
      // f lies in the vector that grows here: push_back copies it correctly, but f and `any` may
      // dangle afterwards, so nothing may use them before the return.
      case 11: p.functions.push_back(f); p.mutation = "a function twice"; return;
      case 12:
        if (f.statements.size() > 1) { f.statements[0].label = f.statements[1].label; p.mutation = "a label twice"; }
        return;
      case 13:
        if (below(2)) {
          // Only the declaration is renamed. Calls keep the old name, so even a name that works
          // gives an error when the function is called elsewhere.
          f.name = pick(kReserved);
          p.mutation = "a reserved name";
        } else {
          f.name = pick(kWorking);
          p.mutation = "a name that works";
        }
        return;
      case 14:
        if (Statement* s = statementOf(Kind::SayText)) { s->text += below(2) ? "a\nb" : "a\rb"; p.mutation = "a line break in a text"; }
        return;
      case 15:
        // One or three backslashes: the text can end only in whole pairs of its own, so the total
        // stays odd and the last one escapes the closing quote.
        if (Statement* s = statementOf(Kind::SayText)) { s->text += below(2) ? "\\" : "\\\\\\"; p.mutation = "a trailing backslash"; }
        return;
      case 16:
        if (Statement* s = statementOf(Kind::SayText)) {
          static const std::vector<std::string> kBad = {"\\x", "\\u12", "\\U0001F60", "\\uD800", "\\xg", "\\UFFFFFFFF"};
          // Added at the end, where no later piece can supply the digits that are missing.
          s->text += pick(kBad); p.mutation = "a broken escape";
        }
        return;
      case 17: f.implementing = below(2) ? "ZZ" : f.statements[0].label; p.mutation = "implements no table"; return;
      case 18:
        // A local variable is added where MAIN has none, so that the parameter has a slot. Calls
        // of MAIN still pass no argument.
        for (Function& g : p.functions) if (g.name == "MAIN") { g.parameters = 1; g.locals = std::max(g.locals, 1); }
        p.mutation = "MAIN with a parameter";
        return;
      // 4294967295 is 2^32 - 1, which has the bits of -1 in a 32-bit int. `any` may be of any
      // kind, even the table; as an Operator its body is printed as it stands.
      case 19: any.kind = Kind::Operator; any.body = "IGNORED IS - 4294967295"; any.labels.clear(); p.mutation = "subtracts a wrapped number"; return;
      case 20: any.kind = Kind::Operator; any.body = below(2) ? "ANYTHING IS NOT 3" : "READING ANYTHING"; any.labels.clear(); p.mutation = "assigns to ANYTHING"; return;
      case 21: for (Function& g : p.functions) if (g.name == "MAIN") g.name = "MAIN2"; p.mutation = "no MAIN"; return;
      case 22:
        if (Statement* s = statementOf(Kind::SayText)) {
          // The second text is split in two literals so that this file itself holds no trigraph.
          // "\400" is 256, one more than a byte can hold.
          static const std::vector<std::string> kWarned = {"\\q", "?" "?/", "\\400", "\\x1234", "\\8"};
          s->text += pick(kWarned); p.mutation = "a text the compiler warns about";
        }
        return;
      default:
        if (Statement* s = statementOf(Kind::GoingFrom)) { s->body = "99"; p.mutation = "jumps outside the table"; }
        return;
    }
  }

 private:
  std::mt19937 random_;
};

std::string render(const Program& p) {
  std::string out;
  for (const Function& f : p.functions) {
    out += f.name + " IS A FUNCTION OF " + std::to_string(f.parameters) + " PARAMETERS THAT IMPLEMENTS " +
           f.implementing + ".\nIT USES " + std::to_string(f.locals) + " LOCAL VARIABLES.\n";
    for (const Statement& s : f.statements) {
      std::string body = s.body;
      auto list = [&] {
        std::string l;
        for (const std::string& label : s.labels) l += (l.empty() ? "" : ", ") + label;
        return l;
      };
      // These four kinds get their body here, from the fields that mutate() may have changed; the
      // others print s.body as it is. The text is not escaped, so a line break or a lone backslash
      // put in reaches the source unchanged.
      if (s.kind == Kind::SayText) body = "SAYING \"" + s.text + "\"";
      if (s.kind == Kind::Stating) body = "STATING " + list();
      if (s.kind == Kind::ComingFrom) body = "COMING FROM " + list();
      if (s.kind == Kind::GoingFrom) body = "GOING FROM " + s.labels[0] + " TO " + s.body;
      out += "THE STATEMENT " + body + " IS LABELED " + s.label + ".\n";
    }
  }
  return out;
}

struct Outcome {
  std::string source;
  std::string mutation;
  RunResult quenthal;
  RunResult compiler;
};

Outcome check(const Program& p) {
  Outcome o{render(p), p.mutation, {}, {}};
  ScratchDir dir;
  writeFile(dir / "p.qnt", utf16le(o.source));
  o.quenthal = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"p.qnt"}, dir.path());
  // Without an A.CPP the compiler's result stays as it was initialised, and the test then compares
  // no real verdict.
  if (std::filesystem::exists(dir / "A.CPP")) {
    writeFile(dir / "t.cpp", testing_support::standardCpp(readFile(dir / "A.CPP")));
    o.compiler = testing_support::run(QUENTHAL_CXX, {"-fsyntax-only", "-fwrapv", "-x", "c++", "t.cpp"}, dir.path());
  }
  return o;
}

TEST(Agreement, AnalysisErrorsAreExactlyTheCompilersErrors) {
  constexpr int kPrograms = 300;
  std::vector<Program> programs;
  for (int seed = 1; seed <= kPrograms; ++seed) {
    Generator g(static_cast<unsigned>(seed));
    Program p = g.program();
    g.mutate(p);
    programs.push_back(std::move(p));
  }
  // Sized before the threads start: each writes only the elements whose index it drew, so no lock
  // is needed.
  std::vector<Outcome> outcomes(programs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  // hardware_concurrency() may return 0 when the count is unknown, which gives 2 jobs; 16 cores
  // give 8.
  unsigned jobs = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < jobs; ++w)
    workers.emplace_back([&] {
      // The atomic increment hands out each index once; a worker ends when it draws one past the
      // last program.
      for (size_t i; (i = next++) < programs.size();) outcomes[i] = check(programs[i]);
    });
  for (std::thread& t : workers) t.join();

  int mutated = 0, rejected = 0;
  for (const Outcome& o : outcomes) {
    bool analysisError = o.quenthal.err.find(": error: ") != std::string::npos;
    bool compileError = o.compiler.status != 0;
    mutated += o.mutation != "none";
    rejected += compileError;
    // The exit status must match the messages before they can stand for the verdict, so a mismatch
    // ends the test here, while the comparisons below go on to the next program.
    ASSERT_EQ(o.quenthal.status, analysisError ? 1 : 0) << o.quenthal.err;
    EXPECT_EQ(analysisError, compileError)
        << "mutation: " << o.mutation << "\n--- source:\n" << o.source << "--- quenthal:\n" << o.quenthal.err
        << "--- compiler:\n" << o.compiler.err.substr(0, 3000);
    // Stricter than agreeing on errors: where QUENTHAL is silent, even a compiler warning fails
    // the test.
    if (o.quenthal.err.empty()) {
      EXPECT_EQ(o.compiler.err, "") << "mutation: " << o.mutation << "\n--- source:\n" << o.source;
    }
  }
  // The generator must make both kinds, or the comparison shows nothing.
  EXPECT_GT(rejected, kPrograms / 10);
  // With 300 programs, from 31 to 269 of them must be rejected.
  EXPECT_LT(rejected, kPrograms - kPrograms / 10);
}

}  // namespace
