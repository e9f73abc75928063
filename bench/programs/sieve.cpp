// The sieve benchmark by hand: the same loops as sieve.qnt over an int array
// of 2817 cells, ROUNDS times. Usage: sieve ROUNDS
#include <cstdio>
#include <cstdlib>

int m[2817];

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10000, total = 0, count = 0;
  do {
    for (int j = 2; j < 2817; ++j) m[j] = 1;
    for (int i = 2; i * i <= 2816; ++i)
      if (m[i] != 0)
        for (int j = i * i; j < 2817; j += i) m[j] = 0;
    count = 0;
    for (int j = 2; j < 2817; ++j) count += m[j];
    total += count;
  } while (--rounds > 0);
  std::printf("%d %d \n", total, count);
  return 0;
}
