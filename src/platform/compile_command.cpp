#include "platform/compile_command.h"

#include <cstring>

#include "build_config.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace platform {

std::string compileStepPath() {
  std::string folder = executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_COMPILE_STEP_FROM_QUENTHAL;
}

int runCompileCommand(const File& output) {
  // No falling back to the working directory: whatever program lay there
  // under that name would run.
  std::string step = compileStepPath();
  if (step.empty()) {
    errorWrite("quenthal: cannot find the folder of its own executable, so not its compile step\n");
    return -1;
  }
  consoleFlush();
  ProgramHandle program = spawnProgram({step, "a.cpp"}, {.stdinFd = output.fd_});
  if (!program.running()) {
    errorWrite("quenthal: cannot run '" + step + "': " + std::strerror(lastError()) + "\n");
    return -1;
  }
  return waitProgram(program);
}

}  // namespace platform
