// An installed QUENTHAL works from wherever it is installed: it finds its
// compile step, and that the program runtime, relative to its own
// executable, from any working directory and also when started through a
// symbolic link. Only quenthal itself, and the language server where it is
// built, go to bin.

#include <gtest/gtest.h>

#include <set>
#include <string>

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
  // Nothing is installed but the three, the language server and the manual
  // page, and bin holds quenthal and the server alone.
  fs::path server = layout.quenthal.parent_path() / "quenthal-lsp";
  std::set<std::string> files{fs::relative(layout.quenthal, prefix.path()).string(),
                              fs::relative(layout.compileStep, prefix.path()).string(),
                              fs::relative(layout.runtimeObject, prefix.path()).string(),
                              "share/man/man1/quenthal.1"};
  std::set<std::string> inBin{"quenthal"};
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
    EXPECT_NE(served.out.find(R"("name":"quenthal-lsp")"), std::string::npos) << served.out;
  }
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
