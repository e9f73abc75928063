/*
 * Builds the A.CPP text that a test expects and reports where an actual text departs from it.
 * expectedAcpp walks the statements twice from the last to the first, once for the declarations
 * inside the class and once for the definitions, with the entry function and the fixed execute()
 * loop between the two walks. lineDiff is independent of it: it cuts both texts into lines, strips
 * the common head and tail and prints the rest through shown. Nothing is kept between calls.
 */
#include "expected_text.h"

#include <algorithm>

#include "codegen/program_facts.h"
#include "codegen/templates.h"

namespace testing_support {

std::string reversed(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    out.append(piece == pieces.rbegin() ? "" : separator).append(*piece);
  return out;
}

std::string expectedAcpp(const std::string& name, int localCount, const std::string& implementing,
                         const std::vector<ExpectedStatement>& statements) {
  // The header and the class suffix are the generated program's facts,
  // kept in one place; the rest is written out here, as a second reading
  // of the templates.
  std::string c = name + std::string(codegen::program_facts::kClassSuffix);
  std::string s(codegen::templates::kHeader);
  // lv gets one element more than localCount, so a program without locals declares lv[1] and not
  // an array of size zero, which standard C++ forbids.
  s += "class " + c + "\r\n    {\r\n    public:\r\n        typedef int (" + c + "::*f)();\r\n        int lv[" +
       std::to_string(localCount + 1) + "],_;\r\n        int execute();\r\n";
  for (auto st = statements.rbegin(); st != statements.rend(); ++st)
    s += st->isTable ? "        f* func_" + st->label + "();\r\n        int* punk_" + st->label + "();\r\n"
                     : "        int func_" + st->label + "();\r\n";
  s += "   };\r\n\r\nint " + name + "();\r\n\r\n";
  s += "\r\nint " + name + "()\r\n{\r\n    " + c + "* f = new " + c + ";\r\n    int result = f->execute();\r\n" +
       "    delete f;\r\n    return result;\r\n}\r\n\r\n";
  // In this text, a zero result from an entry moves on to the next one, a nonzero result sets i to
  // the punk_ value at the same index, and the null entry leads to return 0.
  s += "int " + c + "::execute()\r\n{\r\n    int i=0;\r\n    n:\r\n    if(!func_" + implementing +
       "()[i])\r\n    goto m;\r\n    if((this->*func_" + implementing + "()[i])())\r\n    goto a;\r\n" +
       "    i++;\r\n    goto n;\r\n    a:\r\n    i = punk_" + implementing + "()[i];\r\n    goto n;\r\n" +
       "    m:\r\n    return 0;\r\n}\r\n\r\n";
  for (auto st = statements.rbegin(); st != statements.rend(); ++st) {
    if (st->isTable) {
      // The entries bring their own commas, so "func_A," gives { func_A,0} and an empty list still
      // gives { 0}. The 0 is what ends the loop in execute().
      s += c + "::f* " + c + "::func_" + st->label + "()\r\n{\r\n    static f c[] = { " + st->funcEntries +
           "0};\r\n    return c;\r\n}\r\n\r\n";
      s += "int* " + c + "::punk_" + st->label + "()\r\n{\r\n    static int c[] = { " + st->punkEntries +
           "0};\r\n    return c;\r\n}\r\n\r\n";
    } else {
      s += "int " + c + "::func_" + st->label + "()\r\n{\r\n    return " + st->body + ";\r\n}\r\n\r\n";
    }
  }
  return s + "\r\nint main(int argc,char*argv[])\r\n{\r\n   return MAIN();\r\n}\r\n";
}

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  // Each line keeps its line feed: "a\nb" gives "a\n" and "b", so a missing last line feed counts
  // as a difference.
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
  // The tail may not reach into the head. For "a\n" against "a\na\n" head is 1; without the
  // subtraction the one expected line would count again as tail, and end would fall below head in
  // part.
  while (tail < want.size() - head && tail < got.size() - head &&
         want[want.size() - 1 - tail] == got[got.size() - 1 - tail])
    ++tail;
  std::string out = "@@ line " + std::to_string(head + 1) + " @@\n";
  auto part = [&](const std::vector<std::string_view>& lines, char mark) {
    size_t end = lines.size() - tail;
    for (size_t i = head; i < end && i < head + maxLines; ++i) out += mark + shown(lines[i]) + "\n";
    if (end - head > maxLines) out += mark + std::string(" ... ") + std::to_string(end - head - maxLines) + " more\n";
  };
  part(want, '-');
  part(got, '+');
  return out;
}

}  // namespace testing_support
