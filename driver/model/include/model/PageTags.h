#pragma once
// Tag reads and writes of the page events, by tag name. A read on the scan thread during a scan
// answers the frozen copy of the scan's start, as every tag read does there.

#include <cstdint>
#include <string>

#include "sdk/Driver.h"
#include "sdk/TagRef.h"
#include "sdk/Values.h"

namespace model::page {

/// The tag's value at element 0; `fallback` when the driver has no such tag.
inline std::int32_t LongOf(sdk::SDKDriverBaseC& driver, const char* name,
                           std::int32_t fallback = 0) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag ? tag->GetLong(0) : fallback;
}

inline sdk::SDKRatC RatOf(sdk::SDKDriverBaseC& driver, const char* name) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag ? tag->GetRational(0) : sdk::SDKRatC(0, 1);
}

inline std::string TextOf(sdk::SDKDriverBaseC& driver, const char* name) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag ? tag->GetAscii() : std::string();
}

/// Sets every element of the tag, in every window, to `value`.
inline void SetEvery(sdk::SDKDriverBaseC& driver, const char* name, std::int32_t value) {
    if (sdk::SDKTagBaseC* tag = driver.FindTagByName(name))
        sdk::SDKTagRefC(*tag, -1).SetLongAll(value);
}

inline void SetEveryRational(sdk::SDKDriverBaseC& driver, const char* name, sdk::SDKRatC value) {
    if (sdk::SDKTagBaseC* tag = driver.FindTagByName(name))
        sdk::SDKTagRefC(*tag, -1).SetRationalAll(value);
}

/// Clears the flags of EventBusyBits while it lives, also when the event throws.
class BusyBit {
public:
    BusyBit(std::uint32_t& bits, std::uint32_t bit) : m_bits(bits), m_bit(bit) { m_bits |= bit; }
    ~BusyBit() { m_bits &= ~m_bit; }
    BusyBit(const BusyBit&) = delete;
    BusyBit& operator=(const BusyBit&) = delete;

private:
    std::uint32_t& m_bits;
    std::uint32_t m_bit;
};

}  // namespace model::page
