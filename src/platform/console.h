#pragma once
// Console output. The console takes UTF-8 (platform/text.h makes it from
// the model's texts); file names are kept as the very bytes given on the
// command line, and printed as they are but to a terminal, which is shown
// their control characters as the source's are (withControlsShown).

#include <string_view>

namespace platform {

// Standard output and standard error; a write to standard error first
// flushes standard output, so that the lines keep the order they were made in.
void consoleWrite(std::string_view bytes);
void errorWrite(std::string_view bytes);
// Flushes both, so that a child process's lines come after ours.
void consoleFlush();
// True when standard output, or standard error, is a terminal.
bool consoleIsTerminal();
bool errorIsTerminal();
// The error of the first write to standard output that failed, or 0.
int consoleOutputError();

}  // namespace platform
