// The guide and the manual page say the messages the code prints. Every
// message is a format text in src/frontend/messages.h; the guide's tables
// under "Mistakes QUENTHAL tells" give one example of each, and each
// example, and each message the manual page names, must be one of them with
// its places ("%ls", "%s", "%d") filled in.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

using testing_support::readFile;
using testing_support::testsDir;

// Each "inline constexpr std::string_view kNAME = "..." "...";" of the
// catalogue, its pieces joined and unescaped.
std::map<std::string, std::string> catalogue() {
  std::string text = readFile(testsDir() / ".." / "src" / "frontend" / "messages.h");
  std::map<std::string, std::string> messages;
  std::regex entry(R"re(inline constexpr std::string_view (k\w+) =((?:\s*"(?:[^"\\]|\\.)*")+);)re");
  std::regex piece(R"re("((?:[^"\\]|\\.)*)")re");
  for (std::sregex_iterator e(text.begin(), text.end(), entry), end; e != end; ++e) {
    std::string joined, pieces = (*e)[2];
    for (std::sregex_iterator p(pieces.begin(), pieces.end(), piece); p != end; ++p) {
      std::string raw = (*p)[1];
      for (size_t i = 0; i < raw.size(); ++i) joined += raw[i] == '\\' && i + 1 < raw.size() ? raw[++i] : raw[i];
    }
    messages[(*e)[1]] = joined;
  }
  return messages;
}

// The message as a pattern: its places match any text.
std::regex patternOf(const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 3, "%ls") == 0 || format.compare(i, 2, "%s") == 0 || format.compare(i, 2, "%d") == 0) {
      out += ".+";
      i += format[i + 1] == 'l' ? 2 : 1;
      continue;
    }
    if (std::string_view("\\^$.|?*+()[]{}").find(format[i]) != std::string_view::npos) out += '\\';
    out += format[i];
  }
  return std::regex(out);
}

// The first `...` of the first cell of each table row in the guide's
// section on mistakes.
std::vector<std::string> guideExamples() {
  std::string guide = readFile(testsDir() / ".." / "docs" / "language.md");
  size_t from = guide.find("\n## Mistakes QUENTHAL tells\n");
  EXPECT_NE(from, std::string::npos);
  size_t to = guide.find("\n## ", from + 1);
  std::istringstream section(guide.substr(from, to - from));
  std::vector<std::string> examples;
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    size_t end = line.find('`', 3);
    examples.push_back(line.substr(3, end - 3));
  }
  return examples;
}

// The messages the manual page names in its entries: ".BI" or ".IB" lines
// whose words, joined, hold "error: ", "warning: " or "note: " (those of
// the generated program at run time aside).
std::vector<std::string> manualMessages() {
  std::istringstream page(readFile(testsDir() / ".." / "docs" / "quenthal.1"));
  std::vector<std::string> messages;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".BI ", 0) != 0 && line.rfind(".IB ", 0) != 0) continue;
    std::string joined;
    bool quoted = false;
    for (size_t i = 4; i < line.size(); ++i) {
      char c = line[i];
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (c == ' ' && !quoted) continue;
      if (c == '\\' && i + 1 < line.size()) {
        if (line[i + 1] == '-') {
          joined += '-';
          ++i;
        } else if (line.compare(i, 4, "\\(dq") == 0) {
          joined += '"';
          i += 3;
        } else if (line[i + 1] == 'c') {
          ++i;
        }
        continue;
      }
      joined += c;
    }
    // The program's own messages at run time are the runtime's, not these.
    if (joined.find("runtime error: ") != std::string::npos) continue;
    for (std::string_view kind : {"error: ", "warning: ", "note: "}) {
      size_t at = joined.find(kind);
      if (at == std::string::npos) continue;
      std::string message = joined.substr(at + kind.size());
      if (message != "MESSAGE" && message != "..." && message.find("more warnings not shown") == std::string::npos)
        messages.push_back(message);
      break;
    }
  }
  return messages;
}

TEST(Messages, TheCatalogueIsRead) {
  std::map<std::string, std::string> messages = catalogue();
  ASSERT_GT(messages.size(), 40u);
  EXPECT_EQ(messages["kNoMain"], "the program declares no function MAIN, where it begins");
  EXPECT_EQ(messages["kTextUnclosed"], "the text after SAYING has no closing \"");
}

TEST(Messages, TheGuideGivesAnExampleOfEachMessageAndNoOther) {
  std::map<std::string, std::string> messages = catalogue();
  std::vector<std::string> examples = guideExamples();
  ASSERT_GT(examples.size(), 30u);
  std::set<std::string> shown;
  for (const std::string& example : examples) {
    bool known = false;
    for (const auto& [name, format] : messages)
      if (std::regex_match(example, patternOf(format))) {
        shown.insert(name);
        known = true;
      }
    EXPECT_TRUE(known) << "the guide shows a message the code does not print: " << example;
  }
  for (const auto& [name, format] : messages)
    EXPECT_TRUE(shown.count(name)) << "the guide has no example of " << name << ": " << format;
}

TEST(Messages, TheManualPageNamesOnlyMessagesTheCodePrints) {
  std::map<std::string, std::string> messages = catalogue();
  std::vector<std::string> named = manualMessages();
  ASSERT_GT(named.size(), 6u);
  for (const std::string& message : named) {
    bool known = false;
    for (const auto& [name, format] : messages) known = known || std::regex_match(message, patternOf(format));
    EXPECT_TRUE(known) << "the manual page names a message the code does not print: " << message;
  }
}

}  // namespace
