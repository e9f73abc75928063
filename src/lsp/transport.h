#pragma once
// The protocol's framing: each message is a header ("Content-Length: N",
// other fields ignored, ended by an empty line) and N bytes of JSON. A
// reader cannot trust the header: a length that lies is found out by the
// JSON that follows, and the reader finds the next header again.
//
// Every byte is looked at a bounded number of times, however the lengths
// lie: a body is read only until a length field shows inside it (no JSON
// holds one: outside a string "Content-Length" is no JSON, inside one a
// raw line feed is not allowed), and reading goes on there; a body whose
// JSON ends early goes on where it ends.

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace lsp {

// Larger messages are read past without being kept, so that one message
// cannot take the memory. The bound is the compiler's own: a source must be
// under 4 GiB, and the text of any it compiles, but for one of mostly
// characters past U+07FF, fits a message of that size. A message of many
// values is refused by its shape long before (kMaxValues): a text is one.
inline constexpr size_t kMaxMessageBytes = size_t{4} << 30;

class MessageReader {
 public:
  explicit MessageReader(std::istream& in, size_t limit = kMaxMessageBytes) : in_(*in.rdbuf()), limit_(limit) {}

  enum class Status {
    Message,    // `body` holds one message of the length given
    Cut,        // a header showed inside the body: `body` is what came before it
    TooLarge,   // its `length` passes the limit: it was read past
    NoMemory,   // no memory was left to keep it: it was read past
    NoLength,   // a header without a length that can be read
    End,        // the input ended
  };
  // `body` stays valid until the next call.
  Status next(std::string_view& body, size_t& length);

  // Reading goes on at `offset` in the body last read: where a body that
  // is no JSON turns out to hold the start of the next message.
  void resumeAt(size_t offset);
  // The bytes of the body last read are let go of, once it is parsed.
  void release();

 private:
  // Takes at least one byte more from the input, and whatever else has
  // come, up to `most`; false at its end.
  bool fill(size_t most);
  bool get(char& c);
  bool readLine(std::string& line);
  // Reads the body of `length` bytes, kept or (past the limit) only looked
  // at, until a length field shows in it.
  Status readBody(std::string_view& body, size_t length);

  std::streambuf& in_;
  size_t limit_;
  // Bytes taken from the input and not yet read: from `at_` on.
  std::string buffer_;
  size_t at_ = 0;
  // Where the last body begins in `buffer_`, and its size there.
  size_t bodyAt_ = 0;
  size_t bodySize_ = 0;
};

// Where a length field ("Content-Length:", blanks, digits, blanks, a line
// end; any case) begins in `text` at or after `from`; npos when none does.
// `complete` is set false where one may begin at the very end of `text`
// and more bytes would tell.
size_t lengthFieldIn(std::string_view text, size_t from, bool& complete);

// What a body holds, found in one pass before it is parsed: each level of
// nesting and each value costs the parser memory many times its bytes.
struct BodyShape {
  size_t depth = 0;   // the deepest nesting of brackets and braces
  size_t values = 0;  // the values that the brackets and commas make
  // Behind the first value's closing bracket or brace when more than
  // blanks follow it, npos otherwise.
  size_t endOfFirst = std::string_view::npos;
};
BodyShape shapeOf(std::string_view body);

// The protocol's messages nest a few levels deep and hold a few values. A
// body nested deeper, or holding more, is refused before it is parsed: a
// message of brackets alone, or of empty objects, would cost many times its
// size.
inline constexpr size_t kMaxNesting = 256;
inline constexpr size_t kMaxValues = 100'000;

void writeMessage(std::ostream& out, std::string_view json);

}  // namespace lsp
