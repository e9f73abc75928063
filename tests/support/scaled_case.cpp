/*
 * Learns the fixed text of a small golden case and writes the expected text of another program
 * with it. piecesOf lists the known texts with their roles, the ScaledCase constructor cuts the
 * golden text at them, and scaled() joins other pieces with what lay between. Mismatches go
 * through ADD_FAILURE, which marks the test as failed but lets it run on, so these functions still
 * return. The remaining helpers keep no state.
 */
#include "scaled_case.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace testing_support {

std::string caseFile(const std::string& name, const std::string& extension) {
  return readFile(testsDir() / "cases" / (name + extension));
}

// The order must match the golden text, since the constructor searches only forwards. For a plain
// statement followed by a table the roles run: declared table, declared targets, declared, table,
// entries, targets, target entries, defined, body.
std::vector<Piece> piecesOf(const std::vector<StatementText>& statements) {
  std::vector<Piece> pieces;
  for (auto st = statements.rbegin(); st != statements.rend(); ++st) {
    if (st->isTable) {
      pieces.push_back({"declared table", st->label});
      pieces.push_back({"declared targets", st->label});
    } else {
      pieces.push_back({"declared", st->label});
    }
  }
  for (auto st = statements.rbegin(); st != statements.rend(); ++st) {
    if (st->isTable) {
      pieces.push_back({"table", st->label});
      pieces.push_back({"entries", st->funcEntries});
      pieces.push_back({"targets", st->label});
      pieces.push_back({"target entries", st->punkEntries});
    } else {
      pieces.push_back({"defined", st->label});
      pieces.push_back({"body", st->body});
    }
  }
  return pieces;
}

ScaledCase::ScaledCase(std::string_view golden, const std::vector<Piece>& pieces) {
  size_t at = 0;
  const Piece* previous = nullptr;
  for (const Piece& piece : pieces) {
    // The first match after the previous piece counts, so a short label must not also occur in the
    // fixed text before its own place. An empty piece matches at once, which leaves the text
    // before it empty.
    size_t found = golden.find(piece.text, at);
    if (found == std::string_view::npos) {
      ADD_FAILURE() << "the golden text lacks the " << piece.role << " piece \"" << piece.text.substr(0, 200)
                    << "\" after byte " << at;
      // Stopping here leaves tail_ empty and the later role pairs unlearned, because without this
      // cut the next search has no starting point.
      return;
    }
    std::string between(golden.substr(at, found - at));
    if (!previous) {
      head_ = between;
    } else {
      // try_emplace keeps the first text of a role pair. A repeat must agree with it, as scaled()
      // has a single text to insert for each pair.
      auto [known, added] = between_.try_emplace({previous->role, piece.role}, between);
      if (!added && known->second != between)
        ADD_FAILURE() << "the golden text has two texts between a " << previous->role << " and a " << piece.role
                      << " piece:\n"
                      << lineDiff(known->second, between);
    }
    at = found + piece.text.size();
    previous = &piece;
  }
  tail_ = golden.substr(at);
}

std::string ScaledCase::scaled(const std::vector<Piece>& pieces) const {
  std::string out = head_;
  const Piece* previous = nullptr;
  for (const Piece& piece : pieces) {
    if (previous) {
      // The golden case must show each neighbouring pair that the larger program needs. One plain
      // statement gives declared, defined, body; two also need declared after declared and defined
      // after body.
      auto between = between_.find({previous->role, piece.role});
      if (between == between_.end()) {
        ADD_FAILURE() << "the golden text has no " << previous->role << " piece before a " << piece.role
                      << " piece";
        return {};
      }
      out += between->second;
    }
    out += piece.text;
    previous = &piece;
  }
  return out + tail_;
}

std::string renamed(std::string_view text, const std::vector<std::pair<std::string, std::string>>& names) {
  std::vector<bool> used(names.size());
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // The first fitting name in the list wins, so a longer name must stand before its own prefix:
    // with A ahead of AB, "AB" becomes A's replacement and a "B". Names must not be empty, since
    // such a match would not advance.
    size_t n = 0;
    while (n < names.size() && !text.substr(at).starts_with(names[n].first)) ++n;
    if (n == names.size()) {
      out += text[at++];
      continue;
    }
    // Replacements go to out and are not scanned again, so names can be swapped: A to B and B to A
    // turn "AB" into "BA".
    out += names[n].second;
    at += names[n].first.size();
    used[n] = true;
  }
  for (size_t n = 0; n < names.size(); ++n)
    if (!used[n]) ADD_FAILURE() << "the text lacks the name " << names[n].first;
  return out;
}

std::string reversed(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    out.append(piece == pieces.rbegin() ? "" : separator).append(*piece);
  return out;
}

namespace {

// The views point into text, which must outlive them.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string shown(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\r')
      out += "\\r";
    else if (c != '\n')
      out += c;
  }
  if (line.empty() || line.back() != '\n') out += " (no line feed)";
  return out;
}

}  // namespace

std::string lineDiff(std::string_view expected, std::string_view actual, size_t maxLines) {
  if (expected == actual) return {};
  std::vector<std::string_view> want = linesOf(expected), got = linesOf(actual);
  size_t head = 0;
  while (head < want.size() && head < got.size() && want[head] == got[head]) ++head;
  size_t tail = 0;
  while (tail < want.size() - head && tail < got.size() - head &&
         want[want.size() - 1 - tail] == got[got.size() - 1 - tail])
    ++tail;
  std::string out = "@@ line " + std::to_string(head + 1) + " @@\n";
  auto part = [&](const std::vector<std::string_view>& lines, char mark) {
    size_t end = lines.size() - tail;
    for (size_t i = head; i < end && i < head + maxLines; ++i) out += mark + shown(lines[i]) + "\n";
    // end - head is unsigned and relies on the tail loop having stopped at the head. With 20
    // differing lines and maxLines 12, the last line says 8 more.
    if (end - head > maxLines) out += mark + std::string(" ... ") + std::to_string(end - head - maxLines) + " more\n";
  };
  part(want, '-');
  part(got, '+');
  return out;
}

}  // namespace testing_support
