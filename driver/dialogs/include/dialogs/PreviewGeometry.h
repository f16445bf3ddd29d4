#pragma once
// The arithmetic of the scan-area preview: an area's inch tags as pixels at the scan resolution,
// pixels as client points of the preview (the reference page fills the client area), the way back,
// snapping to the units of the dialog, the hit zones of an outline, the zoom levels of the update
// preview and the scales of the rulers. Every function keeps its divisions defined: a size of 0
// gives no area rather than a division by it.

#include <cstdint>
#include <optional>
#include <vector>

#include "sdk/Values.h"

namespace sdk {

struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

/// The four geometry values of an area, in inches.
struct InchArea {
    SDKRatC x, y, width, length;
};

/// The client size of the preview and the reference page it shows, in image pixels.
struct PreviewScale {
    std::int32_t clientWidth = 0, clientHeight = 0;
    std::uint32_t referenceWidth = 0, referenceLength = 0;
    bool Usable() const {
        return clientWidth > 0 && clientHeight > 0 && referenceWidth > 0 && referenceLength > 0;
    }
};

/// An area's rectangle in pixels at the resolutions: positions truncated, extents rounded.
PixelRect AreaToPixels(const InchArea& area, const SDKRatC& xr, const SDKRatC& yr);
/// The same with every division truncating, as the sub-windows of a snapped window are read.
PixelRect AreaToPixelsTruncated(const InchArea& area, const SDKRatC& xr, const SDKRatC& yr);

/// Image pixels to client pixels; none while a size is 0.
std::optional<PixelRect> ImageToClient(const PixelRect& image, const PreviewScale& scale);
/// Client pixels to image pixels, kept inside the reference page. The size comes from the
/// rectangle, or is `keptSize` (width, height in image pixels) so that a move keeps it exactly.
/// None while a size is 0.
std::optional<PixelRect> ClientToImage(const PixelRect& client, const PreviewScale& scale,
                                       const PixelRect* keptSize);

/// Pixels to inches without snapping.
InchArea ToInches(const PixelRect& rect, const SDKRatC& xr, const SDKRatC& yr);
/// Pixels to inches on the grid of the units: 1 the nearest eighth of an inch, 2 whole
/// millimetres (positions down, extents up), 3 whole points (positions down, extents up).
InchArea SnapToUnits(const PixelRect& rect, const SDKRatC& xr, const SDKRatC& yr,
                     std::int32_t units);

/// A sub-window's pixel rectangle kept inside its window, at least 20 pixels from its far edges.
PixelRect ClipSubArea(const PixelRect& window, PixelRect sub);
/// A sub-window's inch geometry kept inside its window's width and length, at least 1/4 inch.
InchArea ClampSubArea(const SDKRatC& windowWidth, const SDKRatC& windowLength, InchArea sub);

// Hit flags of the outlines.
inline constexpr std::int32_t kHitInside = 0x1;
inline constexpr std::int32_t kHitCurrent = 0x2;
inline constexpr std::int32_t kHitSub = 0x8;
inline constexpr std::int32_t kHitCurrentSub = 0x10;
inline constexpr std::int32_t kHitTopLeft = 0x100;
inline constexpr std::int32_t kHitTopRight = 0x200;
inline constexpr std::int32_t kHitBottomRight = 0x400;
inline constexpr std::int32_t kHitBottomLeft = 0x800;
inline constexpr std::int32_t kHitLeft = 0x1000;
inline constexpr std::int32_t kHitTop = 0x2000;
inline constexpr std::int32_t kHitRight = 0x4000;
inline constexpr std::int32_t kHitBottom = 0x8000;
inline constexpr std::int32_t kHitHandles = 0xFF00;
inline constexpr std::int32_t kHitTopBorder = 0x10000;
inline constexpr std::int32_t kHitLeftBorder = 0x20000;
inline constexpr std::int32_t kHitBottomBorder = 0x40000;
inline constexpr std::int32_t kHitRightBorder = 0x80000;
inline constexpr std::int32_t kHitBorders = 0xF0000;
/// Width in client pixels of the band along each edge that takes the border hits.
inline constexpr std::int32_t kBorderBand = 3;

/// The handle of `rect` under the point, or 0.
std::int32_t HitHandle(const PixelRect& rect, std::int32_t x, std::int32_t y);
/// The border band of `rect` under the point, or 0.
std::int32_t HitBorder(const PixelRect& rect, std::int32_t x, std::int32_t y);
/// The eight handle squares, in the order of HitHandle.
std::vector<PixelRect> HandleRects(const PixelRect& rect);
bool Contains(const PixelRect& rect, std::int32_t x, std::int32_t y);

/// The zoom of the update preview at a level of the zoom tag, from the fitting zoom.
std::int32_t ZoomFromLevel(std::int32_t level, std::int32_t fit);
std::int32_t LevelFromZoom(std::int32_t zoom, std::int32_t fit);

/// One tick of a ruler: its place in pixels from the ruler's start, its length, and the number
/// written beside it (none for an unlabelled tick).
struct RulerTick {
    std::int32_t at = 0;
    std::int32_t length = 0;
    std::optional<std::uint32_t> label;
    bool drawn = true;  // the tick at the very start of the ruler has a label but no line
};

/// Pixels per unit of the ruler for Units and the client pixels per inch of the preview.
double RulerPixelsPerUnit(std::int32_t units, double pixelsPerInch, double pixelsPerPixel);
/// The level of the unit's table that a ruler of `end` pixels shows at `pixelsPerUnit`.
int RulerLevel(std::int32_t units, double pixelsPerUnit, std::int32_t end);
/// The ticks of a ruler from `start` to `end` (exclusive) client pixels.
std::vector<RulerTick> RulerTicks(std::int32_t units, double pixelsPerUnit, std::int32_t start,
                                  std::int32_t end);

}  // namespace sdk
