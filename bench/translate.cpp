// Writes to standard output what the compile step hands to the host compiler
// for a given A.CPP. Usage: quenthal-translate A.CPP

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cl/cl_translate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quenthal-translate A.CPP\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "quenthal-translate: cannot read '%s'\n", argv[1]);
    return 2;
  }
  std::cout << clstep::translate(text.str(), argv[1]);
  return std::cout ? 0 : 1;
}
