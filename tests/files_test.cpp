// Files that are not what they seem: a source that is A.CPP under another
// name, an A.CPP that cannot be written, files held by another run, sources
// that are no regular files, and names that a shell would read as code.
// QUENTHAL tells each with one clear line, hangs on none and loses nothing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

const std::string kSource = utf16le("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.");
constexpr const char* kReport = "END OF CODE: \"\"\r\n";
constexpr const char* kOutputHeld = "ERROR 16, unable to open output file for writing\n";

RunResult runNoCompile(const ScratchDir& dir, const std::string& fileName) {
  return testing_support::run(QUENTHAL_NOCOMPILE_EXE, {fileName}, dir.path());
}

// An exclusive lock on a file, as a second QUENTHAL run holds it.
class HeldByOtherRun {
 public:
  explicit HeldByOtherRun(const fs::path& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot lock");
  }
  ~HeldByOtherRun() { close(fd_); }

 private:
  int fd_;
};

// The source is the very file that A.CPP would replace: it is refused before
// anything is cut, whatever name the source was opened by.
struct SameFileCase {
  const char* name;
  void (*make)(const ScratchDir& dir);  // makes "s.qnt" from A.CPP
  const char* source;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class SourceIsOutputTest : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SourceIsOutputTest, KeepsSourceIntact) {
  ScratchDir dir;
  writeFile(dir / "A.CPP", kSource);
  GetParam().make(dir);
  RunResult r = runNoCompile(dir, GetParam().source);
  EXPECT_EQ(r.out, std::string(kReport) + kOutputHeld);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readFile(dir / "A.CPP"), kSource);
}

// clang-format off
const SameFileCase kSameFile[] = {
  {"Itself",   [](const ScratchDir&) {}, "A.CPP"},
  {"Symlink",  [](const ScratchDir& d) { fs::create_symlink("A.CPP", d / "s.qnt"); }, "s.qnt"},
  {"HardLink", [](const ScratchDir& d) { fs::create_hard_link(d / "A.CPP", d / "s.qnt"); }, "s.qnt"},
  {"ThroughFolderSymlink", [](const ScratchDir& d) { fs::create_directory_symlink(".", d / "here"); },
   "here/A.CPP"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, SourceIsOutputTest, ::testing::ValuesIn(kSameFile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Files, OutputThatIsAFolder) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  fs::create_directory(dir / "A.CPP");
  RunResult r = runNoCompile(dir, "s.qnt");
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 21, unable to open output file for writing\n");
  EXPECT_EQ(r.status, 1);
}

// A FIFO that nobody reads would block the open for ever.
TEST(Files, OutputThatIsAFifoWithoutReader) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  ASSERT_EQ(mkfifo((dir / "A.CPP").c_str(), 0600), 0);
  RunResult r = runNoCompile(dir, "s.qnt");
  EXPECT_EQ(r.out, std::string(kReport) + "ERROR 6, unable to open output file for writing\n");
  EXPECT_EQ(r.status, 1);
}

// While another run holds A.CPP, it is neither cut nor written; once that
// run has ended, A.CPP is written as usual.
TEST(Files, OutputHeldByAnotherRun) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  writeFile(dir / "A.CPP", "the other run's text");
  {
    HeldByOtherRun other(dir / "A.CPP");
    RunResult r = runNoCompile(dir, "s.qnt");
    EXPECT_EQ(r.out, std::string(kReport) + kOutputHeld);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / "A.CPP"), "the other run's text");
  }
  RunResult r = runNoCompile(dir, "s.qnt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(dir / "A.CPP").substr(0, 20), "#include <windows.h>");
}

TEST(Files, SourceHeldByAnotherRun) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  HeldByOtherRun other(dir / "s.qnt");
  RunResult r = runNoCompile(dir, "s.qnt");
  EXPECT_EQ(r.out, "ERROR 16, unable to open file 's.qnt'\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
}

// Sources that have no size to read, read at once as empty files, without
// waiting for a writer that may never come.
TEST(Files, SourceThatIsAFifoOrNullDevice) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "p").c_str(), 0600), 0);
  for (std::string name : {"p", "/dev/null"}) {
    RunResult r = runNoCompile(dir, name);
    EXPECT_EQ(r.out, "ERROR 0, '" + name + "' is not UTF-16LE encoded\n");
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
}

// A size that does not fit in 32 bits is refused before any buffer is made
// (sparse files: nothing is stored on the disk).
TEST(Files, SourceOf4GiBOrMore) {
  ScratchDir dir;
  for (uintmax_t size : {uintmax_t{1} << 32, (uintmax_t{1} << 32) + 2}) {
    writeFile(dir / "big.qnt", "\xFF\xFE");
    std::error_code error;
    fs::resize_file(dir / "big.qnt", size, error);
    if (error) GTEST_SKIP() << "no sparse file of " << size << " bytes here";
    RunResult r = runNoCompile(dir, "big.qnt");
    EXPECT_EQ(r.out, "ERROR 27, unable to read file 'big.qnt'\n");
    EXPECT_EQ(r.status, 1);
  }
}

// Names that the shell would read as code: the file is opened by its very
// bytes, its name is printed as given, and the compile command carries no
// part of it.
const std::string kProgram = utf16le(
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING 7 IS LABELED S.\n"
    "THE STATEMENT GOING FROM S TO 1 IS LABELED E0.\n"
    "THE STATEMENT COMING FROM E0 IS LABELED BODY.");

const std::string kShellName = "it's \"a\" $(touch run1) `touch run2`; touch run3 \xE9\xFF.qnt";

TEST(Files, NameThatAShellWouldRun) {
  ScratchDir dir;
  writeFile(dir / kShellName, kProgram);
  RunResult r = testing_support::run(quenthalExe(), {kShellName}, dir.path());
  EXPECT_EQ(r.out, kReport);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::run(dir / "a", {}, dir.path()).out, "7 ");

  writeFile(dir / kShellName, "not UTF-16");
  r = testing_support::run(quenthalExe(), {kShellName}, dir.path());
  EXPECT_EQ(r.out, "ERROR 0, '" + kShellName + "' is not UTF-16LE encoded\n");
  for (const char* name : {"run1", "run2", "run3"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// QUENTHAL starts quenthal-cl by its path below the folder it runs from,
// with no shell in between, whatever that folder is called.
TEST(Files, InstalledInFolderThatAShellWouldRun) {
  ScratchDir dir;
  fs::path prefix = dir / "it's $(touch run1); `touch run2`";
  testing_support::Layout built = testing_support::layoutUnder(testing_support::buildDir());
  testing_support::Layout copied = testing_support::layoutUnder(prefix);
  const std::pair<fs::path, fs::path> copies[] = {{built.quenthal, copied.quenthal},
                                                  {built.compileStep, copied.compileStep},
                                                  {built.runtimeObject, copied.runtimeObject}};
  for (const auto& [from, to] : copies) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
  }
  writeFile(dir / "s.qnt", kProgram);
  RunResult r = testing_support::run(copied.quenthal, {"s.qnt"}, dir.path());
  EXPECT_EQ(r.out, kReport);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::run(dir / "a", {}, dir.path()).out, "7 ");
  for (const char* name : {"run1", "run2"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

}  // namespace
