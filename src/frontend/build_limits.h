#pragma once
// What a source may make the build cost. The host compiler's time and
// memory for an ordinary program grow about linearly with the source, a
// fraction of a second per megabyte. Parameters do not: a function of n
// parameters, and each call of it, take the host compiler time and memory
// that grow with about n * n, while n takes a few bytes to write. So the
// parameters are held to a budget that grows with the source's size, a
// generous multiple of what an ordinary program of that size costs.
// docs/language.md ("Limits") has the measurements behind the numbers.

#include <cstdint>

namespace frontend {

// A function of n parameters costs n * n "parameter pairs", a CALLING of n
// arguments to it a third of that again (once, however often it is
// listed: the host program writes the call once): 1,000 parameters take
// the host compiler about 1.8 seconds and 160 MB, a pair about 1.8
// microseconds.
// An ordinary program costs about 0.05 seconds and 0.19 seconds more per
// MB of source; ten times that is 512 * 512 pairs for every source, and
// 1,024 more for each KiB of its size.
inline constexpr int64_t kBaseParameterPairs = 512 * 512;
inline constexpr int64_t kParameterPairsPerKiB = 1'024;

// The pairs that a source of `sourceBytes` bytes may hold, all functions
// and calls together.
int64_t parameterPairsAllowed(uint64_t sourceBytes);
// The most parameters of one function in such a source: the root of the
// pairs allowed.
int64_t parametersAllowed(uint64_t sourceBytes);
// What a function of `parameters` parameters costs, and a call passing
// `arguments` to it.
int64_t functionPairs(int64_t parameters);
int64_t callPairs(int64_t arguments);

// A table has an entry for each match of a listed label: in a sound
// program one per label listed, at least 6 bytes of source each. Only where
// a label is borne twice (an error, but A.CPP is written) do they multiply,
// 5,000 GOING FROM statements of one label listed 5,000 times making 25
// million. Each takes about 9 bytes of A.CPP, where an ordinary program
// writes about one byte per byte of source: so the tables together may
// hold 65,536 entries and one more per byte.
inline constexpr int64_t kBaseTableEntries = 65'536;
int64_t tableEntriesAllowed(uint64_t sourceBytes);

}  // namespace frontend
