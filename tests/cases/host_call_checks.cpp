// Runs a group of small functions that call one another, passing the current depth as the first
// argument and adding one at each call. Every call one of them makes to another is preceded by a
// check in the caller, and the strength of that check varies: depth alone, depth plus the current
// frame address, or both plus heap room. MAIN starts a plain leaf call, a self-recursive function,
// a mutually recursive pair, a straight chain and a function with a large array, in that order.
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
static void u_LEAF(int, int);
static inline void u_SELF(int, int);
static void u_PING(int, int);
static void u_D1(int);
static void u_BIG(int);
static void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
// These records are passed to q_stop_overflow together with a separate text, so this one pairs
// "MLEAF" with "calls LEAF" at its call.
static const q_site q_f0_s1 = {70, 1, q_f0_n, "MLEAF"};
static const q_site q_f0_s2 = {71, 1, q_f0_n, "MSELF"};
static const q_site q_f0_s3 = {72, 1, q_f0_n, "MPING"};
static const q_site q_f0_s4 = {73, 1, q_f0_n, "MD1"};
static const q_site q_f0_s5 = {74, 1, q_f0_n, "MBIG"};
static void u_MAIN(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
// LEAF is checked on depth only; SELF, PING and D1 also compare the frame address with
// q_stack_floor; BIG adds q_heap_full(301), which must stay equal to the count u_BIG requests on
// entry.
q_e0:
{ int q_t0 = 1; if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f0_s1, "calls LEAF"); u_LEAF(q_d + 1, q_t0);  }
{ int q_t0 = 3; if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f0_s2, "calls SELF"); u_SELF(q_d + 1, q_t0);  }
{ int q_t0 = 3; if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f0_s3, "calls PING"); u_PING(q_d + 1, q_t0);  }
{ if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f0_s4, "calls D1"); u_D1(q_d + 1);  }
{ if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor || q_heap_full(301), 0)) q_stop_overflow(&q_f0_s5, "calls BIG"); u_BIG(q_d + 1);  }
{ int q_a = 0; q_v = q_a; }
q_end:;
}
static const char q_f1_n[] = "BIG";
// Used for the array request rather than a call, so its text field is null.
static const q_site q_f1_d = {63, 1, q_f1_n, 0};
static const q_site q_f1_s1 = {65, 1, q_f1_n, "BCALL"};
static void u_BIG(int q_d) {
int* lv = q_locals(&q_f1_d, 301);
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
{ int q_t0 = lv[299]; if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f1_s1, "calls LEAF"); u_LEAF(q_d + 1, q_t0); q_v = 0; }
q_end:;
// Sits after q_end so that leaving through the label also releases the array; the count must match
// the one given to q_locals.
q_free_locals(lv, 301);
}
static void u_D5(int);
static const char q_f2_n[] = "D5";
static void u_D5(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
// Reached at depth 5 through MAIN's D1 call, since MAIN is at 0 and each link adds one. A
// successful printf leaves 4 in q_v.
q_v = printf("%s", "deep");
q_end:;
}
static void u_D4(int);
static const char q_f3_n[] = "D4";
static const q_site q_f3_s1 = {54, 1, q_f3_n, "D4CALL"};
static void u_D4(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
// Like the links in D1, D2 and D3, this one tests depth only; the frame address was compared
// before MAIN called D1.
q_e0:
{ if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f3_s1, "calls D5"); u_D5(q_d + 1); q_v = 0; }
q_end:;
}
static void u_D3(int);
static const char q_f4_n[] = "D3";
static const q_site q_f4_s1 = {49, 1, q_f4_n, "D3CALL"};
static void u_D3(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
{ if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f4_s1, "calls D4"); u_D4(q_d + 1); q_v = 0; }
q_end:;
}
static void u_D2(int);
static const char q_f5_n[] = "D2";
static const q_site q_f5_s1 = {44, 1, q_f5_n, "D2CALL"};
static void u_D2(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
{ if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f5_s1, "calls D3"); u_D3(q_d + 1); q_v = 0; }
q_end:;
}
static const char q_f6_n[] = "D1";
static const q_site q_f6_s1 = {39, 1, q_f6_n, "D1CALL"};
// Head of the chain D1 to D5, in which no link calls back to an earlier one.
static void u_D1(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
{ if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f6_s1, "calls D2"); u_D2(q_d + 1); q_v = 0; }
q_end:;
}
static void u_PONG(int, int);
static const char q_f7_n[] = "PONG";
static const q_site q_f7_s1 = {32, 1, q_f7_n, "PONGCALL"};
// PONG and PING can re-enter each other, so both compare the frame address as well as the depth on
// every round.
static void u_PONG(int q_d, int a0) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
lv[0] = a0;
q_e0:
{ int q_a = lv[0]; int q_b = 0; _ = q_a == q_b; q_v = _; }
// An argument of 0 ends the exchange: the comparison yields 1, q_v takes it and the call is
// skipped.
if (q_v) goto q_end;
q_e1:
{ int q_a = _; int q_b = 1; _ = q_sub(q_a, q_b);  }
{ int q_t0 = _; if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f7_s1, "calls PING"); u_PING(q_d + 1, q_t0); q_v = 0; }
q_end:;
}
static const char q_f8_n[] = "PING";
static const q_site q_f8_s1 = {22, 1, q_f8_n, "PINGCALL"};
static void u_PING(int q_d, int a0) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
lv[0] = a0;
q_e0:
{ int q_a = lv[0]; int q_b = 0; _ = q_a == q_b; q_v = _; }
if (q_v) goto q_end;
q_e1:
{ int q_a = _; int q_b = 1; _ = q_sub(q_a, q_b);  }
{ int q_t0 = _; if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f8_s1, "calls PONG"); u_PONG(q_d + 1, q_t0); q_v = 0; }
q_end:;
}
static const char q_f9_n[] = "SELF";
static const q_site q_f9_s1 = {12, 1, q_f9_n, "SLEAF"};
static const q_site q_f9_s2 = {11, 1, q_f9_n, "SAGAIN"};
// LEAF is called before the recursion, so output appears on the way down. Both calls receive the
// same value, because _ is local and LEAF gets a copy.
static inline void u_SELF(int q_d, int a0) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
lv[0] = a0;
q_e0:
{ int q_a = lv[0]; int q_b = 0; _ = q_a == q_b; q_v = _; }
if (q_v) goto q_end;
q_e1:
{ int q_a = _; int q_b = 1; _ = q_sub(q_a, q_b);  }
{ int q_t0 = _; if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f9_s1, "calls LEAF"); u_LEAF(q_d + 1, q_t0);  }
{ int q_t0 = _; if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f9_s2, "calls SELF"); u_SELF(q_d + 1, q_t0); q_v = 0; }
q_end:;
}
static const char q_f10_n[] = "LEAF";
// Makes no checked call of its own, so the depth it receives is not read.
static void u_LEAF(int q_d, int a0) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
lv[0] = a0;
q_e0:
{ int q_a = lv[0]; q_v = printf("%d ", q_a); }
q_end:;
}
extern "C" void q_program_main() { u_MAIN(0); }
