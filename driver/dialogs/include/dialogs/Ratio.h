#pragma once
// Small helpers that the preview windows share: the toolkit's version text, an unsigned greatest
// common divisor, and a rational packed into one 32-bit word of two 15-bit parts, the form in which
// a rational travels through a 32-bit ISIS parameter.

#include <cstdint>

namespace sdk {

/// "ZuvudUzidir Version DEBUG 1.0.10612.14001".
const char* GetToolkitVersion();

/// Euclid's divisor; 0 when either is 0.
std::uint32_t GcdUnsigned(std::uint32_t a, std::uint32_t b);

/// Numerator in the low 16 bits, denominator in the high 16, each at most 0x7FFF: reduced, then
/// scaled to the nearest fraction of that size.
std::int32_t PackRational(std::uint32_t numerator, std::uint32_t denominator);

}  // namespace sdk
