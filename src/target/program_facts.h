#pragma once
// The facts of the generated program, for every layer that writes it,
// checks a source against it or builds it: the front end, the code
// generator and the build runner take them from here. What the runtime
// and the host program share is program_interface.h, which this includes.

#include <cstdint>
#include <string_view>

#include "target/program_interface.h"

namespace target {

// The memory array `m`: its cells are 0 to kMemoryCells - 1.
inline constexpr int32_t kMemoryCells = q_memory_cells;
// Its cell count as A.CPP writes it.
inline constexpr std::string_view kMemoryCellsText = "2817";

// The function that the program starts with.
inline constexpr std::u16string_view kEntryFunction = u"MAIN";
// A function's class in A.CPP is its name followed by this.
inline constexpr std::string_view kClassSuffix = "_Function";
// The files QUENTHAL writes: A.CPP, and the program built beside it.
inline constexpr std::string_view kOutputName = "A.CPP";
inline constexpr std::string_view kProgramName = "a";

// What A.CPP declares by a name a source could choose, which no function
// can have: the memory array and main. Sorted.
inline constexpr std::string_view kGeneratedNames[] = {"m", "main"};
// The members of every function's class: inside a statement method a call
// of a function of such a name finds the member first (the method-pointer
// type f, the local variables lv, execute). Sorted.
inline constexpr std::string_view kClassMemberNames[] = {"execute", "f", "lv"};
// The host program calls a source function F by this prefix and F; its
// own names begin with "q_". Source names hold no "_", so none meets them.
inline constexpr std::string_view kHostFunctionPrefix = "u_";

// A number of the source is its decimal digits taken modulo 2^32, read as
// a signed 32-bit value: the digits so far, then one more.
constexpr uint32_t withDigit(uint32_t digits, char16_t digit) {
  return digits * 10u + static_cast<uint32_t>(digit - u'0');
}
constexpr int32_t programNumber(uint32_t digits) { return static_cast<int32_t>(digits); }
// Whether that digit takes the digits past 32 bits, where they wrap.
constexpr bool wrapsWith(uint32_t digits, char16_t digit) {
  return uint64_t{digits} * 10u + static_cast<uint32_t>(digit - u'0') > UINT32_MAX;
}

// A function of `localCount` local variables has the slots 0 to
// localCount: slot 0 beside them.
constexpr int64_t slotCount(int32_t localCount) { return int64_t{localCount} + 1; }
constexpr bool isSlot(int64_t slot, int32_t localCount) { return slot >= 0 && slot < slotCount(localCount); }
// The slot count as A.CPP writes it, lv[N + 1]: it wraps as the number read did.
constexpr int32_t writtenSlotCount(int32_t localCount) {
  return static_cast<int32_t>(static_cast<uint32_t>(localCount) + 1u);
}

// A dispatch table of `entries` entries jumps to entry 0 to entries - 1,
// or to `entries`, its end.
constexpr bool isJumpTarget(int64_t to, int64_t entries) { return to >= 0 && to <= entries; }

constexpr bool textIsNumber(std::string_view text, int32_t value) {
  int32_t read = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    read = read * 10 + (c - '0');
  }
  return !text.empty() && read == value;
}
static_assert(textIsNumber(kMemoryCellsText, kMemoryCells));

}  // namespace target
