// The quicksort sample, compiled by the built QUENTHAL: its output as a whole,
// and its QUICKSORT function on the ranges that matter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

fs::path samplePath() { return testsDir() / ".." / "samples" / "quicksort" / "quicksort.qnt"; }

// The sample is plain ASCII: the UTF-16LE units after the mark, one byte each.
std::string sampleText() {
  std::string bytes = readFile(samplePath());
  // The two bytes FF FE are the UTF-16LE byte order mark; the loop below starts at 2 to leave them
  // out.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::string text;
  // Steps a whole unit at a time. The bound on i + 1 keeps bytes[i + 1] in range, so an odd last
  // byte would be dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    EXPECT_EQ(bytes[i + 1], '\0') << "unit " << (i - 2) / 2 << " is not ASCII";
    text += bytes[i];
  }
  return text;
}

// Every number is followed by one space, the last included, as SAYING prints a value. The longest
// piece, "-2147483648 ", takes 12 characters and a terminator, so 16 bytes hold any 32-bit int.
std::string sayNumbers(const std::vector<int>& numbers) {
  std::string out;
  for (int n : numbers) {
    char piece[16];
    std::snprintf(piece, sizeof piece, "%d ", n);
    out += piece;
  }
  return out;
}

// Compiles `sourceName` in `dir`; the compile must succeed and leave `a`.
void compile(const ScratchDir& dir, const std::string& sourceName,
             const std::string& expectedReport) {
  RunResult compiled = run(quenthalExe(), {sourceName}, dir.path());
  EXPECT_EQ(compiled.out, expectedReport);
  // A fatal assertion returns from this helper only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop before they run a program that was not built.
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  ASSERT_TRUE(fs::exists(dir / "a")) << compiled.err;
}

TEST(QuicksortSample, PrintsOneHundredRandomNumbersBeforeAndAfterSorting) {
  std::string text = sampleText();
  // The compiler quotes what follows the last item in its END OF CODE report, so this tail becomes
  // part of the expected output. With no period at all, rfind gives npos, npos + 1 is 0, and the
  // whole text fails the blank check.
  std::string rest = text.substr(text.rfind('.') + 1);
  EXPECT_EQ(rest.find_first_not_of(" \t\r\n"), std::string::npos) << "text after the last item";

  ScratchDir dir;
  fs::copy_file(samplePath(), dir / "quicksort.qnt");
  ASSERT_NO_FATAL_FAILURE(compile(dir, "quicksort.qnt", "END OF CODE: \"" + rest + "\"\r\n"));

  // The program never seeds rand(); srand(1) gives this process that same
  // initial state, whatever drew before.
  std::srand(1);
  std::vector<int> numbers(100);
  // Draws in index order, since the expected text lists the numbers in the order the program draws
  // them from the same C library generator.
  for (int& n : numbers) n = std::rand();
  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  std::string expected = "BEFORE QUICKSORT:" + sayNumbers(numbers) + "\r" +
                         "AFTER QUICKSORT:" + sayNumbers(sorted) + "\r";

  RunResult first = run(dir / "a", {}, dir.path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, expected);
  EXPECT_EQ(first.out.find('\n'), std::string::npos);

  // A second run must repeat the first; numbers seeded from the clock or the process would differ
  // here.
  RunResult second = run(dir / "a", {}, dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

// A MAIN that runs the sample's QUICKSORT on what standard input gives, each
// number as four bytes, most significant first: the count n, n values for
// m[0] to m[n-1], then base, low and high. It prints m[0] to m[n-1].
constexpr const char* kSorterMain = R"(
MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS MAINBODY.
IT USES 6 LOCAL VARIABLES.
THE STATEMENT NOT 2 IS NOT 0 IS LABELED ZEROVALUE.
THE STATEMENT READING NOT 1 IS LABELED READBYTE.
THE STATEMENT IGNORED IS NOT NOT 2 IS LABELED LOADVALUE.
THE STATEMENT IGNORED IS * 256 IS LABELED SHIFT.
THE STATEMENT IGNORED IS + NOT 1 IS LABELED ADDBYTE.
THE STATEMENT NOT 2 IS NOT IGNORED IS LABELED SAVEVALUE.
THE STATEMENT NOT 3 IS NOT NOT 2 IS LABELED SETCOUNT.
THE STATEMENT NOT 4 IS NOT NOT 2 IS LABELED SETBASE.
THE STATEMENT NOT 5 IS NOT NOT 2 IS LABELED SETLOW.
THE STATEMENT NOT 6 IS NOT NOT 2 IS LABELED SETHIGH.
THE STATEMENT NOT 0 IS NOT 0 IS LABELED ZEROINDEX.
THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOADINDEX.
THE STATEMENT NOTHING IS NOT NOT 2 IS LABELED STOREVALUE.
THE STATEMENT IGNORED IS + 1 IS LABELED INCREMENT.
THE STATEMENT NOT 0 IS NOT IGNORED IS LABELED SAVEINDEX.
THE STATEMENT IGNORED IS < NOT 3 IS LABELED BELOWCOUNT.
THE STATEMENT SAYING NOTHING IS LABELED SAYCELL.
THE STATEMENT CALLING QUICKSORT NOT 6 NOT 5 NOT 4 IS LABELED SORT.
THE STATEMENT THAT RETURNS IGNORED IS LABELED YIELDACC.
THE STATEMENT THAT RETURNS 0 IS LABELED YIELDZERO.
THE STATEMENT STATING SAVEVALUE, ADDBYTE, SHIFT, LOADVALUE, READBYTE IS LABELED BYTE.
THE STATEMENT STATING BYTE, BYTE, BYTE, BYTE, ZEROVALUE IS LABELED READVALUE.
THE STATEMENT STATING YIELDZERO, ZEROINDEX, SETCOUNT, READVALUE IS LABELED READCOUNT.
THE STATEMENT STATING YIELDACC, BELOWCOUNT, SAVEINDEX, INCREMENT, STOREVALUE, LOADINDEX,
  READVALUE IS LABELED FILLSTEP.
THE STATEMENT STATING YIELDZERO, ZEROINDEX, SORT, SETHIGH, READVALUE, SETLOW, READVALUE,
  SETBASE, READVALUE IS LABELED SORTRANGE.
THE STATEMENT STATING YIELDACC, BELOWCOUNT, SAVEINDEX, INCREMENT, SAYCELL, LOADINDEX
  IS LABELED PRINTSTEP.
THE STATEMENT GOING FROM READCOUNT TO 0 IS LABELED ENTRY0.
THE STATEMENT GOING FROM FILLSTEP TO 1 IS LABELED ENTRY1.
THE STATEMENT GOING FROM SORTRANGE TO 0 IS LABELED ENTRY2.
THE STATEMENT GOING FROM PRINTSTEP TO 3 IS LABELED ENTRY3.
THE STATEMENT COMING FROM ENTRY3, ENTRY2, ENTRY1, ENTRY0 IS LABELED MAINBODY.
)";

// Writes the big-endian form that READVALUE rebuilds with value * 256 + byte. 2817 is sent as 00
// 00 0B 01 and read back as 11 * 256 + 1; -3 is sent as FF FF FF FD, and the wrapping
// multiplication makes it negative again.
void appendNumber(std::string& bytes, int32_t value) {
  auto u = static_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((u >> shift) & 0xFF);
}

// low and high are offsets from base, and both ends belong to the range: the cells sorted are
// m[base + low] to m[base + high]. That last index must stay below cells.size(), or the std::sort
// for the expected result runs past the vector.
struct SortCase {
  const char* name;
  std::vector<int> cells;  // m[0] onwards
  int base, low, high;
};

// Both bounds can occur. The fixed seed makes a failing case repeatable, and the expected result
// is worked out from these same cells, so the exact values drawn do not matter.
std::vector<int> randomCells(size_t count, unsigned seed, int least = INT32_MIN,
                             int most = INT32_MAX) {
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> any(least, most);
  std::vector<int> cells(count);
  for (int& c : cells) c = any(engine);
  return cells;
}

TEST(QuicksortSample, SortsTheRangeItIsGivenAndNothingElse) {
  std::string text = sampleText();
  // Keeps what the sample has before its own MAIN and puts kSorterMain in its place, so QUICKSORT
  // has to be declared ahead of MAIN in the sample.
  size_t mainAt = text.find("MAIN IS A FUNCTION");
  ASSERT_NE(mainAt, std::string::npos);
  ScratchDir dir;
  writeFile(dir / "sorter.qnt", utf16le(text.substr(0, mainAt) + kSorterMain));
  ASSERT_NO_FATAL_FAILURE(compile(dir, "sorter.qnt", "END OF CODE: \"\n\"\r\n"));

  // -9 to 10 makes 20 values, which is why the sorted and reversed cases end at high 19.
  std::vector<int> sorted, reversed;
  for (int v = -9; v <= 10; ++v) sorted.push_back(v);
  reversed.assign(sorted.rbegin(), sorted.rend());
  // The ranges test the edges as well as the order. With base 10, low 5 and high 20, cells 15 to
  // 30 are sorted while 0 to 14 and 31 to 39 must stay as they were; those 16 cells hold at most 7
  // different values, so duplicates are certain. The last case fills all 2817 cells, up to index
  // 2816.
  const SortCase cases[] = {
      {"one cell between others", {30, 20, 10}, 0, 1, 1},
      {"two cells, greater first", {9, 2, 1, 0}, 0, 1, 2},
      {"two cells, smaller first", {9, 1, 2, 0}, 0, 1, 2},
      {"all values equal", std::vector<int>(11, 7), 0, 0, 10},
      {"already sorted", sorted, 0, 0, 19},
      {"reverse sorted", reversed, 0, 0, 19},
      {"duplicates, away from base and low", randomCells(40, 1, -3, 3), 10, 5, 20},
      {"the whole of m", randomCells(2817, 2), 0, 0, 2816},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input;
    // The count must be at least 1: FILLSTEP and PRINTSTEP handle a cell before they compare the
    // index with the count.
    appendNumber(input, static_cast<int32_t>(c.cells.size()));
    for (int v : c.cells) appendNumber(input, v);
    // The order is fixed by SORTRANGE, which runs its labels from last to first and so stores
    // base, then low, then high before SORT.
    for (int v : {c.base, c.low, c.high}) appendNumber(input, v);

    std::vector<int> expected = c.cells;
    // The + 1 turns the inclusive high into the exclusive end that std::sort takes.
    std::sort(expected.begin() + c.base + c.low, expected.begin() + c.base + c.high + 1);

    RunResult sorter = run(dir / "a", {}, dir.path(), input);
    EXPECT_EQ(sorter.status, 0) << sorter.err;
    // The program prints all n cells, so a change outside the range fails here too.
    EXPECT_EQ(sorter.out, sayNumbers(expected));
  }
}

}  // namespace
