#ifndef QUENTHAL_PROGRAM_INTERFACE_H
#define QUENTHAL_PROGRAM_INTERFACE_H
// What the host program and the runtime linked into it share: the runtime
// is compiled with this header, and the code generator puts its very text
// in the head of every unit of the host program, so that the two cannot
// declare the same thing two ways. It includes nothing, so that the host
// compiler reads no header of the C library for a unit.

extern "C" {
// The memory array has cells 0 to q_memory_cells - 1.
enum { q_memory_cells = 2817 };
// Calls nested deeper than this stop the program, also where the host
// compiler has turned a call into a jump, which takes no stack.
enum { q_max_depth = 10000000 };

// A source place: the statement `label` of `function` (no label: the
// function's declaration itself).
struct q_site {
  int line;
  int column;
  const char* function;
  const char* label;
};

// The run-time stops, each with its message on standard error.
[[noreturn, gnu::cold]] void q_stop_memory(const q_site*, int cell, int last);
[[noreturn, gnu::cold]] void q_stop_local(const q_site*, int slot, int last);
[[noreturn, gnu::cold]] void q_stop_divide(const q_site*, int left, int right, int remainder);
[[noreturn, gnu::cold]] void q_stop_jump(const q_site*, const char* table, int entry, int size);
// `what` is "calls FUNCTION" or "runs statement LABEL".
[[noreturn, gnu::cold]] void q_stop_overflow(const q_site*, const char* what);
[[noreturn, gnu::cold]] void q_stop_parameters(const q_site*, int parameters, int slots);

// The local variables of a call too many for its frame, all 0; given back
// by q_free_locals.
int* q_locals(const q_site*, int slots);
void q_free_locals(int*, int slots);
// The slots that the calls in progress hold from q_locals, and the most
// they may hold: as much as the program's own stack, which the other calls'
// slots share, so that a recursion deep in such calls ends as one on the
// stack does, with the stack overflow, rather than using up the memory.
// A call of more slots than that is not counted: the system maps them as
// they are touched, and a recursion of such calls ends when it has no room
// left for another.
extern __SIZE_TYPE__ q_heap_slots;
enum { q_heap_slot_budget = 268435456 };

// An address on the stack, as the checks compare it.
typedef __UINTPTR_TYPE__ q_address;
// Below it the stack has no room for another call.
extern q_address q_stack_floor;

// Defined by the host program: the source's name as the messages give it,
// and the entry function's call.
extern const char q_source_file[];
void q_program_main();
}

extern int q_m[q_memory_cells];

// The checks, inline: they cost nothing where the host compiler proves
// that they hold.
static inline int q_cell(int i, const q_site* s) {
  if (__builtin_expect(static_cast<unsigned>(i) > q_memory_cells - 1u, 0)) q_stop_memory(s, i, q_memory_cells - 1);
  return i;
}
static inline bool q_heap_full(__SIZE_TYPE__ slots) {
  return slots <= q_heap_slot_budget && q_heap_slots + slots > q_heap_slot_budget;
}
[[noreturn]] static inline int q_local(const q_site* s, int slot, int last) { q_stop_local(s, slot, last); }
static inline int q_div(int a, int b, const q_site* s) {
  if (__builtin_expect(b == 0 || (b == -1 && a == -2147483647 - 1), 0)) q_stop_divide(s, a, b, 0);
  return a / b;
}
static inline int q_rem(int a, int b, const q_site* s) {
  if (__builtin_expect(b == 0 || (b == -1 && a == -2147483647 - 1), 0)) q_stop_divide(s, a, b, 1);
  return a % b;
}
// The language's +, - and * wrap, through unsigned arithmetic, so that the
// unit needs no -fwrapv and the host compiler knows that its other ints do
// not wrap.
static inline int q_add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
static inline int q_sub(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
static inline int q_mul(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }

#endif
