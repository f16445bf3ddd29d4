// The arithmetic of the scan-area preview and its rulers.

#include "dialogs/PreviewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace sdk {
namespace {

std::int64_t Divide(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : a / b; }

std::int32_t Narrow(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

/// p × r as pixels, truncated: (p.n × r.n) / (r.d × p.d).
std::int32_t Truncated(const SDKRatC& p, const SDKRatC& r) {
    return Narrow(Divide(std::int64_t{p.Numerator()} * r.Numerator(),
                         std::int64_t{r.Denominator()} * p.Denominator()));
}

/// e × r as pixels, rounded to the nearest.
std::int32_t Rounded(const SDKRatC& e, const SDKRatC& r) {
    const std::int64_t d = std::int64_t{r.Denominator()} * e.Denominator();
    return Narrow(Divide(std::int64_t{e.Numerator()} * r.Numerator() + d / 2, d));
}

SDKRatC Ratio(std::int64_t numerator, std::int64_t denominator) {
    return denominator == 0 ? SDKRatC() : SDKRatC::FromInt64(numerator, denominator);
}

std::int64_t ScaleRounded(std::int64_t value, std::int64_t to, std::int64_t from) {
    return Divide(value * to + from / 2, from);
}

/// One axis of ClientToImage: the image position and size of a client span.
void SpanToImage(std::int32_t& low, std::int32_t& high, std::int64_t reference, std::int64_t client,
                 std::optional<std::int64_t> kept) {
    std::int64_t size =
        kept ? *kept : std::min(ScaleRounded(high - low, reference, client), reference);
    size = std::max<std::int64_t>(size, 0);
    std::int64_t at = std::max<std::int64_t>(ScaleRounded(low, reference, client), 0);
    if (at + size > reference) at = std::max<std::int64_t>(reference - size, 0);
    low = Narrow(at);
    high = Narrow(at + size);
}

// ---- the ruler's tables ----

struct RulerLevelRow {
    std::int32_t divisions[7];  // sub-units per unit, label interval, finer intervals; 0 ends
    std::int32_t lengths[6];    // one tick length per interval
};

constexpr RulerLevelRow kInches[] = {
    {{1, 1000, 500, 100}, {16, 6, 3}},
    {{1, 100, 50, 5}, {16, 6, 3}},
    {{1, 10, 5, 1}, {16, 6, 3}},
    {{2, 20, 10, 2, 1}, {16, 6, 4, 2}},
    {{4, 40, 20, 4, 2, 1}, {16, 9, 6, 4, 2}},
    {{8, 8, 4, 2, 1}, {16, 6, 4, 2}},
    {{16, 16, 8, 4, 2, 1}, {16, 8, 6, 4, 2}},
    {{32, 32, 16, 8, 4, 2, 1}, {16, 10, 8, 6, 4, 2}},
    {{64, 64, 32, 16, 8, 4, 1}, {16, 10, 8, 6, 4, 2}},
};
constexpr RulerLevelRow kCentimetres[] = {
    {{1, 1000, 500, 100}, {16, 6, 3}},
    {{1, 100, 50, 10, 5}, {16, 6, 4, 2}},
    {{1, 10, 5, 1}, {16, 6, 3}},
    {{2, 20, 10, 2, 1}, {16, 9, 6, 3}},
    {{10, 10, 5, 1}, {16, 6, 3}},
    {{20, 20, 10, 2, 1}, {16, 12, 6, 3}},
    {{100, 100, 50, 10, 5, 1}, {16, 12, 9, 6, 3}},
};
constexpr RulerLevelRow kPoints[] = {
    {{12, 110592, 13824, 1728}, {16, 6, 3}}, {{12, 13824, 1728, 432}, {16, 6, 3}},
    {{144, 1728, 144, 72}, {16, 6, 3}},      {{12, 1728, 864, 144}, {16, 6, 3}},
    {{24, 144, 24, 12}, {16, 6, 3}},         {{144, 144, 72, 24, 12}, {16, 9, 6, 3}},
};
constexpr RulerLevelRow kPixels[] = {
    {{1, 100000, 50000, 10000}, {16, 6, 3}},
    {{1, 10000, 5000, 1000, 500}, {16, 12, 6, 3}},
    {{1, 1000, 500, 100, 50}, {16, 12, 6, 3}},
    {{1, 1000, 500, 100, 50}, {16, 12, 6, 3}},
    {{1, 100, 50, 10}, {16, 6, 3}},
    {{1, 10, 5, 1}, {16, 6, 3}},
};

std::span<const RulerLevelRow> RulerTable(std::int32_t units) {
    switch (units) {
    case 1:
        return kInches;
    case 2:
        return kCentimetres;
    case 3:
        return kPoints;
    default:
        return kPixels;
    }
}

/// The intervals of a level, from the label interval to the finest.
std::span<const std::int32_t> Intervals(const RulerLevelRow& row) {
    std::size_t count = 0;
    while (count + 1 < std::size(row.divisions) && row.divisions[count + 1] != 0) ++count;
    return {row.divisions + 1, count};
}

int Digits(std::int64_t value) {
    int digits = 1;
    for (value = std::llabs(value); value >= 10; value /= 10) ++digits;
    return digits;
}

}  // namespace

PixelRect AreaToPixels(const InchArea& area, const SDKRatC& xr, const SDKRatC& yr) {
    PixelRect rect;
    rect.left = Truncated(area.x, xr);
    rect.top = Truncated(area.y, yr);
    rect.right = rect.left + Rounded(area.width, xr);
    rect.bottom = rect.top + Rounded(area.length, yr);
    return rect;
}

PixelRect AreaToPixelsTruncated(const InchArea& area, const SDKRatC& xr, const SDKRatC& yr) {
    PixelRect rect;
    rect.left = Truncated(area.x, xr);
    rect.top = Truncated(area.y, yr);
    rect.right = rect.left + Truncated(area.width, xr);
    rect.bottom = rect.top + Truncated(area.length, yr);
    return rect;
}

std::optional<PixelRect> ImageToClient(const PixelRect& image, const PreviewScale& scale) {
    if (!scale.Usable()) return std::nullopt;
    const std::int64_t rw = scale.referenceWidth, rl = scale.referenceLength;
    return PixelRect{Narrow(ScaleRounded(image.left, scale.clientWidth, rw)),
                     Narrow(ScaleRounded(image.top, scale.clientHeight, rl)),
                     Narrow(ScaleRounded(image.right, scale.clientWidth, rw)),
                     Narrow(ScaleRounded(image.bottom, scale.clientHeight, rl))};
}

std::optional<PixelRect> ClientToImage(const PixelRect& client, const PreviewScale& scale,
                                       const PixelRect* keptSize) {
    if (!scale.Usable()) return std::nullopt;
    PixelRect image = client;
    SpanToImage(image.left, image.right, scale.referenceWidth, scale.clientWidth,
                keptSize ? std::optional<std::int64_t>(keptSize->Width()) : std::nullopt);
    SpanToImage(image.top, image.bottom, scale.referenceLength, scale.clientHeight,
                keptSize ? std::optional<std::int64_t>(keptSize->Height()) : std::nullopt);
    return image;
}

InchArea ToInches(const PixelRect& rect, const SDKRatC& xr, const SDKRatC& yr) {
    return {Ratio(std::int64_t{rect.left} * xr.Denominator(), xr.Numerator()),
            Ratio(std::int64_t{rect.top} * yr.Denominator(), yr.Numerator()),
            Ratio(std::int64_t{rect.Width()} * xr.Denominator(), xr.Numerator()),
            Ratio(std::int64_t{rect.Height()} * yr.Denominator(), yr.Numerator())};
}

namespace {

/// One value on the grid of the units; `extent` rounds the millimetres and points up.
SDKRatC Snap(std::int64_t pixels, const SDKRatC& r, std::int32_t units, bool extent) {
    const std::int64_t n = r.Numerator(), d = r.Denominator();
    switch (units) {
    case 1:
        return Ratio(Divide(pixels * 8 * d + n / 2, n), 8);
    case 2: {
        std::int64_t v = Divide(pixels * 254 * d + n / 2, n);
        v = extent ? (v + 9) / 10 * 10 : v / 10 * 10;
        return Ratio(v, 254);
    }
    default:
        return extent ? Ratio(Divide(pixels * 72 * d - 1, n) + 1, 72)
                      : Ratio(Divide(pixels * 72 * d, n), 72);
    }
}

}  // namespace

InchArea SnapToUnits(const PixelRect& rect, const SDKRatC& xr, const SDKRatC& yr,
                     std::int32_t units) {
    if (units < 1 || units > 3 || xr.Numerator() == 0 || yr.Numerator() == 0)
        return ToInches(rect, xr, yr);
    return {Snap(rect.left, xr, units, false), Snap(rect.top, yr, units, false),
            Snap(rect.Width(), xr, units, true), Snap(rect.Height(), yr, units, true)};
}

PixelRect ClipSubArea(const PixelRect& window, PixelRect sub) {
    constexpr std::int32_t kLeast = 20;
    sub.right = std::min(sub.right, window.right);
    sub.bottom = std::min(sub.bottom, window.bottom);
    sub.left = std::max(sub.left, window.left);
    sub.top = std::max(sub.top, window.top);
    if (window.right < sub.left + kLeast) sub.left = window.right - kLeast;
    if (window.bottom < sub.top + kLeast) sub.top = window.bottom - kLeast;
    if (sub.right - kLeast < window.left) sub.right = window.left + kLeast;
    if (sub.bottom - kLeast < window.top) sub.bottom = window.top + kLeast;
    return sub;
}

InchArea ClampSubArea(const SDKRatC& windowWidth, const SDKRatC& windowLength, InchArea sub) {
    const SDKRatC quarter(1, 4), zero(0);
    if (sub.width < quarter) sub.width = quarter;
    if (sub.length < quarter) sub.length = quarter;
    if (sub.x + sub.width > windowWidth) sub.x = windowWidth - sub.width;
    if (sub.y + sub.length > windowLength) sub.y = windowLength - sub.length;
    if (sub.x < zero) sub.x = zero;
    if (sub.y < zero) sub.y = zero;
    return sub;
}

bool Contains(const PixelRect& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

std::vector<PixelRect> HandleRects(const PixelRect& r) {
    const std::int32_t mx = r.left + r.Width() / 2, my = r.top + r.Height() / 2;
    return {{r.left - 2, r.top - 2, r.left + 4, r.top + 4},
            {r.right - 4, r.top - 2, r.right + 2, r.top + 4},
            {r.left - 2, r.bottom - 4, r.left + 4, r.bottom + 2},
            {r.right - 4, r.bottom - 4, r.right + 2, r.bottom + 2},
            {mx - 3, r.top - 2, mx + 3, r.top + 4},
            {mx - 3, r.bottom - 4, mx + 3, r.bottom + 2},
            {r.left - 2, my - 3, r.left + 4, my + 3},
            {r.right - 4, my - 3, r.right + 2, my + 3}};
}

std::int32_t HitHandle(const PixelRect& rect, std::int32_t x, std::int32_t y) {
    static constexpr std::int32_t kBits[] = {kHitTopLeft,     kHitTopRight, kHitBottomLeft,
                                             kHitBottomRight, kHitTop,      kHitBottom,
                                             kHitLeft,        kHitRight};
    const std::vector<PixelRect> handles = HandleRects(rect);
    for (std::size_t i = 0; i < handles.size(); ++i)
        if (Contains(handles[i], x, y)) return kBits[i];
    return 0;
}

std::int32_t HitBorder(const PixelRect& r, std::int32_t x, std::int32_t y) {
    constexpr std::int32_t band = kBorderBand;
    if (Contains({r.left, r.top, r.right, r.top + band}, x, y)) return kHitTopBorder;
    if (Contains({r.left, r.top, r.left + band, r.bottom}, x, y)) return kHitLeftBorder;
    if (Contains({r.left, r.bottom - band, r.right, r.bottom}, x, y)) return kHitBottomBorder;
    if (Contains({r.right - band, r.top, r.right, r.bottom}, x, y)) return kHitRightBorder;
    return 0;
}

std::int32_t ZoomFromLevel(std::int32_t level, std::int32_t fit) {
    if (level >= 0) return Narrow(fit + std::int64_t{fit} * level / 2);
    return Narrow(std::int64_t{fit} / -std::int64_t{level} / 2);
}

std::int32_t LevelFromZoom(std::int32_t zoom, std::int32_t fit) {
    std::int64_t c = fit != 0 ? (std::int64_t{zoom} - fit) * 2 / fit : std::int64_t{zoom} * 2 - 2;
    if (c < 0)
        c = zoom != 0 ? -std::int64_t{fit} / (std::int64_t{zoom} * 2) : -std::int64_t{fit} / 2;
    return Narrow(c);
}

double RulerPixelsPerUnit(std::int32_t units, double pixelsPerInch, double pixelsPerPixel) {
    switch (units) {
    case 1:
        return pixelsPerInch;
    case 2:
        return pixelsPerInch / 2.540005;
    case 3:
        return pixelsPerInch / 72.25433526;
    default:
        return pixelsPerPixel;
    }
}

int RulerLevel(std::int32_t units, double p, std::int32_t end) {
    const std::span<const RulerLevelRow> table = RulerTable(units);
    const int g = Digits(static_cast<std::int64_t>(end / p));
    for (int level = static_cast<int>(table.size()) - 1; level > 0; --level) {
        const RulerLevelRow& row = table[static_cast<std::size_t>(level)];
        const std::span<const std::int32_t> intervals = Intervals(row);
        const double e = p / row.divisions[0];
        if (static_cast<std::int64_t>(intervals.front() * e) >= 9 * g + 2 &&
            intervals.back() * e >= 2)
            return level;
    }
    return 0;
}

std::vector<RulerTick> RulerTicks(std::int32_t units, double p, std::int32_t start,
                                  std::int32_t end) {
    std::vector<RulerTick> ticks;
    if (!(p > 0) || !std::isfinite(p)) return ticks;
    const RulerLevelRow& row =
        RulerTable(units)[static_cast<std::size_t>(RulerLevel(units, p, end))];
    const std::span<const std::int32_t> intervals = Intervals(row);
    const std::int64_t f = intervals.back();
    const double e = p / row.divisions[0];
    std::int64_t counter = static_cast<std::int64_t>(start / e);
    if (counter % f != 0) counter += f - ((counter % f) + f) % f;
    for (double position = counter * e; position <= end; counter += f, position = counter * e) {
        const auto h = static_cast<std::int32_t>(position + 0.5);
        if (h < start || h >= end) continue;
        RulerTick tick;
        tick.at = h - start;
        tick.drawn = h != start;
        for (std::size_t k = 0; k < intervals.size(); ++k) {
            if (counter % intervals[k] == 0) {
                tick.length = row.lengths[k];
                break;
            }
        }
        if (counter % intervals.front() == 0)
            tick.label = static_cast<std::uint32_t>(std::llabs(counter) / row.divisions[0]);
        ticks.push_back(tick);
    }
    return ticks;
}

}  // namespace sdk
