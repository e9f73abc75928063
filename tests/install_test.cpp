// An installed QUENTHAL works from wherever it is installed: it finds its
// compile step next to its own executable, from any working directory and
// also when started through a symbolic link.

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace ts = testing_support;

TEST(Install, InstalledQuenthalCompilesFromAnotherFolder) {
  ts::ScratchDir prefix;
  ts::RunResult installed =
      ts::run(QUENTHAL_CMAKE, {"--install", QUENTHAL_BUILD_DIR, "--prefix", prefix.path().string()},
              prefix.path());
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  std::filesystem::path quenthal = prefix / "bin/quenthal";
  ASSERT_TRUE(std::filesystem::exists(quenthal));
  EXPECT_TRUE(std::filesystem::exists(prefix / "bin/quenthal-cl"));

  ts::ScratchDir work;
  ts::writeFile(work / "hello.qnt", ts::readFile(ts::testsDir().parent_path() / "samples/hello/hello.qnt"));
  std::filesystem::create_directory(work / "links");
  std::filesystem::create_symlink(quenthal, work / "links/quenthal");

  for (const std::filesystem::path& program : {quenthal, work / "links/quenthal"}) {
    SCOPED_TRACE(program.string());
    std::filesystem::remove(work / "a");
    ts::RunResult compiled = ts::run(program, {"hello.qnt"}, work.path());
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.out, "END OF CODE: \"\n\"\r\n");
    EXPECT_EQ(ts::run(work / "a", {}, work.path()).out, "Hello, world!\n");
  }
}

}  // namespace
