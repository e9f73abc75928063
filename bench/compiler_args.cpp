// Prints the host compiler's command lines of the build runner, one
// argument a line: the compile of a unit from standard input into
// OUTPUT.o, an empty line, then the link of OUTPUT.o into OUTPUT (as a
// small program's first try).
// Usage: quenthal-compiler-args OUTPUT

#include <cstdio>

#include "build_runner/build_runner.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quenthal-compiler-args OUTPUT\n", stderr);
    return 2;
  }
  std::string object = std::string(argv[1]) + ".o";
  for (const std::string& arg : build_runner::compileArguments("-", object)) std::printf("%s\n", arg.c_str());
  std::printf("\n");
  for (const std::string& arg : build_runner::linkArguments({object}, argv[1], build_runner::firstLink(0))) std::printf("%s\n", arg.c_str());
  return 0;
}
