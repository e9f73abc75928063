// An installed QUENTHAL works from wherever it is installed: it finds its
// compile step, and that the program runtime, relative to its own
// executable, from any working directory and also when started through a
// symbolic link. Only quenthal, qnt and the language server where it is
// built go to bin; one command takes it all away again.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "build_config.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

std::set<std::string> filesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), folder).string());
  return files;
}

TEST(Install, InstalledQuenthalCompilesFromAnotherFolder) {
  ts::ScratchDir prefix;
  ts::RunResult installed =
      ts::run(QUENTHAL_CMAKE, {"--install", ts::buildDir().string(), "--prefix", prefix.path().string()},
              prefix.path());
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  ts::Layout layout = ts::layoutUnder(prefix.path());
  // Nothing is installed but the three, qnt, the language server, the
  // manual pages, the guide, the editor files, the completion and what
  // uninstalls them, and bin holds quenthal, qnt and the server alone.
  fs::path server = layout.quenthal.parent_path() / "quenthal-lsp";
  fs::path qnt = layout.quenthal.parent_path() / "qnt";
  std::set<std::string> files{fs::relative(layout.quenthal, prefix.path()).string(),
                              fs::relative(qnt, prefix.path()).string(),
                              fs::relative(layout.compileStep, prefix.path()).string(),
                              fs::relative(layout.runtimeObject, prefix.path()).string(),
                              "share/man/man1/quenthal.1",
                              "share/man/man1/qnt.1",
                              "share/doc/quenthal/README.md",
                              "share/doc/quenthal/language.md",
                              "share/doc/quenthal/quicksort-tables.svg",
                              "share/vim/vimfiles/ftdetect/quenthal.vim",
                              "share/vim/vimfiles/ftplugin/quenthal.vim",
                              "share/vim/vimfiles/syntax/quenthal.vim",
                              "share/nvim/site/ftdetect/quenthal.vim",
                              "share/nvim/site/ftplugin/quenthal.vim",
                              "share/nvim/site/syntax/quenthal.vim",
                              "share/nvim/site/lua/quenthal.lua",
                              "share/emacs/site-lisp/quenthal-mode.el",
                              "share/bash-completion/completions/qnt",
                              "share/zsh/vendor-completions/_qnt",
                              "share/quenthal/installed.txt",
                              "share/quenthal/uninstall.cmake"};
  std::set<std::string> inBin{"quenthal", "qnt"};
  if (QUENTHAL_LSP_BUILT) {
    files.insert(fs::relative(server, prefix.path()).string());
    inBin.insert("quenthal-lsp");
  }
  EXPECT_EQ(filesBelow(prefix.path()), files);
  EXPECT_EQ(filesBelow(layout.quenthal.parent_path()), inBin);

  ts::ScratchDir work;
  ts::writeFile(work / "hello.qnt", ts::readFile(ts::testsDir().parent_path() / "samples/hello/hello.qnt"));
  fs::create_directory(work / "links");
  fs::create_symlink(layout.quenthal, work / "links/quenthal");

  for (const fs::path& program : {layout.quenthal, work / "links/quenthal"}) {
    SCOPED_TRACE(program.string());
    fs::remove(work / "a");
    ts::RunResult compiled = ts::run(program, {"hello.qnt"}, work.path());
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.out, "END OF CODE: \"\n\"\r\n");
    EXPECT_EQ(ts::run(work / "a", {}, work.path()).out, "Hello, world!\n");
  }

  // The installed server answers an editor from any folder, and ends as asked.
  if (QUENTHAL_LSP_BUILT) {
    auto frame = [](const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; };
    ts::RunResult served =
        ts::run(server, {}, work.path(),
                frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})") +
                    frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") + frame(R"({"jsonrpc":"2.0","method":"exit"})"));
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_NE(served.out.find(R"("serverInfo":{"name":"quenthal-lsp","version":")" QUENTHAL_VERSION "\"}"),
              std::string::npos)
        << served.out;
  }

  // The installed qnt runs the sample and leaves the folder as it was.
  ts::ScratchDir cache;
  ts::ScopedEnv env{{"XDG_CACHE_HOME", cache.path().c_str()}};
  ts::RunResult ran = ts::run(qnt, {"run", "hello.qnt"}, work.path());
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "Hello, world!\n");

  // Uninstalled, the prefix (made before) is empty again: every folder the
  // install made is gone.
  ts::RunResult removed =
      ts::run(QUENTHAL_CMAKE, {"-P", (prefix / "share/quenthal/uninstall.cmake").string()}, work.path());
  EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
  EXPECT_TRUE(fs::is_empty(prefix.path()));
}

// Into a prefix that holds files of its own, the uninstall takes away only
// what the install put there.
TEST(Install, UninstallLeavesWhatWasThereBefore) {
  ts::ScratchDir prefix;
  ts::writeFile(prefix / "mine.txt", "mine");
  fs::create_directories(prefix / "share/man/man1");
  ts::writeFile(prefix / "share/man/man1/other.1", "other");
  fs::create_directories(prefix / "bin");
  for (int round = 0; round < 2; ++round) {
    ts::RunResult installed =
        ts::run(QUENTHAL_CMAKE, {"--install", ts::buildDir().string(), "--prefix", prefix.path().string()},
                prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  }
  ts::RunResult removed =
      ts::run(QUENTHAL_CMAKE, {"-P", (prefix / "share/quenthal/uninstall.cmake").string()}, prefix.path());
  EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
  EXPECT_EQ(filesBelow(prefix.path()), (std::set<std::string>{"mine.txt", "share/man/man1/other.1"}));
  EXPECT_TRUE(fs::is_directory(prefix / "bin"));
  EXPECT_FALSE(fs::exists(prefix / "share/quenthal"));
  EXPECT_FALSE(fs::exists(prefix / "lib"));
}

// A helper missing from its place fails the build with a message that names
// it; nothing of the same name in the working directory stands in for it.
TEST(Install, MissingHelperFailsTheBuild) {
  struct Case {
    const char* missing;
    fs::path ts::Layout::*helper;
    std::string message;
  };
  const Case cases[] = {
      {"compile step", &ts::Layout::compileStep, "quenthal: cannot run '"},
      {"program runtime", &ts::Layout::runtimeObject, "quenthal-runtime.o"},
  };
  ts::Layout built = ts::layoutUnder(ts::buildDir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ts::ScratchDir prefix;
    ts::Layout copied = ts::layoutUnder(prefix.path());
    for (fs::path ts::Layout::*file : {&ts::Layout::quenthal, &ts::Layout::compileStep, &ts::Layout::runtimeObject}) {
      if (file == c.helper) continue;
      fs::create_directories((copied.*file).parent_path());
      fs::copy_file(built.*file, copied.*file);
    }
    ts::ScratchDir work;
    ts::writeFile(work / "hello.qnt", ts::readFile(ts::testsDir().parent_path() / "samples/hello/hello.qnt"));
    // Where a lookup by the working directory would find them.
    for (fs::path ts::Layout::*file : {&ts::Layout::compileStep, &ts::Layout::runtimeObject})
      fs::copy_file(built.*file, work.path() / (built.*file).filename());
    ts::RunResult compiled = ts::run(copied.quenthal, {"hello.qnt"}, work.path());
    EXPECT_EQ(compiled.status, 1);
    EXPECT_EQ(compiled.out, "END OF CODE: \"\n\"\r\n");
    EXPECT_NE(compiled.err.find(c.message), std::string::npos) << compiled.err;
    EXPECT_FALSE(fs::exists(work / "a"));
  }
}

}  // namespace
