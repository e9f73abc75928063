// QUENTHAL whose host program has its STATINGs as tables wherever they
// would be functions of their own, for the tests that run such programs
// without a source large enough to need them.

#include "driver/driver.h"

int main(int argc, char** argv) {
  driver::Hooks hooks;
  hooks.statingTables = true;
  return driver::runQuenthal(argc, argv, hooks);
}
