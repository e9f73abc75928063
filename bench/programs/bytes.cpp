// The byte-reading benchmark by hand: the same loop as bytes.qnt, a
// checksum of standard input a byte at a time, in unsigned arithmetic where
// the language's int wraps. Usage: bytes < FILE
#include <cstdio>

int main() {
  int sum = 0, count = 0;
  for (int c; (c = std::getchar()) >= 0; ++count)
    sum = static_cast<int>(static_cast<unsigned>(sum) * 31u + static_cast<unsigned>(c));
  std::printf("%d %d \n", sum, count);
  return 0;
}
