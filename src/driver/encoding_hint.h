#pragma once
// What a source refused for its mark looks like, and the one shell command
// that turns it into UTF-16LE with its mark.

#include <string>
#include <string_view>

namespace driver {

enum class Encoding {
  Unknown,  // no text that we can tell: no hint
  Empty,    // no byte at all
  Utf8,
  Utf8WithMark,
  Utf16leWithoutMark,
  Utf16be,
  Utf16beWithMark,
  Latin1,       // ISO 8859-1: no byte from 0x80 to 0x9F
  Windows1252,  // Latin-1 with the typographic quotes, dashes and the euro sign at 0x80 to 0x9F
};

// Tells the encoding from the bytes alone. A UTF-16 text must have an even
// length and, without a mark, a zero high byte in at least half its units
// (the keywords and most programs are ASCII); a text holds no U+0000 and no
// control character but tab, line and page breaks. Any bytes are Latin-1, so
// they are taken for it only when they are no UTF-8 and a byte past ASCII
// stands beside an ASCII letter, as an accented letter or a quote does in a
// word.
Encoding guessEncoding(std::string_view bytes);

// The line for standard error after the "not UTF-16LE encoded" error, or
// nothing when the bytes look like no text. An empty source is told so. A file gets a command that
// writes the converted copy beside it; a stream, which cannot be read again,
// and a name below /dev or /proc, a filter to pipe it through.
std::string encodingHint(const std::string& fileName, std::string_view bytes, bool isStream);

// `word` as one word for a POSIX shell, quoted only where needed.
std::string shellWord(std::string_view word);

}  // namespace driver
