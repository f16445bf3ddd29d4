#pragma once
// Short reads of the driver's tags by name, for the scan-time helpers.

#include <cstdint>

#include "sdk/Driver.h"

namespace model::decisions {

inline std::int32_t TagLong(sdk::SDKDriverBaseC& driver, const char* name) {
    return driver.GetTagByName(name).GetLong(0);
}
inline bool TagOn(sdk::SDKDriverBaseC& driver, const char* name) {
    return TagLong(driver, name) != 0;
}
inline std::int32_t WindowValue(sdk::SDKDriverBaseC& driver) {
    sdk::SDKTagBaseC* window = driver.WindowTag();
    return window ? window->GetLong(0) : 0;
}

}  // namespace model::decisions
