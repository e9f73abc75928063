#include "cl/cl_units.h"

#include <algorithm>
#include <numeric>

#include "cl/cl_translate.h"

namespace clstep {
namespace {

constexpr std::string_view kLineHead = "#line 1 \"";
constexpr std::string_view kMemory = "int m[2817];";
constexpr std::string_view kMemoryElsewhere = "extern int m[2817];";
constexpr std::string_view kMainHead = "int main(int argc,char*argv[])";
constexpr std::string_view kCheerHead = "puts(\"";
// In the trailer behind A.CPP's last line: the definition of a checked jump.
constexpr std::string_view kJumpMember = "_Function::jump_";

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The lines of a text, by the offset where each starts: one word a line,
// as a large text has millions of them.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    for (size_t at = 0; at < text.size();) {
      starts_.push_back(at);
      size_t newline = text.find('\n', at);
      at = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    starts_.push_back(text.size());
  }
  size_t size() const { return starts_.size() - 1; }
  // Byte offsets of line `i` with its ending.
  size_t begin(size_t i) const { return starts_[i]; }
  size_t end(size_t i) const { return starts_[i + 1]; }
  // Line `i` without its line ending.
  std::string_view text(size_t i) const {
    std::string_view line = text_.substr(begin(i), end(i) - begin(i));
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
};

// "int NAME(PARAMETERS)", the head of a function's wrapper: NAME, or empty.
std::string_view wrapperName(std::string_view line) {
  if (!startsWith(line, "int ") || line.back() != ')') return {};
  size_t open = line.find('(');
  if (open == std::string_view::npos) return {};
  std::string_view name = line.substr(4, open - 4);
  if (name.empty() || name.find_first_of(" :*;,") != std::string_view::npos) return {};
  return name;
}

// One function's definitions (or main's), as lines [first, last).
struct Piece {
  size_t first = 0;
  size_t last = 0;
  std::string name;  // the class, NAME_Function; empty for main
};

// A line at the start of the function's own definitions, or inside one: it
// may only define members of its own class.
bool belongsTo(std::string_view line, const std::string& cls) {
  if (line.empty() || line[0] == ' ' || line == "{" || line == "}") return true;
  if (startsWith(line, kCheerHead)) return true;
  return startsWith(line, "int " + cls + "::") || startsWith(line, "int* " + cls + "::") ||
         startsWith(line, cls + "::f* " + cls + "::");
}

// The pieces after the head, or nothing where the text is laid out otherwise.
std::vector<Piece> findPieces(const Lines& lines, size_t& headEnd, size_t& trailerStart) {
  std::vector<Piece> pieces;
  bool sawMain = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines.text(i);
    if (sawMain && lines.end(i) - lines.begin(i) == kTrailerStart.size() &&
        startsWith(std::string_view(line.data(), kTrailerStart.size()), kTrailerStart)) {
      pieces.back().last = i;
      trailerStart = i;
      break;
    }
    std::string_view name = wrapperName(line);
    bool head = false;
    if (line == kMainHead) {
      head = true;
      sawMain = true;
    } else if (!name.empty() && i + 2 < lines.size() && lines.text(i + 1) == "{") {
      std::string cls = std::string(name) + "_Function";
      head = lines.text(i + 2) == "    " + cls + "* f = new " + cls + ";";
    }
    if (head) {
      if (!pieces.empty()) pieces.back().last = i;
      else headEnd = i;
      pieces.push_back({i, lines.size(), sawMain ? std::string() : std::string(name) + "_Function"});
      continue;
    }
    if (pieces.empty()) continue;
    // Nothing may follow main's body, and a piece defines only its own class.
    if (sawMain ? !(line.empty() || line[0] == ' ' || line == "{" || line == "}")
                : !belongsTo(line, pieces.back().name))
      return {};
  }
  if (!sawMain) return {};
  return pieces;
}

}  // namespace

std::vector<std::string> splitUnits(std::string_view translated, size_t maxUnits) {
  std::vector<std::string> units;
  splitUnitsInto(translated, maxUnits, [&](std::string_view unit) {
    units.emplace_back(unit);
    return true;
  });
  return units;
}

size_t splitUnitsInto(std::string_view translated, size_t maxUnits,
                      const std::function<bool(std::string_view unit)>& emit) {
  auto whole_ = [&](std::string_view text) -> size_t {
    emit(text);
    return 1;
  };
  if (maxUnits < 2) return whole_(translated);
  Lines lines(translated);
  if (lines.size() == 0 || !startsWith(lines.text(0), kLineHead)) return whole_(translated);
  std::string_view lineHead = lines.text(0);  // names the file as the one unit does
  size_t headEnd = 0;
  size_t trailerStart = lines.size();
  std::vector<Piece> pieces = findPieces(lines, headEnd, trailerStart);
  if (pieces.size() < 2) return whole_(translated);
  size_t memoryLine = 0;
  for (size_t i = 1; i < headEnd; ++i) {
    if (lines.text(i) != kMemory) continue;
    if (memoryLine != 0) return whole_(translated);
    memoryLine = i;
  }
  if (memoryLine == 0) return whole_(translated);

  // The largest pieces first, each to the unit that has the least so far.
  size_t count = std::min(maxUnits, pieces.size());
  std::vector<size_t> order(pieces.size());
  std::iota(order.begin(), order.end(), 0);
  auto size = [&](size_t p) { return lines.end(pieces[p].last - 1) - lines.begin(pieces[p].first); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return size(a) > size(b); });
  std::vector<size_t> load(count, 0);
  std::vector<std::vector<size_t>> dealt(count);
  for (size_t p : order) {
    size_t unit = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[unit] += size(p);
    dealt[unit].push_back(p);
  }

  // The trailer: each checked jump goes with its class, so that it stays
  // inlinable in the dispatch loop (the head declares what it calls); the
  // rest (the table of sites, defined once) goes to the first.
  std::string_view quotedName = lineHead.substr(kLineHead.size() - 1);
  std::string rest;
  size_t restEnd = 0;  // behind the last line that went to `rest`
  std::vector<std::string> jumps(pieces.size());
  for (size_t i = trailerStart; i < lines.size(); ++i) {
    std::string_view line = lines.text(i);
    std::string_view whole = translated.substr(lines.begin(i), lines.end(i) - lines.begin(i));
    size_t member = line.find(kJumpMember);
    if (startsWith(line, "int ") && member != std::string_view::npos) {
      std::string cls(line.substr(4, member + kJumpMember.size() - 4 - std::string_view("::jump_").size()));
      auto owner = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.name == cls; });
      if (owner == pieces.end()) return whole_(translated);
      std::string& jump = jumps[static_cast<size_t>(owner - pieces.begin())];
      jump += "#line " + std::to_string(i) + " ";
      jump += quotedName;
      jump += '\n';
      jump += whole;
      continue;
    }
    // The trailer holds its comment, C declarations and the quoted pieces of
    // the table of sites; anything else is no text laid out as generated.
    if (!startsWith(line, "//") && !startsWith(line, "extern \"C\"") && !startsWith(line, "\""))
      return whole_(translated);
    if (rest.empty() || restEnd != i) {
      rest += "#line " + std::to_string(i) + " ";
      rest += quotedName;
      rest += '\n';
    }
    rest += whole;
    restEnd = i + 1;
  }

  std::string_view head = translated.substr(0, lines.begin(headEnd));
  size_t memoryAt = lines.begin(memoryLine);
  std::string unit;
  for (size_t u = 0; u < count; ++u) {
    unit.clear();
    unit.reserve(head.size() + load[u] + 64 * dealt[u].size() + (u == 0 ? rest.size() : 0));
    if (u == 0) {
      unit += head;
    } else {
      unit += head.substr(0, memoryAt);
      unit += kMemoryElsewhere;
      unit += head.substr(memoryAt + kMemory.size());
    }
    std::sort(dealt[u].begin(), dealt[u].end());
    for (size_t p : dealt[u]) {
      // Line k of the text is line k of A.CPP: the text's first line is the
      // directive that starts counting.
      unit += "#line ";
      unit += std::to_string(pieces[p].first);
      unit += ' ';
      unit += quotedName;
      unit += '\n';
      unit += translated.substr(lines.begin(pieces[p].first), size(p));
      unit += jumps[p];
    }
    if (u == 0) unit += rest;
    if (!emit(unit)) return u + 1;
  }
  return count;
}

size_t countStatements(std::string_view translated) {
  size_t count = 0;
  // Line by line, holding nothing: the text may be large.
  for (size_t at = 0; at < translated.size();) {
    size_t newline = translated.find('\n', at);
    size_t end = newline == std::string_view::npos ? translated.size() : newline;
    std::string_view line = translated.substr(at, end - at);
    if (startsWith(line, "int ") && line.find("_Function::func_") != std::string_view::npos) ++count;
    at = end + 1;
  }
  return count;
}

}  // namespace clstep
