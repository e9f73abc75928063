// Every sample program: QUENTHAL reads it to its end and builds it, and the
// program it gives prints what the sample is written to print. The expected
// outputs are worked out here, independently of the samples.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace ts = testing_support;

std::string fizzBuzz() {
  std::string out;
  for (int i = 1; i <= 100; ++i)
    out += i % 15 == 0 ? "FizzBuzz " : i % 3 == 0 ? "Fizz " : i % 5 == 0 ? "Buzz " : std::to_string(i) + " ";
  return out + "\n";
}

std::string factorials() {
  std::string out;
  long long product = 1;
  for (int n = 0; n <= 12; ++n) {
    if (n > 0) product *= n;
    out += "FACTORIAL OF " + std::to_string(n) + " IS " + std::to_string(product) + " \n";
  }
  return out;
}

std::string primesBelowThousand() {
  std::vector<bool> composite(1000, false);
  std::string out;
  for (int n = 2; n < 1000; ++n) {
    if (composite[n]) continue;
    out += std::to_string(n) + " ";
    for (int k = n * n; k < 1000; k += n) composite[k] = true;
  }
  return out + "\n";
}

// Every byte value, 0 and 0xFF among them, twice over.
std::string everyByte() {
  std::string bytes;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

struct InputRun {
  std::string input;
  std::string expected;
};

struct Sample {
  const char* name;  // samples/NAME/NAME.qnt
  std::vector<InputRun> runs;
};

void PrintTo(const Sample& sample, std::ostream* os) { *os << sample.name; }

class SampleTest : public testing::TestWithParam<Sample> {};

TEST_P(SampleTest, CompilesAndPrintsWhatItShould) {
  const Sample& sample = GetParam();
  std::filesystem::path source =
      ts::testsDir().parent_path() / "samples" / sample.name / (std::string(sample.name) + ".qnt");
  ts::ScratchDir dir;
  ts::RunResult compiled = ts::run(ts::quenthalExe(), {source.string()}, dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  // Read to its end: the rest is the last line feed, and nothing is warned.
  EXPECT_EQ(compiled.out, "END OF CODE: \"\n\"\r\n");
  EXPECT_EQ(compiled.err, "");

  for (const InputRun& run : sample.runs) {
    SCOPED_TRACE("input of " + std::to_string(run.input.size()) + " bytes");
    ts::RunResult result = ts::run(dir / "a", {}, dir.path(), run.input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, run.expected);
    EXPECT_EQ(result.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleTest,
    testing::Values(Sample{"hello", {{"", "Hello, world!\n"}}},
                    Sample{"fizzbuzz", {{"", fizzBuzz()}}},
                    Sample{"factorial", {{"", factorials()}}},
                    Sample{"echo",
                           {{everyByte(), everyByte()},
                            {"", ""},
                            {"no line end at the end", "no line end at the end"},
                            {"\n\r\n", "\n\r\n"}}},
                    Sample{"primes", {{"", primesBelowThousand()}}}),
    [](const testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

}  // namespace
