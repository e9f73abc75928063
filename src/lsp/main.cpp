/*
 * Serves the editor over standard input and output, returning serve's status.
 */
#include <iostream>

#include "lsp/server.h"

int main() {
  std::ios::sync_with_stdio(false);
  return lsp::serve(std::cin, std::cout);
}
