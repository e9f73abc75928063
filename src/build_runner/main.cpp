#include "build_runner/build_runner.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::openStandardStreams();
  // Past a file-size limit a write fails and is told, for us and for the
  // compilers we start, rather than the signal ending them.
  platform::ignoreFileSizeSignal();
  // Killed, quenthal cannot stop us: we stop, with our compilers, ourselves.
  platform::endWithParent();
  return build_runner::run(argc, argv);
}
