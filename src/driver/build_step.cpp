#include "driver/build_step.h"

#include <cstring>
#include <vector>

#include "build_config.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace driver {

std::string buildRunnerPath() {
  std::string folder = platform::executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_COMPILE_STEP_FROM_QUENTHAL;
}

int runBuildRunner(const std::string& folder) {
  // No falling back to the working directory: whatever program lay there
  // under that name would run.
  std::string step = buildRunnerPath();
  if (step.empty()) {
    platform::errorWrite("quenthal: cannot find the folder of its own executable, so not its compile step\n");
    return -1;
  }
  platform::consoleFlush();
  platform::ProgramHandle program = platform::spawnProgram({step, folder}, {});
  if (!program.running()) {
    platform::errorWrite("quenthal: cannot run '" + step + "': " + std::strerror(platform::lastError()) + "\n");
    return -1;
  }
  return platform::waitProgram(program);
}

}  // namespace driver
