/*
 * Passes the command line to runQnt and exits with its result.
 */
#include "qnt/qnt.h"

int main(int argc, char** argv) { return qnt::runQnt(argc, argv); }
