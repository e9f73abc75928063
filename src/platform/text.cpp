#include "platform/text.h"

#include <charconv>

namespace platform {

size_t encodeNextUtf8(std::u16string_view text, size_t& i, char out[4]) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  else if (c >= 0xD800 && c <= 0xDFFF)
    c = 0xFFFD;
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

char* encodeUtf8(std::u16string_view text, size_t& i, char* out, char* limit) {
  while (i < text.size()) {
    // Names, labels and most texts are ASCII: copied unit by unit while
    // they fit, everything else one code point at a time.
    char16_t c = text[i];
    if (c < 0x80) {
      if (out == limit) break;
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    char bytes[4];
    size_t at = i;
    size_t n = encodeNextUtf8(text, at, bytes);
    if (n > static_cast<size_t>(limit - out)) break;
    for (size_t b = 0; b < n; ++b) *out++ = bytes[b];
    i = at;
  }
  return out;
}

void appendUtf8(std::string& out, std::u16string_view text) {
  // Measured first, so that a long text (the report line's rest) takes one
  // allocation and no room to spare.
  size_t at = out.size();
  out.resize(at + utf8Length(text));
  size_t i = 0;
  encodeUtf8(text, i, out.data() + at, out.data() + out.size());
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

size_t utf8Length(std::u16string_view text) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80)
      length += 1;
    else if (c < 0x800)
      length += 2;
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
             text[i + 1] <= 0xDFFF)
      length += 4, ++i;
    else
      length += 3;  // the rest of the plane, and U+FFFD for a lone surrogate
  }
  return length;
}

std::u16string_view untilNul(std::u16string_view text) {
  size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

std::string formatMessage(std::string_view format, std::initializer_list<FormatArg> args) {
  // The report line carries the whole unparsed rest: room for it is made
  // once, and literal runs go in whole.
  size_t room = format.size();
  for (const FormatArg& arg : args)
    room += arg.kind == FormatArg::Kind::Number ? kMaxNumberLength
            : arg.kind == FormatArg::Kind::Bytes ? arg.bytes.size()
                                                 : utf8Length(untilNul(arg.text));
  std::string out;
  out.reserve(room);
  walkFormat(
      format, args, [&](std::string_view run) { out += run; },
      [&](const FormatArg& arg) {
        if (arg.kind == FormatArg::Kind::Number) {
          char digits[kMaxNumberLength];
          auto [end, error] = std::to_chars(digits, digits + sizeof digits, arg.number);
          out.append(digits, end);
        } else if (arg.kind == FormatArg::Kind::Text) {
          appendUtf8(out, untilNul(arg.text));
        } else {
          out += arg.bytes;
        }
      });
  return out;
}

char16_t shownControl(char16_t c) {
  if (c < 0x20 && c != u'\t') return static_cast<char16_t>(0x2400 + c);
  if (c == 0x7F) return 0x2421;
  return c;
}

void appendShownC1(std::string& out, char16_t c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "<U+00";
  out += kDigits[c >> 4];
  out += kDigits[c & 0xF];
  out += '>';
}

void appendShown(std::string& out, std::u16string_view text) {
  size_t run = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isC1Control(text[i])) continue;
    std::u16string shown(text.substr(run, i - run));
    for (char16_t& c : shown) c = shownControl(c);
    appendUtf8(out, shown);
    if (i < text.size()) appendShownC1(out, text[i]);
    run = i + 1;
  }
}

std::string withControlsShown(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // In UTF-8 a C0 control is a byte of its own, never part of another
    // character, and a C1 control the two bytes C2 80 to C2 9F.
    auto c = static_cast<unsigned char>(utf8[i]);
    bool lineBreak = c == '\n' || (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n');
    if ((c < 0x20 || c == 0x7F) && !lineBreak) {
      appendUtf8(out, std::u16string(1, shownControl(c)));
    } else if (c == 0xC2 && i + 1 < utf8.size() && isC1Control(static_cast<unsigned char>(utf8[i + 1]))) {
      appendShownC1(out, static_cast<unsigned char>(utf8[++i]));
    } else {
      out += utf8[i];
    }
  }
  return out;
}

}  // namespace platform
