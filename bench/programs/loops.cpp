// The nested loops benchmark by hand: the same arithmetic as loops.qnt, in
// unsigned arithmetic where the language's int wraps. Usage: loops ROWS COLUMNS
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  int rows = argc > 2 ? std::atoi(argv[1]) : 3000, columns = argc > 2 ? std::atoi(argv[2]) : 30000;
  int s = 1, sum = 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      s = static_cast<int>(static_cast<unsigned>(s) * 1103515245u + 12345u + static_cast<unsigned>(i) -
                           static_cast<unsigned>(j));
      sum = static_cast<int>(static_cast<unsigned>(s % 1000) + static_cast<unsigned>(sum));
    }
  std::printf("%d %d \n", s, sum);
  return 0;
}
