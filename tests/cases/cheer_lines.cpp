extern "C" {
int printf(const char*, ...);
int putchar(int);
int puts(const char*);
int getchar();
int rand();
struct q_site { int line; int column; const char* function; const char* label; };
[[noreturn]] void q_stop_memory(const q_site*, int, int);
[[noreturn]] void q_stop_local(const q_site*, int, int);
[[noreturn]] void q_stop_divide(const q_site*, int, int, int);
[[noreturn]] void q_stop_jump(const q_site*, const char*, int, int);
[[noreturn]] void q_stop_overflow(const q_site*, const char*);
[[noreturn]] void q_stop_parameters(const q_site*, int, int);
int* q_locals(const q_site*, int);
void q_free_locals(int*);
extern unsigned long q_stack_floor;
}
extern int q_m[2817];
typedef int (*q_statement)(int, int*, int&);
static inline int q_cell(int i, const q_site* s) {
  // The cast makes a negative index huge, so one comparison stops both -1 and 2817.
  if (__builtin_expect(static_cast<unsigned>(i) > 2816u, 0)) q_stop_memory(s, i, 2816);
  return i;
}
// Returns int so that it can stand where a slot's value is expected, although control never comes
// back.
[[noreturn]] static inline int q_local(const q_site* s, int slot, int last) { q_stop_local(s, slot, last); }
static inline int q_div(int a, int b, const q_site* s) {
  // Besides zero, the lowest int divided by -1 is stopped, since 2147483648 does not fit an int.
  if (__builtin_expect(b == 0 || (b == -1 && a == -2147483647 - 1), 0)) q_stop_divide(s, a, b, 0);
  return a / b;
}
static inline int q_rem(int a, int b, const q_site* s) {
  // The remainder needs the same test: the lowest int % -1 is undefined in C++, although
  // mathematically it is 0.
  if (__builtin_expect(b == 0 || (b == -1 && a == -2147483647 - 1), 0)) q_stop_divide(s, a, b, 1);
  return a % b;
}
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
void u_MAIN(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
puts("I feel great!");
{ int q_a = 0; q_v = q_a; }
q_end:;
}
extern "C" void q_program_main() { u_MAIN(0); }
