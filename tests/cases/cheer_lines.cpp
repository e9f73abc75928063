// Prints one fixed line with puts when q_program_main enters u_MAIN, starting at depth 0.
int q_m[2817];
extern "C" const char q_source_file[] = "source.qnt";
static void u_MAIN(int);
static const char q_f0_n[] = "MAIN";
static void u_MAIN(int q_d) {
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
