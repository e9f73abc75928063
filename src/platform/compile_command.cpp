#include "platform/compile_command.h"

#include <cstring>
#include <optional>
#include <vector>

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

// While it lives, an interruption removes the site map's folder.
struct FolderRemovedOnInterrupt {
  FolderRemovedOnInterrupt(const std::string& folder, const std::string& file) {
    removeFolderOnInterrupt(folder.c_str(), file.c_str());
  }
  FolderRemovedOnInterrupt(const FolderRemovedOnInterrupt&) = delete;
  FolderRemovedOnInterrupt& operator=(const FolderRemovedOnInterrupt&) = delete;
  ~FolderRemovedOnInterrupt() { removeFolderOnInterrupt(nullptr, nullptr); }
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
  std::vector<std::string> args = {step, "a.cpp"};
  // The map goes in a folder only we may enter, never the working directory;
  // when the system gives none, the step runs without a map.
  std::optional<PrivateFolder> folder;
  std::string sites;
  std::optional<FolderRemovedOnInterrupt> removal;
  if (!siteMap.empty() && !folder.emplace("quenthal").path().empty()) {
    sites = folder->path() + "/sites";
    // Set before the file is made: a map half written is taken away too.
    removal.emplace(folder->path(), sites);
    if (writeNewFile(sites, siteMap)) args.insert(args.begin() + 1, "--sites=" + sites);
  }
  ProgramHandle program = spawnProgram(args, {.stdinFd = output.fd_});
  if (!program.running()) {
    errorWrite("quenthal: cannot run '" + step + "': " + std::strerror(lastError()) + "\n");
    return -1;
  }
  int signal = 0;
  int status = waitProgram(program, &signal);
  // Killed (by the out-of-memory killer, or kill -9), the step says nothing
  // itself: told here, so that no run fails without a word.
  if (signal != 0) errorWrite("quenthal: the compile step was killed by " + signalName(signal) + "\n");
  return status;
}

}  // namespace platform
