// Writes to a File are gathered underneath and reach the file in large
// pieces; what the file holds stays exactly the bytes written, in order, and
// a failure to put them there is still reported.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using testing_support::ScratchDir;

constexpr size_t kLarge = 300 * 1024;  // above the layer's buffer

TEST(WriteBuffer, FileHoldsEveryPieceInOrder) {
  const std::vector<std::vector<size_t>> cases = {
      {},
      {1},
      {0, 5, 0},
      {kLarge},
      {10, kLarge, 10},
      {256 * 1024 - 1, 1, 1},
      {256 * 1024, 256 * 1024},
      {100000, 100000, 100000, 100000},
  };
  for (const auto& lengths : cases) {
    ScratchDir dir;
    auto path = dir / "out";
    std::string expected;
    {
      platform::File file = platform::createForWriting(path.string());
      ASSERT_TRUE(file.isOpen());
      for (size_t length : lengths) {
        std::string piece(length, '\0');
        for (size_t i = 0; i < length; ++i) piece[i] = static_cast<char>('a' + (expected.size() + i) % 23);
        ASSERT_TRUE(platform::writeFile(file, piece.data(), piece.size()));
        expected += piece;
      }
      ASSERT_TRUE(file.close());
    }
    EXPECT_EQ(testing_support::readFile(path), expected) << lengths.size() << " pieces";
  }
}

TEST(WriteBuffer, InjectedFailureStillHitsTheCountedWrite) {
  ScratchDir dir;
  platform::File file = platform::createForWriting((dir / "out").string());
  platform::failWritesAfter(2, ENOSPC);
  EXPECT_TRUE(platform::writeFile(file, "ab", 2));
  EXPECT_TRUE(platform::writeFile(file, "cd", 2));
  EXPECT_FALSE(platform::writeFile(file, "ef", 2));
  EXPECT_EQ(platform::lastError(), ENOSPC);
  platform::failWritesAfter(0, 0);
}

// Bytes that wait in the buffer and then cannot be written make close fail.
TEST(WriteBuffer, FailureOfBufferedBytesIsReportedByClose) {
  ScratchDir dir;
  platform::File file = platform::createForWriting((dir / "out").string());
  ASSERT_TRUE(file.isOpen());
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 1000;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string piece(600, 'x');
  bool first = platform::writeFile(file, piece.data(), piece.size());
  bool second = platform::writeFile(file, piece.data(), piece.size());
  bool closed = file.close();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(closed);
  EXPECT_EQ(platform::lastError(), EFBIG);
}

}  // namespace
