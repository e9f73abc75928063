// libFuzzer entry: the whole of QUENTHAL but its compile step, on arbitrary
// bytes taken as the content of a source file. Each input is written to a
// file and compiled as QUENTHAL compiles it (the load with its mark test,
// the units, the parse, the checks, A.CPP), in a folder of its own. Run
// with -close_fd_mask=3: QUENTHAL's console lines would swamp the log.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/driver.h"
#include "platform/platform.h"

namespace {

std::string gFolder;

// A.CPP may rightly grow without bound (a function of 2^31 - 1 parameters):
// the kernel stops files at this size, and the writes past it fail (EFBIG),
// as on a full disk. It bounds the inputs too: -max_len stays below it.
constexpr rlim_t kFileSizeLimit = 1 << 20;

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenthal-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("quenthal fuzz: scratch folder");
    std::abort();
  }
  gFolder = pattern;
  std::atexit(removeFolder);
  rlimit limit{kFileSizeLimit, kFileSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("quenthal fuzz: file size limit");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A write past the limit fails rather than ending the process; set here,
  // since libFuzzer installs its own handlers after LLVMFuzzerInitialize.
  static const bool ignoringFileSizeSignal = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignoringFileSizeSignal;
  std::FILE* source = std::fopen("in.qnt", "wb");
  if (source == nullptr || std::fwrite(data, 1, size, source) != size || std::fclose(source) != 0)
    std::abort();

  // Every input starts from the same state, so that a crash replays. One
  // input in five also has a write fail early, at a point its size picks.
  platform::setLastError(0);
  bool failEarly = size % 5 == 0;
  platform::failWritesAfter(static_cast<int>(size / 5 % 64), failEarly ? EIO : 0);
  uint32_t seed = static_cast<uint32_t>(size);
  driver::Hooks hooks;
  hooks.drawRandom = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  };
  hooks.compileStep = [](const std::string&) { return 0; };
  driver::compileFile("in.qnt", /*cheerLinesEnabled=*/true, hooks);
  platform::failWritesAfter(0, 0);
  return 0;
}
