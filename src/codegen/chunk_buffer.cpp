#include "codegen/chunk_buffer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/console.h"

namespace codegen {
namespace {

// A model text is written up to its first U+0000, where the text ends.
std::u16string_view untilNul(std::u16string_view text) {
  size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

// Calls `fixed` with each literal run of `format` and `arg` with each
// placeholder's argument, in order.
template <typename Fixed, typename Arg>
void walkFormat(std::string_view format, std::initializer_list<FormatArg> args, Fixed fixed,
                Arg arg) {
  auto next = args.begin();
  size_t run = 0;
  for (size_t i = 0; next != args.end() && (i = format.find('%', i)) != std::string_view::npos;) {
    size_t rest = format.size() - i;
    size_t width = rest >= 3 && format[i + 1] == 'l' && format[i + 2] == 's'          ? 3
                   : rest >= 2 && (format[i + 1] == 'd' || format[i + 1] == 's') ? 2
                                                                                  : 0;
    if (width == 0) {
      ++i;
      continue;
    }
    fixed(format.substr(run, i - run));
    arg(*next++);
    i += width;
    run = i;
  }
  fixed(format.substr(run));
}

}  // namespace

void ChunkBuffer::append(std::string_view text) {
  makeRoomFor(text.size());
  if (text.size() <= kCapacity - length_) {
    std::memcpy(data_ + length_, text.data(), text.size());
    length_ += text.size();
    return;
  }
  for (char c : text) put(c);
}

void ChunkBuffer::appendFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  // Nearly every piece fits behind what the buffer holds: format it there in
  // one pass. One that does not is taken back, and then goes as a piece that
  // would not fit does: after a flush, and streamed if it is larger than the
  // whole buffer.
  size_t start = length_;
  if (formatInPlace(format, args)) return;
  length_ = start;
  flushChunk();
  if (formatInPlace(format, args)) return;
  length_ = 0;
  walkFormat(
      format, args,
      [&](std::string_view run) {
        for (char c : run) put(c);
      },
      [&](const FormatArg& a) {
        if (a.kind == FormatArg::Kind::Number)
          putNumber(a.number);
        else if (a.kind == FormatArg::Kind::Text)
          putText(untilNul(a.text));
        else
          for (char c : a.bytes) put(c);
      });
}

bool ChunkBuffer::formatInPlace(std::string_view format, std::initializer_list<FormatArg> args) {
  char* out = data_ + length_;
  char* const limit = data_ + kCapacity;
  bool fits = true;
  auto copy = [&](std::string_view bytes) {
    if (!fits || bytes.size() > static_cast<size_t>(limit - out)) {
      fits = false;
      return;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  };
  walkFormat(format, args, copy, [&](const FormatArg& a) {
    if (!fits) return;
    if (a.kind == FormatArg::Kind::Number) {
      char digits[12];
      auto [end, error] = std::to_chars(digits, digits + sizeof digits, a.number);
      copy(std::string_view(digits, static_cast<size_t>(end - digits)));
    } else if (a.kind == FormatArg::Kind::Text) {
      fits = encodeText(a.text, out, limit);
    } else {
      copy(a.bytes);
    }
  });
  if (fits) length_ = static_cast<size_t>(out - data_);
  return fits;
}

// UTF-8 of `text` up to its first U+0000 at `out`, which it moves on; false
// when it would pass `limit`.
bool ChunkBuffer::encodeText(std::u16string_view text, char*& out, char* limit) {
  // Names and labels are ASCII: copy units 1 to 0x7F while they fit, and
  // leave everything else to the general loop.
  size_t fast = std::min(text.size(), static_cast<size_t>(limit - out));
  size_t i = 0;
  for (; i < fast; ++i) {
    char16_t c = text[i];
    if (static_cast<unsigned>(c) - 1u >= 0x7Fu) break;
    out[i] = static_cast<char>(c);
  }
  out += i;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == 0) break;
    if (c < 0x80) {
      if (out == limit) return false;
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    char bytes[4];
    size_t n = platform::encodeNextUtf8(text, i, bytes);
    if (n > static_cast<size_t>(limit - out)) return false;
    std::memcpy(out, bytes, n);
    out += n;
  }
  return true;
}

void ChunkBuffer::flushChunk() {
  if (length_ != 0) write(std::string_view(data_, length_));
  length_ = 0;
}

void ChunkBuffer::writeDirect(std::string_view text) {
  flushChunk();
  write(text);
}

void ChunkBuffer::makeRoomFor(size_t length) {
  if (length > kCapacity - length_) flushChunk();
}

void ChunkBuffer::put(char c) {
  // Only a piece larger than the whole buffer gets here with it full.
  if (length_ == kCapacity) flushChunk();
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
  char digits[12];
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
