#pragma once
// The build step that QUENTHAL runs once A.CPP and the host program are
// written, in place of "cl a.cpp": the build runner quenthal-cl, which lies
// where the install layout puts it relative to the running quenthal, given
// the folder that holds the host program's units.

#include <string>

namespace driver {

// The path of quenthal-cl; empty when the running executable's folder is
// not known.
std::string buildRunnerPath();

// Runs quenthal-cl on the folder that `folder` leads to (handed to it as
// an open descriptor) and returns its exit status; when it cannot be
// started, says why on standard error and returns -1.
int runBuildRunner(const std::string& folder);

}  // namespace driver
