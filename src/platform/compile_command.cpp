#include "platform/compile_command.h"

#include "platform/console.h"
#include "platform/platform.h"

namespace platform {

std::string compileCommand() {
  return shellQuote(executableFolder() + "/quenthal-cl") + " a.cpp";
}

int runCompileCommand() {
  consoleFlush();
  return runShellCommand(compileCommand());
}

}  // namespace platform
