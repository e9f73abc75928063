/*
 * Runs the compiler driver with default hooks and exits with the status it returns.
 */
#include "driver/driver.h"

int main(int argc, char** argv) { return driver::runQuenthal(argc, argv); }
