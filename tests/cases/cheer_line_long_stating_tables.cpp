// Prints "Think Positive" and then a run of "x" by feeding a table of encoded steps through one
// interpreter loop. q_program_main enters u_MAIN at depth 0, which starts list 0, and the loop
// reads items until that list and any suspended outer lists are used up. Depth is a plain int,
// checked against q_max_depth and q_stack_floor before it is raised, so nesting in the table is
// limited much as real calls would be.
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
static void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
static const char q_f0_t1[] = "x";
static int q_f0_x(int, int, int*, int&);
static void u_MAIN(int q_d) {
int lv[1] = {};
int _ = 0;
int q_v = 0;
(void)q_v;
q_e0:
q_v = q_f0_x(0, q_d, lv, _);
q_end:;
}
// The low two bits of an item are its kind and the rest is an index: 0 is kind 0, index 0 (the
// puts); 3 is kind 3, index 0 (a depth step); 4 is kind 0, index 1 (the "x").
static const int q_f0_xi[] = {0,3,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,0};
// List h runs from entry h up to, but not including, entry h + 1, so list 0 is items 0 to 1002.
static const int q_f0_xa[] = {0,1003,0};
static const char q_f0_xt[] = "runs statement LONG\000";
static const int q_f0_xw[] = {0,0};
static const int q_f0_xf[] = {0,0};
static const int q_f0_xl[] = {3,0};
static const int q_f0_xc[] = {1,0};
static const int q_f0_xo[] = {15,0};
// For index 0 the text starts at offset 15, giving "LONG"; offset 0 of the same string gives the
// full "runs statement LONG".
static q_site q_f0_xp(int q_k) { return {q_f0_xl[q_k], q_f0_xc[q_k], q_f0_n, q_f0_xt + q_f0_xo[q_k]}; }
static int q_f0_x(int q_h, int q_d, int* lv, int& _) {
int q_v = 0, q_at = q_f0_xa[q_h], q_end = q_f0_xa[q_h + 1];
int q_own[24];
int* q_st = q_own;
// Room for eight suspended lists, at three ints each: position, end and depth.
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
puts("Think Positive");
} break;
case 1: {
q_v = printf("%s", q_f0_t1);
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
// Nothing is pushed: the rest of this same list simply runs one level deeper.
++q_d;
continue;
}
// A list entered from the last item leaves nothing to resume, so it takes no stack room.
if (q_at != q_end) {
if (q_n + 3 > q_cap) {
q_site q_s = q_f0_xp(q_k);
if (q_heap_full(2 * q_cap)) q_stop_overflow(&q_s, q_f0_xt + q_f0_xw[q_to]);
int* q_more = q_locals(&q_s, 2 * q_cap);
for (int q_i = 0; q_i < q_n; ++q_i) q_more[q_i] = q_st[q_i];
// q_own is an automatic array and must not be freed; q_cap must still hold the old size here.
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
extern "C" void q_program_main() { u_MAIN(0); }
