#include "LightCurve.h"

#include <algorithm>
#include <cstring>

#include "Trace.h"

namespace vscan {
namespace {

std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t o, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[o + i];
    return v;
}

}  // namespace

int CLightCurveAdjustData::Check(std::span<const std::uint8_t> head, std::uint32_t stamp) {
    if (head.size() < 12) return -1;
    return Le(head, 0, 4) == stamp ? 0 : 1;
}

bool CLightCurveAdjustData::Load(std::span<const std::uint8_t> file) {
    m_curves.clear();
    if (file.size() < 12) return false;
    const std::uint32_t count = Le(file, 8, 4);
    std::size_t at = 12;
    // Each curve needs at least its 32-byte header: a count beyond that cannot be in the data.
    if (count > (file.size() - at) / 32) return false;
    m_curves.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (file.size() - at < 2) return false;
        tagLCAINFOHEADER h;
        h.size = static_cast<std::uint16_t>(Le(file, at, 2));
        if ((h.size != 32 && h.size != 34) || file.size() - at < h.size) return false;
        auto head = file.subspan(at, h.size);
        h.wSide = static_cast<std::uint16_t>(Le(head, 2, 2));
        h.wSpp = static_cast<std::uint16_t>(Le(head, 4, 2));
        h.bits = static_cast<std::uint16_t>(Le(head, 6, 2));
        h.scale = Le(head, 8, 4);
        h.values = Le(head, 12, 4);
        h.planeSize = Le(head, 16, 4);
        h.dataSize = Le(head, 20, 4);
        h.xres = static_cast<std::uint16_t>(Le(head, 24, 2));
        h.layout = static_cast<std::uint16_t>(Le(head, 26, 2));
        h.flags = head[28];
        if (h.size == 34) {
            h.dDropout = head[32];
            h.dEmphasis = head[33];
        }
        at += h.size;
        if (h.bits != 8 && h.bits != 16 && h.bits != 32) return false;
        if (h.wSpp != 1 && h.wSpp != 3) return false;
        if (file.size() - at < h.dataSize) return false;
        auto data = file.subspan(at, h.dataSize);
        at += h.dataSize;
        // The values must lie inside the data that came with the curve.
        const std::uint64_t bytes = h.bits / 8;
        const std::uint64_t planes = h.wSpp;
        const std::uint64_t stride = planes == 3 ? h.planeSize : 0;
        if (h.values == 0 || (planes - 1) * stride + std::uint64_t{h.values} * bytes > data.size())
            return false;
        CLightCurve curve;
        curve.header = h;
        if (!curve.values.SetCount(static_cast<std::size_t>(planes) * h.values)) return false;
        for (std::uint64_t p = 0; p < planes; ++p) {
            for (std::uint32_t i = 0; i < h.values; ++i) {
                curve.values.Set(p * h.values + i,
                                 Le(data, static_cast<std::size_t>(p * stride + i * bytes),
                                    static_cast<int>(bytes)));
            }
        }
        curve.header.bits = 32;
        curve.header.planeSize = h.values * 4;
        curve.header.dataSize = h.values * h.wSpp * 4;
        m_curves.push_back(std::move(curve));
    }
    return true;
}

const CLightCurve* CLightCurveAdjustData::Find(const CVlmImageRaster& white, int side, int dropOut,
                                               int emphasis) const {
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        const tagLCAINFOHEADER& h = m_curves[i].header;
        Trace("m_pCurve[i] wSide=%d wSpp=%d dDropout=%d dEmphasis=%d", h.wSide, h.wSpp, h.dDropout,
              h.dEmphasis);
        if (h.wSide != side || h.xres != white.Info().xres || (h.flags & 1) == 0) continue;
        bool fits;
        if (dropOut != 0) {
            fits = h.wSpp == 3 && white.GetSpp() == 1;
        } else if (emphasis == 0) {
            fits = h.wSpp == white.GetSpp() && h.dDropout == 0 && h.dEmphasis == 0;
        } else {
            fits = h.wSpp == white.GetSpp() && h.dEmphasis != 0;
        }
        if (fits) return &m_curves[i];
    }
    return nullptr;
}

bool CLightCurveAdjustData::Adjust(const CVlmImageRaster& black, CVlmImageRaster& white, int side,
                                   int dropOut, int emphasis) const {
    const CLightCurve* curve = Find(white, side, dropOut, emphasis);
    if (curve == nullptr || white.GetBuffer() == nullptr || black.GetBuffer() == nullptr)
        return false;
    const tagLCAINFOHEADER& h = curve->header;
    if (h.scale == 0) return true;
    const ImageInfo& info = white.Info();
    const int n = std::min<int>(static_cast<int>(h.values), info.width);
    auto* w = reinterpret_cast<std::uint16_t*>(white.GetBuffer());
    const auto* b = reinterpret_cast<const std::uint16_t*>(black.GetBuffer());
    const std::size_t blackSamples = black.GetSize() / 2;
    const std::size_t whiteSamples = white.GetSize() / 2;
    const std::uint32_t* values = curve->values.At(0);
    const std::size_t count = curve->values.Count();
    auto factor = [&](int plane, int j) {
        return h.layout == 1 ? values[plane * h.values + j]
                             : values[std::min<std::size_t>(3 * j + plane, count - 1)];
    };
    auto correct = [&](std::size_t index, std::uint32_t c) {
        if (index >= whiteSamples) return;
        const std::uint32_t k = b[std::min(index, blackSamples - 1)];
        const std::uint32_t diff = w[index] > k ? w[index] - k : 0;
        const std::uint64_t v = k + (static_cast<std::uint64_t>(diff) * c + h.scale / 2) / h.scale;
        w[index] = static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 65535));
    };
    const int planes = info.spp == 3 ? 3 : 1;
    const std::size_t planeStride = info.order == Order::Line ? info.sync / 2 : 1;
    for (int j = 0; j < n; ++j) {
        if (planes == 3) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t index = info.order == Order::Line
                                              ? k * planeStride + j
                                              : 3 * static_cast<std::size_t>(j) + k;
                correct(index, factor(k, j));
            }
        } else if (dropOut != 0) {
            correct(j, factor(std::clamp(dropOut - 1, 0, 2), j));
        } else {
            correct(j, values[j]);
        }
    }
    return true;
}

}  // namespace vscan
