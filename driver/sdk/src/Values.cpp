/*
 * Implements the 32-bit fraction SDKRatC and the owned string SDKAsciiC. The arithmetic operators
 * compute in 64 bits and pass through FromInt64, which scales the parts down to 32 bits, and then
 * the constructor, which reduces them. Both steps may drop digits, so results can be approximate.
 */
#include "sdk/Values.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sdk {
namespace {

constexpr std::int32_t kMaxDenominator = 1000000;

bool Fits32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Negating as unsigned gives 2^31 for INT32_MIN, where a signed negation would overflow.
std::uint32_t Magnitude(std::int32_t v) {
    return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

/// Euclid's algorithm on magnitudes: the magnitude of what the signed form gives.
std::uint32_t Gcd32(std::uint32_t a, std::uint32_t b) {
    while (b != 0) {
        const std::uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

std::int32_t Saturate32(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// A denominator of 0 becomes 1, so later divisions by it are possible. The sign stays where it
// was: 6/-4 is stored as 3/-2, which Compare has to allow for.
SDKRatC::SDKRatC(std::int32_t numerator, std::int32_t denominator) {
    if (denominator == 0) denominator = 1;
    // Rationals are made on nearly every tag read, and 64-bit division is a library call on a
    // 32-bit processor: the parts are divided in 32 bits, which gives the same quotients for
    // every divisor that fits. Only INT_MIN over INT_MIN (or 0 over INT_MIN) has 2^31 as its
    // divisor.
    const std::uint32_t g = Gcd32(Magnitude(numerator), Magnitude(denominator));
    std::int32_t n, d;
    if (g <= static_cast<std::uint32_t>(INT32_MAX)) {
        n = numerator / static_cast<std::int32_t>(g);
        d = denominator / static_cast<std::int32_t>(g);
    } else {
        n = static_cast<std::int32_t>(std::int64_t{numerator} / g);
        d = static_cast<std::int32_t>(std::int64_t{denominator} / g);
    }
    // Limits the denominator at the cost of digits, without reducing again: 5000001/2000000 is
    // stored as 500000/200000. Code that compares must therefore not expect lowest terms.
    while (d > kMaxDenominator) {
        n /= 10;
        d /= 10;
    }
    m_numerator = n;
    m_denominator = d;
}

std::int64_t SDKRatC::Gcd(std::int64_t a, std::int64_t b) {
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    return a < 0 ? -a : a;
}

// Halves both parts together to keep their ratio: 6000000000/4 becomes 3000000000/2 and then
// 1500000000/1. Odd parts lose their last bit on the way.
SDKRatC SDKRatC::FromInt64(std::int64_t numerator, std::int64_t denominator) {
    while (!Fits32(numerator) || !Fits32(denominator)) {
        numerator /= 2;
        denominator /= 2;
    }
    return SDKRatC(static_cast<std::int32_t>(numerator), static_cast<std::int32_t>(denominator));
}

SDKRatC SDKRatC::operator*(const SDKRatC& b) const {
    return FromInt64(std::int64_t{m_numerator} * b.m_numerator,
                     std::int64_t{m_denominator} * b.m_denominator);
}

// A zero divisor raises no error: 3/4 divided by 0 makes 3/0, which the constructor turns into 3.
SDKRatC SDKRatC::operator/(const SDKRatC& b) const {
    return FromInt64(std::int64_t{m_numerator} * b.m_denominator,
                     std::int64_t{m_denominator} * b.m_numerator);
}

SDKRatC SDKRatC::operator+(const SDKRatC& b) const {
    // With equal denominators the parts stay small, which avoids needless halving in FromInt64.
    if (m_denominator == b.m_denominator) {
        return FromInt64(std::int64_t{m_numerator} + b.m_numerator, m_denominator);
    }
    return FromInt64(
        std::int64_t{m_numerator} * b.m_denominator + std::int64_t{m_denominator} * b.m_numerator,
        std::int64_t{m_denominator} * b.m_denominator);
}

SDKRatC SDKRatC::operator-(const SDKRatC& b) const {
    return FromInt64(
        std::int64_t{m_numerator} * b.m_denominator - std::int64_t{m_denominator} * b.m_numerator,
        std::int64_t{m_denominator} * b.m_denominator);
}

// Cross-multiplying makes 5/2 equal to an unreduced 500000/200000.
bool SDKRatC::operator==(const SDKRatC& b) const {
    return std::int64_t{m_numerator} * b.m_denominator ==
           std::int64_t{m_denominator} * b.m_numerator;
}

int SDKRatC::Compare(const SDKRatC& b) const {
    // a/ad < b/bd  <=>  a*bd < b*ad when ad*bd > 0; the order turns over when one is negative.
    const std::int64_t left = std::int64_t{m_numerator} * b.m_denominator;
    const std::int64_t right = std::int64_t{m_denominator} * b.m_numerator;
    // For 1/-2 against 1/3 the products are 3 and -2, which alone would say greater; the flip
    // corrects it to less.
    const bool flipped = (m_denominator < 0) != (b.m_denominator < 0);
    const int order = left < right ? -1 : (left > right ? 1 : 0);
    return flipped ? -order : order;
}

// Cuts towards zero, so -3/2 gives -1. The step rounding in GetRationalCheck builds on this.
std::int32_t SDKRatC::ToLong() const {
    // Only INT_MIN over -1 leaves 32 bits, and saturates.
    if (m_denominator == -1 && m_numerator == INT32_MIN) return INT32_MAX;
    return m_numerator / m_denominator;
}

std::string SDKRatC::ToDisplayText() const {
    char text[32];
    // In 64 bits the remainder and quotient of INT32_MIN and -1 are defined; Saturate32 then
    // brings the result back into range.
    const std::int64_t n = m_numerator;
    const std::int64_t d = m_denominator;
    if (n % d == 0) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(Saturate32(n / d)));
    } else {
        std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(n), static_cast<long>(d));
    }
    return text;
}

// Reads "5/2" as 5 over 2 and "7" as 7 over 1. A denominator that is 0 or not a number ends up as
// 1 through the constructor.
SDKRatC SDKRatC::Parse(const char* text) {
    const std::int32_t numerator = static_cast<std::int32_t>(std::atol(text));
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    const std::int32_t denominator = *p == '/' ? static_cast<std::int32_t>(std::atol(p + 1)) : 1;
    return SDKRatC(numerator, denominator);
}

// The copy is made before the old text is freed, so passing the object's own text works, and a
// failed allocation leaves the old text in place. Null is stored as null, distinct from an empty
// string.
void SDKAsciiC::Assign(const char* text) {
    char* copy = nullptr;
    if (text) {
        const std::size_t length = std::strlen(text);
        copy = new char[length + 1];
        std::memcpy(copy, text, length + 1);
    }
    delete[] m_text;
    m_text = copy;
}

}  // namespace sdk
