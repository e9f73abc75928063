#include "cl/cl_build.h"

int main(int argc, char** argv) { return clstep::run(argc, argv); }
