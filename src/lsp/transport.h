#pragma once
// The protocol's framing: each message is a header ("Content-Length: N",
// other fields ignored, ended by an empty line) and N bytes of JSON. A
// reader cannot trust the header: a length that lies is found out by the
// JSON that follows, and the reader finds the next header again.

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace lsp {

// Larger messages are read past without being kept, so that one message
// cannot take the memory: a text of 64 MiB is far more than an editor holds.
inline constexpr size_t kMaxMessageBytes = size_t{64} << 20;

class MessageReader {
 public:
  explicit MessageReader(std::istream& in, size_t limit = kMaxMessageBytes) : in_(in), limit_(limit) {}

  enum class Status {
    Message,    // `body` holds one message
    TooLarge,   // its `length` passes the limit: it was read past
    NoLength,   // a header without a length that can be read
    End,        // the input ended
  };
  Status next(std::string& body, size_t& length);

  // Gives the bytes back to be read again first: where a body turns out to
  // hold the start of the next message.
  void giveBack(std::string_view bytes) { pending_.insert(0, bytes); }

 private:
  bool get(char& c);
  size_t read(char* into, size_t count);
  bool readLine(std::string& line);

  std::istream& in_;
  size_t limit_;
  std::string pending_;
  size_t pendingAt_ = 0;
};

// The protocol's messages nest a few levels deep. A body nested deeper is
// refused before it is parsed: each level costs a parser memory, and a
// message of brackets alone would cost many times its size.
inline constexpr size_t kMaxNesting = 256;
// Whether the brackets and braces of a body, outside its strings, nest
// deeper than `limit`.
bool nestsDeeper(std::string_view body, size_t limit = kMaxNesting);

// Where, in a body that is no JSON, a next header begins; npos when none.
size_t nextHeaderIn(std::string_view body);

void writeMessage(std::ostream& out, std::string_view json);

}  // namespace lsp
