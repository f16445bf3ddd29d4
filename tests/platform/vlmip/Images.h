#pragma once
// IMGINFO records over test pages.

#include <vector>

#include "render/Sheets.h"
#include "vlmip/vlmip.h"

namespace qx::test {

inline IMGINFO Info(Page& page, int bps = 8) {
    IMGINFO info{};
    info.lSize = sizeof(IMGINFO);
    info.lpBuffer = page.pixels.data();
    info.lWidth = page.width;
    info.lHeight = page.height;
    info.lSync = page.stride;
    info.lBufferSize = page.stride * page.height;
    info.lBps = bps;
    info.lSpp = bps == 1 ? 1 : page.channels;
    info.lXResolution = info.lYResolution = page.dpi;
    return info;
}

/// A 1-bit page of `width` x `height`, lines padded to 4 bytes.
inline Page Bits(int width, int height, std::uint8_t fill = 0) {
    Page p((width + 31) / 32 * 4, height, 1, fill);
    p.width = width;
    return p;
}

inline bool BitAt(const Page& p, int x, int y) { return (p.Row(y)[x / 8] >> (7 - x % 8)) & 1; }

}  // namespace qx::test
