#pragma once
// Console output. The program's own messages are wide texts; the console
// takes UTF-8. File names are kept as the very bytes given on the command
// line and printed as they are.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Encodes the code point that starts at text[i] (a surrogate pair is one;
// a lone surrogate becomes U+FFFD) into `out`, moves i behind it and returns
// the number of bytes.
size_t encodeNextUtf8(std::u16string_view text, size_t& i, char out[4]);

// Appends `text` as UTF-8 to `out`; a lone surrogate becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);
std::string toUtf8(std::u16string_view text);
// The number of UTF-8 bytes that appendUtf8 writes for `text`.
size_t utf8Length(std::u16string_view text);

// One argument of a console message: a number for "%d" or bytes for "%s".
struct MessageArg {
  MessageArg(int32_t value) : isNumber(true), number(value) {}
  MessageArg(std::string_view value) : isNumber(false), bytes(value) {}
  MessageArg(const std::string& value) : isNumber(false), bytes(value) {}
  bool isNumber;
  int32_t number = 0;
  std::string_view bytes;
};

// Fills in "%d" and "%s" of a message format, left to right.
std::string formatMessage(std::string_view format, std::initializer_list<MessageArg> args);

// Standard output and standard error; a write to standard error first
// flushes standard output, so that the lines keep the order they were made in.
void consoleWrite(std::string_view bytes);
void errorWrite(std::string_view bytes);
// Flushes both, so that a child process's lines come after ours.
void consoleFlush();

}  // namespace platform
