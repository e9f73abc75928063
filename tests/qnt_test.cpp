// qnt, as a user runs it: each command on real sources (the samples, a
// broken source, a program that reads its input and may stop at run time),
// in scratch folders, with a cache of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "build_config.h"
#include "graph/render.h"
#include "platform/process.h"
#include "qnt/convert.h"
#include "qnt/digest.h"
#include "test_support.h"

// Starts the built qnt and quenthal programs as child processes and compares their output streams,
// exit status and the names left in folders with exact expectations. QntTest gives each test a
// scratch working folder and a cache folder, and points XDG_CACHE_HOME at the latter before the
// body runs; source() writes a program there and qnt() runs a command on it. QntDebugTest adds a
// temporary folder and a helper that feeds gdb commands, and skips where gdb is not installed. A
// few tests call convertText and digestOf directly instead of going through a process. Many tests
// end by listing the working folder, so a stray file left by a command fails them.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

fs::path qntExe() { return QNT_EXE; }
// The name is used twice: hello becomes samples/hello/hello.qnt, in the samples folder next to the
// tests folder.
fs::path sample(const std::string& name) { return ts::testsDir().parent_path() / "samples" / name / (name + ".qnt"); }

// HELO is no label: one error, with a note at the label it may have meant.
constexpr std::string_view kBroken =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"hi\" IS LABELED HELLO.\n"
    "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
    "THE STATEMENT STATING DONE, HELO IS LABELED GREET.\n"
    "THE STATEMENT GOING FROM GREET TO 0 IS LABELED ENTRY0.\n"
    "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";

// 100 divided by the digit read: a 0 stops the program at run time.
constexpr std::string_view kDivide =
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "IT USES 1 LOCAL VARIABLE.\n"
    "THE STATEMENT READING NOT 0 IS LABELED READDIVISOR.\n"
    "THE STATEMENT IGNORED IS NOT NOT 0 IS LABELED LOADDIVISOR.\n"
    "THE STATEMENT IGNORED IS - 48 IS LABELED DIGITVALUE.\n"
    "THE STATEMENT NOT 0 IS NOT IGNORED IS LABELED SAVEDIVISOR.\n"
    "THE STATEMENT IGNORED IS NOT 100 IS LABELED HUNDRED.\n"
    "THE STATEMENT IGNORED IS / NOT 0 IS LABELED DIVIDE.\n"
    "THE STATEMENT SAYING IGNORED IS LABELED SAYACC.\n"
    "THE STATEMENT THAT RETURNS 3 IS LABELED YIELDTHREE.\n"
    "THE STATEMENT STATING YIELDTHREE, SAYACC, DIVIDE, HUNDRED, SAVEDIVISOR, DIGITVALUE, LOADDIVISOR,"
    " READDIVISOR IS LABELED RUN.\n"
    "THE STATEMENT GOING FROM RUN TO 1 IS LABELED ENTRY.\n"
    "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.\n";

// Gives bare names rather than paths, and does not descend, so a subfolder counts as one name. The
// folder must exist, because directory_iterator throws otherwise.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified; sorting lets callers compare with a fixed list, which
  // they must write in sorted order too.
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch folder to work in, and a cache of its own.
struct QntTest : testing::Test {
  // Declared before env because members are initialised in this order and env takes its value from
  // cache.path(). On destruction env goes first, then the folders.
  ts::ScratchDir work, cache;
  ts::ScopedEnv env{{"XDG_CACHE_HOME", cache.path().c_str()}};

  // The command runs inside the work folder, so relative names in args resolve there, and input
  // becomes its standard input.
  ts::RunResult qnt(const std::vector<std::string>& args, std::string_view input = {}) {
    return ts::run(qntExe(), args, work.path(), input);
  }
  // Returns the relative name it was given, ready to be put into args. That is why expected
  // messages begin with a plain "divide.qnt:" while those about a sample carry its full path.
  // Calling it again with the same name replaces the source.
  std::string source(const std::string& name, std::string_view utf8) {
    ts::writeFile(work / name, ts::utf16le(utf8));
    return name;
  }
  // Lists the entries under quenthal/run in the cache, in no particular order. Call it after a run
  // has made that folder, as the iterator throws where it is missing; callers check the size
  // before they index the result.
  std::vector<fs::path> cacheEntries() {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(cache / "quenthal" / "run"))
      found.push_back(entry.path());
    return found;
  }
};

// Arguments after the source belong to the program, so "--help" reaches echo instead of making qnt
// print its help, while "--" before the source ends qnt's own options.
TEST_F(QntTest, RunGivesTheProgramsStreamsAndStatusAndLeavesTheFolderAsItWas) {
  std::string divide = source("divide.qnt", kDivide);
  std::string broken = source("broken.qnt", kBroken);
  // In kDivide the digit's character code is read and 48 taken off: "5" is 53, which gives 5, and
  // 100 / 5 prints "20 ". The status expected is 0 although the list's last statement returns 3,
  // so that value is not the exit status.
  struct Case {
    std::vector<std::string> args;
    std::string input, out, err;
    int status;
  };
  const Case cases[] = {
      {{"run", sample("hello").string()}, "", "Hello, world!\n", "", 0},
      {{"run", sample("echo").string(), "--help", "x"}, "abc", "abc", "", 0},
      {{"run", divide}, "5", "20 ", "", 0},
      {{"run", divide}, "0", "",
       "divide.qnt:8:1: runtime error: statement DIVIDE of function MAIN divides 100 by zero\n", 1},
      {{"run", "--", divide}, "4", "25 ", "", 0},
      {{"run", broken}, "", "",
       "broken.qnt:4:29: error: in function MAIN, statement GREET states HELO, but no statement of MAIN is "
       "labeled HELO\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " with input '" + c.input + "'");
    ts::RunResult r = qnt(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    // Compares just the beginning, since a diagnostic may go on after its first line, as kBroken's
    // does with a note at HELLO.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // An empty expectation would match the beginning of any text, so silence on standard error
    // needs a comparison of its own.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(r.status, c.status);
    // Checked after each case, so the case that left something behind is the one named in the
    // trace.
    EXPECT_EQ(entries(work.path()), (std::vector<std::string>{"broken.qnt", "divide.qnt"}));
  }
}

// Shows from outside whether a run used the cache: a script is put in place of the cached program,
// and its output tells whether the cached bytes ran or a build took place.
TEST_F(QntTest, RunAgainStartsTheCachedProgramAndRebuildsADamagedOne) {
  std::string hello = source("hello.qnt", "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                                          "THE STATEMENT SAYING 65 AS CHAR IS LABELED SAY.\n"
                                          "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
                                          "THE STATEMENT STATING DONE, SAY IS LABELED RUN.\n"
                                          "THE STATEMENT GOING FROM RUN TO 0 IS LABELED ENTRY.\n"
                                          "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.\n");
  ASSERT_EQ(qnt({"run", hello}).out, "A");
  std::vector<fs::path> made = cacheEntries();
  // The cache was empty before this test, so one run must leave exactly one entry; made[0] below
  // depends on it.
  ASSERT_EQ(made.size(), 1u);
  fs::path program = made[0] / "program";

  // Another program in the entry, its digest with it: what runs now is what
  // the cache holds, and nothing is built.
  std::string stand = "#!/bin/sh\necho cached \"$@\"\n";
  ts::writeFile(program, stand);
  // The digest file holds the hex digest of the program followed by a newline. Both files have to
  // change together, or the script would count as damaged.
  ts::writeFile(made[0] / "digest", qnt::digestOf(stand) + "\n");
  // The extra argument x shows up in the output because the script echoes its arguments, so
  // arguments reach a cached program too.
  EXPECT_EQ(qnt({"run", hello, "x"}).out, "cached x\n");

  // Bytes that no longer match their digest are built again, and the entry
  // is whole afterwards.
  ts::writeFile(program, "#!/bin/sh\necho damaged\n");
  ts::RunResult rebuilt = qnt({"run", hello});
  EXPECT_EQ(rebuilt.out, "A");
  EXPECT_EQ(rebuilt.status, 0);
  // Still one entry: the rebuild mends the damaged one instead of adding another beside it.
  ASSERT_EQ(cacheEntries().size(), 1u);
  EXPECT_EQ(qnt::digestOf(ts::readFile(cacheEntries()[0] / "program")) + "\n",
            ts::readFile(cacheEntries()[0] / "digest"));

  // Other bytes are another program.
  source("hello.qnt", "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
                      "THE STATEMENT SAYING 66 AS CHAR IS LABELED SAY.\n"
                      "THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
                      "THE STATEMENT STATING DONE, SAY IS LABELED RUN.\n"
                      "THE STATEMENT GOING FROM RUN TO 0 IS LABELED ENTRY.\n"
                      "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.\n");
  EXPECT_EQ(qnt({"run", hello}).out, "B");
  // The file name is the same as before, but the source now prints 66, "B", instead of 65, "A".
  // The content decides the entry, and the earlier entry stays.
  EXPECT_EQ(cacheEntries().size(), 2u);
}

// Two processes race to fill one entry: whichever finishes second must cope with what the first
// has put there, and both must still run the program.
TEST_F(QntTest, TwoRunsAtOnceOnAnEmptyCacheBothRunTheProgram) {
  std::string divide = source("divide.qnt", kDivide);
  std::vector<std::string> argv = {"run", divide};
  // Both start before either has waited: they build side by side.
  ts::ScratchDir second;
  // Same name and same bytes in another folder, so that both runs want the same cache entry.
  fs::copy_file(work / divide, second / divide);
  auto runIn = [&](const fs::path& folder) { return ts::run(qntExe(), argv, folder, "2"); };
  ts::RunResult a, b;
  // The thread writes b while this one writes a, and neither is read before join. The lambda holds
  // references to locals, which join also keeps alive long enough.
  std::thread other([&] { b = runIn(second.path()); });
  a = runIn(work.path());
  other.join();
  for (const ts::RunResult* r : {&a, &b}) {
    EXPECT_EQ(r->out, "50 ");
    EXPECT_EQ(r->err, "");
    EXPECT_EQ(r->status, 0);
  }
  // One shared entry holding just its two files: no half-built folder of either run remains beside
  // it or inside it.
  ASSERT_EQ(cacheEntries().size(), 1u);
  EXPECT_EQ(entries(cacheEntries()[0]), (std::vector<std::string>{"digest", "program"}));
}

// Stopped while its program is built, qnt run leaves nothing behind: not in
// the working folder, the cache or the temporary folder. The compiler that
// stands in tells through a FIFO that it has started, then waits to be
// stopped.
TEST_F(QntTest, StoppedWhileBuildingItLeavesNothing) {
  // With a cache the build takes place under the cache's quenthal/run folder. The second turn sets
  // neither XDG_CACHE_HOME nor HOME, and the build's folder is then expected in TMPDIR.
  for (bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "with a cache" : "without one");
    ts::ScratchDir tools, tmp, emptyCache;
    fs::path fifo = tools / "started";
    // A FIFO makes the two sides meet: opening it to write blocks until somebody opens it to read,
    // and the other way round. No sleep or polling is needed to know that the compiler has
    // started.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path compiler = tools / "slow-c++";
    // With exec, sleep takes over the shell's process, so no shell is left waiting on a child when
    // the stop comes. The 600 seconds merely have to outlast the test.
    ts::writeFile(compiler, "#!/bin/sh\necho started > '" + fifo.string() + "'\nexec sleep 600\n");
    fs::permissions(compiler, fs::perms::owner_all);
    // The work folder belongs to the fixture and is shared by both turns of the loop; without
    // overwrite_existing the second copy would fail on the file left by the first.
    fs::copy_file(sample("hello"), work / "hello.qnt", fs::copy_options::overwrite_existing);

    std::vector<std::string> environment;
    // Builds the child's environment from this process's own, leaving out the four variables that
    // decide where qnt builds and with what. The fixture's XDG_CACHE_HOME is among them and would
    // otherwise give the second turn a cache.
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      // Clearing marks an entry as dropped. The names include their "=", so a variable whose name
      // merely begins the same way is kept.
      for (const char* name : {"XDG_CACHE_HOME=", "HOME=", "TMPDIR=", "QUENTHAL_CXX="})
        if (entry.starts_with(name)) entry.clear();
      if (!entry.empty()) environment.push_back(entry);
    }
    environment.push_back("QUENTHAL_CXX=" + compiler.string());
    environment.push_back("TMPDIR=" + tmp.path().string());
    if (cached) environment.push_back("XDG_CACHE_HOME=" + emptyCache.path().string());
    // Sends whatever qnt says while it is being stopped to /dev/null, out of the test's own
    // output.
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    platform::ProgramHandle run = platform::spawnProgram(
        {qntExe().string(), "run", "hello.qnt"},
        {.stderrFd = quiet, .environment = &environment, .workingFolder = work.path().string()});
    close(quiet);
    ASSERT_TRUE(run.running());
    // Waits until the compile has begun.
    int started = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(started, 0);
    char line[16];
    // A count above 0 means the line arrived; 0 would mean that the writer closed its end without
    // saying anything.
    EXPECT_GT(read(started, line, sizeof line), 0);
    close(started);
    // The build's folder is there while it builds.
    EXPECT_EQ(entries(cached ? emptyCache / "quenthal" / "run" : tmp.path()).size(), 1u);
    platform::stopProgram(run, SIGTERM);
    int signal = 0;
    platform::waitProgram(run, &signal);
    // qnt must be seen to end by the signal itself, not by an ordinary exit after its cleanup, so
    // that whoever started it can tell that it was stopped.
    EXPECT_EQ(signal, SIGTERM);

    EXPECT_EQ(entries(work.path()), std::vector<std::string>{"hello.qnt"});
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{});
    if (cached) {
      EXPECT_EQ(entries(emptyCache / "quenthal" / "run"), std::vector<std::string>{});
    }
  }
}

// Without -o the program takes the source's name less its .qnt, in the working folder; with -o it
// goes to the path given. A build that fails must leave no program and no intermediate files.
TEST_F(QntTest, BuildWritesTheProgramAloneUnderItsName) {
  std::string broken = source("broken.qnt", kBroken);
  fs::copy_file(sample("hello"), work / "hello.qnt");
  fs::create_directory(work / "out");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> files;  // in the working folder afterwards
    std::string program;             // that prints the greeting
  };
  // Every case starts from the same three names, as a program that was built is removed again at
  // the end of its turn. The expected lists rely on that.
  const Case cases[] = {
      {{"build", "hello.qnt"}, 0, {"broken.qnt", "hello", "hello.qnt", "out"}, "hello"},
      {{"build", "hello.qnt", "-o", "out/greet"}, 0, {"broken.qnt", "hello.qnt", "out"}, "out/greet"},
      {{"build", broken, "-o", "b"}, 1, {"broken.qnt", "hello.qnt", "out"}, ""},
      // Never over its source, nor into a folder's place.
      {{"build", "hello.qnt", "-o", "hello.qnt"}, 1, {"broken.qnt", "hello.qnt", "out"}, ""},
      {{"build", "hello.qnt", "-o", "out"}, 1, {"broken.qnt", "hello.qnt", "out"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ts::RunResult r = qnt(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(work.path()), c.files);
    // An empty name marks a case whose build must fail, so there is no program to run.
    if (!c.program.empty()) {
      EXPECT_EQ(ts::run(work / c.program, {}, work.path()).out, "Hello, world!\n");
      fs::remove(work / c.program);
    }
    // Holds for out/greet as well, since that program was removed just above. For "-o out" it
    // shows that nothing was put inside the folder instead.
    EXPECT_EQ(entries(work / "out"), std::vector<std::string>{});
    // Matters most where -o names the source itself: a refusal that came too late would already
    // have changed these bytes.
    EXPECT_EQ(ts::readFile(work / "hello.qnt"), ts::readFile(sample("hello")));
  }
}

// A host compiler named by a path relative to the working folder is found
// there, though the build runs in a folder of its own: by qnt build and by
// qnt run alike.
TEST_F(QntTest, AHostCompilerNamedRelativelyIsTheWorkingFoldersOwn) {
  fs::copy_file(sample("hello"), work / "hello.qnt");
  fs::create_directory(work / "tools");
  // A thin wrapper that hands its arguments on to the c++ found in PATH, so the build really
  // succeeds if the wrapper is found.
  ts::writeFile(work / "tools" / "cxx", "#!/bin/sh\nexec c++ \"$@\"\n");
  fs::permissions(work / "tools" / "cxx", fs::perms::owner_all);
  ts::ScopedEnv named{{"QUENTHAL_CXX", "tools/cxx"}};
  ts::RunResult built = qnt({"build", "hello.qnt", "-o", "greet"});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(ts::run(work / "greet", {}, work.path()).out, "Hello, world!\n");
  // The second half of the claim: qnt run has to find the same relative compiler, and it has no
  // cached program for this source to fall back on in this test's new cache.
  ts::RunResult ran = qnt({"run", "hello.qnt"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "Hello, world!\n");
}

TEST_F(QntTest, CheckTellsWhatTheCompilerTellsAndBuildsNothing) {
  std::string broken = source("broken.qnt", kBroken);
  // The compiler's own report is taken first and serves as the expected text below, so the test
  // does not have to repeat the wording.
  ts::RunResult compiler = ts::run(ts::quenthalExe(), {broken}, work.path());
  ASSERT_EQ(compiler.status, 1);
  // Clears away what the compiler may have written, so that the listing at the end tells about qnt
  // check alone. Removing a file that is not there is no error.
  fs::remove(work / "A.CPP");

  ts::RunResult text = qnt({"check", broken});
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out, "");
  // Byte for byte the same text, which ties the two programs together: a change to a message in
  // one must show in the other.
  EXPECT_EQ(text.err, compiler.err);

  ts::RunResult json = qnt({"check", "--format", "json", broken, sample("hello").string()});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out,
            "[\n  {\"file\": \"broken.qnt\", \"line\": 4, \"column\": 29, \"end\": {\"line\": 4, \"column\": 33}, "
            "\"severity\": \"error\", \"message\": \"in function MAIN, statement GREET states HELO, but no "
            "statement of MAIN is labeled HELO\", \"notes\": [{\"line\": 2, \"column\": 38, \"end\": {\"line\": 2, "
            "\"column\": 43}, \"message\": \"did you mean HELLO, declared here\"}], \"fixes\": [{\"line\": 4, "
            "\"column\": 29, \"end\": {\"line\": 4, \"column\": 33}, \"replacement\": \"HELLO\"}]}\n]\n");

  // Uses the "=" spelling of the option, where the JSON check above gave the value as a separate
  // argument.
  ts::RunResult sarif = qnt({"check", "--format=sarif", broken});
  EXPECT_EQ(sarif.status, 1);
  // Looks for parts instead of the whole document, so what lies between them may change. The
  // regions are the same as in the JSON output: 29 to 33 for the fault, 38 to 43 for the note.
  for (std::string_view part :
       {"\"version\": \"2.1.0\"", "\"name\": \"qnt\", \"version\": \"" QUENTHAL_VERSION "\"",
        "\"columnKind\": \"utf16CodeUnits\"",
        "{\"ruleId\": \"error\", \"ruleIndex\": 0, \"level\": \"error\", \"message\": {\"text\": \"in function MAIN",
        "\"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": \"broken.qnt\", \"uriBaseId\": "
        "\"%SRCROOT%\"}, \"region\": {\"startLine\": 4, \"startColumn\": 29, \"endLine\": 4, \"endColumn\": 33}}}]",
        "\"relatedLocations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": \"broken.qnt\", "
        "\"uriBaseId\": \"%SRCROOT%\"}, \"region\": {\"startLine\": 2, \"startColumn\": 38, \"endLine\": 2, "
        "\"endColumn\": 43}}, \"id\": 1, \"message\": {\"text\": \"did you mean HELLO, declared here\"}}]",
        "\"fixes\": [{\"description\": {\"text\": \"change \\\"HELO\\\" to \\\"HELLO\\\"\"}, \"artifactChanges\": "
        "[{\"artifactLocation\": {\"uri\": \"broken.qnt\", \"uriBaseId\": \"%SRCROOT%\"}, \"replacements\": "
        "[{\"deletedRegion\": {\"startLine\": 4, \"startColumn\": 29, \"endLine\": 4, \"endColumn\": 33}, "
        "\"insertedContent\": {\"text\": \"HELLO\"}}]}]}]"})
    EXPECT_NE(sarif.out.find(part), std::string::npos) << part;

  // Every sample is clean; a file that is not UTF-16LE is told, and fails.
  std::vector<std::string> samples = {"check"};
  for (const char* name : {"hello", "echo", "fizzbuzz", "factorial", "primes", "quicksort"})
    samples.push_back(sample(name).string());
  ts::RunResult clean = qnt(samples);
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
  // With nothing to report the output is still a valid JSON document, an empty array.
  EXPECT_EQ(qnt({"check", "--format", "json", sample("hello").string()}).out, "[]\n");
  // Written directly and not through source(), which would have encoded it as UTF-16LE.
  ts::writeFile(work / "plain.qnt", std::string(kBroken));
  ts::RunResult plain = qnt({"check", "plain.qnt"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.err.find("'plain.qnt' is not UTF-16LE encoded"), std::string::npos) << plain.err;
  EXPECT_EQ(entries(work.path()), (std::vector<std::string>{"broken.qnt", "plain.qnt"}));
}

// The tables of a source as DOT on standard output, one function alone,
// or as SVG that Graphviz drew; where dot is missing, a message that says
// what to install. Nothing is written into the working folder.
TEST_F(QntTest, GraphDrawsTheTablesAsDotOrSvg) {
  std::string quicksort = sample("quicksort").string();
  // With neither --dot nor --svg the command prints DOT; the comparison further down holds --dot
  // to the very same bytes.
  ts::RunResult dot = qnt({"graph", quicksort});
  EXPECT_EQ(dot.status, 0) << dot.err;
  EXPECT_EQ(dot.err, "");
  EXPECT_TRUE(dot.out.starts_with("digraph ")) << dot.out;
  for (std::string_view part : {"cluster_f1", "cluster_f0", "<B>EXCHANGE</B>", "13: the end, QUICKSORT returns",
                                "call QUICKSORT(0, 0, 99)"})
    EXPECT_NE(dot.out.find(part), std::string::npos) << part;
  EXPECT_EQ(qnt({"graph", "--dot", quicksort}).out, dot.out);

  ts::RunResult one = qnt({"graph", quicksort, "--function", "QUICKSORT"});
  EXPECT_EQ(one.status, 0);
  // QUICKSORT keeps its number f0 when it is drawn alone, and MAIN's cluster f1 is left out.
  EXPECT_NE(one.out.find("cluster_f0"), std::string::npos);
  EXPECT_EQ(one.out.find("cluster_f1"), std::string::npos);
  // The same request with "=" and with the option before the file: neither the spelling nor the
  // order may change the drawing.
  EXPECT_EQ(qnt({"graph", "--function=QUICKSORT", quicksort}).out, one.out);

  ts::RunResult none = qnt({"graph", quicksort, "--function", "SORT"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  // An unknown function is a failure, status 1, and nothing reaches standard output that a reader
  // could take for a drawing.
  EXPECT_EQ(none.err, "qnt: '" + quicksort + "' declares no function SORT\n");

  // Mistakes in the command line give status 2, apart from the 1 of a command that was understood
  // but failed. Just the beginning of the message is compared, so more may follow it.
  struct Usage {
    std::vector<std::string> args;
    std::string told;
  };
  for (const Usage& usage : std::vector<Usage>{{{"graph"}, "qnt: graph needs a source file\n"},
                                               {{"graph", quicksort, quicksort}, "qnt: graph takes one source file\n"},
                                               {{"graph", quicksort, "--function"}, "qnt: --function needs a name\n"},
                                               {{"graph", "--png", quicksort}, "qnt: no option --png\n"}}) {
    ts::RunResult wrong = qnt(usage.args);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.starts_with(usage.told)) << wrong.err;
  }

  // Without dot in PATH, --svg says so and draws nothing.
  {
    // An empty folder as the whole PATH hides dot even on machines that have it, so this part runs
    // everywhere. The block confines the change, since the commands after it need the usual PATH.
    ts::ScratchDir empty;
    ts::ScopedEnv path{{"PATH", empty.path().c_str()}};
    ts::RunResult missing = qnt({"graph", "--svg", quicksort});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "qnt: " + std::string(graph::kDotMissing) + "\n");
  }
  // Drawing needs the real dot; where it is not installed this part is left out and the rest of
  // the test still counts.
  if (!graph::findDot().empty()) {
    ts::RunResult svg = qnt({"graph", "--svg", quicksort});
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(svg.out.find("<svg"), std::string::npos);
    EXPECT_NE(svg.out.find("EXCHANGE"), std::string::npos);
  }
  // Has to come before source() below, which puts a file into the folder.
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{});

  // A source with an error is drawn, the fault marked where it lies.
  ts::RunResult broken = qnt({"graph", source("broken.qnt", kBroken)});
  // Unlike check, which gives 1 for this same source, graph succeeds and keeps standard error
  // empty: the fault is told inside the drawing.
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(broken.err, "");
  EXPECT_NE(broken.out.find("no statement of MAIN is labeled HELO"), std::string::npos) << broken.out;
}

// With no target named, the input decides the direction: UTF-8 becomes UTF-16LE and UTF-16LE
// becomes UTF-8. With a target named, input already in that encoding is accepted too.
TEST(QntConvert, BetweenUtf8AndUtf16LeAndNothingElse) {
  using qnt::Encoding;
  using namespace std::string_literals;
  struct Case {
    std::string in;
    std::optional<Encoding> to;
    std::string out;  // empty: refused
  };
  // Covers more than ASCII: é is two bytes in UTF-8 and one unit, 00E9, in UTF-16, while the emoji
  // is four bytes and becomes the two units D83D DE00.
  const std::string text = "SAYING \"\xC3\xA9\xF0\x9F\x98\x80\"\n";  // é and an emoji (a surrogate pair)
  // The s suffix is needed wherever the input contains a zero byte: made from a plain literal, the
  // string would end there. A byte order mark in front of UTF-8 is accepted and dropped, and empty
  // input still converts, to the UTF-16LE mark alone.
  const Case cases[] = {
      {text, std::nullopt, ts::utf16le(text)},
      {"\xEF\xBB\xBF" + text, std::nullopt, ts::utf16le(text)},
      {ts::utf16le(text), std::nullopt, text},
      {ts::utf16le(text), Encoding::Utf16, ts::utf16le(text)},
      {"\xEF\xBB\xBF" + text, Encoding::Utf8, text},
      {"", std::nullopt, "\xFF\xFE"},
      {"caf\xE9\n", std::nullopt, ""},                // Latin-1
      {"\xC0\xAF", std::nullopt, ""},                 // overlong
      {"\xED\xA0\x80", std::nullopt, ""},             // a surrogate
      {"\xFE\xFF\x00\x41"s, std::nullopt, ""},        // UTF-16BE
      {"\xFF\xFE\x41", std::nullopt, ""},             // half a unit
      {"\xFF\xFE\x00\xD8\x41\x00"s, Encoding::Utf8, ""},  // a lone surrogate
  };
  for (const Case& c : cases) {
    qnt::Conversion converted = qnt::convertText(c.in, c.to);
    // An empty expected output can stand for a refusal because no accepted case in the table
    // converts to nothing. The error text and the refusal have to agree in both directions.
    EXPECT_EQ(converted.error.empty(), !c.out.empty()) << testing::PrintToString(c.in);
    if (!c.out.empty()) {
      EXPECT_EQ(converted.bytes, c.out) << testing::PrintToString(c.in);
    }
  }
}

TEST_F(QntTest, ConvertWritesWhereItIsToldAndNeverOverTheInputUnasked) {
  std::string utf8(kBroken);
  ts::writeFile(work / "prog.txt", utf8);
  // Without -o the converted bytes go to standard output and the input file is not touched.
  EXPECT_EQ(qnt({"convert", "prog.txt"}).out, ts::utf16le(utf8));
  EXPECT_EQ(qnt({"convert", "prog.txt", "-o", "prog.qnt"}).status, 0);
  EXPECT_EQ(ts::readFile(work / "prog.qnt"), ts::utf16le(utf8));
  EXPECT_EQ(qnt({"convert", "prog.qnt", "--to", "utf8"}).out, utf8);

  // The same file under another spelling, so a comparison of the two names as text would not
  // notice that output and input are one.
  ts::RunResult same = qnt({"convert", "prog.txt", "-o", "./prog.txt"});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(ts::readFile(work / "prog.txt"), utf8);
  EXPECT_EQ(qnt({"convert", "prog.txt", "--in-place"}).status, 0);
  // Overwriting is allowed here because --in-place asks for it; the same file survived the -o
  // attempt above.
  EXPECT_EQ(ts::readFile(work / "prog.txt"), ts::utf16le(utf8));

  ts::writeFile(work / "latin1.txt", "caf\xE9\n");
  ts::RunResult refused = qnt({"convert", "latin1.txt", "-o", "out.qnt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("neither UTF-8 nor UTF-16LE"), std::string::npos) << refused.err;
  // No out.qnt: input that is refused leaves no output file, not even an empty one.
  EXPECT_EQ(entries(work.path()), (std::vector<std::string>{"latin1.txt", "prog.qnt", "prog.txt"}));
}

TEST_F(QntTest, NewWritesAGreetingThatRunsAndNeverOverwrites) {
  // The name comes without an extension and the file is written as greet.qnt.
  ts::RunResult made = qnt({"new", "greet"});
  EXPECT_EQ(made.status, 0) << made.err;
  std::string bytes = ts::readFile(work / "greet.qnt");
  // FF FE is the byte order mark of UTF-16LE, the encoding that check and run expect of a source.
  EXPECT_TRUE(bytes.starts_with("\xFF\xFE"));
  EXPECT_EQ(qnt({"check", "greet.qnt"}).err, "");
  EXPECT_EQ(qnt({"run", "greet.qnt"}).out, "Hello, world!\n");

  ts::writeFile(work / "greet.qnt", "mine");
  // This name already ends in .qnt and must not get a second one: greet.qnt.qnt would be a new
  // file, and the command would then succeed instead of being refused.
  EXPECT_EQ(qnt({"new", "greet.qnt"}).status, 1);
  EXPECT_EQ(ts::readFile(work / "greet.qnt"), "mine");
}

TEST_F(QntTest, OneVersionAndHelpOnEachCommand) {
  const std::string version = QUENTHAL_VERSION;
  EXPECT_EQ(qnt({"version"}).out, "qnt " + version + "\n");
  EXPECT_EQ(qnt({"--version"}).out, "qnt " + version + "\n");
  EXPECT_EQ(ts::run(ts::quenthalExe(), {"--version"}, work.path()).out, "quenthal " + version + "\n");
  // Holds both ways of asking for help to the same text, and that text to the command's own usage
  // line. A new command belongs in this list.
  for (const char* command : {"run", "build", "debug", "check", "convert", "graph", "new", "version"}) {
    ts::RunResult help = qnt({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_TRUE(help.out.starts_with(std::string("usage: qnt ") + command)) << help.out;
    EXPECT_EQ(qnt({"help", command}).out, help.out);
  }
  // No command at all and an unknown one both count as mistakes of usage, with status 2.
  EXPECT_EQ(qnt({}).status, 2);
  EXPECT_EQ(qnt({"frobnicate"}).status, 2);
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{});
}

// The line of the statement labeled `label` (its first) in a source, and
// that line's text.
std::pair<int, std::string> lineOf(const fs::path& file, const std::string& label) {
  // Sources are stored as UTF-16LE; in UTF-8 the label can be found with a plain search and the
  // line compared with gdb's output.
  std::string text = qnt::convertText(ts::readFile(file), qnt::Encoding::Utf8).bytes;
  // The closing period ends the label, so a search for ENTRY1 does not stop at ENTRY10.
  size_t at = text.find("IS LABELED " + label + ".");
  EXPECT_NE(at, std::string::npos) << label;
  // On the first line there is no newline to find: rfind gives npos, and adding 1 wraps it to 0,
  // the start of the text.
  size_t start = text.rfind('\n', at) + 1;
  // Lines count from 1, as in gdb and in qnt's messages: the newlines before the label, plus one.
  return {static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1,
          text.substr(start, text.find('\n', at) - start)};
}

// qnt debug with a batch of gdb commands, in a temporary folder of its own
// that must be left empty; what gdb and the program said.
struct QntDebugTest : QntTest {
  // Initialised after the members of QntTest and before tmpdir, which takes its path. qnt debug
  // inherits this TMPDIR, so what it leaves in the temporary folder shows up here.
  ts::ScratchDir temporary;
  ts::ScopedEnv tmpdir{{"TMPDIR", temporary.path().c_str()}};

  // Skipping in SetUp keeps the test's body from running, so the tests below need no check for gdb
  // of their own.
  void SetUp() override {
    if (platform::findInPath("gdb").empty()) GTEST_SKIP() << "gdb is not installed";
  }
  // Each command is handed to gdb as a separate -ex, in order, and -batch makes gdb leave after
  // the last one. The result is standard output followed by standard error, so order can be relied
  // on within one stream but not between the two.
  std::string debug(const std::string& file, const std::vector<std::string>& commands, std::string_view input = {}) {
    std::vector<std::string> args{"debug", file, "-batch"};
    for (const std::string& command : commands) args.insert(args.end(), {"-ex", command});
    ts::RunResult r = qnt(args, input);
    // Status 0 is expected of qnt debug even where the program being debugged stops with an error.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entries(temporary.path()), std::vector<std::string>{});
    return r.out + r.err;
  }
};

// Built on QntTest and not on QntDebugTest, whose SetUp would skip it on the very machines it
// describes. An empty PATH hides gdb where it is installed.
TEST_F(QntTest, DebugWithoutGdbSaysSoAndBuildsNothing) {
  ts::ScratchDir empty;
  ts::ScopedEnv path{{"PATH", empty.path().c_str()}};
  ts::RunResult r = qnt({"debug", sample("hello").string()});
  EXPECT_EQ(r.err, "qnt: gdb is not installed (on Debian: apt-get install gdb)\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{});
}

// Checks in one gdb session per sample that a breakpoint given as file and line stops at that
// statement, and that the frames, the source line and the variables are those of the source, not
// of generated code.
TEST_F(QntDebugTest, BreakStopsAtTheStatementOfTheLineAndShowsTheSourcesFunctionsAndSlots) {
  struct Case {
    std::string sample, label, function;
    std::string callerLabel, caller;  // the statement that called it, if any
    std::string input;
  };
  // The last two stop inside a function that MAIN calls, so the backtrace must also show the line
  // of the calling statement, COMPUTE or SORTALL. echo needs input, or its WRITE might not be
  // reached.
  const Case cases[] = {
      {"hello", "HELLO", "MAIN", "", "", ""},
      {"echo", "WRITE", "MAIN", "", "", "ab"},
      {"fizzbuzz", "SAYFIZZ", "MAIN", "", "", ""},
      {"primes", "SQUARE", "MAIN", "", "", ""},
      {"factorial", "LOADN", "FACTORIAL", "COMPUTE", "MAIN", ""},
      {"quicksort", "TAKERIGHT", "QUICKSORT", "SORTALL", "MAIN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    fs::path file = sample(c.sample);
    auto [line, text] = lineOf(file, c.label);
    // gdb is given the bare file name and shows it the same way, although qnt gets the sample's
    // full path.
    std::string name = file.filename().string(), at = name + ":" + std::to_string(line);
    std::string said = debug(file.string(), {"break " + at, "run", "bt", "info locals"}, c.input);
    // Where it stopped, with the line's text; then the backtrace, the slots
    // and the accumulator.
    EXPECT_NE(said.find(") at " + at + "\n" + std::to_string(line) + "\t" + text + "\n"), std::string::npos) << said;
    // The innermost frame: a source function appears with u_ in front. Its q_d value is left open
    // here, while the calling MAIN below must show 0.
    EXPECT_NE(said.find("#0  u_" + c.function + " (q_d="), std::string::npos) << said;
    if (!c.caller.empty()) {
      std::string calledAt = name + ":" + std::to_string(lineOf(file, c.callerLabel).first);
      EXPECT_NE(said.find(" in u_" + c.caller + " (q_d=0) at " + calledAt + "\n"), std::string::npos) << said;
    }
    EXPECT_NE(said.find("\nNOT = {"), std::string::npos) << said;
    EXPECT_NE(said.find("\nIGNORED = "), std::string::npos) << said;
  }
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{});
}

TEST_F(QntDebugTest, NextGoesStatementByStatementAsTheyRun) {
  // In fizzbuzz's BYFIFTEEN, which ENTRY1 runs; ENTRY1 jumps on to 5 when
  // it yields non-zero, else to ENTRY2, whose BYTHREE runs LOAD first.
  fs::path file = sample("fizzbuzz");
  // In the order in which they run, which is not the order of their lines in the source.
  std::vector<std::string> labels{"MODFIFTEEN", "ISZERO", "YIELDACC", "ENTRY1", "ENTRY2", "LOAD", "MODTHREE"};
  std::vector<std::string> commands{"break fizzbuzz.qnt:" + std::to_string(lineOf(file, labels[0]).first), "run"};
  // Pads the list with "next" up to its new size. The breakpoint already shows the first label, so
  // seven labels need six of them: 2 + 7 - 1 = 8 commands.
  commands.resize(commands.size() + labels.size() - 1, "next");
  std::string said = debug(file.string(), commands);
  size_t from = 0;
  for (const std::string& label : labels) {
    auto [line, text] = lineOf(file, label);
    // The search starts where the last match was found, so the lines must appear in this order and
    // not merely somewhere in the output.
    size_t at = said.find("\n" + std::to_string(line) + "\t" + text + "\n", from);
    ASSERT_NE(at, std::string::npos) << label << " after " << said.substr(0, from);
    // Moves past the leading newline alone. The newline that ends this line is also the one that
    // begins the next pattern, and skipping the whole match would miss a line that follows
    // directly.
    from = at + 1;
  }
}

TEST_F(QntDebugTest, AStopAtRunTimeBreaksAtItsStatement) {
  std::string divide = source("divide.qnt", kDivide);
  auto [line, text] = lineOf(work / divide, "DIVIDE");
  // No breakpoint is set: the stop has to come from the program itself when it is about to divide.
  // "continue" then lets it go on to its usual error message.
  std::string said = debug(divide, {"run", "info locals", "bt", "continue"}, "0");
  std::string at = "u_MAIN (q_d=0) at divide.qnt:" + std::to_string(line) + "\n";
  // The digit "0" is 48, and 48 - 48 leaves a 0 in the first slot as the divisor, with 100 in the
  // accumulator waiting to be divided. The error message can stand last because debug() puts
  // standard error after standard output.
  const std::string expected[] = {
      "The program stops at run time at this statement",
      at + std::to_string(line) + "\t" + text + "\n",
      "\nNOT = {0, 0}\nIGNORED = 100\n",
      " in " + at,
      "divide.qnt:8:1: runtime error: statement DIVIDE of function MAIN divides 100 by zero\n",
  };
  size_t from = 0;
  for (const std::string& part : expected) {
    size_t found = said.find(part, from);
    ASSERT_NE(found, std::string::npos) << part << "\nin\n" << said;
    from = found + part.size();
  }
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{"divide.qnt"});
}

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text) {
  // A newline at the end does not add an empty last line, and an empty text gives no lines at all,
  // so the counts below match the lines that were written.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(QntTest, TraceTellsEveryStatementAndTheProgramRunsAsItDoesUntraced) {
  ts::ScratchDir temporary;
  ts::ScopedEnv tmpdir{{"TMPDIR", temporary.path().c_str()}};
  // The shape of one trace line: place, indentation in steps of two spaces, function, the
  // statement's label if there is one, then what happened. regex_match needs the whole line to
  // fit, so stray text before or after it is noticed.
  const std::regex line(
      "[^:]+\\.qnt:[0-9]+:[0-9]+: (  )*[A-Z]+( [A-Z0-9]+)?"
      "( yields -?[0-9]+| runs its list| begins, call depth [0-9]+| ends, call depth [0-9]+"
      "|, entry [0-9]+, got -?[0-9]+: (on to entry [0-9]+|on to the end|jumps to entry [0-9]+|jumps to the end))");
  const std::pair<const char*, const char*> cases[] = {{"hello", ""},     {"echo", "a\nb"},   {"fizzbuzz", ""},
                                                       {"factorial", ""}, {"primes", ""},      {"quicksort", ""}};
  for (auto [name, input] : cases) {
    SCOPED_TRACE(name);
    // Each sample runs untraced first, and that run's output and status are what the traced run
    // must reproduce. A limit of 0 means no limit, so the last line of the trace is there to be
    // checked.
    ts::RunResult plain = qnt({"run", sample(name).string()}, input);
    ts::RunResult traced = qnt({"run", "--trace", "--trace-limit", "0", sample(name).string()}, input);
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.status, plain.status);
    // The trace goes to standard error, which leaves the program's own output free to be compared.
    std::vector<std::string> lines = linesOf(traced.err);
    ASSERT_FALSE(lines.empty());
    for (const std::string& told : lines) ASSERT_TRUE(std::regex_match(told, line)) << told;
    // A call begins and ends at the same depth; MAIN's is the first and the
    // last line.
    EXPECT_TRUE(lines.front().starts_with(sample(name).string() + ":")) << lines.front();
    EXPECT_TRUE(lines.front().ends_with(" MAIN begins, call depth 1")) << lines.front();
    EXPECT_TRUE(lines.back().ends_with(" MAIN ends, call depth 1")) << lines.back();
    if (std::string(name) == "fizzbuzz") {
      size_t fizz = 0;
      // The space matters: "FizzBuzz " does not contain "Fizz ", so numbers divisible by fifteen
      // are not counted here.
      for (size_t at = traced.out.find("Fizz "); at != std::string::npos; at = traced.out.find("Fizz ", at + 1)) ++fizz;
      EXPECT_GT(fizz, 0u);
      // A statement that prints yields the number of characters it wrote, and "Fizz " has five.
      // There must be as many of these lines as there are words in the output.
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& told) { return told.ends_with(" MAIN SAYFIZZ yields 5"); }),
                static_cast<std::ptrdiff_t>(fizz));
    }
  }
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{});
  EXPECT_EQ(entries(temporary.path()), std::vector<std::string>{});
}

TEST_F(QntTest, TraceShowsTheRunInOrderEndsAtAStopAndKeepsToItsLimit) {
  std::string divide = source("divide.qnt", kDivide);
  std::string hello = sample("hello").string();
  // Written as it runs: statements of a list are indented one step deeper than the list, and HELLO
  // yields 13, the length of "Hello, world!". These seven lines are what the limits 6 and 7 below
  // are measured against.
  const std::string helloTrace =
      hello + ":1:1: MAIN begins, call depth 1\n" +
      hello + ":5:1:   MAIN GREET runs its list\n" +
      hello + ":2:1:     MAIN HELLO yields 13\n" +
      hello + ":3:1:     MAIN NEWLINE yields 10\n" +
      hello + ":4:1:     MAIN DONE yields 0\n" +
      hello + ":6:1:   MAIN ENTRY0, entry 0, got 0: on to the end\n" +
      hello + ":1:1: MAIN ends, call depth 1\n";
  // The trace for the input "0" up to the division: the character is 48, DIGITVALUE makes it 0,
  // and HUNDRED loads the 100 to be divided.
  const std::string divideRun =
      "divide.qnt:1:1: MAIN begins, call depth 1\n"
      "divide.qnt:11:1:   MAIN RUN runs its list\n"
      "divide.qnt:3:1:     MAIN READDIVISOR yields 48\n"
      "divide.qnt:4:1:     MAIN LOADDIVISOR yields 48\n"
      "divide.qnt:5:1:     MAIN DIGITVALUE yields 0\n"
      "divide.qnt:6:1:     MAIN SAVEDIVISOR yields 0\n"
      "divide.qnt:7:1:     MAIN HUNDRED yields 100\n";
  struct Case {
    std::vector<std::string> args;
    std::string input, out, err;
    int status;
  };
  // --trace-limit alone turns tracing on. A limit of 7 fits hello's seven lines exactly, so
  // nothing is said about it; with 6, the closing "MAIN ends" line gives way to the note that the
  // trace stops. The limit counts trace lines, not that note.
  const Case cases[] = {
      {{"run", "--trace", hello}, "", "Hello, world!\n", helloTrace, 0},
      {{"run", "--trace", divide}, "0", "",
       divideRun + "divide.qnt:8:1:     MAIN DIVIDE stops\n"
                   "divide.qnt:8:1: runtime error: statement DIVIDE of function MAIN divides 100 by zero\n",
       1},
      // The limit stops the trace, not the program.
      {{"run", "--trace-limit", "3", "--", divide}, "4", "25 ",
       "divide.qnt:1:1: MAIN begins, call depth 1\n"
       "divide.qnt:11:1:   MAIN RUN runs its list\n"
       "divide.qnt:3:1:     MAIN READDIVISOR yields 52\n"
       "divide.qnt: the trace stops after 3 lines; the program goes on\n",
       0},
      {{"run", "--trace-limit=7", hello}, "", "Hello, world!\n", helloTrace, 0},
      {{"run", "--trace-limit=6", hello}, "", "Hello, world!\n",
       helloTrace.substr(0, helloTrace.rfind(hello + ":1:1:")) + hello +
           ": the trace stops after 6 lines; the program goes on\n",
       0},
      {{"run", "--trace-limit", "many", hello}, "", "", "qnt: --trace-limit needs a whole number, not 'many'\n", 2},
      {{"run", "--trace-limit"}, "", "", "qnt: --trace-limit needs a number\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    ts::RunResult r = qnt(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    // A mistake in usage, status 2, may be followed by further help, so just its beginning is
    // compared. In the other cases npos takes in the whole text.
    EXPECT_EQ(r.err.substr(0, c.status == 2 ? c.err.size() : std::string::npos), c.err);
    EXPECT_EQ(r.status, c.status);
  }
  EXPECT_EQ(entries(work.path()), std::vector<std::string>{"divide.qnt"});
}

// A table and a STATING too large to be written out are loops over their
// statements' functions: traced the same.
TEST_F(QntTest, TraceTellsTheStatementsOfTablesAndListsWrittenAsLoops) {
  constexpr int kItems = 1001, kEntries = 2001;
  std::string text =
      "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
      "THE STATEMENT IGNORED IS + 1 IS LABELED STEP.\n"
      "THE STATEMENT STATING STEP";
  // Starts at 1 because the first STEP is already in the text, which gives kItems of them in all.
  for (int i = 1; i < kItems; ++i) text += ", STEP";
  text += " IS LABELED LONG.\nTHE STATEMENT GOING FROM LONG TO 1 IS LABELED ENTRYA.\n";
  std::string coming = "ENTRYA";
  for (int k = 1; k < kEntries; ++k) {
    std::string label = "ENTRY" + std::to_string(k);
    // Entry k jumps to k + 1, the one after it, so the table runs straight through. The last,
    // 2000, goes to 2001, which is past the table and ends the function.
    text += "THE STATEMENT GOING FROM STEP TO " + std::to_string(k + 1) + " IS LABELED " + label + ".\n";
    // New labels go in front because the list after COMING FROM runs from its last name to its
    // first; ENTRYA, at the far end, is entry 0.
    coming = label + ", " + coming;
  }
  text += "THE STATEMENT COMING FROM " + coming + " IS LABELED BODY.\n";
  std::string file = source("long.qnt", text);
  ts::RunResult r = qnt({"run", "--trace-limit", "0", file});
  // The trace runs to thousands of lines, so a failure shows just the first 2000 characters.
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  std::vector<std::string> lines = linesOf(r.err);
  // MAIN begins, LONG runs its list, 1001 steps, the line of entry 0, then two lines, the step and
  // its entry, for each of the other 2000 entries, and MAIN ends: 1 + 1 + 1001 + 1 + 4000 + 1 =
  // 5005.
  ASSERT_EQ(lines.size(), size_t{1 + 1 + kItems + 1 + 2 * (kEntries - 1) + 1});
  EXPECT_EQ(lines[1], "long.qnt:3:1:   MAIN LONG runs its list");
  EXPECT_EQ(lines[2], "long.qnt:2:1:     MAIN STEP yields 1");
  EXPECT_EQ(lines[1 + kItems], "long.qnt:2:1:     MAIN STEP yields " + std::to_string(kItems));
  EXPECT_EQ(lines[2 + kItems], "long.qnt:4:1:   MAIN ENTRYA, entry 0, got " + std::to_string(kItems) + ": jumps to entry 1");
  // Third from the end is the last step: 1001 from the list and 2000 from the table make 3001. Its
  // entry's line and "MAIN ends" follow it.
  EXPECT_EQ(lines[lines.size() - 3], "long.qnt:2:1:   MAIN STEP yields " + std::to_string(kItems + kEntries - 1));
  EXPECT_TRUE(lines[lines.size() - 2].ends_with(", entry " + std::to_string(kEntries - 1) + ", got " +
                                                std::to_string(kItems + kEntries - 1) + ": jumps to the end"))
      << lines[lines.size() - 2];
}

// The options are options only where no file has their name: a file named
// --help or --version is compiled.
TEST(QuenthalOptions, HelpAndVersionOnlyWhereNoSuchFileExists) {
  for (const char* option : {"--help", "--version"}) {
    ts::ScratchDir dir;
    ts::RunResult told = ts::run(ts::quenthalExe(), {option}, dir.path());
    EXPECT_EQ(told.status, 0);
    // The comparison with a std::string compares the characters; between two char pointers it
    // would compare addresses.
    EXPECT_TRUE(told.out.starts_with(option == std::string("--help") ? "USAGE: QUENTHAL [/O] FILENAME\n" : "quenthal "));
    // No A.CPP, so the option was answered and nothing was compiled.
    EXPECT_FALSE(fs::exists(dir / "A.CPP"));

    // The same argument now names a file in the working folder, and that alone must turn the
    // option into a file name.
    fs::copy_file(sample("hello"), dir / option);
    ts::RunResult compiled = ts::run(ts::quenthalExe(), {option}, dir.path());
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.out, "END OF CODE: \"\n\"\r\n");
    EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "Hello, world!\n");
  }
}

// Checks the digest that the cache relies on to notice changed bytes, given the text at once and
// in parts. The expected values are SHA-256 in lowercase hex.
TEST(QntDigest, KnownValuesWholeAndInPieces) {
  // The lengths are chosen for the edges: nothing at all, less than a block, 56 bytes, where the
  // padding and the length no longer fit into the same 64-byte block, and a million bytes.
  const std::pair<std::string, std::string> known[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, digest] : known) {
    EXPECT_EQ(qnt::digestOf(text), digest) << text.size();
    qnt::Digest pieces;
    // Seven does not divide the block size of 64, so parts straddle block borders; the million
    // bytes end in a part of 1, as 7 * 142857 = 999999. For the empty text the loop does not run,
    // and hex() must work without any add().
    for (size_t i = 0; i < text.size(); i += 7) pieces.add(std::string_view(text).substr(i, 7));
    EXPECT_EQ(pieces.hex(), digest) << text.size();
  }
}

}  // namespace
