/*
 * Turns an analysis's findings into Message records and writes such records as JSON or SARIF text.
 * messagesOf resolves source offsets to line and column spans, using one sorted word list and one
 * line table for the whole text. The two report functions then work from the records alone and
 * build their output by joining strings, so the brackets that the small helpers leave open or
 * closed must fit their callers. Texts from outside go through jsonString, and file names in SARIF
 * through fileUri first.
 */
#include "qnt/messages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frontend/diagnostics.h"
#include "frontend/source_words.h"
#include "platform/text.h"

namespace qnt {
namespace {

// Where the word at `offset` ends, as the language server has it: the word
// the parse read there, else the run of letters and digits, else the one
// unit. `words` are in source order.
size_t wordEnd(std::u16string_view text, const std::vector<frontend::SourceWord>& words, size_t offset) {
  if (offset >= text.size()) return text.size();
  // Finds the first word at or behind the offset, so an offset inside a word does not match it and
  // goes to wordEndAt, as does a word of length 0.
  auto word = std::lower_bound(words.begin(), words.end(), offset,
                               [](const frontend::SourceWord& w, size_t at) { return w.offset < at; });
  if (word != words.end() && word->offset == offset && word->length > 0) return offset + word->length;
  return frontend::wordEndAt(text, offset);
}

// The end is the place behind the word's last unit. Where the word would reach another line, the
// end becomes the start column plus the units left on the line: from column 5, with offset 104 and
// the line's end at 110, it is column 11.
Span spanAt(const frontend::SourceLines& lines, const std::vector<frontend::SourceWord>& words, size_t offset) {
  frontend::SourceLines::Place start = lines.placeOf(offset);
  frontend::SourceLines::Place end = lines.placeOf(wordEnd(lines.text(), words, offset));
  // A word never runs over a line's end: at most to it.
  if (end.line != start.line) end = {start.line, start.column + (start.lineEnd - offset), 0, 0};
  return {start.line, start.column, end.line, end.column};
}

// Gives bare members without braces, since the callers put more members into the same object.
// Without a span the same keys are there as null.
std::string spanJson(const std::optional<Span>& span) {
  if (!span) return "\"line\": null, \"column\": null, \"end\": null";
  return "\"line\": " + std::to_string(span->line) + ", \"column\": " + std::to_string(span->column) +
         ", \"end\": {\"line\": " + std::to_string(span->endLine) + ", \"column\": " +
         std::to_string(span->endColumn) + "}";
}

std::string regionSarif(const Span& span) {
  return "{\"startLine\": " + std::to_string(span.line) + ", \"startColumn\": " + std::to_string(span.column) +
         ", \"endLine\": " + std::to_string(span.endLine) + ", \"endColumn\": " + std::to_string(span.endColumn) +
         "}";
}

std::string artifactSarif(std::string_view file) {
  std::string uri = fileUri(file);
  std::string out = "{\"uri\": " + jsonString(uri);
  // A relative name is given against the source root. It cannot pass for an absolute one even if
  // it begins with "file:", because fileUri writes the colon as %3A.
  if (!uri.starts_with("file:")) out += ", \"uriBaseId\": \"%SRCROOT%\"";
  return out + "}";
}

std::string locationSarif(std::string_view file, const std::optional<Span>& span) {
  std::string out = "{\"physicalLocation\": {\"artifactLocation\": " + artifactSarif(file);
  if (span) out += ", \"region\": " + regionSarif(*span);
  // The last brace closes the location itself; sarifReport takes it off again to add members, so
  // it must stay the final character.
  return out + "}}";
}

}  // namespace

std::vector<Message> messagesOf(std::u16string_view text, const frontend::SourceWords& read,
                                const frontend::Analysis& analysis) {
  // A copy, because the search in wordEnd needs the words by offset and `read` is const. The
  // stable sort keeps words of equal offset in the order they were read, and the first of them
  // decides.
  std::vector<frontend::SourceWord> words = read.words;
  std::stable_sort(words.begin(), words.end(),
                   [](const frontend::SourceWord& a, const frontend::SourceWord& b) { return a.offset < b.offset; });
  frontend::SourceLines lines(text);
  std::vector<Message> out;
  auto add = [&](const frontend::Finding& finding) {
    Message message;
    message.severity = finding.severity == frontend::Finding::Severity::Error ? "error" : "warning";
    if (!finding.wholeFile) message.span = spanAt(lines, words, finding.sourceOffset);
    message.text = finding.message;
    if (finding.note) message.notes.push_back({spanAt(lines, words, finding.note->sourceOffset), finding.note->message});
    // One title for the finding, as its edits together make up a single fix.
    if (!finding.fix.empty()) message.fixTitle = frontend::fixTitle(text, finding.fix);
    for (const frontend::Finding::Edit& edit : finding.fix) {
      // An edit keeps its exact range and is not widened to a word; where begin equals end, the
      // span is empty and the text is an insertion.
      frontend::SourceLines::Place begin = lines.placeOf(edit.begin), end = lines.placeOf(edit.end);
      message.fixes.push_back({{begin.line, begin.column, end.line, end.column}, platform::toUtf8(edit.text)});
    }
    out.push_back(std::move(message));
  };
  // Two passes put the findings with a place before those about the whole file, each group in the
  // analysis's own order.
  for (const frontend::Finding& finding : analysis.findings)
    if (!finding.wholeFile) add(finding);
  for (const frontend::Finding& finding : analysis.findings)
    if (finding.wholeFile) add(finding);
  // The compiler's last lines, "FILE: note: TEXT", without a file name.
  for (const std::string& note : analysis.notShownMessages()) out.push_back({"note", std::nullopt, note, {}, {}, {}});
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // count as a control. As it is, such bytes go out unchanged and UTF-8 stays whole.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string fileUri(std::string_view path) {
  std::string out = path.starts_with("/") ? "file://" : "";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                 std::string_view("-._~/").find(c) != std::string_view::npos;
    if (plain) {
      out.push_back(c);
    } else {
      // Escaped byte by byte, so a character of two UTF-8 bytes gives two escapes: C3 A9 becomes
      // %C3%A9.
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

std::string jsonReport(const std::vector<FileMessages>& files) {
  std::string out = "[";
  // Kept across the files, not per file, so that a file without messages leaves no stray comma;
  // still true at the end, it closes the list as "[]".
  bool first = true;
  for (const FileMessages& file : files) {
    for (const Message& message : file.messages) {
      out += first ? "\n  " : ",\n  ";
      first = false;
      out += "{\"file\": " + jsonString(file.file) + ", " + spanJson(message.span) +
             ", \"severity\": " + jsonString(message.severity) + ", \"message\": " + jsonString(message.text) +
             ", \"notes\": [";
      for (size_t i = 0; i < message.notes.size(); ++i)
        out += (i ? ", {" : "{") + spanJson(message.notes[i].span) + ", \"message\": " +
               jsonString(message.notes[i].text) + "}";
      out += "], \"fixes\": [";
      for (size_t i = 0; i < message.fixes.size(); ++i)
        out += (i ? ", {" : "{") + spanJson(message.fixes[i].span) + ", \"replacement\": " +
               jsonString(message.fixes[i].replacement) + "}";
      out += "]}";
    }
  }
  return out + (first ? "]\n" : "\n]\n");
}

std::string sarifReport(const std::vector<FileMessages>& files, std::string_view version) {
  std::string out =
      "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n  \"version\": \"2.1.0\",\n"
      "  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": \"qnt\", \"version\": " +
      jsonString(version) +
      ", \"rules\": [{\"id\": \"error\", \"shortDescription\": {\"text\": \"The compiler refuses the source\"}},"
      " {\"id\": \"warning\", \"shortDescription\": {\"text\": \"The compiler warns about the source\"}},"
      " {\"id\": \"note\", \"shortDescription\": {\"text\": \"The compiler notes something about the source\"}}]}},\n"
      "    \"columnKind\": \"utf16CodeUnits\",\n    \"results\": [";
  bool first = true;
  for (const FileMessages& file : files) {
    for (const Message& message : file.messages) {
      out += first ? "\n      " : ",\n      ";
      first = false;
      // The index into the "rules" array written above, so the two orders must change together.
      int rule = message.severity == "error" ? 0 : message.severity == "warning" ? 1 : 2;
      // The severity serves as both rule id and level, as "error", "warning" and "note" are level
      // names of SARIF too.
      out += "{\"ruleId\": " + jsonString(message.severity) + ", \"ruleIndex\": " + std::to_string(rule) +
             ", \"level\": " + jsonString(message.severity) + ", \"message\": {\"text\": " +
             jsonString(message.text) + "}, \"locations\": [" + locationSarif(file.file, message.span) + "]";
      if (!message.notes.empty()) {
        out += ", \"relatedLocations\": [";
        for (size_t i = 0; i < message.notes.size(); ++i) {
          std::string location = locationSarif(file.file, message.notes[i].span);
          // Reopens the location for its id and message; the "}}" below closes the message and
          // then the location.
          location.pop_back();
          out += (i ? ", " : "") + location + ", \"id\": " + std::to_string(i + 1) + ", \"message\": {\"text\": " +
                 jsonString(message.notes[i].text) + "}}";
        }
        out += "]";
      }
      if (!message.fixes.empty()) {
        // All edits go into one fix with one changed file, so that they are applied together;
        // separate entries would read as alternatives.
        out += ", \"fixes\": [{\"description\": {\"text\": " + jsonString(message.fixTitle) +
               "}, \"artifactChanges\": [{\"artifactLocation\": " + artifactSarif(file.file) + ", \"replacements\": [";
        for (size_t i = 0; i < message.fixes.size(); ++i)
          out += (i ? ", " : "") + std::string("{\"deletedRegion\": ") + regionSarif(message.fixes[i].span) +
                 ", \"insertedContent\": {\"text\": " + jsonString(message.fixes[i].replacement) + "}}";
        // Closes, in turn, the replacements, the file's change, the list of changes, the fix and
        // the list of fixes.
        out += "]}]}]";
      }
      out += "}";
    }
  }
  // Closes the results; the line after it closes the run, the list of runs and the whole log.
  out += first ? "]\n" : "\n    ]\n";
  return out + "  }]\n}\n";
}

}  // namespace qnt
