// PageTurn.dll: the rotation record turned into one upright warp of the sheet.

#include <algorithm>
#include <cmath>

#include "imaging/Warp.h"
#include "pageturn/PageTurn.h"

namespace {

using qx::imaging::ImageRef;

// A single non-zero coordinate among the eight is enough, so a sheet whose top left corner is at
// (0, 0) still counts. With all eight zero, Turn answers -1, while fnGetPaperSize succeeds with a
// size of 0 by 0.
bool HasCorners(const PageTurnRecord& r) {
    return r.leftTopX || r.leftTopY || r.rightTopX || r.rightTopY || r.leftBottomX ||
           r.leftBottomY || r.rightBottomX || r.rightBottomY;
}

double Distance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

bool Describe(std::uint8_t* buffer, int lineBytes, int width, int height, int bitsPerPixel,
              ImageRef& image) {
    if (buffer == nullptr || width <= 0 || height <= 0 || width > 0x100000 || height > 0x1000000)
        return false;
    // The layout fields must be set before RowBytes is asked below, since the line length is
    // checked against them. A negative line length is refused before the cast could make it a huge
    // unsigned value.
    image.data = buffer;
    image.width = width;
    image.height = height;
    image.sync = lineBytes;
    image.bps = bitsPerPixel == 1 ? 1 : 8;
    image.spp = bitsPerPixel == 24 ? 3 : 1;
    return (bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 24) && lineBytes > 0 &&
           static_cast<std::size_t>(lineBytes) >= image.RowBytes();
}

int Turn(PageTurnRecord* r, bool alignRight) {
    if (r == nullptr || r->size < sizeof(PageTurnRecord) || !HasCorners(*r)) return -1;
    ImageRef src, dst;
    if (!Describe(r->srcBuffer, r->srcLineBytes, r->srcWidth, r->srcHeight, r->bitsPerPixel, src) ||
        !Describe(r->dstBuffer, r->dstLineBytes, r->dstWidth, r->dstHeight, r->bitsPerPixel, dst)) {
        return -1;
    }
    double angle;
    // Only the direction of the vector matters: (100, 10) and (1000, 100) both give about 5.7
    // degrees. The top corners decide only when both parts are 0.
    if (r->slantVectorX != 0 || r->slantVectorY != 0) {
        angle = std::atan2(r->slantVectorY, r->slantVectorX);
    } else {
        angle = std::atan2(r->rightTopY - r->leftTopY, r->rightTopX - r->leftTopX);
    }
    // A size of 0 or less means the whole destination, and a larger one is cut to it, so x below
    // cannot become negative. With 800 of 1000 columns, the right-aligned block starts at column
    // 200.
    const int width = r->outWidth > 0 ? std::min(r->outWidth, r->dstWidth) : r->dstWidth;
    const int height = r->outHeight > 0 ? std::min(r->outHeight, r->dstHeight) : r->dstHeight;
    const int x = alignRight ? r->dstWidth - width : 0;
    // The corners are whole pixels and the sheet's edge is soft: the sheet is taken from a pixel
    // inside each edge, spread over its own size, so that no row or column samples the edge.
    auto map = qx::imaging::Upright(r->leftTopX, r->leftTopY, angle);
    const double sheetWidth = Distance(r->leftTopX, r->leftTopY, r->rightTopX, r->rightTopY);
    const double sheetHeight = Distance(r->leftTopX, r->leftTopY, r->leftBottomX, r->leftBottomY);
    constexpr double kInset = 1.0;
    // A sheet of 4 pixels or less in either direction keeps its full extent. The origin moves
    // before the steps are shortened, so it shifts by the full u and v.
    if (sheetWidth > 4 * kInset && sheetHeight > 4 * kInset) {
        map.originX += kInset * (map.uX + map.vX);
        map.originY += kInset * (map.uY + map.vY);
        // An edge of 1000 pixels gives 998 / 1000 = 0.998, so the same number of output pixels
        // spans two source pixels less.
        const double along = (sheetWidth - 2 * kInset) / sheetWidth;
        const double down = (sheetHeight - 2 * kInset) / sheetHeight;
        map.uX *= along, map.uY *= along;
        map.vX *= down, map.vY *= down;
    }
    return qx::imaging::WarpOnThreads(src, dst, x, 0, width, height, map,
                                      qx::imaging::Outside::RepeatEdge, false,
                                      qx::imaging::kPageTurnThreads)
               ? 0
               : -1;
}

/// Nothing is thrown out of the library.
int TurnGuarded(PageTurnRecord* r, bool alignRight) {
    try {
        return Turn(r, alignRight);
    } catch (...) {
        return -1;
    }
}

}  // namespace

extern "C" {

// Neither the buffers nor the pixel depth are looked at, so the size can be asked for before a
// destination exists.
int QX_CDECL fnGetPaperSize(const PageTurnRecord* r, PageTurnPaperSize* size) {
    if (r == nullptr || size == nullptr || r->size < sizeof(PageTurnRecord)) return -1;
    size->cx = size->cy = 0;
    if (!HasCorners(*r)) return 0;
    const double top = Distance(r->leftTopX, r->leftTopY, r->rightTopX, r->rightTopY);
    const double bottom =
        Distance(r->leftBottomX, r->leftBottomY, r->rightBottomX, r->rightBottomY);
    const double left = Distance(r->leftTopX, r->leftTopY, r->leftBottomX, r->leftBottomY);
    const double right = Distance(r->rightTopX, r->rightTopY, r->rightBottomX, r->rightBottomY);
    // Halves round away from zero: edges of 1000 and 1003 give 1001.5, hence 1002.
    size->cx = static_cast<std::int32_t>(std::lround((top + bottom) / 2));
    size->cy = static_cast<std::int32_t>(std::lround((left + right) / 2));
    return 0;
}

int QX_CDECL fnPageTurn2(PageTurnRecord* record) { return TurnGuarded(record, true); }
int QX_CDECL fnPageTurn3(PageTurnRecord* record) { return TurnGuarded(record, false); }

}  // extern "C"
