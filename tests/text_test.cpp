// The shared text helpers: UTF-16 to UTF-8, byte for byte, and the filling
// of format texts.

#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both texts are strings with a length, so that a NUL inside them counts as a character.
struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string utf8;
};

// GoogleTest finds this through the namespace of EncodeCase and prints the name for a failing
// case; without it the bytes of the object would be dumped.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// The length is computed by a separate function and must agree with the encoder for malformed text
// too: each lone surrogate becomes U+FFFD, three bytes.
TEST_P(EncodeTest, GivesTheBytes) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(platform::toUtf8(c.text), c.utf8);
  EXPECT_EQ(platform::utf8Length(c.text), c.utf8.size());
}

// clang-format off
const EncodeCase kEncodeCases[] = {
  {"Empty",              u"",                 ""},
  {"Ascii",              u"MAIN_1 \r\n",      "MAIN_1 \r\n"},
  {"NulIsKept",          std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  {"TwoBytes",           u"\u00E9\u07FF",     "\xC3\xA9\xDF\xBF"},
  {"ThreeBytes",         u"\u0800\u20AC\uFFFF", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
  {"SurrogatePair",      u"\U0001F600",       "\xF0\x9F\x98\x80"},
  {"LastCodePoint",      u"\U0010FFFF",       "\xF4\x8F\xBF\xBF"},
  {"LoneHigh",           u"\xD800" "x",       "\xEF\xBF\xBDx"},
  {"LoneLow",            u"\xDC00",           "\xEF\xBF\xBD"},
  {"HighAtTheEnd",       u"x\xDBFF",          "x\xEF\xBF\xBD"},
  {"LowThenHigh",        u"\xDC00\xD800",     "\xEF\xBF\xBD\xEF\xBF\xBD"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Text, EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A bounded encode stops before the code point that would pass the limit,
// never inside it.
TEST(Text, BoundedEncodeStopsBetweenCodePoints) {
  // Six units and ten bytes: 1 + 1 + 3 + 4 + 1, the fourth character being a surrogate pair.
  const std::u16string text = u"ab\u20AC\U0001F600c";
  struct Case {
    size_t room;
    size_t unitsDone;
    std::string bytes;
  };
  // With room for 8, the first three characters take 5 bytes and the next needs 4, so 3 bytes stay
  // unused.
  const Case cases[] = {
      {0, 0, ""}, {2, 2, "ab"}, {4, 2, "ab"}, {5, 3, "ab\xE2\x82\xAC"},
      {8, 3, "ab\xE2\x82\xAC"}, {9, 5, "ab\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {20, 6, "ab\xE2\x82\xAC\xF0\x9F\x98\x80" "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    // Must hold the largest room in the table, 20.
    char out[20];
    // Moved on by the encoder, so it starts from 0 for each case.
    size_t i = 0;
    char* end = platform::encodeUtf8(text, i, out, out + c.room);
    EXPECT_EQ(std::string(out, end), c.bytes);
    EXPECT_EQ(i, c.unitsDone);
  }
}

TEST(Text, FormatMessageFillsPlaceholdersInOrder) {
  using platform::formatMessage;
  using u16 = std::u16string_view;
  EXPECT_EQ(formatMessage("ERROR %d, unable to open file '%s'\n", {2, std::string_view("a b.qnt")}),
            "ERROR 2, unable to open file 'a b.qnt'\n");
  EXPECT_EQ(formatMessage("%d|%d", {INT32_MIN, INT32_MAX}), "-2147483648|2147483647");
  // The view has nine units, but the output ends at the NUL behind the e.
  EXPECT_EQ(formatMessage("[%ls]", {u16(u"Gr\u00FC\u00DFe\0cut", 9)}), "[Gr\xC3\xBC\xC3\x9F" "e]");
  // "%" before anything else is text, and so is a placeholder without an
  // argument.
  EXPECT_EQ(formatMessage("100%, %x %d %s", {7}), "100%, %x 7 %s");
  EXPECT_EQ(formatMessage("%", {1}), "%");
  // The unfinished "%l" stays as text and uses up no argument, so 3 goes to the %d.
  EXPECT_EQ(formatMessage("%l%d", {3}), "%l3");
}

}  // namespace
