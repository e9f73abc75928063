#include "platform/console.h"

#include <cstdio>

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

void appendUtf8(std::string& out, std::u16string_view text) {
  // Measured first, so that a long text (the report line's rest) takes one
  // allocation and no room to spare.
  size_t at = out.size();
  out.resize(at + utf8Length(text));
  char* o = out.data() + at;
  char bytes[4];
  for (size_t i = 0; i < text.size();) {
    if (text[i] < 0x80) {
      *o++ = static_cast<char>(text[i++]);
      continue;
    }
    size_t n = encodeNextUtf8(text, i, bytes);
    for (size_t b = 0; b < n; ++b) *o++ = bytes[b];
  }
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

size_t utf8Length(std::u16string_view text) {
  size_t length = 0;
  char bytes[4];
  for (size_t i = 0; i < text.size();) {
    if (text[i] < 0x80) {
      ++length;
      ++i;
      continue;
    }
    length += encodeNextUtf8(text, i, bytes);
  }
  return length;
}

std::string formatMessage(std::string_view format, std::initializer_list<MessageArg> args) {
  // The report line carries the whole unparsed rest: room for it is made
  // once, and literal runs go in whole.
  size_t room = format.size();
  for (const MessageArg& arg : args) room += arg.isNumber ? 11 : arg.bytes.size();
  std::string out;
  out.reserve(room);
  auto arg = args.begin();
  size_t run = 0;
  for (size_t i = 0; arg != args.end() && (i = format.find('%', i)) != std::string_view::npos;) {
    if (i + 1 >= format.size() || (format[i + 1] != 'd' && format[i + 1] != 's')) {
      ++i;
      continue;
    }
    out.append(format, run, i - run);
    if (arg->isNumber)
      out += std::to_string(arg->number);
    else
      out += arg->bytes;
    ++arg;
    i += 2;
    run = i;
  }
  out.append(format, run);
  return out;
}

void consoleWrite(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void errorWrite(std::string_view bytes) {
  if (bytes.empty()) return;
  // What standard output holds was said first, so it goes out first.
  std::fflush(stdout);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

void consoleFlush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace platform
