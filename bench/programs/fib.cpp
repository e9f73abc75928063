// Naive recursive Fibonacci by hand, as fib.qnt: every call of a leaf adds
// its n to cell 0. Usage: fib N
#include <cstdio>
#include <cstdlib>

int m[2817];

void fib(int n) {
  if (n < 2) {
    m[0] += n;
    return;
  }
  fib(n - 1);
  fib(n - 2);
}

int main(int argc, char** argv) {
  fib(argc > 1 ? std::atoi(argv[1]) : 35);
  std::printf("%d \n", m[0]);
  return 0;
}
