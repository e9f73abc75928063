/*
 * Converts by way of a vector of code points: convertText tells the encoding by the leading mark,
 * a strict decoder fills the vector, and an encoder writes it out again one code point at a time.
 * The decoders stop at the first fault and hand back its zero-based position, which the error text
 * gives counted from one. UTF-16LE asked for as UTF-16LE skips the decoding, while UTF-8 is
 * decoded even when it stays UTF-8.
 */
#include "qnt/convert.h"

#include <cstdint>
#include <vector>

namespace qnt {
namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The code points of strict UTF-8: no overlong forms, no surrogates, none
// past U+10FFFF; the byte offset of the first fault otherwise.
bool decodeUtf8(std::string_view bytes, std::vector<char32_t>& out, size_t& fault) {
  for (size_t i = 0; i < bytes.size();) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    uint8_t lead = byte(i);
    // Length 0 refuses a byte that can start nothing: a continuation byte (80 to BF), C0 and C1,
    // which could only begin overlong forms, and F5 upwards, which would pass U+10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return fault = i, false;
    // The mask keeps the lead's payload bits: 1F, 0F or 07 for lengths 2, 3 and 4. E2 82 AC gives
    // 2, then 0x82, then 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return fault = i, false;
      c = c << 6 | (byte(i + k) & 0x3F);
    }
    // Two-byte overlongs are already out by their lead; E0 80 80 gets this far and falls here,
    // with c = 0 at length 3.
    bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return fault = i, false;
    out.push_back(c);
    i += length;
  }
  return true;
}

void appendUtf16(std::string& out, char32_t c) {
  auto unit = [&](uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    // U+1F600 leaves 0xF600 after the subtraction, so the units are D83D and DE00.
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code points of UTF-16LE behind its mark; a lone surrogate, which no
// UTF-8 can hold, is a fault at its unit.
bool decodeUtf16(std::string_view units, std::vector<char32_t>& out, size_t& fault) {
  auto at = [&](size_t k) {
    return static_cast<char32_t>(static_cast<uint8_t>(units[2 * k]) | static_cast<uint8_t>(units[2 * k + 1]) << 8);
  };
  size_t count = units.size() / 2;
  for (size_t k = 0; k < count; ++k) {
    char32_t u = at(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count && at(k + 1) >= 0xDC00 && at(k + 1) <= 0xDFFF) {
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (at(k + 1) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // Counted in units behind the mark, not in bytes.
      return fault = k, false;
    } else {
      out.push_back(u);
    }
  }
  return true;
}

}  // namespace

Conversion convertText(std::string_view bytes, std::optional<Encoding> to) {
  Conversion result;
  std::vector<char32_t> text;
  size_t fault = 0;
  if (bytes.starts_with(kUtf16Mark)) {
    std::string_view units = bytes.substr(kUtf16Mark.size());
    if (units.size() % 2 != 0) {
      result.error = "it begins with the mark of UTF-16LE but ends in half a unit";
      return result;
    }
    result.from = Encoding::Utf16;
    Encoding target = to.value_or(Encoding::Utf8);
    if (target == Encoding::Utf16) {
      // Copied with its mark and undecoded, so a lone surrogate passes through here.
      result.bytes = bytes;
      return result;
    }
    if (!decodeUtf16(units, text, fault)) {
      result.error = "its UTF-16 unit " + std::to_string(fault + 1) + " is half a surrogate pair, which UTF-8 cannot hold";
      return result;
    }
    for (char32_t c : text) appendUtf8(result.bytes, c);
    return result;
  }
  // FE can start no UTF-8, so the decoder would refuse this too; asking first gives the more
  // telling message.
  if (bytes.starts_with("\xFE\xFF")) {
    result.error = "it is UTF-16 big-endian, not UTF-8 or UTF-16LE";
    return result;
  }
  std::string_view utf8 = bytes.starts_with(kUtf8Mark) ? bytes.substr(kUtf8Mark.size()) : bytes;
  if (!decodeUtf8(utf8, text, fault)) {
    // The decoder saw the text without its mark, so the mark's three bytes are added back: a fault
    // right behind it is byte 4.
    result.error = "it is neither UTF-8 nor UTF-16LE with its mark (no UTF-8 at byte " +
                   std::to_string(fault + 1 + (utf8.size() < bytes.size() ? kUtf8Mark.size() : 0)) + ")";
    return result;
  }
  result.from = Encoding::Utf8;
  if (to.value_or(Encoding::Utf16) == Encoding::Utf8) {
    result.bytes = utf8;
    return result;
  }
  result.bytes = kUtf16Mark;
  // Exact unless a code point needs a surrogate pair; the string then grows by itself.
  result.bytes.reserve(2 + 2 * text.size());
  for (char32_t c : text) appendUtf16(result.bytes, c);
  return result;
}

}  // namespace qnt
