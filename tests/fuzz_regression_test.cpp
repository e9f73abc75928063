// Every input kept in tests/fuzz/regressions: QUENTHAL ends, with status 0
// or 1, and no sanitizer has anything to say. A file-size limit stands in
// for the fuzz target's write budget: some of them rightly ask for an A.CPP
// of many gigabytes.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::writeFile;

TEST(FuzzRegressions, EndWithoutReport) {
  int inputs = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(testing_support::testsDir() / "fuzz/regressions")) {
    std::string extension = entry.path().extension().string();
    if (extension != ".txt" && extension != ".bin") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++inputs;
    ScratchDir dir;
    std::string content = readFile(entry.path());
    writeFile(dir / "in.qnt", extension == ".txt" ? testing_support::utf16le(content) : content);
    RunResult r = testing_support::run(QUENTHAL_NOCOMPILE_EXE, {"--file-size-limit", "16777216", "in.qnt"},
                                       dir.path());
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
