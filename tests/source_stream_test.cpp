// Sources that are no regular files: pipes, /dev/stdin, process
// substitution, FIFOs and devices. Each is read to its end, within the same
// 32-bit count as a file, and gives what the same bytes in a file give.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

// Runs a bash script in `dir`; "$Q" in it is quenthal without its compile
// step, "$QUENTHAL" the real one.
RunResult runScript(const ScratchDir& dir, const std::string& script) {
  return testing_support::run("/bin/bash",
                              {"-c", "set -e\nQ=\"$1\" QUENTHAL=\"$2\"\n" + script, "bash",
                               QUENTHAL_NOCOMPILE_EXE, testing_support::quenthalExe().string()},
                              dir.path());
}

const std::string kProgram =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"piped\" IS LABELED S.\n"
    "THE STATEMENT GOING FROM S TO 1 IS LABELED E0.\n"
    "THE STATEMENT COMING FROM E0 IS LABELED BODY.";

// More than the first block of a stream: it has to grow.
std::string bigProgram() {
  std::string text = kProgram;
  text.insert(text.find("THE"), 300000, '\n');
  return text;
}

const std::string kRead = "ERROR " + std::to_string(EFBIG) + ", unable to read file '/dev/stdin'\n";

struct StreamCase {
  const char* name;
  const char* source;  // s.qnt holds the program, big.qnt a larger one
  const char* script;
  std::string out;  // empty: the output of the same source read as a file
  int status;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class SourceStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SourceStreamTest, ReadsTheWholeStream) {
  const StreamCase& c = GetParam();
  ScratchDir asFile, asStream;
  for (const ScratchDir* dir : {&asFile, &asStream}) {
    writeFile(*dir / "s.qnt", utf16le(kProgram));
    writeFile(*dir / "big.qnt", utf16le(bigProgram()));
  }
  RunResult expected = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {c.source}, asFile.path());
  ASSERT_EQ(expected.status, 0) << expected.err;

  RunResult r = runScript(asStream, c.script);
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.out.empty()) {
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(readFile(asStream / "A.CPP"), readFile(asFile / "A.CPP"));
  } else {
    EXPECT_EQ(r.out, c.out);
    EXPECT_FALSE(fs::exists(asStream / "A.CPP"));
  }
}

// clang-format off
const StreamCase kStreams[] = {
  {"RegularFile",          "s.qnt",   R"("$Q" s.qnt)", "", 0},
  {"RegularFileAsStdin",   "s.qnt",   R"("$Q" /dev/stdin < s.qnt)", "", 0},
  {"PipeAsStdin",          "s.qnt",   R"(cat s.qnt | "$Q" /dev/stdin)", "", 0},
  {"ProcessSubstitution",  "s.qnt",   R"("$Q" <(cat s.qnt))", "", 0},
  {"WriterInPieces",       "s.qnt",   R"("$Q" <(head -c 9 s.qnt; sleep 0.1; tail -c +10 s.qnt))", "", 0},
  {"LargerThanOneBlock",   "big.qnt", R"(cat big.qnt | "$Q" /dev/stdin)", "", 0},
  // fd 3 writes into the FIFO and fd 4 holds it open, so that the bytes wait
  // for quenthal whenever it opens it; quenthal's read ends once fd 3 closes.
  {"FifoWithWriter",       "s.qnt",   R"(mkfifo f
                                         exec 3<>f 4<f
                                         head -c 9 s.qnt >&3
                                         "$Q" f 3>&- &
                                         tail -c +10 s.qnt >&3
                                         exec 3>&-
                                         wait $!)", "", 0},
  // With no writer at all the FIFO reads as empty at once.
  {"FifoWithoutWriter",    "s.qnt",   R"(mkfifo f; "$Q" f)", "ERROR 0, 'f' is not UTF-16LE encoded\n", 1},
  {"EmptyPipe",            "s.qnt",   R"("$Q" /dev/stdin < /dev/null)", "ERROR 0, '/dev/stdin' is not UTF-16LE encoded\n", 1},
  // The count a stream may reach, made small here: exactly that many bytes
  // load, one more is the read error of a file too large. A stream that
  // never ends, such as /dev/zero, stops there too.
  {"AtTheLimit",           "s.qnt",   R"(limit=$(stat -c %s s.qnt); cat s.qnt | "$Q" --stream-limit "$limit" /dev/stdin)", "", 0},
  {"OneByteOverTheLimit",  "s.qnt",   R"(limit=$(($(stat -c %s s.qnt) - 1)); cat s.qnt | "$Q" --stream-limit "$limit" /dev/stdin)", kRead, 1},
  {"LargeStreamOverLimit", "big.qnt", R"(cat big.qnt | "$Q" --stream-limit 200000 /dev/stdin)", kRead, 1},
  // A device without the mark is refused at its first read, not read to
  // the limit; with the mark, it is read to the limit.
  {"EndlessDevice",        "s.qnt",   R"(exec "$Q" /dev/zero)", "ERROR 0, '/dev/zero' is not UTF-16LE encoded\n", 1},
  {"EndlessStreamWithMark", "s.qnt",  R"({ printf '\377\376'; exec cat /dev/zero; } | "$Q" --stream-limit 300000 /dev/stdin)",
   "ERROR 27, unable to read file '/dev/stdin'\n", 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Streams, SourceStreamTest, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// The hello sample, back in UTF-8 as an editor holds it, converted on the
// way in, compiled by the real quenthal; the program runs.
TEST(SourceStream, CompilesAProgramConvertedOnTheWayIn) {
  ScratchDir dir;
  fs::copy_file(testing_support::testsDir().parent_path() / "samples" / "hello" / "hello.qnt", dir / "hello.qnt");
  RunResult r = runScript(dir, R"(iconv -f UTF-16 -t UTF-8 hello.qnt > hello.txt
                                  rm hello.qnt
                                  "$QUENTHAL" <(printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE hello.txt))");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.starts_with("END OF CODE: \"")) << r.out;
  RunResult program = testing_support::run(dir / "a", {}, dir.path());
  EXPECT_EQ(program.out, "Hello, world!\n");
  EXPECT_EQ(program.status, 0);
}

}  // namespace
