#pragma once
// The ChunkBuffer: the one buffer through which all generated text goes on
// its way into A.CPP. Pieces are appended at its end; the buffer goes to the
// file in one write when the next piece would not fit, and at flush(), so
// the file is the concatenation of the pieces in few system calls. A piece
// larger than the whole buffer streams straight through it. Nothing here
// allocates after the buffer itself.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "codegen/format.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace codegen {

using platform::FormatArg;

class ChunkBuffer {
 public:
  // Large enough that the writes cost little, small enough to stay in the
  // cache while it fills.
  static constexpr size_t kCapacity = 1024 * 1024;

  explicit ChunkBuffer(platform::File& file)
      : file_(file), data_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}
  ChunkBuffer(const ChunkBuffer&) = delete;
  ChunkBuffer& operator=(const ChunkBuffer&) = delete;

  // A fixed text, appended unchanged. An empty one may have no bytes at
  // all (a piece that a statement kind leaves out).
  void append(std::string_view text) {
    if (text.size() <= kCapacity - length_) {
      if (!text.empty()) std::memcpy(data_.get() + length_, text.data(), text.size());
      length_ += text.size();
      return;
    }
    appendLong(text);
  }

  // One formatting step of a template split at compile time: one argument
  // per hole, a std::u16string_view for "%ls" (written as UTF-8, up to its
  // first U+0000), an int32_t for "%d", a std::string_view for "%s".
  template <const Format& F, typename... Args>
  void fill(const Args&... args) {
    static_assert(sizeof...(Args) == F.holeCount(), "one argument per hole");
    size_t most = F.literalBytes() + (size_t{0} + ... + mostBytes(args));
    if (most > kCapacity - length_) {
      flush();
      // Only a very long text gets here: formatted as the run-time form does.
      if (most > kCapacity) return appendFormat(F.text(), {FormatArg(args)...});
    }
    char* out = data_.get() + length_;
    out = fillPieces<F>(out, std::index_sequence_for<Args...>{}, args...);
    length_ = static_cast<size_t>(out - data_.get());
  }

  // A formatting step read at run time: "%ls" takes a text (as UTF-8, up to
  // its first U+0000), "%d" a signed decimal number, "%s" bytes; arguments
  // in order.
  void appendFormat(std::string_view format, std::initializer_list<FormatArg> args);
  // Writes what the buffer holds and empties it.
  void flush();

  std::string_view contents() const { return {data_.get(), length_}; }
  // After the first failed write nothing more is written.
  bool failed() const { return failed_; }
  int failureCode() const { return failureCode_; }

 private:
  static size_t mostBytes(int32_t) { return platform::kMaxNumberLength; }
  static size_t mostBytes(std::string_view bytes) { return bytes.size(); }
  // A unit takes at most three bytes; a surrogate pair four for two units.
  static size_t mostBytes(std::u16string_view text) { return 3 * text.size(); }

  template <typename Arg>
  static constexpr Format::Hole holeOf() {
    if constexpr (std::is_same_v<Arg, int32_t>)
      return Format::Hole::Number;
    else if constexpr (std::is_same_v<Arg, std::u16string_view>)
      return Format::Hole::Text;
    else {
      static_assert(std::is_same_v<Arg, std::string_view>, "a hole takes int32_t, u16string_view or string_view");
      return Format::Hole::Bytes;
    }
  }

  template <const Format& F, size_t N>
  static char* putLiteral(char* out) {
    constexpr std::string_view piece = F.literal(N);
    if constexpr (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    return out + piece.size();
  }

  template <const Format& F, size_t... I, typename... Args>
  static char* fillPieces(char* out, std::index_sequence<I...>, const Args&... args) {
    static_assert(((F.hole(I) == holeOf<Args>()) && ...), "an argument of the wrong kind for its hole");
    out = putLiteral<F, 0>(out);
    ((out = putHole(out, args), out = putLiteral<F, I + 1>(out)), ...);
    return out;
  }

  static char* putHole(char* out, int32_t value) {
    return std::to_chars(out, out + platform::kMaxNumberLength, value).ptr;
  }
  static char* putHole(char* out, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
  }
  // Names and labels are ASCII: copied unit by unit; the rest one code point
  // at a time. A text of the model ends at U+0000.
  static char* putHole(char* out, std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
      char16_t c = text[i];
      if (c < 0x80) {
        if (c == 0) break;
        *out++ = static_cast<char>(c);
        ++i;
        continue;
      }
      out += platform::encodeNextUtf8(text, i, out);
    }
    return out;
  }

  void appendLong(std::string_view text);
  bool formatInPlace(std::string_view format, std::initializer_list<FormatArg> args);
  void put(char c);
  void putText(std::u16string_view text);
  void putNumber(int32_t value);
  void write(std::string_view bytes);

  platform::File& file_;
  std::unique_ptr<char[]> data_;
  size_t length_ = 0;
  bool failed_ = false;
  int failureCode_ = 0;
};

}  // namespace codegen
