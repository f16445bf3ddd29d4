#pragma once
// Records of the scan area, the window that the scanner was last sent, the image geometry of each
// side and the sizes of a READ transfer: what the window commands write and the scan flow reads.
// Areas in inches are SDKRatC; all other values are device pixels unless a member says otherwise.

#include <cstdint>

#include "sdk/Values.h"

namespace model {

/// The largest area that can be scanned, in inches. The common driver keeps the maximum and the
/// minimum page; the model keeps the page as it lies and the page as it is fed.
struct MaxScanArea {
    sdk::SDKRatC width{0, 1};
    sdk::SDKRatC length{0, 1};
    sdk::SDKRatC secondWidth{0, 1};
    sdk::SDKRatC secondLength{0, 1};
};

/// One side's automatic size result: position and size in pixels, and whether it holds one.
struct SideResult {
    std::int32_t lX = 0, lY = 0, lWidth = 0, lLength = 0;
    bool bResult = false;
    void Clear() { *this = SideResult{}; }
};

/// The image geometry of one side as the last window sent describes it.
struct SideImageGeometry {
    std::int32_t lResolution = 0;
    std::int32_t lRotation = 0;
    std::int32_t lWidth = 0;   // 1/unit inch, as the page lies after the rotation
    std::int32_t lLength = 0;  // the same
    std::int32_t lPixelWidth = 0;
    std::int32_t lPixelLength = 0;
    std::int32_t lBitsPerSample = 0;
    std::int32_t lComposition = 0;
    std::int32_t lBytesPerLine = 0;
    std::int32_t lBufferSize = 0;
    /// Width and length in 1/unit inch; a rotation of 90 or 270 exchanges them.
    void Set(std::int32_t resolution, std::int32_t width, std::int32_t length,
             std::int32_t rotation, std::int32_t bits, std::int32_t composition, std::int32_t unit);
};

/// The highest resolutions of all windows.
struct MaxWindowResolutions {
    std::int32_t lX = 0;
    std::int32_t lY = 0;
    sdk::SDKRatC x{0, 1};
    sdk::SDKRatC y{0, 1};
};

/// One limit record of the custom page size dialog, in inches.
struct AutoSizeLimit {
    std::int32_t lLeading = 0;
    sdk::SDKRatC minimum{0, 1};
    sdk::SDKRatC maximum{0, 1};
};

}  // namespace model
