#pragma once
// qnt, the toolchain's one command: run, build, check, convert and start
// programs in the language, with the compiler's own front end and build.

namespace qnt {

// The whole command; returns the exit status.
int runQnt(int argc, char** argv);

}  // namespace qnt
