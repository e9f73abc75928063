// The ChunkBuffer on a real file: what it holds, when it writes, that the
// templates split at compile time fill in as the format texts read at run
// time do, and that the file is exactly the concatenation of the pieces
// whatever their lengths.

#include "codegen/chunk_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "codegen/templates.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using codegen::ChunkBuffer;
using testing_support::readFile;
using testing_support::ScratchDir;

constexpr size_t kCapacity = ChunkBuffer::kCapacity;
static_assert(kCapacity >= 256 * 1024, "A.CPP goes out in large writes");

// A split keeps every byte: the literal runs and the holes, in order.
constexpr codegen::Format kMixed = "a%lsb%dc%s%x%";
static_assert(kMixed.holeCount() == 3 && kMixed.literal(0) == "a" && kMixed.literal(1) == "b" &&
              kMixed.literal(2) == "c" && kMixed.literal(3) == "%x%" && kMixed.literalBytes() == 6);
static_assert(kMixed.hole(0) == codegen::Format::Hole::Text &&
              kMixed.hole(1) == codegen::Format::Hole::Number &&
              kMixed.hole(2) == codegen::Format::Hole::Bytes);
constexpr codegen::Format kNoHoles = "100% sure";
static_assert(kNoHoles.holeCount() == 0 && kNoHoles.literal(0) == "100% sure");

class ChunkBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = platform::createForWriting((dir_ / "out").string());
    ASSERT_TRUE(file_.isOpen());
    out_ = std::make_unique<ChunkBuffer>(file_);
  }
  void TearDown() override { platform::failWritesAfter(0, 0); }

  // What has reached the file; the layer may hold written bytes back.
  std::string written() {
    file_.flushWrites();
    return readFile(dir_ / "out");
  }

  ScratchDir dir_;
  platform::File file_;
  std::unique_ptr<ChunkBuffer> out_;
};

// Appending writes nothing: pieces go out together, at a flush or when the
// buffer is full.
TEST_F(ChunkBufferTest, PiecesStayInTheBufferUntilTheFlush) {
  out_->append("int ");
  out_->appendFormat("%ls_Function::func_%ls()", {std::u16string_view(u"MAIN"), std::u16string_view(u"L1")});
  EXPECT_EQ(written(), "");
  EXPECT_EQ(out_->contents(), "int MAIN_Function::func_L1()");

  out_->append("\r\n");
  EXPECT_EQ(written(), "");
  EXPECT_EQ(out_->contents(), "int MAIN_Function::func_L1()\r\n");

  out_->flush();
  EXPECT_EQ(written(), "int MAIN_Function::func_L1()\r\n");
  EXPECT_EQ(out_->contents(), "");
  out_->flush();  // an empty buffer writes nothing
  EXPECT_EQ(written(), "int MAIN_Function::func_L1()\r\n");
}

TEST_F(ChunkBufferTest, PlaceholdersAreFilledInOrder) {
  auto formatted = [&](std::string_view format, std::initializer_list<platform::FormatArg> args) {
    out_->appendFormat(format, args);
    std::string text(out_->contents());
    out_->flush();
    return text;
  };
  using u16 = std::u16string_view;
  EXPECT_EQ(formatted("lv[%d]", {0}), "lv[0]");
  EXPECT_EQ(formatted("%d,", {-1}), "-1,");
  EXPECT_EQ(formatted("%d %d", {INT32_MIN, INT32_MAX}), "-2147483648 2147483647");
  EXPECT_EQ(formatted("    lv[%d]=a%d;", {7, 7}), "    lv[7]=a7;");
  EXPECT_EQ(formatted("%ls", {u16(u"Grüße €")}), "Grüße €");
  // A surrogate pair is one character; a lone surrogate becomes U+FFFD.
  EXPECT_EQ(formatted("%ls", {u16(u"\U0001F600\xD800!")}), "\xF0\x9F\x98\x80\xEF\xBF\xBD!");
  // A model text ends at U+0000.
  EXPECT_EQ(formatted("%ls|", {u16(u"cut\0here", 8)}), "cut|");
  EXPECT_EQ(formatted("puts(\"%s\");", {std::string_view("Think Positive")}),
            "puts(\"Think Positive\");");
  // Without an argument the placeholder stays as it is.
  EXPECT_EQ(formatted("printf(\"%d \",", {}), "printf(\"%d \",");
}

// Every template that the generator fills in, through its pieces, against
// the same text read at run time, with arguments at the edges: numbers at
// both ends of 32 bits, a text cut at U+0000, characters of 2 to 4 bytes and
// a lone surrogate.
TEST_F(ChunkBufferTest, SplitTemplatesFillInAsTheFormatTextsDo) {
  namespace t = codegen::templates;
  using u16 = std::u16string_view;
  const u16 kTexts[] = {u16(u"MAIN"), u16(u""), u16(u"cut\0here", 8), u16(u"Grüße € \U0001F600 \xD800")};
  const int32_t kNumbers[] = {0, -1, INT32_MIN, INT32_MAX};
  auto byHand = [&](std::string_view format, std::initializer_list<platform::FormatArg> args) {
    out_->appendFormat(format, args);
    std::string text(out_->contents());
    out_->flush();
    return text;
  };
  auto split = [&](auto fill) {
    fill();
    std::string text(out_->contents());
    out_->flush();
    return text;
  };
  for (u16 a : kTexts) {
    for (int32_t n : kNumbers) {
      SCOPED_TRACE(platform::toUtf8(a) + " " + std::to_string(n));
      EXPECT_EQ(split([&] { out_->fill<t::kClassHead>(a, a, n); }), byHand(t::kClassHead, {a, a, n}));
      EXPECT_EQ(split([&] { out_->fill<t::kParameterCopy>(n, n); }), byHand(t::kParameterCopy, {n, n}));
      EXPECT_EQ(split([&] { out_->fill<t::kLocalVariable>(n); }), byHand(t::kLocalVariable, {n}));
      EXPECT_EQ(split([&] { out_->fill<t::kLiteral>(n); }), byHand(t::kLiteral, {n}));
      EXPECT_EQ(split([&] { out_->fill<t::kPunkTableEntry>(n); }), byHand(t::kPunkTableEntry, {n}));
      EXPECT_EQ(split([&] { out_->fill<t::kParameter>(n); }), byHand(t::kParameter, {n}));
      EXPECT_EQ(split([&] { out_->fill<t::kArgument>(n); }), byHand(t::kArgument, {n}));
    }
    EXPECT_EQ(split([&] { out_->fill<t::kTableMembers>(a, a); }), byHand(t::kTableMembers, {a, a}));
    EXPECT_EQ(split([&] { out_->fill<t::kMethodMember>(a); }), byHand(t::kMethodMember, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kPrototype>(a); }), byHand(t::kPrototype, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kWrapperHead>(a); }), byHand(t::kWrapperHead, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kWrapperBody>(a, a); }), byHand(t::kWrapperBody, {a, a}));
    EXPECT_EQ(split([&] { out_->fill<t::kExecuteHead>(a); }), byHand(t::kExecuteHead, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kDispatchLoop>(a, a, a); }), byHand(t::kDispatchLoop, {a, a, a}));
    EXPECT_EQ(split([&] { out_->fill<t::kFuncTableHead>(a, a, a); }), byHand(t::kFuncTableHead, {a, a, a}));
    EXPECT_EQ(split([&] { out_->fill<t::kFuncTableEntry>(a); }), byHand(t::kFuncTableEntry, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kPunkTableHead>(a, a); }), byHand(t::kPunkTableHead, {a, a}));
    EXPECT_EQ(split([&] { out_->fill<t::kMethodHead>(a, a); }), byHand(t::kMethodHead, {a, a}));
    EXPECT_EQ(split([&] { out_->fill<t::kSayTextText>(a); }), byHand(t::kSayTextText, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kCall>(a); }), byHand(t::kCall, {a}));
    EXPECT_EQ(split([&] { out_->fill<t::kStatingCall>(a); }), byHand(t::kStatingCall, {a}));
  }
  for (std::string_view cheer : t::kCheerLines)
    EXPECT_EQ(split([&] { out_->fill<t::kCheerLine>(cheer); }), byHand(t::kCheerLine, {cheer}));
}

TEST_F(ChunkBufferTest, APieceThatWouldOverflowFlushesFirst) {
  const std::string full(kCapacity, 'a');
  out_->append(full);  // exactly fills it: nothing written yet
  EXPECT_EQ(written(), "");
  EXPECT_EQ(out_->contents().size(), kCapacity);

  out_->append("b");
  EXPECT_EQ(written(), full);
  EXPECT_EQ(out_->contents(), "b");

  // A formatted piece is measured whole before it goes in.
  out_->append(std::string(kCapacity - 1 - 3, 'c'));
  out_->appendFormat("%d", {1234});
  EXPECT_EQ(written(), full + "b" + std::string(kCapacity - 4, 'c'));
  EXPECT_EQ(out_->contents(), "1234");

  // A split template is measured by the most its arguments can take: a
  // number that might not fit flushes first, even if this one would.
  out_->flush();
  std::string head = written();
  out_->append(std::string(kCapacity - 5, 'd'));
  out_->fill<codegen::templates::kLiteral>(7);
  EXPECT_EQ(written(), head + std::string(kCapacity - 5, 'd'));
  EXPECT_EQ(out_->contents(), "7");
}

TEST_F(ChunkBufferTest, APieceLargerThanTheBufferGoesThroughWhole) {
  const std::string big(3 * kCapacity + 17, 'x');
  out_->append("head ");
  out_->append(big);
  EXPECT_EQ(written() + std::string(out_->contents()), "head " + big);
  EXPECT_TRUE(written().starts_with("head x"));
  EXPECT_LT(out_->contents().size(), kCapacity);
  EXPECT_EQ(out_->contents(), "");  // written in one go, not held in part

  // Likewise a long text through "%ls", with characters of several bytes.
  std::u16string text;
  const int repeats = static_cast<int>(kCapacity / 9 + 1000);
  for (int i = 0; i < repeats; ++i) text += u"é€\U0001F600";
  std::string utf8;
  for (int i = 0; i < repeats; ++i) utf8 += "é€\U0001F600";
  out_->appendFormat("\"%ls\"", {std::u16string_view(text)});
  out_->flush();
  EXPECT_EQ(written(), "head " + big + "\"" + utf8 + "\"");

  // And through a split template.
  out_->fill<codegen::templates::kSayTextText>(std::u16string_view(text));
  out_->flush();
  EXPECT_EQ(written(), "head " + big + "\"" + utf8 + "\"" + utf8);
}

TEST_F(ChunkBufferTest, TheFileIsTheConcatenationOfThePieces) {
  // Pieces of many lengths, so that flushes fall at every kind of place.
  std::string expected;
  for (int round = 0; round < 400; ++round) {
    std::string filler(static_cast<size_t>(round * 37 % 997), static_cast<char>('a' + round % 26));
    out_->append(filler);
    expected += filler;
    out_->appendFormat("func_%ls,%d,", {std::u16string_view(u"LABEL\u00e9"), -round});
    expected += "func_LABEL\xC3\xA9," + std::to_string(-round) + ",";
    if (round % 50 == 0) {
      std::string big(kCapacity + static_cast<size_t>(round), 'Z');
      out_->append(big);
      expected += big;
    }
    if (round % 11 == 0) out_->flush();
    if (round % 90 == 0) {
      out_->append("   };\r\n\r\n");
      expected += "   };\r\n\r\n";
    }
  }
  out_->flush();
  EXPECT_FALSE(out_->failed());
  std::string actual = written();
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected);
}

TEST_F(ChunkBufferTest, AfterAFailedWriteNothingMoreIsWritten) {
  out_->append("first");
  out_->flush();
  platform::failWritesAfter(0, ENOSPC);
  out_->append("second");
  out_->flush();
  platform::failWritesAfter(0, 0);
  out_->append("third");
  out_->flush();
  EXPECT_TRUE(out_->failed());
  EXPECT_EQ(out_->failureCode(), ENOSPC);
  EXPECT_EQ(written(), "first");
}

}  // namespace
