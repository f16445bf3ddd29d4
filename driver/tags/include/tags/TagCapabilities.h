#pragma once
// The model capability values that the tags read: availability bytes, defaults and ranges, fixed
// when the driver is made. The defaults are this model's values.

#include <cstdint>

namespace tags {

struct TagCapabilities {
    // Windows.
    std::int32_t m_nWindowCountFrontMax = 2;
    std::int32_t m_nWindowCountBackMax = 2;
    bool m_bFixedWindowCount = true;  // hosts see one window a side

    // Brightness and contrast are held per side.
    bool m_bBrightnessPerSide = false;
    bool m_bContrastPerSide = false;
};

}  // namespace tags
