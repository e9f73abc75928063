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

// The message as a pattern: its places match any text. With
// `captureLast`, its last "%s" is a group: a message such as "cannot create
// %s in %s: %s" takes another one, its cause, there.
std::regex patternOf(const std::string& format, bool captureLast = false) {
  std::string out;
  size_t last = captureLast ? format.rfind("%s") : std::string::npos;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 3, "%ls") == 0 || format.compare(i, 2, "%s") == 0 || format.compare(i, 2, "%d") == 0) {
      out += i == last ? "(.+)" : captureLast ? ".+?" : ".+";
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
// whose words, joined, hold "error: ", "warning: ", "note: " or "hint: "
// (those of the generated program at run time aside), or that tell why a
// FILE cannot be loaded or written.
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
        } else if (line[i + 1] == 'e') {
          joined += '\\';
          ++i;
        }
        continue;
      }
      joined += c;
    }
    // The program's own messages at run time are the runtime's, not these.
    if (joined.find("runtime error: ") != std::string::npos) continue;
    bool aboutAFile = false;
    for (std::string_view verb : {"open ", "read ", "create ", "write "})
      aboutAFile = aboutAFile || joined.starts_with("quenthal: cannot " + std::string(verb) + "FILE");
    if (aboutAFile) {
      messages.push_back(joined.substr(std::string_view("quenthal: ").size()));
      continue;
    }
    for (std::string_view kind : {"error: ", "warning: ", "note: ", "hint: "}) {
      size_t at = joined.find(kind);
      if (at == std::string::npos) continue;
      std::string message = joined.substr(at + kind.size());
      if (message != "MESSAGE" && message != "...") messages.push_back(message);
      break;
    }
  }
  return messages;
}

// The messages that the guide's text names in `...` outside the tables of
// examples: after "FILE: note: " and the like, after "hint: ", and the
// causes of a file that cannot be loaded or written. A message left as
// "..." or MESSAGE names none; the generated program's own are not these.
std::vector<std::string> guideMentions() {
  std::string guide = readFile(testsDir() / ".." / "docs" / "language.md");
  std::vector<std::string> mentions;
  const std::regex span("`([^`\n]+)`");
  const std::regex kind(R"(^(?:[A-Za-z.]+(?::[A-Z0-9]+)*: (?:error|warning|note): |hint: )(.+)$)");
  const std::regex aboutAFile(R"(^quenthal: (cannot (?:open|read) NAME: .+|cannot (?:create|write) A\.CPP .+)$)");
  for (std::sregex_iterator s(guide.begin(), guide.end(), span), end; s != end; ++s) {
    std::string text = (*s)[1];
    std::smatch m;
    if (text.find("runtime error: ") != std::string::npos) continue;
    if (!std::regex_match(text, m, kind) && !std::regex_match(text, m, aboutAFile)) continue;
    std::string message = m[1];
    if (message != "..." && message != "MESSAGE") mentions.push_back(message);
  }
  return mentions;
}

// The arguments of a line of the manual page's font macros (".BI", ".BR",
// ...), which groff sets one after another without a blank between.
std::vector<std::string> fontArguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false, begun = false;
  for (size_t i = 4; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      begun = true;
    } else if (c == ' ' && !quoted) {
      if (begun || !current.empty()) arguments.push_back(current);
      current.clear();
      begun = false;
    } else {
      current += c;
    }
  }
  if (begun || !current.empty()) arguments.push_back(current);
  return arguments;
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
    for (const auto& [name, format] : messages) {
      std::smatch place;
      if (!std::regex_match(example, place, patternOf(format, true))) continue;
      shown.insert(name);
      known = true;
      // The cause that the last place holds is shown too.
      if (place.size() < 2) continue;
      std::string cause = place[1];
      for (const auto& [inner, innerFormat] : messages)
        if (std::regex_match(cause, patternOf(innerFormat))) shown.insert(inner);
    }
    EXPECT_TRUE(known) << "the guide shows a message the code does not print: " << example;
  }
  for (const auto& [name, format] : messages)
    EXPECT_TRUE(shown.count(name)) << "the guide has no example of " << name << ": " << format;
}

// A place of a message (in italics) set right against a word of its text
// reads as one word: "states itself" and THROUGH gave "itselfTHROUGH".
TEST(Messages, TheManualPageSetsNoPlaceAgainstAWord) {
  std::istringstream page(readFile(testsDir() / ".." / "docs" / "quenthal.1"));
  const std::regex fontMacro(R"(\.(BI|IB|BR|RB|IR|RI) .*)");
  // The last character that shows: an escape such as \(dq or \c is none.
  auto lastShown = [](std::string text) {
    if (text.ends_with("\\c")) text.resize(text.size() - 2);
    if (text.size() >= 4 && text.compare(text.size() - 4, 2, "\\(") == 0) return '"';
    return text.empty() ? ' ' : text.back();
  };
  auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  size_t lines = 0;
  for (std::string line; std::getline(page, line);) {
    if (!std::regex_match(line, fontMacro)) continue;
    ++lines;
    std::vector<std::string> arguments = fontArguments(line);
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
      if (arguments[i + 1].empty()) continue;
      EXPECT_FALSE(isWordCharacter(lastShown(arguments[i])) && isWordCharacter(arguments[i + 1][0]))
          << "\"" << arguments[i] << "\" and \"" << arguments[i + 1] << "\" read as one word: " << line;
    }
  }
  EXPECT_GT(lines, 50u);
}

TEST(Messages, TheGuideNamesOnlyMessagesTheCodePrints) {
  std::map<std::string, std::string> messages = catalogue();
  std::vector<std::string> named = guideMentions();
  ASSERT_GE(named.size(), 5u);
  for (const std::string& message : named) {
    bool known = false;
    for (const auto& [name, format] : messages) known = known || std::regex_match(message, patternOf(format));
    EXPECT_TRUE(known) << "the guide names a message the code does not print: " << message;
  }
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
