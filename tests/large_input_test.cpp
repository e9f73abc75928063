// Large and extreme sources, made at run time: each run must end, write the
// A.CPP that the generator defines for it, and keep its memory within a few
// times the size of the source. Nothing may take time that grows faster
// than the input: a quadratic step would not end here in reasonable time.
//
// The A.CPP expected of each is a golden case in tests/cases, the same
// program made small, scaled by the rule the test states (scaled_case.h);
// where the test can make the small program, it shows that the golden
// case's source is that program.

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <optional>

#include <filesystem>

#include "platform/text.h"
#include "scaled_case.h"
#include "test_support.h"

namespace {

using testing_support::caseFile;
using testing_support::lineDiff;
using testing_support::piecesOf;
using testing_support::readFile;
using testing_support::renamed;
using testing_support::reversed;
using testing_support::ScaledCase;
using testing_support::StatementText;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::writeFile;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasureMemory = false;  // the sanitizers' own memory swamps it
#else
constexpr bool kMeasureMemory = true;
#endif

std::u16string u16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// `count` blank units of every kind: the four ASCII blanks and the block
// U+0D00 to U+0D7F.
std::u16string blanks(size_t count) {
  static const std::u16string kinds = [] {
    std::u16string k = u" \t\r\n";
    for (char16_t c = 0x0D00; c <= 0x0D7F; ++c) k += c;
    return k;
  }();
  std::u16string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out += kinds[(i * 7) % kinds.size()];
  return out;
}

// Statement forms by turn, each with the body text it gives.
struct Form {
  const char* source;
  const char* body;
};
constexpr Form kForms[] = {
    {"NOT 1 IS + 7", "_=lv[1]+7"},
    {"SAYING NOT 0 AS CHAR", "putchar(lv[0])"},
    {"THAT RETURNS IGNORED", "_"},
    {"READING NOTHING", "m[_]=getchar()"},
    {"CALLING F 1 NOT 1 ANYTHING", "F(rand(),lv[1],1)"},
    {"STATING A, B", "func_B(),func_A()"},
    {"IGNORED IS <= 42", "_=_<=42"},
    {"SAYING \"a\\n\"", "printf(\"%s\",\"a\\n\")"},
};

constexpr const char16_t* kMainDecl = u"MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n";

struct LargeRun {
  RunResult result;
  std::string acpp;
};

// Runs QUENTHAL (compile step replaced) on the UTF-16 text and checks what
// every run must hold: it ends, tells nothing on standard error unless
// `warnings` says so, and stays within memory.
LargeRun compile(const std::u16string& text, const std::optional<std::string>& warnings = "") {
  ScratchDir dir;
  // The units are written as they stand, after the mark: a source of a
  // hundred megabytes is made once, not copied into bytes first.
  static_assert(std::endian::native == std::endian::little);
  std::string_view units(reinterpret_cast<const char*>(text.data()), 2 * text.size());
  {
    std::ofstream file(dir / "big.qnt", std::ios::binary);
    file << "\xFF\xFE" << units;
    EXPECT_TRUE(file.flush()) << "big.qnt cannot be written";
  }
  const size_t sourceBytes = 2 + units.size();
  LargeRun run;
  run.result = testing_support::run(QUENTHAL_NOCOMPILE_EXE,
                                    {"--peak-memory", (dir / "peak").string(), "big.qnt"}, dir.path());
  // The sources load the parser and the generator and are no sound
  // programs: their errors (an undeclared function, unknown labels) are not
  // looked at here, only that A.CPP is written whole and the warnings, each
  // as "warning: MESSAGE" without its place.
  std::string told, errors;
  size_t errorCount = 0;
  for (size_t at = 0; at < run.result.err.size();) {
    size_t end = run.result.err.find('\n', at);
    std::string_view line = std::string_view(run.result.err).substr(at, end - at);
    at = end == std::string::npos ? run.result.err.size() : end + 1;
    if (!line.starts_with("big.qnt:")) continue;
    if (size_t w = line.find(": warning: "); w != std::string_view::npos)
      told += std::string(line.substr(w + 2)) + "\n";
    else if (line.find(": error: ") != std::string_view::npos && ++errorCount <= 100)
      errors += std::string(line) + "\n";
  }
  EXPECT_EQ(run.result.status, errors.empty() ? 0 : 1) << run.result.err.substr(0, 1000);
  if (warnings) {
    EXPECT_EQ(told, *warnings);
  }
  if (kMeasureMemory) {
    long peakKib = std::stol(readFile(dir / "peak"));
    // Every error is told, so the findings held grow with them: half a
    // KiB each, a message and its place.
    long limitKib = static_cast<long>(4 * sourceBytes / 1024 + errorCount / 2) + 16 * 1024;
    EXPECT_GT(peakKib, 0);
    EXPECT_LT(peakKib, limitKib) << "source of " << sourceBytes << " bytes";
  }
  run.acpp = readFile(dir / "A.CPP");
  return run;
}

// The report line, and the compile step's marker when the program is sound.
std::string reportOf(std::u16string_view rest, bool compiled = false) {
  return "END OF CODE: \"" + platform::toUtf8(rest) + "\"\r\n" + (compiled ? "(compile step)\n" : "");
}

// Holds A.CPP against the golden case NAME, made for the statements
// `small` of its one function, scaled to the statements `large`.
void expectScaled(const std::string& acpp, const std::string& name, const std::vector<StatementText>& small,
                  const std::vector<StatementText>& large) {
  std::string expected = ScaledCase(caseFile(name, ".acpp"), piecesOf(small)).scaled(piecesOf(large));
  EXPECT_TRUE(acpp == expected) << name << ".acpp scaled differs:\n" << lineDiff(expected, acpp);
}

// The golden case NAME holds `program` as its source.
void expectCaseSource(const std::string& name, std::u16string_view program) {
  EXPECT_TRUE(caseFile(name, ".txt") == platform::toUtf8(program)) << name << ".txt is not the test's program";
}

// Statement `i` of the forms by turn: its source with `before` in front and
// `inside` before LABELED, and what A.CPP must show of it.
std::u16string formSource(int i, std::u16string_view before, std::u16string_view inside) {
  return std::u16string(before) + u"THE STATEMENT " + u16(kForms[i % std::size(kForms)].source) + u" IS" +
         std::u16string(inside) + u"LABELED L" + u16(std::to_string(i)) + u".";
}
StatementText formStatement(int i) { return {"L" + std::to_string(i), kForms[i % std::size(kForms)].body}; }

// A program of `count` statements of the forms by turn, one a line; the
// golden case forms_by_turn holds one turn of them.
std::u16string formsProgram(int count, std::vector<StatementText>& statements) {
  std::u16string text = kMainDecl;
  text += u"IT USES 1 LOCAL VARIABLE.";
  for (int i = 0; i < count; ++i) {
    text += formSource(i, u"\n", u" ");
    statements.push_back(formStatement(i));
  }
  return text + u"\n";
}

std::vector<StatementText> oneTurnOfForms() {
  std::vector<StatementText> statements;
  expectCaseSource("forms_by_turn", formsProgram(std::size(kForms), statements));
  return statements;
}

// 64 MiB of source, most of it blank runs of every kind between and inside
// the items; the rest after the last "." is a blank run too. The blanks
// change nothing: A.CPP is forms_by_turn's, scaled to the statements.
TEST(LargeInput, SourceOf64MiB) {
  const std::u16string run = blanks(8192);
  std::u16string text = kMainDecl;
  text += u"IT USES 1 LOCAL VARIABLE.";
  std::vector<StatementText> expected;
  for (int i = 0; text.size() < (size_t{32} << 20); ++i) {
    text += formSource(i, run, run);
    expected.push_back(formStatement(i));
  }
  text += run;
  LargeRun large = compile(text);
  EXPECT_EQ(large.result.out, reportOf(run));
  expectScaled(large.acpp, "forms_by_turn", oneTurnOfForms(), expected);
}

TEST(LargeInput, MillionLabeledStatements) {
  std::vector<StatementText> expected;
  LargeRun run = compile(formsProgram(1'000'000, expected));
  EXPECT_EQ(run.result.out, reportOf(u"\n"));
  expectScaled(run.acpp, "forms_by_turn", oneTurnOfForms(), expected);
}

// A STATING of `labels` labels L0, L1, ..., labeled S.
std::u16string statingProgram(int labels, std::vector<StatementText>& statements) {
  std::u16string list;
  std::vector<std::string> calls;
  for (int i = 0; i < labels; ++i) {
    list += (i ? u", L" : u"L") + u16(std::to_string(i));
    calls.push_back("func_L" + std::to_string(i) + "()");
  }
  statements.push_back({"S", reversed(calls, ",")});
  return kMainDecl + (u"THE STATEMENT STATING " + list + u" IS LABELED S.");
}

// One statement method far larger than the ChunkBuffer: the golden case
// stating_labels, of 3 labels, scaled to 100000.
TEST(LargeInput, StatingOf100kLabels) {
  std::vector<StatementText> small, expected;
  expectCaseSource("stating_labels", statingProgram(3, small));
  LargeRun run = compile(statingProgram(100'000, expected));
  EXPECT_EQ(run.result.out, reportOf(u""));
  expectScaled(run.acpp, "stating_labels", small, expected);
}

// The entries of a table of `labels` labels: every hundredth label borne
// twice, and one more for the target beyond them.
int entriesOf(int labels) { return labels + (labels + 99) / 100; }

// A dispatch table of `labels` labels, with their GoingFrom statements in
// scrambled order; every hundredth label is borne twice, and every
// thousandth listed label by nobody. Label 50001's target lies beyond the
// table.
std::u16string comingFromProgram(int labels, std::vector<StatementText>& statements) {
  const int entries = entriesOf(labels);
  auto target = [&](int k, int copy) { return k == 50'001 ? entries + 1 : (k * 31 + copy) % (entries + 1); };
  std::u16string text = kMainDecl;
  // The statements that the entries run (the labels borne twice are still
  // an error).
  for (int k = 0; k < labels; ++k) {
    text += u"THE STATEMENT THAT RETURNS 0 IS LABELED S" + u16(std::to_string(k)) + u".\n";
    statements.push_back({"S" + std::to_string(k), "0"});
  }
  for (int i = 0; i < labels; ++i) {
    int k = static_cast<int>((int64_t{i} * 7919) % labels);  // a permutation of 0 to labels - 1
    for (int copy = 0; copy < (k % 100 == 0 ? 2 : 1); ++copy) {
      std::string label = "G" + std::to_string(k);
      int t = target(k, copy);
      text += u"THE STATEMENT GOING FROM S" + u16(std::to_string(k)) + u" TO " + u16(std::to_string(t)) +
              u" IS LABELED " + u16(label) + u".\n";
      statements.push_back({label, std::to_string(t)});
    }
  }
  std::u16string list;
  std::vector<std::string> funcs, punks;
  for (int k = 0; k < labels; ++k) {
    std::string label = "G" + std::to_string(k);
    list += (k ? u", " : u"") + u16(label);
    // Entries run from the label listed last; of two bearers, the later
    // parsed comes first.
    std::string func, punk;
    for (int copy = k % 100 == 0 ? 1 : 0; copy >= 0; --copy) {
      func += "func_S" + std::to_string(k) + ",";
      punk += std::to_string(target(k, copy)) + ",";
    }
    if (k % 1000 == 999) list += u", NOBODY" + u16(std::to_string(k));
    funcs.push_back(func);
    punks.push_back(punk);
  }
  statements.push_back({"BODY", "", true, reversed(funcs), reversed(punks)});
  return text + u"THE STATEMENT COMING FROM " + list + u" IS LABELED BODY.";
}

// The table of 100000 labels: the golden case coming_from_entries, of 3
// labels, scaled.
TEST(LargeInput, ComingFromOf100kEntries) {
  const int kLabels = 100'000;
  const int kEntries = entriesOf(kLabels);
  std::vector<StatementText> small, expected;
  expectCaseSource("coming_from_entries", comingFromProgram(3, small));
  std::u16string text = comingFromProgram(kLabels, expected);
  std::string warnings = "warning: in function MAIN, statement G50001 jumps to entry " +
                         std::to_string(kEntries + 1) + " of table BODY, which has " +
                         std::to_string(kEntries) + " entries\n";
  for (int k = 999; k < kLabels; k += 1000)
    warnings += "warning: in function MAIN, table BODY lists NOBODY" + std::to_string(k) +
                ", but no GOING FROM statement of MAIN is labeled NOBODY" + std::to_string(k) +
                "; the table has no entry for it\n";
  LargeRun run = compile(text, warnings);
  EXPECT_EQ(run.result.out, reportOf(u""));
  expectScaled(run.acpp, "coming_from_entries", small, expected);
}

// 10 MiB of text between the quotes: every kind of unit but the quote,
// surrogate pairs and lone surrogates included, written whole: A.CPP is the
// golden case saying_text's, with its text QTEXT replaced by this one's
// UTF-8.
TEST(LargeInput, SayingTextOf10MiB) {
  const std::u16string kPieces[] = {u"plain text ", u"\\n\\t\\ ", u"\r\n\t", u"\u00E9\u20AC", u"\U0001F600",
                                    u"\xD800", u"\xDC00", u"\u0D40", u"\xFFFF"};
  std::u16string said;
  for (size_t i = 0; said.size() < (size_t{5} << 20); ++i) said += kPieces[i % std::size(kPieces)];
  std::u16string text = kMainDecl + (u"THE STATEMENT SAYING \"" + said + u"\" IS LABELED T.");
  std::string source = caseFile("saying_text", ".txt");
  size_t placeholder = source.find("QTEXT");
  ASSERT_NE(placeholder, std::string::npos);
  EXPECT_TRUE(testing_support::utf16(source.substr(0, placeholder)) + said +
                  testing_support::utf16(source.substr(placeholder + 5)) ==
              text);
  // Its line breaks and "\\ " are mistakes, told by the thousand; what is
  // told is tested with the analysis.
  LargeRun run = compile(text, std::nullopt);
  EXPECT_EQ(run.result.out, reportOf(u""));
  std::string expected = renamed(caseFile("saying_text", ".acpp"), {{"QTEXT", platform::toUtf8(said)}});
  EXPECT_TRUE(run.acpp == expected) << lineDiff(expected, run.acpp);
}

// A function name and labels of a million letters and digits: A.CPP is the
// golden case long_identifiers', with its name QNAME and label QLABEL
// replaced by these.
TEST(LargeInput, IdentifierOfMillionLetters) {
  std::string name, label = "L";
  for (size_t i = 0; name.size() < 1'000'000; ++i) name += static_cast<char>((i % 2 ? 'a' : 'A') + i % 26);
  for (size_t i = 0; label.size() < 1'000'000; ++i) label += static_cast<char>(i % 3 ? 'x' : '0' + i % 10);
  const std::vector<std::pair<std::string, std::string>> names = {{"QNAME", name}, {"QLABEL", label}};
  std::u16string text = u16(name) + u" IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS " + u16(label) + u".\n" +
                        u"THE STATEMENT THAT RETURNS 0 IS LABELED " + u16(label) + u".";
  EXPECT_TRUE(renamed(caseFile("long_identifiers", ".txt"), names) == platform::toUtf8(text));
  LargeRun run = compile(text);
  EXPECT_EQ(run.result.out, reportOf(u""));
  std::string expected = renamed(caseFile("long_identifiers", ".acpp"), names);
  EXPECT_TRUE(run.acpp == expected) << lineDiff(expected, run.acpp);
}

// Numbers of 100 digits wrap modulo 2^32 to a signed value, wherever they
// stand; 2^32 divides 10^99, which fixes the values below. The golden case
// numbers_of_100_digits is this program, and shows the values in order.
TEST(LargeInput, NumbersOf100Digits) {
  const std::string zeros90(90, '0');
  struct {
    std::string number;
    const char* value;
  } kNumbers[] = {
      {std::string(100, '9'), "-1"},
      {"1" + std::string(99, '0'), "0"},
      {zeros90 + "4294967296", "0"},
      {zeros90 + "2147483648", "-2147483648"},
      {zeros90 + "4294967303", "7"},
  };
  std::u16string text = u"MAIN IS A FUNCTION OF " + u16(std::string(99, '0') + "0") +
                        u" PARAMETERS THAT IMPLEMENTS BODY.\nIT USES " + u16(zeros90 + "4294967298") +
                        u" LOCAL VARIABLES.\n";
  std::vector<StatementText> expected;
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    std::u16string n = u16(kNumbers[i].number);
    std::string k = std::to_string(i);
    text += u"THE STATEMENT THAT RETURNS " + n + u" IS LABELED R" + u16(k) + u".\n";
    text += u"THE STATEMENT NOT 2 IS % " + n + u" IS LABELED P" + u16(k) + u".\n";
    text += u"THE STATEMENT GOING FROM R" + u16(k) + u" TO " + n + u" IS LABELED G" + u16(k) + u".\n";
    expected.push_back({"R" + k, kNumbers[i].value});
    expected.push_back({"P" + k, std::string("_=lv[2]%") + kNumbers[i].value});
    expected.push_back({"G" + k, kNumbers[i].value});
  }
  expectCaseSource("numbers_of_100_digits", text);
  // No table lists the GOING FROM statements, which are there for their numbers.
  auto unlisted = [](int k) {
    return "warning: in function MAIN, no table lists the GOING FROM statement G" + std::to_string(k) +
           ", so it is never used\n";
  };
  auto byZero = [](int k) {
    return "warning: in function MAIN, statement P" + std::to_string(k) +
           " takes the remainder by zero; the program stops there when it runs\n";
  };
  LargeRun run = compile(text, unlisted(0) + byZero(1) + unlisted(1) + byZero(2) + unlisted(2) + unlisted(3) +
                                   unlisted(4));
  EXPECT_EQ(run.result.out, reportOf(u"\n"));
  expectScaled(run.acpp, "numbers_of_100_digits", expected, expected);
}

// A statement of `nots` "NOT" in a row after a statement that can be read.
std::u16string notsProgram(int nots, std::u16string& rest) {
  std::u16string prefixes;
  for (int i = 0; i < nots; ++i) prefixes += u"NOT ";
  rest = u"\nTHE STATEMENT IGNORED IS " + prefixes + u"1 IS LABELED X.";
  return kMainDecl + (u"THE STATEMENT NOT 0 IS NOT 1 IS LABELED A." + rest);
}

// A statement of 100000 "NOT" in a row, each tried as a local variable and
// given back: the parse stops there and shows the rest. How many there are
// changes nothing in A.CPP: it is the golden case not_prefixes', of 3.
TEST(LargeInput, HundredThousandNotPrefixes) {
  std::u16string rest;
  expectCaseSource("not_prefixes", notsProgram(3, rest));
  // The statement cannot be read: the error points at the word and shows
  // its line around it.
  LargeRun run = compile(notsProgram(100'000, rest));
  EXPECT_EQ(run.result.out, reportOf(rest));
  EXPECT_NE(run.result.err.find("\nbig.qnt:3:34: error: expected ANYTHING or a number after NOT, found NOT\n"),
            std::string::npos);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_LT(run.result.err.size(), 2'000u);
  expectScaled(run.acpp, "not_prefixes", {{"A", "lv[0]=1"}}, {{"A", "lv[0]=1"}});
}

// A CALLING of `count` arguments by turn of the kinds below, labeled C; a
// sixth of them use a slot that does not exist, as `outside` tells.
std::u16string callingProgram(int count, std::vector<StatementText>& statements, std::string& outside) {
  const std::pair<const char16_t*, const char*> kArguments[] = {
      {u"NOTHING", "m[_]"}, {u"IGNORE", "_"}, {u"NOT ANYTHING", "lv[0]"}, {u"NOT 1", "lv[1]"},
      {u"ANYTHING", "rand()"}, {u"0042", "42"}};
  std::u16string arguments;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const auto& argument = kArguments[i % std::size(kArguments)];
    arguments += u" " + std::u16string(argument.first);
    texts.push_back(argument.second);
    if (i % std::size(kArguments) == 3) outside += outside.empty() ? "1" : i + 6 >= count ? " and 1" : ", 1";
  }
  statements.push_back({"C", "F(" + reversed(texts, ",") + ")"});
  return kMainDecl + (u"THE STATEMENT CALLING F" + arguments + u" IS LABELED C.");
}

// 100000 arguments whose words begin alike: each is found only after the
// alternatives before it ("NOT" before "NOTHING", "IGNORED" before
// "IGNORE") have failed and given their units back. One warning line tells
// all that use a slot that does not exist. A.CPP is the golden case
// calling_arguments', of one argument of each kind, scaled.
TEST(LargeInput, CallingWithHundredThousandArguments) {
  std::vector<StatementText> small, expected;
  std::string outside;
  expectCaseSource("calling_arguments", callingProgram(6, small, outside));
  outside.clear();
  std::u16string text = callingProgram(100'000, expected, outside);
  LargeRun run = compile(text, "warning: in function MAIN, statement C uses local variables " + outside +
                                   ", outside its slots 0 to 0\n");
  EXPECT_EQ(run.result.out, reportOf(u""));
  expectScaled(run.acpp, "calling_arguments", small, expected);
}

// A statement with the blank run `b` between its words and after it.
std::u16string blankProgram(const std::u16string& b) {
  return kMainDecl + (u"THE" + b + u"STATEMENT" + b + u"THAT" + b + u"RETURNS" + b + u"7" + b + u"IS" + b +
                      u"LABELED" + b + u"R" + b + u"." + b);
}

// A million blank units between the words of one statement, and as the
// whole of a source. The blanks change nothing in A.CPP: it is the golden
// case blanks_between_words', of one space each.
TEST(LargeInput, MillionBlanks) {
  expectCaseSource("blanks_between_words", blankProgram(u" "));
  std::u16string b = blanks(1'000'000);
  LargeRun run = compile(blankProgram(b));
  EXPECT_EQ(run.result.out, reportOf(b));
  expectScaled(run.acpp, "blanks_between_words", {{"R", "7"}}, {{"R", "7"}});

  run = compile(b);
  EXPECT_EQ(run.result.out, reportOf(b));
}

// A source that cannot be read from its start: its memory is the source's
// units and the report line that shows them (one byte in UTF-8 for a line
// feed or a letter, three for a CJK character), with no table of its lines
// and no second copy of the report; the stop warning shows the line around
// its column.
TEST(LargeInput, UnreadSourceCostsItsSizeAndItsReport) {
  if (!kMeasureMemory) GTEST_SKIP() << "the sanitizers' own memory swamps it";
  constexpr size_t kUnits = 8 * 1024 * 1024;
  struct Case {
    const char* name;
    char16_t unit;
    size_t reportBytes;  // per unit
  };
  for (const Case& c : {Case{"line feeds", u'\n', 1}, Case{"letters", u'x', 1}, Case{"CJK", u'\u4E00', 3}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string bytes = "\xFF\xFE";
    for (size_t i = 0; i < kUnits; ++i) bytes += {static_cast<char>(c.unit & 0xFF), static_cast<char>(c.unit >> 8)};
    writeFile(dir / "big.qnt", bytes);
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE,
                                       {"--peak-memory", (dir / "peak").string(), "big.qnt"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.err.size(), 4000u);
    long peakKib = std::stol(readFile(dir / "peak"));
    long limitKib = static_cast<long>((bytes.size() + kUnits * c.reportBytes) / 1024) + 24 * 1024;
    EXPECT_LT(peakKib, limitKib);
  }
}

// Sources whose messages could cost far more than their size, each made
// large enough that a step quadratic in it would not end (a million-letter
// pair of names: 10^12 cells of edit distance) or would need gigabytes (a
// table of 400 million entries under a limit of 512 MB). Each must tell its
// message at once, within the memory of its size, and in a few megabytes
// however many errors it holds.
TEST(LargeInput, MessagesCostTheirSource) {
  const std::u16string head = std::u16string(kMainDecl) + u"THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n";
  const std::u16string million(1'000'000, u'A');
  auto repeated = [](std::u16string_view piece, size_t times) {
    std::u16string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  std::u16string listed = u"G";
  for (int i = 1; i < 20'000; ++i) listed += u", G";
  struct Case {
    const char* name;
    std::u16string source;
    std::string told;  // in the messages on standard error
  };
  const Case cases[] = {
      // A label of a million letters, one letter away from the one borne.
      {"long names", head + u"THE STATEMENT STATING " + million + u" IS LABELED S.\n" +
                         u"THE STATEMENT THAT RETURNS 0 IS LABELED " + million.substr(1) + u"B.\n",
       ": note: did you mean AAAA"},
      // 20,000 GOING FROM statements of one label, listed 20,000 times.
      {"table of 400 million entries", std::u16string(kMainDecl) + u"THE STATEMENT THAT RETURNS 0 IS LABELED R.\n" +
                                           repeated(u"THE STATEMENT GOING FROM R TO 0 IS LABELED G.\n", 20'000) +
                                           u"THE STATEMENT COMING FROM " + listed + u" IS LABELED BODY.\n",
       ": error: in function MAIN, table BODY has 400,000,000 entries, past the limit of 1,000,000\n"},
      // A statement with no "." behind it, then a million blank lines.
      {"blank lines after an item", head + u"THE STATEMENT SAYING 1 IS LABELED X" + std::u16string(1'000'000, u'\n') +
                                        u"Y",
       ": error: expected . after X, found Y\n"},
      // Items with no "." left, one a line, and many on one line.
      {"items with no full stop", head + repeated(u"THE STATEMENT WRONG\n", 200'000),
       ": error: expected a statement after STATEMENT, found WRONG\n"},
      {"items on one line", head + repeated(u"WRONG.", 200'000), ": error: expected IS after WRONG, found .\n"},
      // 150,000 labels that no statement bears, on one line: 1,000 are told.
      {"errors past the cap", head + u"THE STATEMENT STATING L" + repeated(u",L", 149'999) + u" IS LABELED S.\n",
       "big.qnt: note: 149,000 errors more not shown, after the first 1,000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string bytes = "\xFF\xFE";
    for (char16_t u : c.source) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    writeFile(dir / "big.qnt", bytes);
    std::vector<std::string> args = {"--peak-memory", (dir / "peak").string(), "big.qnt"};
    if (kMeasureMemory) args.insert(args.begin(), {"--memory-limit", std::to_string(size_t{512} << 20)});
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err.substr(0, 2000);
    // At most 1,000 errors, each with its line cut to 1,000 characters.
    EXPECT_LT(r.err.size(), size_t{4} << 20);
    EXPECT_EQ(r.out.find("not enough memory"), std::string::npos) << r.out.substr(0, 2000);
    if (kMeasureMemory) {
      long peakKib = std::stol(readFile(dir / "peak"));
      EXPECT_LT(peakKib, static_cast<long>(8 * bytes.size() / 1024) + 32 * 1024);
    }
  }
}

}  // namespace

// Memory that runs out is told, whether it is the load's buffer (a read
// failure) or the model (no crash either way). The limits lie on either side
// of what the load needs: the source's size and the program's own mappings.
TEST(LargeInput, MemoryRunningOutIsTold) {
  if (!kMeasureMemory) GTEST_SKIP() << "the sanitizers need more address space than any limit";
  std::u16string text = kMainDecl;
  for (int i = 0; text.size() < (size_t{10} << 20); ++i)  // 20 MiB
    text += u"THE STATEMENT SAYING 0 IS LABELED L" + u16(std::to_string(i % 100)) + u".\n";
  ScratchDir dir;
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  writeFile(dir / "big.qnt", bytes);
  struct {
    size_t limit;
    const char* out;
  } kCases[] = {
      {bytes.size(), "ERROR 12, unable to read file 'big.qnt'\n"},
      {bytes.size() * 5 / 2 + (size_t{5} << 20), "ERROR 12, not enough memory\n"},
  };
  for (const auto& c : kCases) {
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"--memory-limit", std::to_string(c.limit), "big.qnt"},
                                       dir.path());
    EXPECT_TRUE(r.out.ends_with(c.out)) << r.out << "limit " << c.limit;
    EXPECT_EQ(r.status, 1);
  }
}
