#pragma once
// A rational packed into one 32-bit word of two 15-bit parts, the form in which a rational travels
// through a 32-bit ISIS parameter: the preview windows' zoom and the filter thread's page
// resolutions.

#include <cstdint>

namespace sdk {

/// Euclid's divisor; 0 when either is 0.
std::uint32_t GcdUnsigned(std::uint32_t a, std::uint32_t b);

/// Numerator in the low 16 bits, denominator in the high 16, each at most 0x7FFF: reduced, then
/// scaled to the nearest fraction of that size.
std::int32_t PackRational(std::uint32_t numerator, std::uint32_t denominator);

}  // namespace sdk
