#include "cl/cl_translate.h"

int main(int argc, char** argv) { return clstep::run(argc, argv); }
