// The host compiler, its flags and the linker are chosen when a program is
// built: QUENTHAL_CXX, QUENTHAL_CXXFLAGS and QUENTHAL_LDFLAGS reach every
// compile and the link, and a machine without ld.gold, ld.lld and mold, or
// with a linker that fails, still links with the compiler's default.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

const std::string kSayOk = ts::utf16le(
    "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    "THE STATEMENT SAYING \"ok\" IS LABELED SAY.\n"
    "THE STATEMENT GOING FROM SAY TO 1 IS LABELED ENTRY.\n"
    "THE STATEMENT COMING FROM ENTRY IS LABELED BODY.");

// Ours, with `changes` ("NAME=value") in place of what they name.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& change : changes)
      replaced = replaced || entry.substr(0, entry.find('=') + 1) == change.substr(0, change.find('=') + 1);
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), changes.begin(), changes.end());
  return out;
}

ts::RunResult compileIn(const ts::ScratchDir& dir, const std::vector<std::string>& changes) {
  ts::writeFile(dir / "ok.qnt", kSayOk);
  ts::RunSetup setup;
  setup.environment = environmentWith(changes);
  return ts::run(ts::quenthalExe(), {"ok.qnt"}, dir.path(), setup);
}

TEST(HostCompiler, AddressSanitizerFlagsGiveAProgramThatRunsUnderIt) {
  for (const char* flags : {"-fsanitize=address -g", "-fsanitize=address,undefined"}) {
    SCOPED_TRACE(flags);
    ts::ScratchDir dir;
    ts::RunResult compiled = compileIn(dir, {std::string("QUENTHAL_CXXFLAGS=") + flags});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    ts::RunResult ran = ts::run(dir / "a", {}, dir.path());
    EXPECT_EQ(ran.out, "ok");
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 0);
    // Only a program with AddressSanitizer in it knows its options.
    ts::RunSetup asan;
    asan.environment = environmentWith({"ASAN_OPTIONS=help=1"});
    ts::RunResult helped = ts::run(dir / "a", {}, dir.path(), asan);
    EXPECT_NE(helped.err.find("Available flags for AddressSanitizer"), std::string::npos) << helped.err;
  }
}

TEST(HostCompiler, LinkerFlagsReachTheLink) {
  ts::ScratchDir dir;
  fs::path map = dir / "program.map";
  ts::RunResult compiled = compileIn(dir, {"QUENTHAL_LDFLAGS=-Wl,-Map=" + map.string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_TRUE(fs::exists(map));
  EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "ok");
}

TEST(HostCompiler, QuenthalCxxPicksTheCompiler) {
  struct Case {
    std::string compiler;
    int status;
    std::string message;  // on standard error
  };
  std::vector<Case> cases = {{"/nonexistent/c++", 1, "cannot run /nonexistent/c++"}};
  // A compiler that stands in for the real one shows that it was run.
  ts::ScratchDir tools;
  fs::path wrapper = tools / "wrapped-c++";
  ts::writeFile(wrapper, "#!/bin/sh\necho wrapped >> '" + (tools / "runs").string() + "'\nexec c++ \"$@\"\n");
  fs::permissions(wrapper, fs::perms::owner_all);
  cases.push_back({wrapper.string(), 0, ""});
  for (const char* clang : {"/usr/bin/clang++"})
    if (fs::exists(clang)) cases.push_back({clang, 0, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compiler);
    ts::ScratchDir dir;
    ts::RunResult compiled = compileIn(dir, {"QUENTHAL_CXX=" + c.compiler});
    EXPECT_EQ(compiled.status, c.status) << compiled.err;
    EXPECT_NE(compiled.err.find(c.message), std::string::npos) << compiled.err;
    if (c.status == 0) {
      EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "ok");
    }
  }
  // The one call that compiles and links a one-unit program.
  EXPECT_EQ(ts::readFile(tools / "runs"), "wrapped\n");
}

// A one-unit program is compiled and linked by one call; when that fails,
// the compile and the link run apart, so that the one that fails is the
// one told. The compiler fails the calls that the case names.
TEST(HostCompiler, OneCallThatFailsIsFollowedByTheCompileAndTheLinkApart) {
  struct Case {
    const char* name;
    const char* fails;  // o: the one call, c: a compile, l: a link
    int status;
    std::string err;
    std::string calls;  // as they came
  };
  const Case cases[] = {
      {"none", "-", 0, "", "o"},
      {"the one call", "o", 0, "", "ocl"},
      {"every link", "ol", 1, "refused\n", "ocll"},
      {"every compile", "oc", 1, "refused\n", "oc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ts::ScratchDir tools, dir;
    fs::path compiler = tools / "c++";
    std::string runs = (tools / "runs").string();
    ts::writeFile(compiler, R"(#!/bin/sh
case "$*" in *" -c "*) k=c;; *u0.o*) k=l;; *) k=o;; esac
printf %s $k >> ')" + runs + R"('
case )" + c.fails + R"( in *$k*) echo refused >&2; exit 1;; esac
exec c++ "$@"
)");
    fs::permissions(compiler, fs::perms::owner_all);
    ts::RunResult compiled = compileIn(dir, {"QUENTHAL_CXX=" + compiler.string()});
    EXPECT_EQ(compiled.status, c.status);
    EXPECT_EQ(compiled.err, c.err);
    EXPECT_EQ(ts::readFile(runs), c.calls);
    EXPECT_EQ(fs::exists(dir / "a"), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "ok");
    }
  }
}

// PATH holds the assembler and the default linker and, where asked, a
// faster linker that fails whatever it is given.
TEST(HostCompiler, LinksWithoutAFastLinkerAndPastOneThatFails) {
  for (const char* broken : {"", "ld.lld", "ld.gold"}) {
    SCOPED_TRACE(*broken ? std::string("a broken ") + broken : "no ld.gold, ld.lld or mold");
    ts::ScratchDir tools, dir;
    for (const char* tool : {"as", "ld", "ld.bfd"})
      if (fs::exists(fs::path("/usr/bin") / tool)) fs::create_symlink(fs::path("/usr/bin") / tool, tools / tool);
    if (*broken) {
      ts::writeFile(tools / broken, "#!/bin/sh\necho broken linker >&2\nexit 1\n");
      fs::permissions(tools / broken, fs::perms::owner_all | fs::perms::others_exec);
    }
    ts::RunResult compiled = compileIn(dir, {"PATH=" + tools.path().string()});
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");
    EXPECT_EQ(ts::run(dir / "a", {}, dir.path()).out, "ok");
  }
}

}  // namespace
