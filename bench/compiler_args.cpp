// Prints the host compiler's command line of the compile step, one argument
// a line, with OUTPUT as the name of the executable.
// Usage: quenthal-compiler-args OUTPUT

#include <cstdio>

#include "cl/cl_translate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quenthal-compiler-args OUTPUT\n", stderr);
    return 2;
  }
  for (const std::string& arg : clstep::compilerArguments(argv[1])) std::printf("%s\n", arg.c_str());
  return 0;
}
