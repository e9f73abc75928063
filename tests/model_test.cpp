// The model's arena: a run grown one record at a time keeps every record and
// its alignment, whether it grows in place, moves to a larger block, or has
// other records allocated behind it; a release gives back what a run took.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "frontend/model.h"

namespace {

using frontend::Arena;

struct RunCase {
  const char* name;
  size_t firstBlock;   // 0: the usual first block
  size_t records;      // 16-byte records appended one at a time
  size_t otherEvery;   // every so many records, another allocation behind the run; 0: none
};

struct Record {
  uint64_t index;
  uint64_t check;
};

class ArenaRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ArenaRunTest, KeepsEveryRecordInOrder) {
  const RunCase& c = GetParam();
  Arena arena(c.firstBlock);
  Record* run = nullptr;
  for (size_t i = 0; i < c.records; ++i) {
    run = static_cast<Record*>(arena.extend(run, i * sizeof(Record), sizeof(Record), alignof(Record)));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(run) % alignof(Record), 0u) << i;
    run[i] = {i, ~i};
    if (c.otherEvery != 0 && i % c.otherEvery == 0) {
      // One odd-sized piece, so the next extend finds the run no longer last.
      auto* other = static_cast<char*>(arena.allocate(3, 1));
      std::memset(other, 0x5a, 3);
    }
  }
  for (size_t i = 0; i < c.records; ++i) {
    ASSERT_EQ(run[i].index, i);
    ASSERT_EQ(run[i].check, ~i);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ArenaRunTest,
    ::testing::Values(RunCase{"One", 0, 1, 0}, RunCase{"InTheFirstBlock", 0, 1000, 0},
                      RunCase{"PastTheFirstBlock", 0, 200000, 0},
                      RunCase{"PastALargeFirstBlock", 1 << 20, 200000, 0},
                      RunCase{"WithOthersBehind", 0, 3000, 1},
                      RunCase{"WithOthersNowAndThen", 0, 50000, 997}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Arena, AReleaseTakesBackARun) {
  Arena arena;
  auto* kept = static_cast<Record*>(arena.allocate(sizeof(Record), alignof(Record)));
  *kept = {7, 7};
  Arena::Mark mark = arena.mark();
  Record* run = nullptr;
  for (size_t i = 0; i < 100000; ++i) {
    run = static_cast<Record*>(arena.extend(run, i * sizeof(Record), sizeof(Record), alignof(Record)));
    run[i] = {i, i};
  }
  arena.release(mark);
  EXPECT_EQ(arena.mark().block, mark.block);
  EXPECT_EQ(arena.mark().used, mark.used);
  EXPECT_EQ(kept->index, 7u);

  // A run begun afresh lies where the released one began.
  auto* again = static_cast<Record*>(arena.extend(nullptr, 0, sizeof(Record), alignof(Record)));
  EXPECT_EQ(again, kept + 1);
}

}  // namespace
