#include "driver/encoding_hint.h"

#include <cstdint>

#include "frontend/messages.h"
#include "platform/text.h"

namespace driver {
namespace {

// What each encoding is called and the command that turns it into UTF-16LE
// without the mark ("%s" takes the input file, or nothing for standard input).
struct Conversion {
  std::string_view name;
  std::string_view command;
};

Conversion conversionOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return {"UTF-8 text", "iconv -f UTF-8 -t UTF-16LE%s"};
    case Encoding::Utf8WithMark:
      // iconv would keep the mark as a character of the text.
      return {"UTF-8 text with a byte-order mark", "tail -c +4%s | iconv -f UTF-8 -t UTF-16LE"};
    case Encoding::Utf16leWithoutMark:
      return {"UTF-16LE text without its byte-order mark", "cat%s"};
    case Encoding::Utf16be:
      return {"UTF-16BE text without a byte-order mark", "iconv -f UTF-16BE -t UTF-16LE%s"};
    case Encoding::Utf16beWithMark:
      // "UTF-16" reads the mark, tells the order by it and drops it.
      return {"UTF-16BE text", "iconv -f UTF-16 -t UTF-16LE%s"};
    case Encoding::Latin1:
      return {"Latin-1 text", "iconv -f LATIN1 -t UTF-16LE%s"};
    case Encoding::Windows1252:
      return {"Windows-1252 text", "iconv -f WINDOWS-1252 -t UTF-16LE%s"};
    case Encoding::Empty:
    case Encoding::Unknown:
      break;
  }
  return {};
}

bool isTextCodePoint(uint32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  return c != 0x7F;
}

// The length of the UTF-8 sequence that `lead` begins; 0 for a byte that
// begins none (a continuation byte, C0, C1, F5 to FF).
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool isUtf8Text(std::string_view bytes) {
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = sequenceLength(lead);
    if (length == 0 || bytes.size() - i < length) return false;
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !isTextCodePoint(c))
      return false;
    i += length;
  }
  return true;
}

// Whether `bytes` are UTF-16 text in the given byte order; `narrowUnits`
// counts the units below U+0100, whose high byte is zero.
bool isUtf16Text(std::string_view bytes, bool bigEndian, size_t& narrowUnits) {
  if (bytes.size() % 2 != 0) return false;
  narrowUnits = 0;
  auto unitAt = [&](size_t i) {
    auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<uint16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint16_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      i += 2;
      if (i == bytes.size() || unitAt(i) < 0xDC00 || unitAt(i) > 0xDFFF) return false;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    } else if (!isTextCodePoint(unit)) {
      return false;
    } else if (unit < 0x100) {
      ++narrowUnits;
    }
  }
  return true;
}

bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Latin-1 or, where bytes from 0x80 to 0x9F stand (Windows-1252 puts its
// quotes, dashes and the euro sign there), Windows-1252; Unknown for bytes
// that are no text in either, or that show no byte past ASCII beside an
// ASCII letter: a lone 0xFF or a stray byte between signs tells nothing.
Encoding latinEncodingOf(std::string_view bytes) {
  bool beyondAscii = false, windows = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (!isTextCodePoint(c)) return Encoding::Unknown;
      continue;
    }
    if (c < 0xA0) {
      // The five bytes that Windows-1252 leaves undefined.
      if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return Encoding::Unknown;
      windows = true;
    }
    bool besideLetter = (i > 0 && isAsciiLetter(static_cast<unsigned char>(bytes[i - 1]))) ||
                        (i + 1 < bytes.size() && isAsciiLetter(static_cast<unsigned char>(bytes[i + 1])));
    beyondAscii = beyondAscii || besideLetter;
  }
  if (!beyondAscii) return Encoding::Unknown;
  return windows ? Encoding::Windows1252 : Encoding::Latin1;
}

bool isUtf16TextWithoutMark(std::string_view bytes, bool bigEndian) {
  size_t narrowUnits = 0;
  return isUtf16Text(bytes, bigEndian, narrowUnits) && narrowUnits * 4 >= bytes.size();
}

// The name of the converted copy: beside the source, its extension replaced.
std::string convertedName(std::string_view fileName) {
  size_t slash = fileName.rfind('/');
  size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = fileName.rfind('.');
  std::string_view stem = dot != std::string_view::npos && dot > base ? fileName.substr(0, dot) : fileName;
  return std::string(stem) + "-utf16.qnt";
}

}  // namespace

Encoding guessEncoding(std::string_view bytes) {
  size_t narrowUnits = 0;
  if (bytes.empty()) return Encoding::Empty;
  if (bytes.starts_with("\xFE\xFF"))
    return isUtf16Text(bytes.substr(2), true, narrowUnits) ? Encoding::Utf16beWithMark : Encoding::Unknown;
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return isUtf8Text(bytes.substr(3)) ? Encoding::Utf8WithMark : Encoding::Unknown;
  // A UTF-8 text has no zero byte, a UTF-16 one without mark has many: the
  // tests below never both succeed.
  if (isUtf16TextWithoutMark(bytes, false)) return Encoding::Utf16leWithoutMark;
  if (isUtf16TextWithoutMark(bytes, true)) return Encoding::Utf16be;
  if (isUtf8Text(bytes)) return Encoding::Utf8;
  // Valid UTF-8 past ASCII is rarely Latin-1 text, so UTF-8 comes first.
  return latinEncodingOf(bytes);
}

std::string encodingHint(const std::string& fileName, std::string_view bytes, bool isStream) {
  Encoding encoding = guessEncoding(bytes);
  if (encoding == Encoding::Unknown) return {};
  if (encoding == Encoding::Empty)
    return "hint: " + platform::formatMessage(frontend::kHintEmptyFile, {fileName}) + "\n";
  Conversion conversion = conversionOf(encoding);
  // A name such as /dev/stdin reads something else once pasted into a
  // shell, even where it stood for a regular file.
  bool asFilter = isStream || fileName.starts_with("/dev/") || fileName.starts_with("/proc/");
  std::string input = asFilter ? "" : " " + shellWord(fileName);
  std::string command = platform::formatMessage(conversion.command, {input});
  if (asFilter)
    return "hint: " + platform::formatMessage(frontend::kHintConvertStream, {fileName, conversion.name, command}) +
           "\n";
  return "hint: " +
         platform::formatMessage(frontend::kHintConvertFile,
                                 {fileName, conversion.name, command, shellWord(convertedName(fileName))}) +
         "\n";
}

std::string shellWord(std::string_view word) {
  // A word that begins with "-" would be read as an option.
  std::string path = word.starts_with('-') ? "./" + std::string(word) : std::string(word);
  bool plain = !path.empty();
  for (char c : path) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    plain = plain && safe;
  }
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace driver
