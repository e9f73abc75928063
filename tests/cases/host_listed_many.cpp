// Prints a running counter and fixed words through shared statement helpers that work directly on
// MAIN's state. The helpers take _ by reference and lv by pointer, so their changes carry over
// into the following steps of MAIN. q_f0_r0 includes q_f0_r1 and both run at the caller's depth,
// while q_f0_r2 is entered one level deeper behind a full check.
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
static void u_SHOW(int, int, int, int, int, int);
static void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
static const char q_f0_t1[] = "once";
static const char q_f0_t2[] = "twice\n";
static const q_site q_f0_s1 = {17, 1, q_f0_n, "BACK"};
static const q_site q_f0_s2 = {12, 1, q_f0_n, "CALL"};
static const q_site q_f0_s3 = {16, 1, q_f0_n, "AROUND"};
static inline int q_f0_r0(int q_d, int* lv, int& _);
static inline int q_f0_r1(int q_d, int* lv, int& _);
static inline int q_f0_r2(int q_d, int* lv, int& _);
static void u_MAIN(int q_d) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
q_f0_r0(q_d, lv, _);
q_f0_r1(q_d, lv, _);
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
(void)(printf("%s", q_f0_t1));
{ int q_a = 0;  }
(void)(printf("%s", q_f0_t2));
q_f0_r0(q_d, lv, _);
{ int q_a = 0; q_v = q_a; }
// q_f0_r0 returns 0 and q_v was just set to 0, so control falls through to q_e1.
if (q_v) goto q_e0;
q_e1:
q_v = q_f0_r0(q_d, lv, _);
if (q_v) goto q_e0;
q_e2:
{ if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f0_s1, "runs statement BACK"); int q_h = q_f0_r2(q_d + 1, lv, _); q_v = q_h; }
if (q_v) goto q_e0;
q_end:;
}
// Shows _ before changing it, then applies q_add with 1 six times; if that sums, a starting 0
// shows as 0 and leaves 6.
static inline int q_f0_r0(int q_d, int* lv, int& _) {
int q_v = 0;
q_f0_r1(q_d, lv, _);
(void)(printf("%s", q_f0_t2));
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
(void)(printf("%s", q_f0_t1));
{ int q_a = 0;  }
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
(void)(printf("%s", q_f0_t1));
{ int q_a = 0;  }
{ int q_a = 0; q_v = q_a; }
return q_v;
}
static inline int q_f0_r1(int q_d, int* lv, int& _) {
// Temporaries are filled from the last argument to the first, so _ is read before lv[0] and
// arrives in SHOW as a4.
int q_v = 0;
{ int q_t4 = _; int q_t3 = 1; int q_t2 = 2; int q_t1 = 3; int q_t0 = lv[0]; if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f0_s2, "calls SHOW"); u_SHOW(q_d + 1, q_t0, q_t1, q_t2, q_t3, q_t4); q_v = 0; }
return q_v;
}
// Re-enters itself one level deeper with the same _ and lv, so each entry changes the caller's
// counter.
static inline int q_f0_r2(int q_d, int* lv, int& _) {
int q_v = 0;
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
{ if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f0_s3, "runs statement BACK"); q_f0_r2(q_d + 1, lv, _); }
{ int q_a = 0; q_v = q_a; }
return q_v;
}
static const char q_f1_n[] = "SHOW";
static void u_SHOW(int q_d, int a0, int a1, int a2, int a3, int a4) {
int lv[5] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
lv[0] = a0;
lv[1] = a1;
lv[2] = a2;
lv[3] = a3;
lv[4] = a4;
q_e0:
{ int q_a = lv[4]; q_v = printf("%d ", q_a); }
q_end:;
}
extern "C" void q_program_main() { u_MAIN(0); }
