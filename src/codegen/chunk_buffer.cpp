#include "codegen/chunk_buffer.h"

#include <charconv>
#include <cstring>

namespace codegen {

void ChunkBuffer::appendLong(std::string_view text) {
  flush();
  if (text.size() <= kCapacity) {
    std::memcpy(data_.get(), text.data(), text.size());
    length_ = text.size();
    return;
  }
  write(text);
}

void ChunkBuffer::appendFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  // Nearly every piece fits behind what the buffer holds: format it there in
  // one pass. One that does not is taken back, and then goes as a piece that
  // would not fit does: after a flush, and streamed if it is larger than the
  // whole buffer.
  size_t start = length_;
  if (formatInPlace(format, args)) return;
  length_ = start;
  flush();
  if (formatInPlace(format, args)) return;
  length_ = 0;
  platform::walkFormat(
      format, args,
      [&](std::string_view run) {
        for (char c : run) put(c);
      },
      [&](const FormatArg& a) {
        if (a.kind == FormatArg::Kind::Number)
          putNumber(a.number);
        else if (a.kind == FormatArg::Kind::Text)
          putText(platform::untilNul(a.text));
        else
          for (char c : a.bytes) put(c);
      });
}

bool ChunkBuffer::formatInPlace(std::string_view format, std::initializer_list<FormatArg> args) {
  char* out = data_.get() + length_;
  char* const limit = data_.get() + kCapacity;
  bool fits = true;
  auto copy = [&](std::string_view bytes) {
    if (!fits || bytes.size() > static_cast<size_t>(limit - out)) {
      fits = false;
      return;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  };
  platform::walkFormat(format, args, copy, [&](const FormatArg& a) {
    if (!fits) return;
    if (a.kind == FormatArg::Kind::Number) {
      char digits[platform::kMaxNumberLength];
      auto [end, error] = std::to_chars(digits, digits + sizeof digits, a.number);
      copy(std::string_view(digits, static_cast<size_t>(end - digits)));
    } else if (a.kind == FormatArg::Kind::Text) {
      std::u16string_view text = platform::untilNul(a.text);
      size_t encoded = 0;
      out = platform::encodeUtf8(text, encoded, out, limit);
      fits = encoded == text.size();
    } else {
      copy(a.bytes);
    }
  });
  if (fits) length_ = static_cast<size_t>(out - data_.get());
  return fits;
}

void ChunkBuffer::flush() {
  if (length_ != 0) write(std::string_view(data_.get(), length_));
  length_ = 0;
}

void ChunkBuffer::put(char c) {
  // Only a piece larger than the whole buffer gets here with it full.
  if (length_ == kCapacity) flush();
  data_[length_++] = c;
}

void ChunkBuffer::putText(std::u16string_view text) {
  char bytes[4];
  for (size_t i = 0; i < text.size();) {
    if (text[i] < 0x80) {
      put(static_cast<char>(text[i++]));
      continue;
    }
    size_t n = platform::encodeNextUtf8(text, i, bytes);
    for (size_t b = 0; b < n; ++b) put(bytes[b]);
  }
}

void ChunkBuffer::putNumber(int32_t value) {
  char digits[platform::kMaxNumberLength];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  for (const char* c = digits; c != end; ++c) put(*c);
}

void ChunkBuffer::write(std::string_view bytes) {
  if (failed_) return;
  if (!platform::writeFile(file_, bytes.data(), bytes.size())) {
    failed_ = true;
    failureCode_ = platform::lastError();
  }
}

}  // namespace codegen
