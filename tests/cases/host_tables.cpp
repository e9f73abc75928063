// Runs a small program that prints fixed lines, counts in _ and hands values to u_SHOW for
// printing. q_program_main enters u_MAIN at depth 0; it runs some statements in place and leaves
// the rest to q_f0_x, which walks integer lists with a stack of its own instead of recursing in
// C++. Both helpers get lv and _ by pointer and reference, so their changes show in u_MAIN.
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
static void u_SHOW(int, int, int, int, int, int);
static void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
static const char q_f0_t1[] = "once";
static const char q_f0_t2[] = "twice\n";
static const q_site q_f0_s1 = {17, 1, q_f0_n, "BACK"};
static const q_site q_f0_s2 = {12, 1, q_f0_n, "CALL"};
static int q_f0_x(int, int, int*, int&);
static inline int q_f0_r0(int q_d, int* lv, int& _);
static void u_MAIN(int q_d) {
int lv[2] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
q_f0_x(0, q_d, lv, _);
q_f0_r0(q_d, lv, _);
puts("Happy Happy Joy Joy");
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b);  }
(void)(printf("%s", q_f0_t1));
{ int q_a = 0;  }
(void)(printf("%s", q_f0_t2));
q_f0_x(0, q_d, lv, _);
{ int q_a = 0; q_v = q_a; }
if (q_v) goto q_e0;
q_e1:
// List 0 ends with item 20, which sets q_v to 0, so control falls through to q_e2.
q_v = q_f0_x(0, q_d, lv, _);
if (q_v) goto q_e0;
q_e2:
{ if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) q_stop_overflow(&q_f0_s1, "runs statement BACK"); int q_h = q_f0_x(1, q_d + 1, lv, _); q_v = q_h; }
if (q_v) goto q_e0;
q_end:;
}
// The temporaries read the arguments from last to first: _ before lv[0].
static inline int q_f0_r0(int q_d, int* lv, int& _) {
int q_v = 0;
{ int q_t4 = _; int q_t3 = 1; int q_t2 = 2; int q_t1 = 3; int q_t0 = lv[0]; if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f0_s2, "calls SHOW"); u_SHOW(q_d + 1, q_t0, q_t1, q_t2, q_t3, q_t4); q_v = 0; }
return q_v;
}
// The low two bits give the kind, the rest an index: 24 runs case 6, while 2 is kind 2, index 0,
// and enters list q_f0_xf[0] = 1.
static const int q_f0_xi[] = {0,4,8,12,12,12,16,20,12,12,12,16,20,20,24,12,2,20,0};
// List k spans q_f0_xa[k] up to q_f0_xa[k + 1], so list 1 is items 14 to 17.
static const int q_f0_xa[] = {0,14,18,0};
static const char q_f0_xt[] = "runs statement LARGE\000runs statement BACK\000runs statement AROUND\000";
static const int q_f0_xw[] = {0,21,0};
static const int q_f0_xf[] = {1,0};
static const int q_f0_xl[] = {16,0};
static const int q_f0_xc[] = {1,0};
// Offset 56 skips the 41 bytes of the first two texts and "runs statement ", leaving "AROUND".
static const int q_f0_xo[] = {56,0};
static q_site q_f0_xp(int q_k) { return {q_f0_xl[q_k], q_f0_xc[q_k], q_f0_n, q_f0_xt + q_f0_xo[q_k]}; }
static int q_f0_x(int q_h, int q_d, int* lv, int& _) {
int q_v = 0, q_at = q_f0_xa[q_h], q_end = q_f0_xa[q_h + 1];
// Room for eight frames of three ints; the ninth moves the stack to the heap.
int q_own[24];
int* q_st = q_own;
int q_n = 0, q_cap = 24;
for (;;) {
if (q_at == q_end) {
if (q_n == 0) break;
q_n -= 3; q_at = q_st[q_n]; q_end = q_st[q_n + 1]; q_d = q_st[q_n + 2];
continue;
}
int q_item = q_f0_xi[q_at++], q_k = q_item >> 2, q_to = q_k, q_in = q_d;
switch (q_item & 3) {
case 0:
switch (q_k) {
case 0: {
puts(":)");
} break;
case 1: {
{ int q_t4 = _; int q_t3 = 1; int q_t2 = 2; int q_t1 = 3; int q_t0 = lv[0]; if (__builtin_expect(q_d >= q_max_depth, 0)) q_stop_overflow(&q_f0_s2, "calls SHOW"); u_SHOW(q_d + 1, q_t0, q_t1, q_t2, q_t3, q_t4); q_v = 0; }
} break;
case 2: {
q_v = printf("%s", q_f0_t2);
} break;
case 3: {
puts("Happy Happy Joy Joy");
{ int q_a = _; int q_b = 1; _ = q_add(q_a, q_b); q_v = _; }
} break;
case 4: {
q_v = printf("%s", q_f0_t1);
} break;
case 5: {
{ int q_a = 0; q_v = q_a; }
} break;
case 6: {
puts("Life is good!");
} break;
}
continue;
case 1:
q_to = q_f0_xf[q_k];
break;
case 2:
if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) {
q_site q_s = q_f0_xp(q_k);
q_stop_overflow(&q_s, q_f0_xt + q_f0_xw[q_f0_xf[q_k]]);
}
q_to = q_f0_xf[q_k];
q_in = q_d + 1;
break;
default:
if (__builtin_expect(q_d >= q_max_depth || reinterpret_cast<q_address>(__builtin_frame_address(0)) < q_stack_floor, 0)) {
q_site q_s = q_f0_xp(q_k);
q_stop_overflow(&q_s, q_f0_xt + q_f0_xw[q_f0_xf[q_k]]);
}
++q_d;
continue;
}
// A list entered by the last item needs no frame, as nothing is left to resume.
if (q_at != q_end) {
if (q_n + 3 > q_cap) {
q_site q_s = q_f0_xp(q_k);
if (q_heap_full(2 * q_cap)) q_stop_overflow(&q_s, q_f0_xt + q_f0_xw[q_to]);
int* q_more = q_locals(&q_s, 2 * q_cap);
for (int q_i = 0; q_i < q_n; ++q_i) q_more[q_i] = q_st[q_i];
// q_cap must still be the old size here, so it doubles only afterwards.
if (q_st != q_own) q_free_locals(q_st, q_cap);
q_st = q_more;
q_cap *= 2;
}
q_st[q_n] = q_at; q_st[q_n + 1] = q_end; q_st[q_n + 2] = q_d; q_n += 3;
}
q_at = q_f0_xa[q_to]; q_end = q_f0_xa[q_to + 1]; q_d = q_in;
}
if (q_st != q_own) q_free_locals(q_st, q_cap);
return q_v;
}
static const char q_f1_n[] = "SHOW";
// Prints only a4, which both call sites fill from _.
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
