#pragma once
// The compiler's messages about a source as qnt check gives them: as the
// compiler tells them, as JSON for scripts, and as a SARIF 2.1.0 log for code
// scanning services.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/analysis.h"
#include "frontend/source_words.h"

namespace qnt {

// Lines from 1, columns from 1 in UTF-16 units, as the compiler's messages
// count them; `end` is the place just past the word.
struct Span {
  size_t line = 1, column = 1, endLine = 1, endColumn = 1;
};

struct Message {
  std::string severity;     // "error", "warning" or "note"
  std::optional<Span> span;  // none: about the whole file
  std::string text;
  struct Note {
    std::optional<Span> span;
    std::string text;
  };
  std::vector<Note> notes;
  // The edits that mend it, to be applied together: each replaces its span
  // (which may be empty, to insert) by the replacement. None where the
  // compiler knows no certain mend.
  struct Fix {
    Span span;
    std::string replacement;
  };
  std::vector<Fix> fixes;
  std::string fixTitle;  // what the fixes do, in a few words
};

struct FileMessages {
  std::string file;
  std::vector<Message> messages;
};

// The messages of an analysis of `text`, in the order the compiler tells
// them, each at the word the parse read there (`words`); the count of
// warnings not told comes last, as a note.
std::vector<Message> messagesOf(std::u16string_view text, const frontend::SourceWords& words,
                                const frontend::Analysis& analysis);

// A JSON array, one object per message, one per line.
std::string jsonReport(const std::vector<FileMessages>& files);

// A SARIF 2.1.0 log with one run.
std::string sarifReport(const std::vector<FileMessages>& files, std::string_view version);

// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text);

// A file name as a relative URI reference (or a file: URI when absolute).
std::string fileUri(std::string_view path);

}  // namespace qnt
