// The ChunkBuffer on a real file: what it holds, when it flushes, and that
// the file is exactly the concatenation of the pieces whatever their lengths.

#include "codegen/chunk_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using codegen::ChunkBuffer;
using testing_support::readFile;
using testing_support::ScratchDir;

constexpr size_t kCapacity = ChunkBuffer::kCapacity;
static_assert(ChunkBuffer::kSize == 10240 && kCapacity == 10239);

class ChunkBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = platform::createForWriting((dir_ / "out").string());
    ASSERT_TRUE(file_.isOpen());
    out_ = std::make_unique<ChunkBuffer>(file_);
  }
  void TearDown() override { platform::failWritesAfter(0, 0); }

  // What the file holds so far.
  // What has reached the file; the layer may hold written bytes back.
  std::string written() {
    file_.flushWrites();
    return readFile(dir_ / "out");
  }

  ScratchDir dir_;
  platform::File file_;
  std::unique_ptr<ChunkBuffer> out_;
};

TEST_F(ChunkBufferTest, PiecesStayInTheBufferUntilTheFlush) {
  out_->append("int ");
  out_->appendFormat("%ls_Function::func_%ls()", {std::u16string_view(u"MAIN"), std::u16string_view(u"L1")});
  EXPECT_EQ(written(), "");
  EXPECT_EQ(out_->contents(), "int MAIN_Function::func_L1()");

  out_->flushChunk();
  EXPECT_EQ(written(), "int MAIN_Function::func_L1()");
  EXPECT_EQ(out_->contents(), "");
  out_->flushChunk();  // an empty buffer writes nothing
  EXPECT_EQ(written(), "int MAIN_Function::func_L1()");
}

TEST_F(ChunkBufferTest, PlaceholdersAreFilledInOrder) {
  auto formatted = [&](std::string_view format, std::initializer_list<platform::FormatArg> args) {
    out_->appendFormat(format, args);
    std::string text(out_->contents());
    out_->flushChunk();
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
}

TEST_F(ChunkBufferTest, APieceLargerThanTheBufferGoesThroughWhole) {
  const std::string big(3 * ChunkBuffer::kSize + 17, 'x');
  out_->append("head ");
  out_->append(big);
  EXPECT_EQ(written() + std::string(out_->contents()), "head " + big);
  EXPECT_TRUE(written().starts_with("head x"));
  EXPECT_LT(out_->contents().size(), ChunkBuffer::kSize);

  // Likewise a long text through "%ls", with characters of several bytes.
  std::u16string text;
  for (int i = 0; i < 6000; ++i) text += u"é€\U0001F600";
  std::string utf8;
  for (int i = 0; i < 6000; ++i) utf8 += "é€\U0001F600";
  out_->appendFormat("\"%ls\"", {std::u16string_view(text)});
  out_->flushChunk();
  EXPECT_EQ(written(), "head " + big + "\"" + utf8 + "\"");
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
      std::string big(ChunkBuffer::kSize + static_cast<size_t>(round), 'Z');
      out_->append(big);
      expected += big;
    }
    if (round % 7 == 0) out_->flushChunk();
    if (round % 90 == 0) {
      out_->writeDirect("   };\r\n\r\n");
      expected += "   };\r\n\r\n";
    }
  }
  out_->flushChunk();
  EXPECT_FALSE(out_->failed());
  std::string actual = written();
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected);
}

TEST_F(ChunkBufferTest, AfterAFailedWriteNothingMoreIsWritten) {
  out_->append("first");
  out_->flushChunk();
  platform::failWritesAfter(0, ENOSPC);
  out_->append("second");
  out_->flushChunk();
  platform::failWritesAfter(0, 0);
  out_->writeDirect("third");
  EXPECT_TRUE(out_->failed());
  EXPECT_EQ(out_->failureCode(), ENOSPC);
  EXPECT_EQ(written(), "first");
}

}  // namespace
