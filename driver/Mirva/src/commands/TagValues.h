#pragma once
// Short reads of the driver's tags by name, for the command builders.

#include <cstdint>

#include "sdk/Driver.h"
#include "tags/FormatTags.h"

namespace mirva {

constexpr std::int32_t kCompressionJpeg = 6;       // the Compression tag's JPEG value
constexpr std::uint32_t kReadPageBlankSkip = 0x4;  // TagReadPage: blank pages are skipped

inline std::int32_t TagLong(sdk::SDKDriverBaseC& driver, const char* name) {
    return driver.GetTagByName(name).GetLong(0);
}
inline bool TagOn(sdk::SDKDriverBaseC& driver, const char* name) {
    return TagLong(driver, name) != 0;
}
/// A rational tag as a whole number (a resolution).
inline std::int32_t TagWhole(sdk::SDKDriverBaseC& driver, const char* name) {
    return driver.GetTagByName(name).GetRationalAsLong();
}
inline std::int32_t WindowValue(sdk::SDKDriverBaseC& driver) {
    sdk::SDKTagBaseC* window = driver.WindowTag();
    return window ? window->GetLong(0) : 0;
}

}  // namespace mirva

namespace mirva {

using tags::HasChoiceValue2;

/// A 1 to 7 contrast step as the scanner's 1 to 255 scale.
inline std::int32_t ScaledContrast(std::int32_t step) { return ((step - 1) * 254) / 6 + 1; }

}  // namespace mirva
