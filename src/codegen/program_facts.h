#pragma once
// The facts of the generated program that more than one place needs: the
// templates of A.CPP, the host program, the reserved names, the runtime's
// messages and the tests all take them from here.

#include <cstdint>
#include <string_view>

namespace codegen::program_facts {

// The memory array `m`: its cells are 0 to kMemoryCells - 1.
inline constexpr int32_t kMemoryCells = 2817;
// Its cell count as A.CPP writes it.
inline constexpr std::string_view kMemoryCellsText = "2817";
// The function that the program starts with.
inline constexpr std::u16string_view kEntryFunction = u"MAIN";
// A function's class in A.CPP is its name followed by this.
inline constexpr std::string_view kClassSuffix = "_Function";
// The files QUENTHAL writes: A.CPP, and the program built beside it.
inline constexpr std::string_view kOutputName = "A.CPP";
inline constexpr std::string_view kProgramName = "a";

constexpr bool textIsNumber(std::string_view text, int32_t value) {
  int32_t read = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    read = read * 10 + (c - '0');
  }
  return !text.empty() && read == value;
}
static_assert(textIsNumber(kMemoryCellsText, kMemoryCells));

}  // namespace codegen::program_facts
