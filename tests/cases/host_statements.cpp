// Runs arithmetic, memory, random, input and output steps in one function, passing call site
// records to the helpers that take them. The first part repeats while the character read is
// nonzero.
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
static void u_SHOW(int, int, int);
static void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
static const q_site q_f0_s1 = {10, 1, q_f0_n, "DIVIDE"};
static const q_site q_f0_s2 = {11, 1, q_f0_n, "REMAINDER"};
static const q_site q_f0_s3 = {12, 1, q_f0_n, "STORE"};
static const q_site q_f0_s4 = {13, 1, q_f0_n, "SAYCELL"};
static const q_site q_f0_s5 = {17, 1, q_f0_n, "CALL"};
static const q_site q_f0_s6 = {20, 1, q_f0_n, "OUTSIDE"};
static const q_site q_f0_s7 = {22, 1, q_f0_n, "E1"};
static void u_MAIN(int q_d) {
int lv[3] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
// With plain integer results, 7 less -5 is 12, 12 by 7 is 1, and 1 modulo 3 is 1, which selects
// the cell. The first rand() of the SHOW call becomes its second argument, the one SHOW prints.
q_e0:
{ int q_b = 7; lv[0] = q_b;  }
{ int q_a = lv[0]; int q_b = (-5); _ = q_sub(q_a, q_b);  }
{ int q_a = _; int q_b = lv[0]; _ = q_div(q_a, q_b, &q_f0_s1);  }
{ int q_a = _; int q_b = 3; _ = q_rem(q_a, q_b, &q_f0_s2);  }
{ int q_b = rand(); q_m[q_cell(_, &q_f0_s3)] = q_b;  }
{ int q_a = q_m[q_cell(_, &q_f0_s4)]; (void)(printf("%d ", q_a)); }
{ int q_a = 65; (void)(putchar_unlocked(q_a)); }
(void)(printf("%s", "a\tb"));
{ int q_b = getchar_unlocked(); lv[1] = q_b;  }
{ int q_t1 = rand(); int q_t0 = rand(); if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f0_s5, "calls SHOW"); u_SHOW(q_d + 1, q_t0, q_t1);  }
{ int q_a = lv[1]; q_v = q_a; }
if (q_v) goto q_e0;
q_e1:
{ int q_a = q_local(&q_f0_s6, 5, 2); q_v = printf("%d ", q_a); }
// The condition is printf's character count, at least 2 for "%d " on success, so zero output is
// not what decides it.
if (q_v) q_stop_jump(&q_f0_s7, "BODY", 9, 2);
q_end:;
}
static const char q_f1_n[] = "SHOW";
static void u_SHOW(int q_d, int a0, int a1) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
lv[0] = a0;
lv[1] = a1;
q_e0:
{ int q_a = lv[1]; q_v = printf("%d ", q_a); }
q_end:;
}
extern "C" void q_program_main() { u_MAIN(0); }
