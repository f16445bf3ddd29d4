// unskew.dll: the sheet found from its edges on the dark background, then turned straight about
// the image's centre. The library keeps the last measurement, as its getters need.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>

#include "imaging/SheetDetector.h"
#include "imaging/Warp.h"
#include "unskew/unskew.h"

namespace {

using qx::imaging::ImageRef;

// Replaced as a whole by each removal that returns 0, with the mode carried over. A removal that
// returns -1 leaves the earlier measurement in place.
struct Measurement {
    int mode = unskew::kModeMulti;
    UnskewInfo info{};
    double turnDegrees = 0;
};

// Guards g_last. Each entry takes it before touching the measurement and usk_remove holds it for
// the whole run, so getters wait for a running removal. The helpers must not lock it again,
// because std::mutex is not recursive.
std::mutex g_mutex;
Measurement g_last;

/// Levels 0..4095 of a 1-bit line: 1 is white.
void BitLevels(const std::uint8_t* row, int width, std::vector<std::uint16_t>& out) {
    // 255 widened to 12 bits: 4080 + 15 = 4095, the top of the range.
    constexpr std::uint16_t kWhite = 255 * 16 + 255 / 16;
    out.assign(width, 0);
    for (int x = 0; x < width; ++x) out[x] = qx::imaging::GetBit(row, x) ? kWhite : 0;
}

// Turns the page about its own centre, which stays in place, so the result keeps the size of the
// source. False means that the warp failed; `dst` may then be partly written.
bool Turn(const std::uint8_t* src, std::uint8_t* dst, int lineBytes, int width, int height,
          int depth, double radians) {
    const auto map =
        qx::imaging::RotationAbout(radians, width / 2.0, height / 2.0, width / 2.0, height / 2.0);
    auto image = [&](const std::uint8_t* data, int bps, int spp, std::ptrdiff_t sync) {
        ImageRef r;
        // ImageRef holds a pointer to writable data and serves source and target alike, hence the
        // cast.
        r.data = const_cast<std::uint8_t*>(data);
        r.width = width;
        r.height = height;
        r.bps = bps;
        r.spp = spp;
        r.sync = sync;
        return r;
    };
    if (depth == unskew::kDepthPlanar24) {
        // Each plane is an 8-bit image of its own, three plane lines apart.
        const int plane = lineBytes / 3;
        // With lineBytes 300 the planes start at bytes 0, 100 and 200, and each steps 300 bytes to
        // its next row.
        for (int p = 0; p < 3; ++p) {
            if (!qx::imaging::WarpOnThreads(image(src + p * plane, 8, 1, lineBytes),
                                            image(dst + p * plane, 8, 1, lineBytes), 0, 0, width,
                                            height, map, qx::imaging::Outside::White, false,
                                            qx::imaging::kPageTurnThreads)) {
                return false;
            }
        }
        return true;
    }
    return qx::imaging::WarpOnThreads(
        image(src, depth == 1 ? 1 : 8, depth == 24 ? 3 : 1, lineBytes),
        image(dst, depth == 1 ? 1 : 8, depth == 24 ? 3 : 1, lineBytes), 0, 0, width, height, map,
        qx::imaging::Outside::White, true, qx::imaging::kPageTurnThreads);
}

int Remove(const std::uint8_t* src, std::uint8_t* dst, int lineBytes, int width, int height,
           int depth) {
    const bool depthOk = depth == 1 || depth == 8 || depth == 24 || depth == unskew::kDepthPlanar24;
    if (src == nullptr || dst == nullptr || !depthOk || width <= 0 || height <= 0 ||
        width > 0x100000 || height > 0x1000000) {
        return -1;
    }
    // Bytes that the pixels of one row need: a width of 10 gives 2 at depth 1, 10 at depth 8 and
    // 30 for both colour layouts. Longer rows are accepted as padded.
    const long long rowBytes =
        depth == 1 ? (width + 7) / 8 : (depth == 8 ? width : (long long)width * 3);
    if (lineBytes < rowBytes) return -1;

    qx::imaging::SheetDetector detector(width, 300, 300);
    std::vector<std::uint16_t> levels;
    // The detector takes the rows from top to bottom, and its result is asked for after the last
    // one.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = src + static_cast<std::size_t>(y) * lineBytes;
        // The detector reads 8-bit samples itself, only where it needs their levels.
        if (depth == 8) {
            detector.AddLine8(row, 1, 1, 0);
        } else if (depth == 24) {
            detector.AddLine8(row, 3, 1, 0);
        } else if (depth == unskew::kDepthPlanar24) {
            detector.AddLine8(row, 1, 3, lineBytes / 3);
        } else {
            // One-bit rows go in as ready-made levels; the buffer is reused from row to row.
            BitLevels(row, width, levels);
            detector.AddLine(levels.data());
        }
    }
    const auto sheet = detector.Result();
    Measurement m;
    m.mode = g_last.mode;
    // No sheet still counts as success: the page is copied unless it is already in place, and the
    // getters then answer zeros.
    if (!sheet) {
        if (src != dst) std::memmove(dst, src, static_cast<std::size_t>(lineBytes) * height);
        g_last = m;
        return 0;
    }
    // The sheet's own angle is undone by the opposite turn.
    const double turn = -sheet->angle;
    // In place, the warp would read pixels it had already overwritten, so it works from a copy.
    if (src == dst) {
        std::vector<std::uint8_t> copy(src, src + static_cast<std::size_t>(lineBytes) * height);
        if (!Turn(copy.data(), dst, lineBytes, width, height, depth, turn)) return -1;
    } else if (!Turn(src, dst, lineBytes, width, height, depth, turn)) {
        return -1;
    }
    // Where the sheet's upper left corner lands after the turn.
    const double cx = width / 2.0, cy = height / 2.0, c = std::cos(turn), s = std::sin(turn);
    // A turn of 0.01 radian on a 1000 by 1000 page, with the corner at (100, 100), gives dx = dy =
    // -400, so the corner lands at about (104, 96).
    const double dx = sheet->leftTop.x - cx, dy = sheet->leftTop.y - cy;
    m.info.found = 1;
    // Radians to hundredths of a degree: 0.01 radian becomes 57.
    m.info.angle = static_cast<std::int32_t>(std::lround(turn * 18000 / std::numbers::pi));
    m.info.left = static_cast<std::int32_t>(std::lround(cx + c * dx - s * dy));
    m.info.top = static_cast<std::int32_t>(std::lround(cy + s * dx + c * dy));
    // A turn does not change lengths, so the corners as found, before the turn, give the sheet's
    // size.
    m.info.width = static_cast<std::int32_t>(std::lround(
        std::hypot(sheet->rightTop.x - sheet->leftTop.x, sheet->rightTop.y - sheet->leftTop.y)));
    m.info.height = static_cast<std::int32_t>(std::lround(std::hypot(
        sheet->leftBottom.x - sheet->leftTop.x, sheet->leftBottom.y - sheet->leftTop.y)));
    m.turnDegrees = turn * 180 / std::numbers::pi;
    // Stored last, so that a failed turn or an exception cannot leave half a measurement.
    g_last = m;
    return 0;
}

}  // namespace

extern "C" {

int QX_CDECL usk_modeset(int mode) {
    std::lock_guard lock(g_mutex);
    // Any value from 0 up is stored as it is. The removal goes by `depth` and does not consult the
    // mode.
    if (mode >= 0) g_last.mode = mode;
    return g_last.mode;
}

int QX_CDECL usk_remove(const std::uint8_t* src, std::uint8_t* dst, int lineBytes, int width,
                        int height, int depth, int /*level*/) {
    std::lock_guard lock(g_mutex);
    // Running out of memory, for example, becomes -1 instead of an exception leaving the C entry.
    try {
        return Remove(src, dst, lineBytes, width, height, depth);
    } catch (...) {
        return -1;
    }
}

int QX_CDECL usk_getinfo(UnskewInfo* info) {
    if (info == nullptr) return -1;
    std::lock_guard lock(g_mutex);
    *info = g_last.info;
    return 0;
}

int QX_CDECL usk_getwidth() {
    std::lock_guard lock(g_mutex);
    return g_last.info.width;
}

int QX_CDECL usk_getheight() {
    std::lock_guard lock(g_mutex);
    return g_last.info.height;
}

double QX_CDECL get_slant() {
    std::lock_guard lock(g_mutex);
    return g_last.turnDegrees;
}

}  // extern "C"
