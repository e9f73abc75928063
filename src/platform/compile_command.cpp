#include "platform/compile_command.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#include <cstring>
#include <filesystem>

#include "build_config.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/interrupt.h"
#include "platform/process.h"

namespace platform {

std::string compileStepPath() {
  std::string folder = executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_COMPILE_STEP_FROM_QUENTHAL;
}

namespace {

// A folder only we may enter, with the site map in it; empty when the
// system gives none, and the compile step then runs without a map.
struct SiteMapFile {
  std::string folder, path;
  explicit SiteMapFile(const std::string& text) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quenthal.XXXXXX";
    if (text.empty() || mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    std::string file = folder + "/sites";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string_view rest = text;
    while (!rest.empty()) {
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) == 0 && rest.empty()) path = file;
  }
  ~SiteMapFile() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

int runCompileCommand(const File& output, const std::string& siteMap) {
  // No falling back to the working directory: whatever program lay there
  // under that name would run.
  std::string step = compileStepPath();
  if (step.empty()) {
    errorWrite("quenthal: cannot find the folder of its own executable, so not its compile step\n");
    return -1;
  }
  consoleFlush();
  SiteMapFile sites(siteMap);
  std::vector<std::string> args = {step, "a.cpp"};
  if (!sites.path.empty()) args.insert(args.begin() + 1, "--sites=" + sites.path);
  platform::removeFolderOnInterrupt(sites.folder.empty() ? nullptr : sites.folder.c_str(),
                                    sites.path.empty() ? nullptr : sites.path.c_str());
  ProgramHandle program = spawnProgram(args, {.stdinFd = output.fd_});
  if (!program.running()) {
    platform::removeFolderOnInterrupt(nullptr, nullptr);
    errorWrite("quenthal: cannot run '" + step + "': " + std::strerror(lastError()) + "\n");
    return -1;
  }
  int status = waitProgram(program);
  platform::removeFolderOnInterrupt(nullptr, nullptr);
  return status;
}

}  // namespace platform
