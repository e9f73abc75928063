// The quicksort of the sorting benchmark, written by hand in plain C++ over
// an int array: the same algorithm as the source program's QUICKSORT (the
// middle cell's value as pivot, two indexes moving toward each other, equal
// values exchanged too) and the same rounds: fill all 2817 cells with rand(),
// sort them. Prints the cells of the last round as the source program does.
// Usage: quicksort_reference ROUNDS

#include <cstdio>
#include <cstdlib>

namespace {

int m[2817];

void quicksort(int base, int low, int high) {
  int left = low;
  int right = high;
  int pivot = m[base + (low + high) / 2];
  do {
    while (m[base + left] < pivot) ++left;
    while (m[base + right] > pivot) --right;
    if (left <= right) {
      int leftValue = m[base + left];
      m[base + left] = m[base + right];
      m[base + right] = leftValue;
      ++left;
      --right;
    }
  } while (left <= right);
  if (low < right) quicksort(base, low, right);
  if (left < high) quicksort(base, left, high);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quicksort_reference ROUNDS\n", stderr);
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  for (int round = 0; round < rounds; ++round) {
    for (int& cell : m) cell = std::rand();
    quicksort(0, 0, 2816);
  }
  for (int cell : m) std::printf("%d ", cell);
  std::putchar(10);
  return 0;
}
