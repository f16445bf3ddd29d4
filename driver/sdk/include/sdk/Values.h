#pragma once
// The three value types of every tag value, choice item and queued tag message, and the vector that
// holds one tag's values for one index combination. Portable: no Windows header.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

/// The pair in which ISIS messages pass a rational: numerator, then denominator.
struct RATIONAL {
    std::int32_t numerator;
    std::int32_t denominator;
};
static_assert(sizeof(RATIONAL) == 8);

class SDKLongC {
public:
    SDKLongC() = default;
    SDKLongC(std::int32_t value) : m_value(value) {}  // NOLINT: a long converts freely
    operator std::int32_t() const { return m_value; }

private:
    std::int32_t m_value = 0;
};

/// A rational value. Built from a pair it is normalised: a zero denominator becomes 1, both parts
/// are divided by their greatest common divisor, then both by 10 while the denominator exceeds
/// 1,000,000 (lossy on purpose). The sign stays where it was given. Copies are not normalised
/// again.
class SDKRatC {
public:
    SDKRatC() = default;
    SDKRatC(std::int32_t value) : m_numerator(value), m_denominator(1) {}  // NOLINT: v/1, as stored
    SDKRatC(std::int32_t numerator, std::int32_t denominator);
    explicit SDKRatC(const RATIONAL& pair) : SDKRatC(pair.numerator, pair.denominator) {}

    /// Halves both parts together until they fit 32 bits, then normalises.
    static SDKRatC FromInt64(std::int64_t numerator, std::int64_t denominator);
    /// Greatest common divisor, never negative (64 bits, so that INT_MIN has one).
    static std::int64_t Gcd(std::int64_t a, std::int64_t b);
    /// Reads "n", "n/d", "-n/d" in the way of atol; a blank in front stops the reading of the
    /// denominator (so " 3/4" is 3/1).
    static SDKRatC Parse(const char* text);

    SDKRatC operator*(const SDKRatC& other) const;
    SDKRatC operator/(const SDKRatC& other) const;
    SDKRatC operator+(const SDKRatC& other) const;
    SDKRatC operator-(const SDKRatC& other) const;

    // Exact comparisons in 64 bits; a negative denominator counts with its sign.
    bool operator==(const SDKRatC& other) const;
    bool operator!=(const SDKRatC& other) const { return !(*this == other); }
    bool operator<(const SDKRatC& other) const { return Compare(other) < 0; }
    bool operator<=(const SDKRatC& other) const { return Compare(other) <= 0; }
    bool operator>(const SDKRatC& other) const { return Compare(other) > 0; }
    bool operator>=(const SDKRatC& other) const { return Compare(other) >= 0; }

    /// Numerator over denominator truncated toward zero, saturated to 32 bits.
    std::int32_t ToLong() const;
    double ToDouble() const { return static_cast<double>(m_numerator) / m_denominator; }
    RATIONAL ToRational() const { return {m_numerator, m_denominator}; }
    std::int32_t Numerator() const { return m_numerator; }
    std::int32_t Denominator() const { return m_denominator; }

    /// "%ld" when the numerator is a multiple of the denominator, else "%ld/%ld".
    std::string ToDisplayText() const;

private:
    int Compare(const SDKRatC& other) const;

    std::int32_t m_numerator = 0;
    std::int32_t m_denominator = 1;
};

/// An owned text, or none; none reads as "".
class SDKAsciiC {
public:
    SDKAsciiC() = default;
    SDKAsciiC(const char* text) { Assign(text); }                 // NOLINT: a text converts freely
    SDKAsciiC(const std::string& text) { Assign(text.c_str()); }  // NOLINT
    SDKAsciiC(const SDKAsciiC& other) { Assign(other.m_text); }
    SDKAsciiC(SDKAsciiC&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
    SDKAsciiC& operator=(const SDKAsciiC& other) {
        if (this != &other) Assign(other.m_text);
        return *this;
    }
    SDKAsciiC& operator=(SDKAsciiC&& other) noexcept {
        if (this != &other) {
            delete[] m_text;
            m_text = std::exchange(other.m_text, nullptr);
        }
        return *this;
    }
    SDKAsciiC& operator=(const char* text) {
        if (text != m_text) Assign(text);
        return *this;
    }
    ~SDKAsciiC() { delete[] m_text; }

    const char* ToString() const { return m_text ? m_text : ""; }
    bool IsNone() const { return m_text == nullptr; }

private:
    void Assign(const char* text);

    char* m_text = nullptr;
};

/// The values of one tag for one index combination. Holds one default value when new.
template <typename T>
class SDKValueVectorC {
public:
    SDKValueVectorC() : m_values(1) {}
    std::int32_t Count() const { return static_cast<std::int32_t>(m_values.size()); }
    bool Has(std::int32_t position) const { return position >= 0 && position < Count(); }
    T& operator[](std::int32_t position) { return m_values[static_cast<std::size_t>(position)]; }
    const T& operator[](std::int32_t position) const {
        return m_values[static_cast<std::size_t>(position)];
    }
    /// Keeps the first min(old, n) values; new places hold the default.
    void Resize(std::int32_t count) { m_values.resize(static_cast<std::size_t>(count)); }

private:
    std::vector<T> m_values;
};

}  // namespace sdk
