#pragma once
// The ChunkBuffer: one fixed buffer through which all generated text goes on
// its way into A.CPP. Pieces are appended at its end; flushChunk writes the
// buffer as one chunk and empties it.
//
// A piece that would not fit flushes the buffer first, and a piece larger
// than the whole buffer streams straight through it, so the file is always
// exactly the concatenation of the pieces. Nothing here allocates.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/platform.h"
#include "platform/text.h"

namespace codegen {

using platform::FormatArg;

class ChunkBuffer {
 public:
  static constexpr size_t kSize = 10240;
  // A chunk holds at most kSize - 1 bytes; the sizes of the writes, and so
  // where a full disk cuts A.CPP, follow from it.
  static constexpr size_t kCapacity = kSize - 1;

  explicit ChunkBuffer(platform::File& file) : file_(file) {}
  ChunkBuffer(const ChunkBuffer&) = delete;
  ChunkBuffer& operator=(const ChunkBuffer&) = delete;

  // A fixed text, appended unchanged.
  void append(std::string_view text);
  // One formatting step: "%ls" takes a text (as UTF-8, up to its first
  // U+0000), "%d" a signed decimal number, "%s" bytes; arguments in order.
  void appendFormat(std::string_view format, std::initializer_list<FormatArg> args);
  // Writes what the buffer holds as one chunk and empties it.
  void flushChunk();
  // Writes a fixed text in one write of its own; the buffer must be empty.
  void writeDirect(std::string_view text);

  std::string_view contents() const { return {data_, length_}; }
  // After the first failed write nothing more is written.
  bool failed() const { return failed_; }
  int failureCode() const { return failureCode_; }

 private:
  bool formatInPlace(std::string_view format, std::initializer_list<FormatArg> args);
  void makeRoomFor(size_t length);
  void put(char c);
  void putText(std::u16string_view text);
  void putNumber(int32_t value);
  void write(std::string_view bytes);

  platform::File& file_;
  char data_[kSize];
  size_t length_ = 0;
  bool failed_ = false;
  int failureCode_ = 0;
};

}  // namespace codegen
