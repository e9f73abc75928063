#pragma once
// The compile command that QUENTHAL runs once A.CPP is written, while it
// still holds it. In place of "cl a.cpp" it runs the project's own
// cl-compatible step, quenthal-cl, which lies where the install layout puts
// it relative to the running quenthal.

#include <string>

namespace platform {

// The path of quenthal-cl; empty when the running executable's folder is
// not known.
std::string compileStepPath();

class File;

// Runs "quenthal-cl a.cpp" and returns its exit status; when it cannot be
// started, says why on standard error and returns -1. `output` is A.CPP,
// held: it becomes the step's standard input, by which the step knows that
// the run holding A.CPP is its own and reads it. A non-empty `siteMap` goes
// to it as a file in a private temporary folder, never the working
// directory, which is removed afterwards.
int runCompileCommand(const File& output, const std::string& siteMap = {});

}  // namespace platform
