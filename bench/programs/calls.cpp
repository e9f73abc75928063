// The calls benchmark by hand: the same small functions as calls.qnt, with
// parameters, calling each other 50,000,000 times (the arguments in the
// order the language passes them: the last written first); they leave
// their result in a memory cell, in unsigned arithmetic where the
// language's int wraps.
#include <cstdio>

int m[2817];

static void mix(int a) { m[1] = static_cast<int>(static_cast<unsigned>(m[1]) * 31u + static_cast<unsigned>(a)); }

static void step(int a, int b) {
  mix(static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b) + 7u));
  mix(a);
}

int main() {
  for (int i = 0; i < 50000000; ++i) step(3, i);
  std::printf("%d \n", m[1]);
  return 0;
}
