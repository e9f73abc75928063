#pragma once
// The line for standard error beside a console ERROR line about a file: the
// console line is fixed and says only a number; this one names the file, its
// folder and the cause in words.

#include <string>

#include "codegen/generator.h"

namespace driver {

// For "unable to open file" (`opening`) or "unable to read file", given the
// error code the line told; empty where the system's words would add nothing.
std::string sourceFailureText(const std::string& fileName, int code, bool opening);

// For "unable to open output file for writing" and "unable to write output
// file": the file, in the working folder.
std::string outputFailureText(const codegen::OutputFailure& failure);

}  // namespace driver
