#pragma once
// Text helpers that every layer shares: the one UTF-16 to UTF-8 encoder and
// the one filler of the format texts. Neither allocates unless it returns a
// std::string, so the ChunkBuffer can use them on its own buffer.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Encodes the code point that starts at text[i] (a surrogate pair is one;
// a lone surrogate becomes U+FFFD) into `out`, moves i behind it and returns
// the number of bytes.
size_t encodeNextUtf8(std::u16string_view text, size_t& i, char out[4]);

// Encodes text[i...] into [out, limit) and moves i behind what it encoded;
// it stops before a code point whose bytes would pass `limit`. Returns
// behind the last byte written.
char* encodeUtf8(std::u16string_view text, size_t& i, char* out, char* limit);

// Appends `text` as UTF-8 to `out`; a lone surrogate becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);
std::string toUtf8(std::u16string_view text);
// The number of UTF-8 bytes that appendUtf8 writes for `text`.
size_t utf8Length(std::u16string_view text);

// A text up to its first U+0000, where a text of the model ends.
std::u16string_view untilNul(std::u16string_view text);

// One argument of a format text: a number for "%d", a UTF-16 text for "%ls"
// (written as UTF-8 up to its first U+0000), bytes for "%s".
struct FormatArg {
  enum class Kind { Number, Text, Bytes };
  FormatArg(int32_t value) : kind(Kind::Number), number(value) {}
  FormatArg(std::u16string_view value) : kind(Kind::Text), text(value) {}
  FormatArg(std::string_view value) : kind(Kind::Bytes), bytes(value) {}
  FormatArg(const std::string& value) : kind(Kind::Bytes), bytes(value) {}
  Kind kind;
  int32_t number = 0;
  std::u16string_view text;
  std::string_view bytes;
};

// The longest decimal text of an int32_t: a sign and ten digits.
inline constexpr size_t kMaxNumberLength = 11;

// Calls `literal` with each literal run of `format` and `fill` with each
// placeholder's argument, left to right. The placeholders are "%ls", "%d" and
// "%s", whatever the argument; any other "%" is literal, and so is the rest
// once the arguments are used up.
template <typename Literal, typename Fill>
void walkFormat(std::string_view format, std::initializer_list<FormatArg> args, Literal literal,
                Fill fill) {
  auto next = args.begin();
  size_t run = 0;
  for (size_t i = 0; next != args.end() && (i = format.find('%', i)) != std::string_view::npos;) {
    size_t rest = format.size() - i;
    size_t width = rest >= 3 && format[i + 1] == 'l' && format[i + 2] == 's'         ? 3
                   : rest >= 2 && (format[i + 1] == 'd' || format[i + 1] == 's') ? 2
                                                                                 : 0;
    if (width == 0) {
      ++i;
      continue;
    }
    literal(format.substr(run, i - run));
    fill(*next++);
    i += width;
    run = i;
  }
  literal(format.substr(run));
}

// A control unit as its picture (U+2400 + c, U+2421 for DEL), so that it is
// seen rather than acting on a terminal (U+0000 among them, where a report
// line stops); a tab, and every other unit, as it is.
char16_t shownControl(char16_t c);

// The C1 controls, U+0080 to U+009F, have no pictures; some terminals act
// on them (U+009B starts a sequence, as ESC [ does). They are shown as an
// escape of this many characters, "<U+009B>", as less shows them.
inline constexpr size_t kShownC1Length = 8;
inline bool isC1Control(char16_t c) { return c >= 0x80 && c <= 0x9F; }
void appendShownC1(std::string& out, char16_t c);

// Appends `text` as UTF-8 with every control unit shown: C0 and DEL as
// their pictures (a tab as it is), C1 as its escape.
void appendShown(std::string& out, std::u16string_view text);

// UTF-8 text for a terminal: each control character as its picture or
// escape, but for tabs and line breaks (a line feed, and a carriage return
// before one).
std::string withControlsShown(std::string_view utf8);

// The format text with its placeholders filled in.
std::string formatMessage(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace platform
