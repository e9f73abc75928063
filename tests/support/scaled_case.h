#pragma once
// Expected A.CPP texts for programs too large for a file in tests/cases
// (sizes and names made by the test): a small golden case of the same
// shape, scaled by a rule the test states. The test knows only texts of its
// own input (labels, statement bodies, table entries, names); every other
// byte comes from the golden case, so no test writes A.CPP's layout itself.
// Also a line diff that shows where a text differs from the expected one.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// A file of the golden case NAME in tests/cases, e.g. caseFile("x", ".acpp").
std::string caseFile(const std::string& name, const std::string& extension);

// A text of A.CPP that the test knows from its input, and the part it plays
// there: the text between two pieces depends only on their roles.
struct Piece {
  std::string role;
  std::string text;
};

// A statement of a function, in source order: a statement method (its body
// text) or a dispatch table (its func_ and punk_ entries, each with its ",").
struct StatementText {
  std::string label;
  std::string body;
  bool isTable = false;
  std::string funcEntries = {}, punkEntries = {};
};

// The pieces of one function's statements as A.CPP holds them: first every
// statement's declaration, then every statement's definition, each from the
// last statement to the first.
std::vector<Piece> piecesOf(const std::vector<StatementText>& statements);

// A golden text cut at the pieces of its own program, each found at its
// first place after the piece before it. scaled() gives the text of other
// pieces: the golden's text before the first piece and after the last, and
// between two pieces what lies between pieces of the same roles in the
// golden. A piece not found, two different texts between the same roles, or
// a pair of roles the golden does not show fail the test.
class ScaledCase {
 public:
  ScaledCase(std::string_view golden, const std::vector<Piece>& pieces);
  std::string scaled(const std::vector<Piece>& pieces) const;

 private:
  std::string head_, tail_;
  std::map<std::pair<std::string, std::string>, std::string> between_;
};

// `text` with every name of `names` (first) replaced by its second, in one
// pass from the start; each name must occur.
std::string renamed(std::string_view text, const std::vector<std::pair<std::string, std::string>>& names);

// The pieces from the last to the first, as the lists that grow at their
// head give them.
std::string reversed(const std::vector<std::string>& pieces, std::string_view separator = "");

// The lines where `actual` differs from `expected`: the common lines at
// both ends are left out, the rest shown as "-" (expected) and "+" (actual)
// lines, at most `maxLines` of each, with "\r" shown as "\\r". Empty when
// the texts are equal.
std::string lineDiff(std::string_view expected, std::string_view actual, size_t maxLines = 12);

}  // namespace testing_support
