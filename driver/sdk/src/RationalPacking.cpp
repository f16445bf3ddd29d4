// A rational packed into one 32-bit word of two 15-bit parts, and the divisor it is reduced by.

#include "sdk/RationalPacking.h"

#include <algorithm>

namespace sdk {
namespace {

constexpr std::uint32_t kMaxPart = 0x7FFF;

/// a * b / c rounded to the nearest, as the system's MulDiv does for positive values.
std::uint32_t ScaleRounded(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint64_t product = std::uint64_t{a} * b;
    return static_cast<std::uint32_t>((product + c / 2) / c);
}

std::int32_t Pack(std::uint32_t numerator, std::uint32_t denominator) {
    return static_cast<std::int32_t>(((denominator & 0xFFFF) << 16) | (numerator & 0xFFFF));
}

}  // namespace

std::uint32_t GcdUnsigned(std::uint32_t a, std::uint32_t b) {
    if (a == 0 || b == 0) return 0;
    while (b != 0) {
        const std::uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

std::int32_t PackRational(std::uint32_t n, std::uint32_t d) {
    if (n == 0 || d == 0) return Pack(std::min(n, kMaxPart), std::min(d, kMaxPart));
    if (n <= kMaxPart && d <= kMaxPart) return Pack(n, d);
    const std::uint32_t divisor = GcdUnsigned(n, d);
    n /= divisor;
    d /= divisor;
    if (n <= kMaxPart && d <= kMaxPart) return Pack(n, d);
    if (d < n) return Pack(kMaxPart, ScaleRounded(kMaxPart, d, n));
    return Pack(ScaleRounded(kMaxPart, n, d), kMaxPart);
}

}  // namespace sdk
