#pragma once
// Light curves: per-pixel correction factors of the scanner's lamp, one curve per side, colour mode
// and resolution, kept in the scanner's memory and copied into a cache file on the host. The block
// and the file are little-endian.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Raster.h"

namespace vscan {

constexpr std::uint32_t kLightCurveAddress = 0x10080000;
constexpr std::uint32_t kLightCurveBlockSize = 0x80000;
constexpr std::uint32_t kNoLightCurves = 0xFFFFFFFF;

/// A curve's header as the block holds it (32 or 34 bytes).
struct tagLCAINFOHEADER {
    std::uint16_t size = 0;
    std::uint16_t wSide = 0;
    std::uint16_t wSpp = 0;
    std::uint16_t bits = 0;
    std::uint32_t scale = 0;
    std::uint32_t values = 0;     // per plane
    std::uint32_t planeSize = 0;  // bytes
    std::uint32_t dataSize = 0;   // bytes after the header
    std::uint16_t xres = 0;
    std::uint16_t layout = 0;  // 1 planar, else interleaved by pixel
    std::uint8_t flags = 0;    // bit 0: may be used
    std::uint8_t dDropout = 0;
    std::uint8_t dEmphasis = 0;
};

/// Unsigned 32-bit values held in a raster's buffer.
class CUIntRaster : public rst::CVlmRaster {
public:
    /// n values, all 0.
    bool SetCount(std::size_t n) { return SetSize(n * sizeof(std::uint32_t)); }
    std::size_t Count() const { return GetSize() / sizeof(std::uint32_t); }
    /// The address of value i (the values lie in one array).
    const std::uint32_t* At(std::size_t i) const {
        return reinterpret_cast<const std::uint32_t*>(GetBuffer()) + i;
    }
    void Set(std::size_t i, std::uint32_t value) {
        reinterpret_cast<std::uint32_t*>(GetBuffer())[i] = value;
    }
};

struct CLightCurve {
    tagLCAINFOHEADER header;
    CUIntRaster values;  // plane after plane, n per plane
};

class CLightCurveAdjustData {
public:
    /// 0 when `head` (the file's first bytes) starts with the stamp, 1 for another stamp, -1 when
    /// fewer than 12 bytes are there.
    static int Check(std::span<const std::uint8_t> head, std::uint32_t stamp);
    /// Reads every curve of a cache file's bytes; false for anything that does not fit the data
    /// present (curves before the fault stay).
    bool Load(std::span<const std::uint8_t> file);
    /// Corrects the white line (16-bit, one line) with the first curve that fits; false without
    /// one.
    bool Adjust(const CVlmImageRaster& black, CVlmImageRaster& white, int side, int dropOut,
                int emphasis) const;
    std::size_t Count() const { return m_curves.size(); }

private:
    const CLightCurve* Find(const CVlmImageRaster& white, int side, int dropOut,
                            int emphasis) const;
    std::vector<CLightCurve> m_curves;
};

}  // namespace vscan
