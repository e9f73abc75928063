#include "driver/build_step.h"

#include <cstring>
#include <vector>

#include "build_config.h"
#include "platform/console.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "target/program_facts.h"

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
  // The program is built under this name and renamed into place by the
  // runner; made here, so that it goes away with a runner that is killed.
  const std::string name(target::kProgramName);
  platform::TemporaryFile temporary(name);
  if (temporary.path().empty()) {
    platform::errorWrite("quenthal: cannot create a temporary file beside '" + name + "': " +
                         std::strerror(platform::lastError()) + "\n");
    return -1;
  }
  // The runner's compiles, should it be killed, become ours to stop.
  platform::adoptOrphans();
  platform::consoleFlush();
  // The runner gets the folder as an open descriptor, and reaches it
  // through that alone: its name, in a shared TMPDIR, may be another's by
  // now.
  platform::Folder units = platform::openFolder(folder);
  if (!units.isOpen()) {
    platform::errorWrite("quenthal: cannot open the folder of the program's units: " +
                         std::string(std::strerror(platform::lastError())) + "\n");
    return -1;
  }
  platform::ProgramHandle runner =
      platform::spawnProgram({step, "/proc/self/fd/3", temporary.path()}, {.passedAs3 = units.descriptor()});
  if (!runner.running()) {
    platform::errorWrite("quenthal: cannot run '" + step + "': " + std::strerror(platform::lastError()) + "\n");
    return -1;
  }
  int signal = 0;
  int status = platform::waitProgram(runner, &signal);
  if (status == 0) temporary.release();
  // Killed (by the out-of-memory killer, or kill -9), the runner says
  // nothing itself and leaves its compiles running: told and stopped here,
  // so that no run fails without a word or leaves anything behind.
  if (signal != 0) {
    platform::errorWrite("quenthal: the compile step was killed by " + platform::signalName(signal) + "\n");
    platform::stopAdoptedGroups();
  }
  return status;
}

}  // namespace driver
