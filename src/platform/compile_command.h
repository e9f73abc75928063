#pragma once
// The compile command that QUENTHAL runs once A.CPP is closed. In place of
// "cl a.cpp" it runs the project's own cl-compatible step, quenthal-cl, from
// the folder that holds the running quenthal.

#include <string>

namespace platform {

// The command line: the step's path, quoted for the shell, and "a.cpp".
std::string compileCommand();

// Runs the command through the shell and returns its exit status.
int runCompileCommand();

}  // namespace platform
