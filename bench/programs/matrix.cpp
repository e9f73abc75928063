// The matrix benchmark by hand: the same loops as matrix.qnt, the product
// of two 30 x 30 matrices in an int array of 2817 cells (A at 0, B at 900,
// the product at 1800), ROUNDS times. Usage: matrix ROUNDS
#include <cstdio>
#include <cstdlib>

int m[2817];

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 2000, total = 0, sum = 0;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) {
      m[i * 30 + j] = (i + j) % 7;
      m[900 + i * 30 + j] = (i - j) % 5;
    }
  do {
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 30; ++j) {
        sum = 0;
        for (int k = 0; k < 30; ++k) sum += m[i * 30 + k] * m[900 + k * 30 + j];
        m[1800 + i * 30 + j] = sum;
        total += sum;
      }
  } while (--rounds > 0);
  std::printf("%d %d \n", total, sum);
  return 0;
}
