#pragma once
// Expected texts that tests build at run time, where a whole file in
// tests/cases cannot hold them (sizes and names made by the test), and a
// line diff that shows where a text differs from the expected one.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A statement of the one function of expectedAcpp, in source order: a
// statement method (its body text) or a dispatch table (its func_ and punk_
// entries, each with its ",").
struct ExpectedStatement {
  std::string label;
  std::string body;
  bool isTable = false;
  std::string funcEntries = {}, punkEntries = {};
};

// The pieces from the last to the first, as the lists that grow at their
// head give them.
std::string reversed(const std::vector<std::string>& pieces, std::string_view separator = "");

// The A.CPP of a program of one function without parameters.
std::string expectedAcpp(const std::string& name, int localCount, const std::string& implementing,
                         const std::vector<ExpectedStatement>& statements);

// The lines where `actual` differs from `expected`: the common lines at
// both ends are left out, the rest shown as "-" (expected) and "+" (actual)
// lines, at most `maxLines` of each, with "\r" shown as "\\r". Empty when
// the texts are equal.
std::string lineDiff(std::string_view expected, std::string_view actual, size_t maxLines = 12);

}  // namespace testing_support
