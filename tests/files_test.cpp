// Files that are not what they seem: a source that is A.CPP or the program
// under another name, an A.CPP that cannot be written, files held by another
// run, sources that are no regular files, and names that a shell would read
// as code.
// QUENTHAL tells each with one clear line, hangs on none and loses nothing.
// Then A.CPP as a file: an old one is replaced whole, and a failed write or
// compile is reported with exit status 1.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "driver/file_failures.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::quenthalExe;
using testing_support::readFile;
using testing_support::run;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::utf16le;
using testing_support::writeFile;

const std::string kSource = utf16le(
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
    "THE STATEMENT GOING FROM R TO 1 IS LABELED E.\n"
    "THE STATEMENT COMING FROM E IS LABELED BODY.");
const std::string kReport = "END OF CODE: \"\"\r\n";
constexpr const char* kOutputHeld = "ERROR 16, unable to open output file for writing\n";

RunResult runNoCompile(const ScratchDir& dir, const std::string& fileName) {
  return testing_support::run(QUENTHAL_NOCOMPILE_EXE, {fileName}, dir.path());
}

// The line on standard error beside "unable to open output file for
// writing": the file, the folder that the run works in, and why.
std::string notCreated(const ScratchDir& dir, const std::string& file, const std::string& cause) {
  return "quenthal: cannot create " + file + " in " + fs::canonical(dir.path()).string() + ": " + cause + "\n";
}
std::string isTheSource(const std::string& file) {
  return file + " is the source file of this run, under this name or through a link, and a source is never "
                "overwritten";
}
std::string heldByOther(const std::string& file) {
  return "another quenthal run holds " + file + ": it builds in this folder, or compiles " + file +
         " as its source; run again once it has ended";
}
const std::string kAcppIsALink =
    "A.CPP is a symbolic link, and no write goes through one: remove it, and A.CPP is written in its place";
const std::string kAcppIsSpecial = "A.CPP is a FIFO, socket or device, not a file to write";

// A lock on a file, as a second QUENTHAL run holds it: exclusive for its
// A.CPP, shared for its source.
class HeldByOtherRun {
 public:
  enum Hold { Writing, Reading };
  // As a run holds a file: A.CPP that it writes by a write lock, which
  // only a writer can take, its source by a read lock.
  explicit HeldByOtherRun(const fs::path& path, Hold hold = Writing)
      : fd_(open(path.c_str(), (hold == Writing ? O_RDWR : O_RDONLY) | O_CLOEXEC)) {
    struct flock lock = {};
    lock.l_type = hold == Writing ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd_ < 0 || fcntl(fd_, F_OFD_SETLK, &lock) != 0) throw std::runtime_error("cannot lock");
  }
  ~HeldByOtherRun() { close(fd_); }

 private:
  int fd_;
};

// A.CPP cannot be made: the source is the very file that A.CPP would
// replace, whatever name or link it was opened by, or A.CPP is something
// that cannot be written. The refusal comes before anything is cut; what
// stood there stays, and nothing is compiled.
struct RefusalCase {
  const char* name;
  void (*make)(const ScratchDir& dir);  // makes what stands beside the source s.qnt
  const char* source;                   // the file name given
  std::string error;                    // the line after the report
  std::string cause;                    // why, on standard error
  const char* file = "A.CPP";           // the file refused
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OutputRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OutputRefusalTest, LeavesEverythingAsItWas) {
  const RefusalCase& c = GetParam();
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  c.make(dir);
  bool acppIsFile = fs::is_regular_file(dir / "A.CPP");
  bool acppExists = fs::exists(dir / "A.CPP");
  std::string before = acppIsFile ? readFile(dir / "A.CPP") : "";
  bool programExists = fs::exists(dir / "a");
  std::string programBefore = programExists ? readFile(dir / "a") : "";
  RunResult r = testing_support::run(quenthalExe(), {c.source}, dir.path());
  EXPECT_EQ(r.out, kReport + c.error);
  EXPECT_EQ(r.err, notCreated(dir, c.file, c.cause));
  EXPECT_EQ(r.status, 1);
  if (acppIsFile) {
    EXPECT_EQ(readFile(dir / "A.CPP"), before);
  }
  EXPECT_EQ(fs::exists(dir / "A.CPP"), acppExists);
  EXPECT_EQ(fs::is_directory(dir / "A.CPP"), std::string_view(c.name) == "AcppIsAFolder");
  EXPECT_EQ(readFile(dir / c.source), kSource);
  ASSERT_EQ(fs::exists(dir / "a"), programExists);
  if (programExists) {
    EXPECT_EQ(readFile(dir / "a"), programBefore);
  }
}

void makeFifo(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

void makeSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind a socket");
  close(fd);
}

std::string openRefused(int code) {
  return "ERROR " + std::to_string(code) + ", unable to open output file for writing\n";
}

// clang-format off
const RefusalCase kRefusals[] = {
  {"SourceIsAcpp",         [](const ScratchDir& d) { writeFile(d / "A.CPP", kSource); }, "A.CPP", kOutputHeld,
   isTheSource("A.CPP")},
  {"SourceLinksToAcpp",    [](const ScratchDir& d) {
     fs::rename(d / "s.qnt", d / "A.CPP");
     fs::create_symlink("A.CPP", d / "s.qnt"); }, "s.qnt", kOutputHeld, isTheSource("A.CPP")},
  {"AcppLinksToSource",    [](const ScratchDir& d) { fs::create_symlink("s.qnt", d / "A.CPP"); }, "A.CPP", kOutputHeld,
   isTheSource("A.CPP")},
  {"HardLinkOpenedAsSource", [](const ScratchDir& d) { fs::create_hard_link(d / "s.qnt", d / "A.CPP"); }, "s.qnt", kOutputHeld,
   isTheSource("A.CPP")},
  {"HardLinkOpenedAsAcpp", [](const ScratchDir& d) { fs::create_hard_link(d / "s.qnt", d / "A.CPP"); }, "A.CPP", kOutputHeld,
   isTheSource("A.CPP")},
  {"ThroughFolderSymlink", [](const ScratchDir& d) {
     writeFile(d / "A.CPP", kSource);
     fs::create_directory_symlink(".", d / "here"); }, "here/A.CPP", kOutputHeld, isTheSource("A.CPP")},
  // The program "a" would take the place of the source: refused the same
  // way, before A.CPP is made.
  {"SourceIsTheProgram",   [](const ScratchDir& d) { writeFile(d / "a", kSource); }, "a", kOutputHeld,
   isTheSource("a"), "a"},
  {"SourceLinksToTheProgram", [](const ScratchDir& d) {
     fs::rename(d / "s.qnt", d / "a");
     fs::create_symlink("a", d / "s.qnt"); }, "s.qnt", kOutputHeld, isTheSource("a"), "a"},
  {"ProgramLinksToSource", [](const ScratchDir& d) { fs::create_symlink("s.qnt", d / "a"); }, "s.qnt", kOutputHeld,
   isTheSource("a"), "a"},
  {"HardLinkAsTheProgram", [](const ScratchDir& d) { fs::create_hard_link(d / "s.qnt", d / "a"); }, "s.qnt", kOutputHeld,
   isTheSource("a"), "a"},
  {"AcppIsAFolder",        [](const ScratchDir& d) { fs::create_directory(d / "A.CPP"); }, "s.qnt",
   "ERROR " + std::to_string(EISDIR) + ", unable to open output file for writing\n", "A.CPP is a folder"},
  // A FIFO that nobody reads would block the open for ever.
  {"AcppIsAFifoWithoutReader", [](const ScratchDir& d) { makeFifo(d / "A.CPP"); }, "s.qnt", openRefused(ENXIO),
   kAcppIsSpecial},
  {"AcppIsASocket",        [](const ScratchDir& d) { makeSocket(d / "A.CPP"); }, "s.qnt", openRefused(ENXIO),
   kAcppIsSpecial},
  // A.CPP is written only as a file of its own: no write goes through a
  // link to a file elsewhere, nor creates one there, nor reaches a device.
  {"AcppLinksOutside",     [](const ScratchDir& d) {
     writeFile(d / "authorized_keys", "ssh-ed25519 AAAA key\n");
     fs::create_symlink("authorized_keys", d / "A.CPP"); }, "s.qnt", openRefused(ELOOP), kAcppIsALink},
  {"AcppLinksToNothing",   [](const ScratchDir& d) { fs::create_symlink("made-elsewhere", d / "A.CPP"); },
   "s.qnt", openRefused(ELOOP), kAcppIsALink},
  {"AcppLinksToFullDevice", [](const ScratchDir& d) { fs::create_symlink("/dev/full", d / "A.CPP"); },
   "s.qnt", openRefused(ELOOP), kAcppIsALink},
  {"AcppIsASecondHardLink", [](const ScratchDir& d) {
     writeFile(d / "other", "another file's text");
     fs::create_hard_link(d / "other", d / "A.CPP"); }, "s.qnt", openRefused(EMLINK),
   "A.CPP is a second hard link to another file, which writing it would change too"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, OutputRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(r.err, notCreated(dir, "A.CPP", heldByOther("A.CPP")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / "A.CPP"), "the other run's text");
  }
  RunResult r = runNoCompile(dir, "s.qnt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(dir / "A.CPP").substr(0, 20), "#include <windows.h>");
}

// A FIFO that someone reads and a device are no file to write A.CPP to:
// refused before a byte goes to them, and the run does not wait for them.
TEST(Files, AcppIsAFifoWithAReaderOrADevice) {
  for (bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "FIFO");
    ScratchDir dir;
    writeFile(dir / "s.qnt", kSource);
    if (device && mknod((dir / "A.CPP").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
      GTEST_SKIP() << "cannot make a device node here";
    if (!device) makeFifo(dir / "A.CPP");
    int reader = open((dir / "A.CPP").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    RunResult r = runNoCompile(dir, "s.qnt");
    EXPECT_EQ(r.out, kReport + openRefused(ENXIO));
    EXPECT_EQ(r.err, notCreated(dir, "A.CPP", kAcppIsSpecial));
    EXPECT_EQ(r.status, 1);
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "a byte was written to it";
    close(reader);
  }
}

// Runs in other folders that read the same source share it: none is
// refused, however many there are at once.
TEST(Files, SourceReadByOtherRunsAtOnce) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  HeldByOtherRun reading(dir / "s.qnt", HeldByOtherRun::Reading);
  constexpr int kRuns = 8;
  std::vector<RunResult> results(kRuns);
  std::vector<std::thread> runs;
  std::vector<std::unique_ptr<ScratchDir>> folders;
  for (int i = 0; i < kRuns; ++i) folders.push_back(std::make_unique<ScratchDir>());
  for (int i = 0; i < kRuns; ++i)
    runs.emplace_back([&, i] { results[i] = runNoCompile(*folders[i], (dir / "s.qnt").string()); });
  for (std::thread& t : runs) t.join();
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(results[i].status, 0) << i << ": " << results[i].out;
    EXPECT_EQ(results[i].out, kReport + "(compile step)\n") << i;
  }
}

// A file that another run reads as its source is written by no run: not as
// A.CPP, not as the program.
TEST(Files, SourceOfAnotherRunIsNotReplaced) {
  for (const char* name : {"A.CPP", "a"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    writeFile(dir / "s.qnt", kSource);
    writeFile(dir / name, kSource);
    HeldByOtherRun reading(dir / name, HeldByOtherRun::Reading);
    RunResult r = runNoCompile(dir, "s.qnt");
    EXPECT_EQ(r.out, kReport + kOutputHeld);
    EXPECT_EQ(r.err, notCreated(dir, name, heldByOther(name)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / name), kSource);
    EXPECT_EQ(fs::exists(dir / "A.CPP"), std::string_view(name) == "A.CPP");
  }
}

// The source stays held for the whole run: while A.CPP is compiled no other
// run may write it.
TEST(Files, SourceStaysHeldUntilTheRunEnds) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  fs::path back = fs::current_path();
  fs::current_path(dir.path());
  int lockDuringCompile = 0;
  driver::Hooks hooks;
  hooks.compileStep = [&](const std::string&) {
    // As another run that would write it takes it.
    int fd = open("s.qnt", O_RDWR | O_CLOEXEC);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lockDuringCompile = fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
    close(fd);
    return 0;
  };
  testing::internal::CaptureStdout();
  int status = driver::compileFile("s.qnt", false, hooks);
  testing::internal::GetCapturedStdout();
  fs::current_path(back);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lockDuringCompile, EAGAIN);
}

// Anyone who may read the source may lock it, with flock or with a read
// lock, as long as they like: a run that only reads it is not refused.
TEST(Files, SourceLockedByAReaderIsRead) {
  struct Case {
    const char* name;
    int (*lock)(int fd);
  };
  const Case cases[] = {
      {"flock -x", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB); }},
      {"flock -s", [](int fd) { return flock(fd, LOCK_SH | LOCK_NB); }},
      {"read lock", [](int fd) {
         struct flock lock = {};
         lock.l_type = F_RDLCK;
         lock.l_whence = SEEK_SET;
         return fcntl(fd, F_OFD_SETLK, &lock);
       }},
      {"old-style read lock", [](int fd) {
         struct flock lock = {};
         lock.l_type = F_RDLCK;
         lock.l_whence = SEEK_SET;
         return fcntl(fd, F_SETLK, &lock);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeFile(dir / "s.qnt", kSource);
    int reader = open((dir / "s.qnt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(c.lock(reader), 0);
    RunResult r = runNoCompile(dir, "s.qnt");
    EXPECT_EQ(r.out, kReport + "(compile step)\n");
    EXPECT_EQ(r.status, 0);
    close(reader);
  }
}

TEST(Files, SourceHeldByAnotherRun) {
  ScratchDir dir;
  writeFile(dir / "s.qnt", kSource);
  HeldByOtherRun other(dir / "s.qnt");
  RunResult r = runNoCompile(dir, "s.qnt");
  EXPECT_EQ(r.out, "ERROR 16, unable to open file 's.qnt'\n");
  EXPECT_EQ(r.err, "quenthal: cannot open s.qnt: another quenthal run is writing it as its A.CPP\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
}

// A source that cannot be loaded is told on standard error too, beside the
// console's line: the name given, the folder it was looked for in and why.
TEST(Files, LoadFailureNamesTheFolderAndTheCause) {
  struct Case {
    const char* name;
    void (*make)(const ScratchDir& dir);
    const char* source;
    std::string out;
    std::string err;  // "DIR" stands for the folder of the run
  };
  // clang-format off
  const Case cases[] = {
    {"Missing", [](const ScratchDir&) {}, "missing.qnt", "ERROR 2, unable to open file 'missing.qnt'\n",
     "quenthal: cannot open missing.qnt: there is no missing.qnt in DIR\n"},
    {"MissingInAFolder", [](const ScratchDir& d) { fs::create_directory(d / "src"); }, "src/m.qnt",
     "ERROR 2, unable to open file 'src/m.qnt'\n", "quenthal: cannot open src/m.qnt: there is no m.qnt in DIR/src\n"},
    {"FolderMissing", [](const ScratchDir&) {}, "src/m.qnt", "ERROR 2, unable to open file 'src/m.qnt'\n",
     "quenthal: cannot open src/m.qnt: there is no folder DIR/src\n"},
    {"IsAFolder", [](const ScratchDir& d) { fs::create_directory(d / "p.qnt"); }, "p.qnt",
     "ERROR 21, unable to read file 'p.qnt'\n", "quenthal: cannot read p.qnt: p.qnt is a folder\n"},
    // Where no words of ours say more, the system's do.
    {"LinkLoop", [](const ScratchDir& d) { fs::create_symlink("loop.qnt", d / "loop.qnt"); }, "loop.qnt",
     "ERROR 40, unable to open file 'loop.qnt'\n", "quenthal: cannot open loop.qnt: Too many levels of symbolic links\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir);
    RunResult r = runNoCompile(dir, c.source);
    std::string err = c.err;
    if (size_t at = err.find("DIR"); at != std::string::npos) err.replace(at, 3, fs::canonical(dir.path()).string());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, 1);
  }
}

// Why A.CPP cannot be made where the tests cannot make it so (a folder that
// root may write all the same, a read-only file system): the cause told for
// each error code of the open, in the folder of the run.
TEST(Files, OutputRefusalCauses) {
  struct Case {
    int code;
    bool acppExists;
    std::string cause;
  };
  const Case cases[] = {
      {EACCES, false, "the folder is not writable for you"},
      {EPERM, false, "the folder is not writable for you"},
      {EACCES, true, "A.CPP is not writable for you"},
      {EROFS, false, "the folder is on a read-only file system"},
      {ENOENT, false, "the folder no longer exists"},
      {ENOSPC, false, "No space left on device"},
  };
  fs::path back = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    ScratchDir dir;
    if (c.acppExists) writeFile(dir / "A.CPP", "");
    fs::current_path(dir.path());
    std::string told = driver::outputFailureText({"A.CPP", c.code, true});
    fs::current_path(back);
    EXPECT_EQ(told, notCreated(dir, "A.CPP", c.cause));
  }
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
    EXPECT_EQ(r.err, "quenthal: cannot read big.qnt: it holds 4 GiB or more, and a source must be smaller\n");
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

// A source whose program prints "ok" once built.
constexpr std::string_view kSayOk =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"ok\" IS LABELED SAY.\n"
    "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
    "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.";

TEST(OutputFile, AnExistingAcppIsReplacedWhole) {
  fs::path cases = testing_support::testsDir() / "cases";
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le(readFile(cases / "table_no_entries.txt")));
  writeFile(dir / "A.CPP", std::string(100000, '#'));
  testing_support::RunResult r = run(QUENTHAL_NOCOMPILE_EXE, {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir / "A.CPP"), readFile(cases / "table_no_entries.acpp"));
}

// A write that fails, as on a full disk, is reported, and what could not be
// written is not compiled.
TEST(OutputFile, AFailedWriteIsReportedAndNothingIsCompiled) {
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le(kSayOk));
  fs::path back = fs::current_path();
  fs::current_path(dir.path());

  bool compiled = false;
  driver::Hooks hooks;
  hooks.compileStep = [&](const std::string&) {
    compiled = true;
    return 0;
  };
  // A.CPP of this source goes out in one write.
  platform::failWritesAfter(0, ENOSPC);
  testing::internal::CaptureStdout();
  int status = driver::compileFile("source.qnt", false, hooks);
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  platform::failWritesAfter(0, 0);
  fs::current_path(back);

  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, kReport + "ERROR " + std::to_string(ENOSPC) + ", unable to write output file\n");
  EXPECT_FALSE(compiled);
  EXPECT_FALSE(fs::exists(dir / "A.CPP"));
}

// The real compile step is not run for a program that the analysis finds
// wrong: a program without MAIN, which would not link, is told at the source
// file with no message of the C++ compiler about A.CPP, A.CPP is written all
// the same, and quenthal ends with status 1.
TEST(CompileStep, AFailingCompileEndsWithStatusOne) {
  ScratchDir dir;
  writeFile(dir / "source.qnt", utf16le("HELPER IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                        "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY."));
  testing_support::RunResult r = run(quenthalExe(), {"source.qnt"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kReport);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_NE(readFile(dir / "A.CPP").find("   return MAIN();"), std::string::npos);
  EXPECT_TRUE(r.err.ends_with("source.qnt: error: the program declares no function MAIN, where it begins\n"))
      << r.err;
  EXPECT_EQ(r.err.find("A.CPP"), std::string::npos) << r.err;
}

// A source named a.cpp is not what the compile step builds: it finds the
// A.CPP that quenthal wrote. It leaves nothing behind but the program.
TEST(CompileStep, BuildsTheAcppThatWasWrittenAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  writeFile(dir / "a.cpp", utf16le(kSayOk));
  testing_support::RunResult r = run(quenthalExe(), {"a.cpp"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, kReport);

  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.CPP", "a", "a.cpp"}));

  testing_support::RunResult program = run(dir / "a", {}, dir.path());
  EXPECT_EQ(program.out, "ok");
  EXPECT_EQ(program.status, 0);
}

// A private folder lies under TMPDIR, is the user's alone, and goes with
// all it holds; a file made in it is new, the owner's alone, and whole.
TEST(PrivateFolder, IsTheUsersAloneAndGoesWithWhatItHolds) {
  ScratchDir tmp;
  const char* before = std::getenv("TMPDIR");
  std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  std::string made;
  {
    platform::PrivateFolder folder("probe");
    made = folder.path();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(fs::path(made).parent_path(), tmp.path());
    EXPECT_TRUE(fs::path(made).filename().string().starts_with("probe."));
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    struct Case {
      std::string name, text;
      bool made;
      int error;
    };
    std::string large(3 * 1024 * 1024, 'x');
    for (const Case& c : std::vector<Case>{{"empty", "", true, 0},
                                            {"short", "1 2 3\n", true, 0},
                                            {"large", large, true, 0},
                                            {"short", "again", false, EEXIST},
                                            {"missing/inner", "x", false, ENOENT}}) {
      std::string path = made + "/" + c.name;
      EXPECT_EQ(platform::writeNewFile(path, c.text), c.made) << c.name;
      if (!c.made) {
        EXPECT_EQ(platform::lastError(), c.error) << c.name;
        continue;
      }
      EXPECT_EQ(readFile(path), c.text) << c.name;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
    }
    EXPECT_EQ(readFile(made + "/short"), "1 2 3\n");
  }
  EXPECT_FALSE(fs::exists(made));
  if (before != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// A file and a pipe come whole, in a block with room behind the bytes.
TEST(ReadWhole, AFileOrAPipeComesWholeWithRoomBehind) {
  ScratchDir dir;
  for (const std::string& text : {std::string(), std::string("a"), std::string("\xFF\xFE" "abc"),
                                  std::string(200 * 1024 + 1, 'q')}) {
    for (bool pipe : {false, true}) {
      std::string path = (dir / "file").string();
      int ends[2] = {-1, -1};
      std::thread writer;
      if (pipe) {
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        path = "/proc/self/fd/" + std::to_string(ends[0]);
        writer = std::thread([&] {
          for (size_t at = 0; at < text.size();) {
            ssize_t n = write(ends[1], text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
          }
          close(ends[1]);
        });
      } else {
        writeFile(path, text);
      }
      platform::File file = platform::openForReading(path);
      ASSERT_TRUE(file.isOpen()) << path;
      EXPECT_EQ(platform::isStream(file), pipe);
      void* block = nullptr;
      size_t blockBytes = 0;
      uint32_t read = 0;
      EXPECT_TRUE(platform::readWhole(file, block, blockBytes, read)) << path;
      if (writer.joinable()) writer.join();
      if (pipe) close(ends[0]);
      EXPECT_EQ(std::string(static_cast<const char*>(block), read), text) << text.size() << " " << pipe;
      EXPECT_GT(blockBytes, read);
      EXPECT_EQ(blockBytes % 2, 0u);
      platform::releaseBlock(block, blockBytes);
    }
  }
}

}  // namespace

namespace {

// A source whose last byte has no partner was cut off, most likely losing a
// character: an error at the end of the file, which the report line and
// A.CPP do not show (they are what the whole units give, the half one left
// out), and nothing is built.
TEST(Files, SourceCutOffInsideItsLastCharacter) {
  const std::string program =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n"
      "THE STATEMENT GOING FROM R TO 1 IS LABELED E.\n"
      "THE STATEMENT COMING FROM E IS LABELED BODY.";
  const std::string lastLine = "THE STATEMENT COMING FROM E IS LABELED BODY";
  struct Case {
    const char* name;
    std::string text;  // UTF-8, written as UTF-16LE with its last byte cut off
    std::string err;
  };
  auto cutOff = [](const std::string& place, const std::string& byte, const std::string& line,
                   size_t column) {
    return "c.qnt:" + place + ": error: the file has an odd number of bytes: its last byte, " + byte +
           ", is half a character and is not read; was the end of the file cut off?\n" + line + "\n" +
           std::string(column - 1, ' ') + "^\n";
  };
  // clang-format off
  const Case cases[] = {
    {"LastLineBreak", program + "\n", cutOff("4:45", "0x0A", lastLine + ".", 45)},
    // The last item's full stop is lost: the parse takes the item all the same.
    {"LastFullStop",  program,        cutOff("4:44", "0x2E", lastLine, 44)},
    {"OnlyCharacter", "A",            cutOff("1:1", "0x41", "", 1) +
                                      "c.qnt: error: the program declares no function MAIN, where it begins\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string whole = utf16le(c.text);
    // The same file without the half character, as the units read give it.
    ScratchDir even;
    writeFile(even / "c.qnt", whole.substr(0, whole.size() - 2));
    RunResult expected = runNoCompile(even, "c.qnt");

    ScratchDir dir;
    writeFile(dir / "c.qnt", whole.substr(0, whole.size() - 1));
    RunResult r = runNoCompile(dir, "c.qnt");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected.out.substr(0, expected.out.find("(compile step)\n"))) << "it is built";
    ASSERT_TRUE(fs::exists(dir / "A.CPP"));
    EXPECT_EQ(readFile(dir / "A.CPP"), readFile(even / "A.CPP"));
  }
}

}  // namespace
