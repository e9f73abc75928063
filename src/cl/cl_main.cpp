/*
 * Prepares the standard streams, then returns clstep::run's result as the exit status.
 */
#include "cl/cl_translate.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::openStandardStreams();
  return clstep::run(argc, argv);
}
