#include "qnt/messages.h"

#include <cstdio>

#include "frontend/diagnostics.h"
#include "frontend/scanner.h"

namespace qnt {
namespace {

// Where the word at `offset` ends: a quoted text at its closing quote, else
// the run of letters and digits, else the one unit.
size_t wordEnd(std::u16string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  size_t end = offset;
  if (text[offset] == u'"') {
    end = text.find(u'"', offset + 1);
    return end == std::u16string_view::npos ? offset + 1 : end + 1;
  }
  while (end < text.size() && (frontend::isLetter(text[end]) || frontend::isDigit(text[end]))) ++end;
  return end == offset ? offset + 1 : end;
}

Span spanAt(const frontend::SourceLines& lines, size_t offset) {
  frontend::SourceLines::Place start = lines.placeOf(offset);
  frontend::SourceLines::Place end = lines.placeOf(wordEnd(lines.text(), offset));
  // A word never runs over a line's end: at most to it.
  if (end.line != start.line) end = {start.line, start.column + (start.lineEnd - offset), 0, 0};
  return {start.line, start.column, end.line, end.column};
}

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

std::string locationSarif(std::string_view file, const std::optional<Span>& span) {
  std::string uri = fileUri(file);
  std::string out = "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " + jsonString(uri);
  if (!uri.starts_with("file:")) out += ", \"uriBaseId\": \"%SRCROOT%\"";
  out += "}";
  if (span) out += ", \"region\": " + regionSarif(*span);
  return out + "}}";
}

}  // namespace

std::vector<Message> messagesOf(std::u16string_view text, const frontend::Analysis& analysis) {
  frontend::SourceLines lines(text);
  std::vector<Message> out;
  auto add = [&](const frontend::Finding& finding) {
    Message message;
    message.severity = finding.severity == frontend::Finding::Severity::Error ? "error" : "warning";
    if (!finding.wholeFile) message.span = spanAt(lines, finding.sourceOffset);
    message.text = finding.message;
    if (finding.note) message.notes.push_back({spanAt(lines, finding.note->sourceOffset), finding.note->message});
    out.push_back(std::move(message));
  };
  for (const frontend::Finding& finding : analysis.findings)
    if (!finding.wholeFile) add(finding);
  for (const frontend::Finding& finding : analysis.findings)
    if (finding.wholeFile) add(finding);
  // The compiler's last lines, "FILE: note: TEXT", without a file name.
  for (const std::string& note : analysis.notShownMessages()) out.push_back({"note", std::nullopt, note, {}, {}});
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
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

std::string jsonReport(const std::vector<FileMessages>& files) {
  std::string out = "[";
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
      int rule = message.severity == "error" ? 0 : message.severity == "warning" ? 1 : 2;
      out += "{\"ruleId\": " + jsonString(message.severity) + ", \"ruleIndex\": " + std::to_string(rule) +
             ", \"level\": " + jsonString(message.severity) + ", \"message\": {\"text\": " +
             jsonString(message.text) + "}, \"locations\": [" + locationSarif(file.file, message.span) + "]";
      if (!message.notes.empty()) {
        out += ", \"relatedLocations\": [";
        for (size_t i = 0; i < message.notes.size(); ++i) {
          std::string location = locationSarif(file.file, message.notes[i].span);
          location.pop_back();
          out += (i ? ", " : "") + location + ", \"id\": " + std::to_string(i + 1) + ", \"message\": {\"text\": " +
                 jsonString(message.notes[i].text) + "}}";
        }
        out += "]";
      }
      out += "}";
    }
  }
  out += first ? "]\n" : "\n    ]\n";
  return out + "  }]\n}\n";
}

}  // namespace qnt
