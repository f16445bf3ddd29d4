#pragma once
// The row primitives of the text binariser, in SSE2 where the build has it and in plain C++
// otherwise; both forms give the same values to the last bit. Rows are plain arrays of 32-bit
// ints, as the binariser keeps them; the vector forms work on 16-bit copies, so every value that
// goes in must lie within -32768 .. 32767 (grey levels, their sums of four and darkness shares
// all do).

#include <cstdint>

namespace qx::imaging::kernels {

/// `out[x]`: the largest (smallest) of `in` over [x - reach, x + reach], clipped to [0, n).
/// `forward` and `backward`: scratch of `n` ints each. `in` and `out` may be the same.
void RunningMax(const int* in, int* out, int n, int reach, int* forward, int* backward);
void RunningMin(const int* in, int* out, int n, int reach, int* forward, int* backward);

/// The row's grey levels, smoothed by [1 2 1] (four times the level; the ends count their own
/// pixel three times), and for each group of four pixels (the last one may be shorter): `level`,
/// half way between its lightest smoothed pixel and their mean (the mean rounded down), `dark`,
/// its darkest smoothed pixel, and `lowest`, its darkest grey level. `n` >= 2.
void SmoothRow(const std::uint8_t* grey, int n, int* smooth, int* level, int* dark, int* lowest);

}  // namespace qx::imaging::kernels
