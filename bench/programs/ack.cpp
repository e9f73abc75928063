// The Ackermann benchmark by hand: the same recursion as ack.qnt, A(3, 11),
// its value left in memory cell 0 (the arguments in the order the language
// passes them: the last written first).
#include <cstdio>

int m[2817];

static void ack(int n, int mm) {
  if (mm == 0) {
    m[0] = n + 1;
  } else if (n == 0) {
    ack(1, mm - 1);
  } else {
    ack(n - 1, mm);
    ack(m[0], mm - 1);
  }
}

int main() {
  ack(11, 3);
  std::printf("%d \n", m[0]);
  return 0;
}
