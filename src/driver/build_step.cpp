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
  int signal = 0;
  int status = platform::waitProgram(program, &signal);
  // Killed (by the out-of-memory killer, or kill -9), the runner says
  // nothing itself: told here, so that no run fails without a word.
  if (signal != 0) platform::errorWrite("quenthal: the compile step was killed by " + platform::signalName(signal) + "\n");
  return status;
}

}  // namespace driver
