#include "cl/cl_translate.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "build_config.h"
#include "cl/cl_build.h"
#include "codegen/templates.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/process.h"

extern char** environ;

namespace clstep {
namespace {

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

namespace t = codegen::templates;
using std::string_view;

// The lines that the translation changes are recognised by the very
// templates that write them, so that a change of template cannot leave the
// translation behind unnoticed.
constexpr string_view kTemplateLineEnd = "\r\n";
constexpr string_view kHole = "%ls";

constexpr size_t countOf(string_view text, string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != string_view::npos; at = text.find(piece, at + piece.size()))
    ++count;
  return count;
}

// The line of `text` that holds position `at`, without its line end.
constexpr string_view lineAround(string_view text, size_t at) {
  size_t start = text.rfind(kTemplateLineEnd, at);
  start = start == string_view::npos ? 0 : start + kTemplateLineEnd.size();
  return text.substr(start, text.find(kTemplateLineEnd, at) - start);
}

// Piece `n` (from 0) of `text` cut at `separator`.
constexpr string_view pieceOf(string_view text, string_view separator, size_t n) {
  for (; n > 0; --n) {
    size_t at = text.find(separator);
    if (at == string_view::npos) return {};
    text.remove_prefix(at + separator.size());
  }
  return text.substr(0, text.find(separator));
}

static_assert(t::kHeader.find("<windows.h>") != string_view::npos, "the header includes <windows.h>");
constexpr string_view kJumpDeclaration =
    "extern \"C\" [[noreturn]] void quenthal_bad_jump(const char* site, int entry);";
constexpr string_view kWindowsInclude = lineAround(t::kHeader, t::kHeader.find("<windows.h>"));
static_assert(kWindowsInclude.starts_with("#include") && kWindowsInclude.ends_with("<windows.h>"),
              "the header includes <windows.h> on a line of its own");

// A func_ table is its head line "NAME_Function::f* NAME_Function::func_LABEL()",
// a line "{", then the line of entries "func_X,".
static_assert(countOf(t::kFuncTableHead, kTemplateLineEnd) == 2, "the entries follow on the third line");
constexpr string_view kTableHead = pieceOf(t::kFuncTableHead, kTemplateLineEnd, 0);
constexpr string_view kTableOpen = pieceOf(t::kFuncTableHead, kTemplateLineEnd, 1);
constexpr string_view kTableLineStart = pieceOf(t::kFuncTableHead, kTemplateLineEnd, 2);
static_assert(countOf(kTableHead, kHole) == 3 && pieceOf(kTableHead, kHole, 0).empty(),
              "the table head is NAME, the class part, NAME again and the label");
constexpr string_view kTableHeadMiddle = pieceOf(kTableHead, kHole, 1);
constexpr string_view kTableHeadMethod = pieceOf(kTableHead, kHole, 2);
constexpr string_view kTableHeadEnd = pieceOf(kTableHead, kHole, 3);
constexpr string_view kClassSuffix = kTableHeadMiddle.substr(0, kTableHeadMiddle.find("::"));
static_assert(pieceOf(pieceOf(t::kClassHead, kTemplateLineEnd, 0), kHole, 1) == kClassSuffix,
              "the table head names the function's class");
static_assert(kTableHeadMethod.starts_with(kClassSuffix), "the table is a member of that class");
constexpr string_view kEntry = pieceOf(t::kFuncTableEntry, kHole, 0);
static_assert(!kEntry.empty() && countOf(t::kFuncTableEntry, kHole) == 1, "an entry is a member's name");

// A punk_ table: "int* NAME_Function::punk_LABEL()", "{", then its numbers.
static_assert(countOf(t::kPunkTableHead, kTemplateLineEnd) == 2, "the numbers follow on the third line");
constexpr string_view kPunkHead = pieceOf(t::kPunkTableHead, kTemplateLineEnd, 0);
constexpr string_view kPunkHeadStart = pieceOf(kPunkHead, kHole, 0);
constexpr string_view kPunkHeadMiddle = pieceOf(kPunkHead, kHole, 1);
constexpr string_view kPunkHeadEnd = pieceOf(kPunkHead, kHole, 2);
constexpr string_view kPunkLineStart = pieceOf(t::kPunkTableHead, kTemplateLineEnd, 2);
static_assert(pieceOf(t::kPunkTableHead, kTemplateLineEnd, 1) == kTableOpen, "both tables open alike");
static_assert(string_view(t::kPunkTableEntry) == "%d,", "a number and a comma per entry");

// The class's member "int* punk_LABEL();" and the dispatch loop's jump
// "i = punk_LABEL()[i];".
constexpr string_view kPunkMember = pieceOf(t::kTableMembers, kTemplateLineEnd, 1);
constexpr string_view kPunkMemberStart = pieceOf(kPunkMember, kHole, 0);
constexpr string_view kPunkMemberEnd = pieceOf(kPunkMember, kHole, 1);
constexpr string_view kJumpLine = lineAround(t::kDispatchLoop, string_view(t::kDispatchLoop).find("punk_"));
constexpr string_view kJumpStart = pieceOf(kJumpLine, kHole, 0);
constexpr string_view kJumpEnd = pieceOf(kJumpLine, kHole, 1);
static_assert(kPunkMemberStart.ends_with("punk_") && kJumpStart.ends_with("punk_") &&
                  kPunkHeadMiddle.ends_with("punk_"),
              "the jump, the member and the table head name punk_LABEL");
constexpr string_view kPunkPrefix = "punk_";

// A statement method: "int NAME_Function::func_LABEL()", "{", maybe a cheer
// line, then "    return BODY;".
constexpr string_view kMethodHead = pieceOf(t::kMethodHead, kTemplateLineEnd, 0);
constexpr string_view kMethodHeadStart = pieceOf(kMethodHead, kHole, 0);
constexpr string_view kMethodHeadMiddle = pieceOf(kMethodHead, kHole, 1);
constexpr string_view kMethodHeadEnd = pieceOf(kMethodHead, kHole, 2);
static_assert(kMethodHeadMiddle.starts_with(kClassSuffix), "a method is a member of its class");
constexpr string_view kReturn = t::kReturn;
constexpr string_view kIndent = kReturn.substr(0, kReturn.find_first_not_of(' '));
constexpr string_view kReturnWord = kReturn.substr(kIndent.size());
constexpr string_view kBodyEnd = pieceOf(t::kMethodEnd, kTemplateLineEnd, 0);
// The body of an operator statement: "_=", the left operand, the operator.
constexpr string_view kIntoAccumulator = t::kIntoAccumulator;
constexpr string_view kStatingCall = pieceOf(t::kStatingCall, kHole, 0);
constexpr string_view kStatingCallEnd = pieceOf(t::kStatingCall, kHole, 1);
static_assert(kStatingCall == kEntry, "a STATING calls the members that the tables hold");

// A STATING this long is handed over as a sequence of statements: the host
// compiler's parser nests a comma expression once per comma, and a million
// of them exhaust it.
constexpr size_t kLongStating = 4096;
// Its calls go in groups, each a function of its own: in one function, a
// million calls still exhaust the optimiser, which walks a chain of them.
constexpr size_t kCallsPerGroup = 1000;
constexpr string_view kGroupStart = "[this]() __attribute__((noinline)) {";
constexpr string_view kGroupEnd = "}();";

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// "START NAME MIDDLE LABEL END" gives NAME and LABEL, names without '_'.
bool splitHead(string_view line, string_view start, string_view middle, string_view end, string_view& name,
               string_view& label) {
  if (!line.starts_with(start) || !line.ends_with(end)) return false;
  line.remove_prefix(start.size());
  line.remove_suffix(end.size());
  size_t at = line.find(middle);
  if (at == string_view::npos || at == 0 || at + middle.size() == line.size()) return false;
  name = line.substr(0, at);
  label = line.substr(at + middle.size());
  return std::all_of(name.begin(), name.end(), isNameChar) && std::all_of(label.begin(), label.end(), isNameChar);
}

// "NAME_Function::f* NAME_Function::func_LABEL()" gives NAME_Function and LABEL.
bool funcTableHead(string_view line, string_view& cls, string_view& label) {
  size_t middle = line.find(kTableHeadMiddle);
  if (middle == string_view::npos) return false;
  string_view name = line.substr(0, middle);
  string_view rest = line.substr(middle + kTableHeadMiddle.size());
  if (!rest.starts_with(name) || !rest.substr(name.size()).starts_with(kTableHeadMethod) ||
      !rest.ends_with(kTableHeadEnd))
    return false;
  rest.remove_prefix(name.size() + kTableHeadMethod.size());
  rest.remove_suffix(kTableHeadEnd.size());
  cls = line.substr(0, middle + kClassSuffix.size());
  label = rest;
  return true;
}

// Quoted for a C++ string literal.
void appendQuoted(std::string& out, string_view text) {
  out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char octal[5] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                       static_cast<char>('0' + (u & 7)), 0};
      out += octal;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The map quenthal writes beside A.CPP, read one record at a time in
// A.CPP's order (see codegen/site_map.h):
//   S KIND LINE COLUMN SLOTS FUNCTION LABEL   a statement that may fail
//   T COUNT FUNCTION LABEL                    a dispatch table, then COUNT
//   E LINE COLUMN LABEL                       entries: their GOING FROM
struct SiteMap {
  std::FILE* file = nullptr;
  std::string sourceName;
  std::string record;  // the next record, without its line end
  bool has = false;

  bool open(std::FILE* from) {
    file = from;
    std::string head;
    if (!readLine(head) || head != "QUENTHAL-SITES 1" || !readLine(sourceName)) {
      file = nullptr;
      return false;
    }
    std::string name;
    for (size_t i = 0; i < sourceName.size(); ++i) {
      if (sourceName[i] == '\\' && i + 1 < sourceName.size()) {
        ++i;
        name += sourceName[i] == 'n' ? '\n' : sourceName[i];
      } else {
        name += sourceName[i];
      }
    }
    sourceName = name;
    advance();
    return true;
  }
  bool readLine(std::string& line) {
    line.clear();
    if (file == nullptr) return false;
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n') line += static_cast<char>(c);
    return c != EOF || !line.empty();
  }
  void advance() { has = readLine(record); }
  // The fields of the next record, split at blanks.
  std::vector<string_view> fields() const {
    std::vector<string_view> out;
    string_view rest = record;
    while (!rest.empty()) {
      size_t at = rest.find(' ');
      out.push_back(rest.substr(0, at));
      if (at == string_view::npos) break;
      rest.remove_prefix(at + 1);
    }
    return out;
  }
};

}  // namespace

struct Translator::State {
  std::string fileName;
  Sink sink;
  SiteMap map;
  bool mapped = false;

  std::string carry;    // the line not yet complete
  std::string out;      // handed to the sink in large blocks
  std::string sites;    // "ALINE LINE COLUMN KIND SLOTS FUNCTION LABEL\n"
  std::string jumps;    // the definitions of the checked jumps
  uint32_t lineNumber = 0;

  // A func_ or punk_ table is its head, a line "{", then the entries.
  std::string funcClass, funcLabel, punkFunction, punkLabel;
  int linesIntoTable = 0;
  bool punkTable = false;
  size_t lastTableEntries = 0;
  std::string lastTableClass, lastTableLabel;

  // A statement method, until its body line.
  std::string methodFunction, methodLabel, methodSite;
  int linesIntoMethod = 0;

  void emit(string_view text) {
    out += text;
    if (out.size() >= (1u << 20)) {
      sink(out);
      out.clear();
    }
  }
  void line(string_view text, string_view ending);
  void tableEntries(string_view text);
  void punkEntries(string_view text);
  void body(string_view text);
  void finish();
};

Translator::Translator(std::string_view fileName, std::FILE* siteMap, Sink sink) : state_(new State) {
  state_->fileName = fileName;
  state_->sink = std::move(sink);
  if (siteMap != nullptr) state_->mapped = state_->map.open(siteMap);
  std::string directive = "#line 1 ";
  appendQuoted(directive, fileName);
  directive += '\n';
  state_->emit(directive);
}

Translator::~Translator() { delete state_; }

void Translator::feed(std::string_view block) {
  State& s = *state_;
  while (!block.empty()) {
    size_t end = block.find('\n');
    if (end == string_view::npos) {
      s.carry += block;
      return;
    }
    string_view text = block.substr(0, end);
    if (!s.carry.empty()) {
      s.carry += text;
      text = s.carry;
    }
    string_view ending = "\n";
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
      ending = "\r\n";
    }
    s.line(text, ending);
    s.carry.clear();
    block.remove_prefix(end + 1);
  }
}

void Translator::finish() { state_->finish(); }

void Translator::State::line(string_view text, string_view ending) {
  ++lineNumber;
  string_view name, label;
  int tableLine = linesIntoTable;
  linesIntoTable = 0;
  if (linesIntoMethod > 0 && ++linesIntoMethod > 4) linesIntoMethod = 0;

  if (tableLine == 2 && !punkTable && text.starts_with(kTableLineStart)) {
    tableEntries(text);
  } else if (tableLine == 2 && punkTable && text.starts_with(kPunkLineStart)) {
    emit(text);
    punkEntries(text);
  } else if (text == kWindowsInclude) {
    // In its place, on its line, what every unit needs for the checked
    // jumps, however the text is cut into units.
    emit(kJumpDeclaration);
  } else if (tableLine == 1 && text == kTableOpen) {
    emit(text);
    linesIntoTable = 2;
  } else if (linesIntoMethod > 0 && text.starts_with(kReturn)) {
    body(text);
    linesIntoMethod = 0;
  } else if (text.starts_with(kJumpStart) && text.ends_with(kJumpEnd) &&
             text.size() > kJumpStart.size() + kJumpEnd.size()) {
    // The jump goes through jump_LABEL, which the trailer defines with the
    // table's size once that is known.
    string_view table = text.substr(kJumpStart.size(), text.size() - kJumpStart.size() - kJumpEnd.size());
    emit(kJumpStart.substr(0, kJumpStart.size() - kPunkPrefix.size()));
    emit("jump_");
    emit(table);
    emit("(i);");
  } else if (text.starts_with(kPunkMemberStart) && text.ends_with(kPunkMemberEnd)) {
    emit(text);
    emit(" int jump_");
    emit(text.substr(kPunkMemberStart.size(), text.size() - kPunkMemberStart.size() - kPunkMemberEnd.size()));
    emit("(int);");
  } else {
    emit(text);
    if (funcTableHead(text, name, label)) {
      funcClass = name;
      lastTableLabel = label;
      linesIntoTable = 1;
      punkTable = false;
    } else if (splitHead(text, kPunkHeadStart, kPunkHeadMiddle, kPunkHeadEnd, name, label)) {
      punkFunction = name;
      punkLabel = label;
      linesIntoTable = 1;
      punkTable = true;
    } else if (splitHead(text, kMethodHeadStart, kMethodHeadMiddle, kMethodHeadEnd, name, label)) {
      methodFunction = name;
      methodLabel = label;
      linesIntoMethod = 1;
      methodSite.clear();
      if (!mapped) {
        methodSite = "0 0 ? 0 ";
      } else if (map.has) {
        std::vector<string_view> f = map.fields();
        if (f.size() == 7 && f[0] == "S" && f[5] == name && f[6] == label) {
          methodSite = std::string(f[2]) + ' ' + std::string(f[3]) + ' ' + std::string(f[1]) + ' ' +
                       std::string(f[4]) + ' ';
          map.advance();
        }
      }
    }
  }
  emit(ending);
}

void Translator::State::tableEntries(string_view text) {
  emit(kTableLineStart);
  string_view entries = text.substr(kTableLineStart.size());
  size_t count = 0;
  for (size_t at; (at = entries.find(kEntry)) != string_view::npos; ++count) {
    emit(entries.substr(0, at));
    emit("&");
    emit(funcClass);
    emit("::");
    emit(kEntry);
    entries.remove_prefix(at + kEntry.size());
  }
  emit(entries);
  lastTableEntries = count;
  lastTableClass = funcClass;
}

// The numbers of a punk_ table: where one leads outside 0 to the table's
// size, jump_LABEL checks every jump; else it is the plain look-up.
void Translator::State::punkEntries(string_view text) {
  string_view rest = text.substr(kPunkLineStart.size());
  std::string cls = punkFunction + std::string(kClassSuffix);
  // The func_ table of the same label, just before, gives the size.
  bool sized = lastTableClass == cls && lastTableLabel == punkLabel;
  long long size = static_cast<long long>(lastTableEntries);
  std::vector<std::pair<long long, long long>> bad;  // entry, number
  long long entry = 0;
  while (true) {
    size_t comma = rest.find(',');
    if (comma == string_view::npos) break;
    long long value = 0;
    string_view number = rest.substr(0, comma);
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size()) {
      bad.clear();
      sized = false;
      break;
    }
    if (value < 0 || value > size) bad.emplace_back(entry, value);
    rest.remove_prefix(comma + 1);
    ++entry;
  }
  if (entry != size || !rest.starts_with("0") ) sized = false;

  // The map's record of this table, with the GOING FROM of each entry.
  std::vector<std::string> places(bad.size());
  if (mapped && map.has) {
    std::vector<string_view> f = map.fields();
    long long count = -1;
    if (f.size() == 4 && f[0] == "T" && f[2] == punkFunction && f[3] == punkLabel) {
      std::from_chars(f[1].data(), f[1].data() + f[1].size(), count);
      map.advance();
    }
    size_t next = 0;
    for (long long i = 0; i < count && map.has; ++i) {
      std::vector<string_view> e = map.fields();
      if (e.size() != 4 || e[0] != "E") break;
      if (next < bad.size() && bad[next].first == i)
        places[next++] = std::string(e[1]) + ' ' + std::string(e[2]) + ' ' + std::string(e[3]);
      map.advance();
    }
  }

  jumps += "int " + cls + "::jump_" + punkLabel + "(int i){";
  if (!sized || bad.empty()) {
    jumps += "return punk_" + punkLabel + "()[i];}\n";
    return;
  }
  // "FUNCTION TABLE SIZE ALINE" and for each entry that leads outside
  // "ENTRY NUMBER LINE COLUMN LABEL" (LINE 0: no source place known).
  std::string site = punkFunction + ' ' + punkLabel + ' ' + std::to_string(size) + ' ' +
                     std::to_string(lineNumber) + '\n';
  for (size_t i = 0; i < bad.size(); ++i)
    site += std::to_string(bad[i].first) + ' ' + std::to_string(bad[i].second) + ' ' +
            (places[i].empty() ? std::string("0 0 ?") : places[i]) + '\n';
  jumps += "int to=punk_" + punkLabel + "()[i];if(static_cast<unsigned>(to)>" + std::to_string(size) +
           "u)quenthal_bad_jump(";
  appendQuoted(jumps, site);
  jumps += ",i);return to;}\n";
}

// A method's body line: its site, and the two forms that the host compiler
// would read otherwise than meant.
void Translator::State::body(string_view text) {
  if (!methodSite.empty()) {
    sites += std::to_string(lineNumber) + ' ' + methodSite + methodFunction + ' ' + methodLabel + '\n';
  }
  string_view rest = text.substr(kReturn.size());
  // "_=X--N": X - (-N), not X-- N.
  if (rest.starts_with(kIntoAccumulator)) {
    string_view operand = rest.substr(kIntoAccumulator.size());
    size_t length = 0;
    if (operand.starts_with(t::kAccumulator)) {
      length = t::kAccumulator.size();
    } else if (operand.starts_with(t::kMemory)) {
      length = t::kMemory.size();
    } else if (operand.starts_with(t::kRandom)) {
      length = t::kRandom.size();
    } else if (operand.starts_with("lv[")) {
      length = operand.find(']');
      length = length == string_view::npos ? 0 : length + 1;
    }
    if (length > 0 && operand.substr(length).starts_with("--")) {
      size_t cut = kReturn.size() + kIntoAccumulator.size() + length + 1;
      emit(text.substr(0, cut));
      emit(" ");
      emit(text.substr(cut));
      return;
    }
  }
  // "func_A(),...,func_Y(),func_Z();" as "[this]() ... {func_A();...func_Y();}();return func_Z();",
  // in the same order, with the same value.
  if (text.size() > kLongStating && rest.starts_with(kStatingCall) && text.ends_with(kBodyEnd)) {
    string_view calls = rest.substr(0, rest.size() - kBodyEnd.size());
    bool stating = true;
    size_t items = 0;
    for (size_t at = 0; stating && at < calls.size(); ++items) {
      size_t end = calls.find(kStatingCallEnd, at);
      stating = calls.substr(at).starts_with(kStatingCall) && end != string_view::npos &&
                std::all_of(calls.begin() + static_cast<ptrdiff_t>(at + kStatingCall.size()),
                            calls.begin() + static_cast<ptrdiff_t>(end), isNameChar);
      at = end + kStatingCallEnd.size();
      if (stating && at < calls.size()) stating = calls[at++] == ',';
    }
    if (stating && items > 1) {
      size_t last = calls.rfind(',');
      emit(kIndent);
      string_view head = calls.substr(0, last + 1);
      size_t inGroup = 0;
      for (size_t at = 0; at < head.size();) {
        if (inGroup == 0) emit(kGroupStart);
        size_t comma = head.find(',', at);
        emit(head.substr(at, comma - at));
        emit(";");
        at = comma + 1;
        if (++inGroup == kCallsPerGroup || at == head.size()) {
          emit(kGroupEnd);
          inGroup = 0;
        }
      }
      emit(kReturnWord);
      emit(calls.substr(last + 1));
      emit(kBodyEnd);
      return;
    }
  }
  emit(text);
}

void Translator::State::finish() {
  if (!carry.empty()) {
    string_view text = carry;
    string_view ending;
    line(text, ending);
    carry.clear();
  }
  if (sites.empty() && jumps.empty() && !mapped) {
    sink(out);
    out.clear();
    return;
  }
  if (!out.empty() && out.back() != '\n') emit("\n");
  emit(kTrailerStart);
  emit(kJumpDeclaration);
  emit("\n");
  emit(jumps);
  if (mapped) {
    std::string name = "extern \"C\" const char quenthal_source_file[] = ";
    appendQuoted(name, map.sourceName);
    emit(name + ";\n");
  }
  // One literal per site; an empty table still needs one.
  emit("extern \"C\" const char quenthal_sites[] =\n\"\"");
  for (size_t at = 0; at < sites.size();) {
    size_t end = sites.find('\n', at) + 1;
    std::string literal = "\n";
    appendQuoted(literal, string_view(sites).substr(at, end - at));
    emit(literal);
    at = end;
  }
  emit(";\n");
  sink(out);
  out.clear();
}

namespace {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the compiler stopped reading; its status tells the rest
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

enum class SourceOpen { Open, HeldByAnotherRun, Failed };

// A file that a QUENTHAL run holds (an exclusive flock, as it holds A.CPP
// while writing it and while its compile step runs) may be half written: it
// is read only when our standard input is that very file, as the run that
// holds it hands it down to its own compile step.
SourceOpen openSource(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return SourceOpen::Failed;
  // Where the file system has no locks, nobody holds the file either.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    struct stat ours, given;
    bool handedDown = fstat(fd, &ours) == 0 && fstat(STDIN_FILENO, &given) == 0 &&
                      ours.st_dev == given.st_dev && ours.st_ino == given.st_ino;
    if (!handedDown) {
      ::close(fd);
      fd = -1;
      return SourceOpen::HeldByAnotherRun;
    }
  }
  return SourceOpen::Open;
}

// The program is built under a name of its own in its folder and renamed
// into place once whole, so that a failed or stopped build never leaves a
// half-written program, nor takes away the one that stood there.
class ProgramUnderConstruction {
 public:
  // Reserves "<output>.tmp.XXXXXX" beside `output`; empty when it cannot.
  explicit ProgramUnderConstruction(const std::string& output) : output_(output) {
    // A stop between making the file and naming it for removal would leave it.
    platform::StopSignalsHeld held;
    std::string pattern = output + ".tmp.XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    temporary_ = pattern;
    platform::removeOnInterrupt(temporary_.c_str());
  }
  ProgramUnderConstruction(const ProgramUnderConstruction&) = delete;
  ProgramUnderConstruction& operator=(const ProgramUnderConstruction&) = delete;
  ~ProgramUnderConstruction() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    platform::removeOnInterrupt(nullptr);
  }

  const std::string& temporary() const { return temporary_; }

  // Gives the built program the mode that a linker gives a new one and
  // renames it into place; false, with errno set, when that fails.
  bool finish() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temporary_.c_str(), 0777 & ~mask) != 0 || ::rename(temporary_.c_str(), output_.c_str()) != 0)
      return false;
    platform::removeOnInterrupt(nullptr);
    temporary_.clear();
    return true;
  }

 private:
  std::string output_;
  std::string temporary_;
};

int finishProgram(ProgramUnderConstruction& program, const std::string& output) {
  if (program.finish()) return 0;
  std::fprintf(stderr, "quenthal-cl: cannot put the program in place as '%s': %s\n", output.c_str(),
               std::strerror(errno));
  return 1;
}

}  // namespace

// The project's own program runtime, which quenthal-cl links into every
// program, where the install layout puts it relative to quenthal-cl; empty
// when the running executable's folder is not known.
std::string runtimeObject() {
  std::string folder = platform::executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_RUNTIME_FROM_COMPILE_STEP;
}

std::optional<std::string> findSource(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  std::string wanted = upper(name);
  while (dirent* entry = readdir(dir))
    if (upper(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
  closedir(dir);
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  for (const std::string& preferred : {wanted, name})
    if (std::find(matches.begin(), matches.end(), preferred) != matches.end()) return preferred;
  return matches.front();
}

std::string translate(std::string_view source, std::string_view fileName, std::FILE* siteMap) {
  std::string out;
  Translator translator(fileName, siteMap, [&](std::string_view block) { out += block; });
  translator.feed(source);
  translator.finish();
  return out;
}

std::vector<std::string> hostFlags() {
  // signed-integer-overflow adds INT_MIN / -1 and INT_MIN % -1 to the
  // checked divisions; under -fwrapv it leaves the wrapping +, - and * alone.
  return {"-O2", "-fwrapv", "-fsanitize=bounds,integer-divide-by-zero,signed-integer-overflow",
          "-fno-sanitize-recover=all"};
}

std::vector<std::string> compileArguments(const std::string& object) {
  std::vector<std::string> args{QUENTHAL_HOST_CXX};
  for (std::string& flag : hostFlags()) args.push_back(std::move(flag));
  for (const char* rest : {"-c", "-x", "c++", "-", "-o"}) args.push_back(rest);
  args.push_back(object);
  return args;
}

std::vector<std::string> linkArguments(const std::string& object, const std::string& output) {
  // The fastest linker at hand, as for a program's units.
  std::vector<std::string> args{QUENTHAL_HOST_CXX};
  if (*QUENTHAL_FAST_LINKER) args.push_back(QUENTHAL_FAST_LINKER);
  for (const std::string& rest : {object, runtimeObject(), std::string("-o"), output}) args.push_back(rest);
  return args;
}

namespace {

constexpr string_view kSitesOption = "--sites=";

// The one-unit build: the translation goes to the compiler on its standard
// input, the object into a private folder, then the link makes `output`.
int buildOneUnit(std::string_view translated, const std::string& output,
                 const std::vector<std::string>& environment) {
  TempFolder folder("quenthal-cl");
  if (folder.path().empty()) {
    std::perror("quenthal-cl: cannot create a temporary folder");
    return 2;
  }
  std::string object = folder.path() + "/a.o";
  // Cleared on every way out, before the names it points to go.
  struct RemovedOnInterrupt {
    RemovedOnInterrupt(const std::string& folder, const std::string& file) {
      platform::removeFolderOnInterrupt(folder.c_str(), file.c_str());
    }
    ~RemovedOnInterrupt() { platform::removeFolderOnInterrupt(nullptr, nullptr); }
  } removed(folder.path(), object);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::perror("quenthal-cl: pipe");
    return 2;
  }
  std::vector<std::string> args = compileArguments(object);
  platform::ProgramHandle compiler = platform::spawnProgram(
      args, {.stdinFd = pipeFds[0], .environment = &environment, .ownProcessGroup = true,
             .ignoreFileSizeSignal = true});
  ::close(pipeFds[0]);
  if (!compiler.running()) {
    ::close(pipeFds[1]);
    std::fprintf(stderr, "quenthal-cl: cannot run %s: %s\n", args[0].c_str(),
                 std::strerror(platform::lastError()));
    return 127;
  }
  for (std::string_view rest = translated; !rest.empty();) {
    std::string_view block = rest.substr(0, 1u << 20);
    writeAll(pipeFds[1], block);
    rest.remove_prefix(block.size());
  }
  ::close(pipeFds[1]);
  int status = platform::waitProgram(compiler);
  if (status == 0)
    status = platform::runProgram(linkArguments(object, output),
                                  {.environment = &environment, .ownProcessGroup = true,
                                   .ignoreFileSizeSignal = true});
  return status < 0 ? 1 : status;
}

// Under a file-size limit a failed build is most likely a file that the
// compiler or the linker could not write past it: said in our words after
// theirs, which name only their own temporary files.
int toldFileSizeLimit(int status) {
  rlimit limit;
  if (status != 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    std::fprintf(stderr, "quenthal-cl: cannot write the program within the file-size limit (ulimit -f) of %llu bytes\n",
                 static_cast<unsigned long long>(limit.rlim_cur));
  return status;
}

}  // namespace

int run(int argc, char** argv) {
  std::string sitesPath;
  if (argc == 3 && string_view(argv[1]).starts_with(kSitesOption)) {
    sitesPath = argv[1] + kSitesOption.size();
    --argc;
    ++argv;
  }
  if (argc != 2) {
    std::fputs("usage: quenthal-cl [--sites=MAP] FILE.cpp\n", stderr);
    return 2;
  }
  std::string name = argv[1];
  std::optional<std::string> found = findSource(".", name);
  if (!found) {
    std::fprintf(stderr, "quenthal-cl: cannot open source file '%s'\n", name.c_str());
    return 2;
  }
  // As cl makes a.exe of a.cpp: the name without its extension, which must
  // not be the source file itself.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    std::fprintf(stderr, "quenthal-cl: '%s' has no extension, so the executable would overwrite it\n",
                 name.c_str());
    return 2;
  }
  std::string output = name.substr(0, dot);
  std::error_code ignored;
  if (std::filesystem::equivalent(output, *found, ignored)) {
    std::fprintf(stderr, "quenthal-cl: the executable '%s' would overwrite the source file '%s'\n",
                 output.c_str(), found->c_str());
    return 2;
  }
  if (runtimeObject().empty()) {
    std::fputs("quenthal-cl: cannot find the folder of its own executable, so not the program runtime\n",
               stderr);
    return 2;
  }
  int source = -1;
  switch (openSource(*found, source)) {
    case SourceOpen::Open:
      break;
    case SourceOpen::HeldByAnotherRun:
      std::fprintf(stderr, "quenthal-cl: '%s' is held by another run\n", found->c_str());
      return 2;
    case SourceOpen::Failed:
      std::fprintf(stderr, "quenthal-cl: cannot read '%s'\n", found->c_str());
      return 2;
  }
  std::FILE* sites = nullptr;
  if (!sitesPath.empty() && (sites = std::fopen(sitesPath.c_str(), "rbe")) == nullptr) {
    std::fprintf(stderr, "quenthal-cl: cannot read the site map '%s'\n", sitesPath.c_str());
    ::close(source);
    return 2;
  }
  // A.CPP is read and translated block by block. The translation is kept
  // whole: how many units it is compiled as follows from all of it.
  std::string translated;
  // Room for A.CPP and half as much again (the checks and the table of
  // sites behind it), so that the text is not copied as it grows.
  struct stat sourceStat;
  if (fstat(source, &sourceStat) == 0 && sourceStat.st_size > 0)
    translated.reserve(static_cast<size_t>(sourceStat.st_size) + static_cast<size_t>(sourceStat.st_size) / 2);
  bool readFailed = false;
  {
    Translator translator(*found, sites, [&](std::string_view block) { translated += block; });
    std::vector<char> block(1u << 20);
    while (true) {
      ssize_t n = ::read(source, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        readFailed = n < 0;
        break;
      }
      translator.feed(std::string_view(block.data(), static_cast<size_t>(n)));
    }
    if (!readFailed) translator.finish();
  }
  ::close(source);
  if (sites) std::fclose(sites);
  if (readFailed) {
    std::fprintf(stderr, "quenthal-cl: cannot read '%s'\n", found->c_str());
    return 2;
  }
  std::optional<BuildSettings> settings = readSettings();
  if (!settings) return 2;

  // The compiler runs in a process group of its own, which an interruption
  // stops whole; quenthal says that it was interrupted. Away from the
  // terminal's foreground group, its messages must still reach the
  // terminal, under "stty tostop" too: SIGTTOU stays ignored in it.
  platform::stopOnInterrupt(nullptr);
  std::signal(SIGTTOU, SIG_IGN);
  // A compiler that stops reading ends the writes, not this process.
  std::signal(SIGPIPE, SIG_IGN);
  ProgramUnderConstruction program(output);
  if (program.temporary().empty()) {
    std::fprintf(stderr, "quenthal-cl: cannot create a temporary file beside '%s': %s\n", output.c_str(),
                 std::strerror(errno));
    return 2;
  }
  std::vector<std::string> environment =
      platform::compilerEnvironment(environ, settings->launcher.empty() ? "" : settings->launcher[0]);
  if (std::optional<int> status =
          buildUnits(translated, *found, program.temporary(), environment, *settings))
    return *status != 0 ? toldFileSizeLimit(*status) : finishProgram(program, output);

  int status = buildOneUnit(translated, program.temporary(), environment);
  if (status != 0) return toldFileSizeLimit(status);
  return finishProgram(program, output);
}

}  // namespace clstep
