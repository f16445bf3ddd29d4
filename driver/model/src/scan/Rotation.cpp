// Quarter turns of points and rectangles within a page, rationals cut to 16-bit terms, and the
// pixel line at a sheet's edge.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "model/ScanRecords.h"

namespace model {
namespace {

constexpr std::int64_t kGrid = 12000;  // the grid of LimitRational16: 1/12000 inch
constexpr std::int32_t kMin16 = -32768, kMax16 = 32767;

bool Fits16(std::int64_t v) { return v >= kMin16 && v <= kMax16; }

/// a/b < c/d by cross products, as the rectangle ordering needs it.
bool Less(const sdk::SDKRatC& a, const sdk::SDKRatC& b) {
    return std::int64_t{a.Numerator()} * b.Denominator() <
           std::int64_t{b.Numerator()} * a.Denominator();
}

/// (x, y) on a page `w` wide and `h` long, turned clockwise by `degrees` with the page; any turn
/// other than 90, 180 or 270 leaves it.
template <typename Coordinate>
std::pair<Coordinate, Coordinate> Turned(Coordinate x, Coordinate y, Coordinate w, Coordinate h,
                                         int degrees) {
    switch (degrees) {
    case 90:
        return {h - y, x};
    case 180:
        return {w - x, h - y};
    case 270:
        return {y, w - x};
    default:
        return {x, y};
    }
}

}  // namespace

int OrientationToDegrees(int code) {
    switch (code) {
    case 2:
        return 90;
    case 3:
        return 180;
    case 4:
        return 270;
    default:
        return 0;
    }
}

int RotationBetween(int fromCode, int toCode) {
    const int degrees = OrientationToDegrees(toCode) - OrientationToDegrees(fromCode);
    return degrees < 0 ? degrees + 360 : degrees;
}

void RotatePoint(const SIZE* page, POINT* point, int degrees) {
    const auto [x, y] = Turned<LONG>(point->x, point->y, page->cx, page->cy, degrees);
    *point = {x, y};
}

void RotateRect(const SIZE* page, RECT* rect, int degrees) {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    RotatePoint(page, &a, degrees);
    RotatePoint(page, &b, degrees);
    *rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void RotateRectBetween(const SIZE* page, RECT* rect, int fromCode, int toCode) {
    RotateRect(page, rect, RotationBetween(fromCode, toCode));
}

sdk::SDKRatC LimitRational16(std::int32_t numerator, std::int32_t denominator) {
    if (numerator == 0) return sdk::SDKRatC(0, denominator);
    const double x = static_cast<double>(numerator) / denominator;
    const sdk::SDKRatC grid =
        sdk::SDKRatC::FromInt64(static_cast<std::int64_t>(x * kGrid + 0.0005), kGrid);
    std::int64_t n = grid.Numerator(), d = grid.Denominator();
    while (!Fits16(n) || !Fits16(d)) {
        n /= 2;
        d /= 2;
    }
    return sdk::SDKRatC(static_cast<std::int32_t>(n), static_cast<std::int32_t>(d));
}

void RationalTo16(sdk::SDKRatC* out, sdk::SDKRatC value) {
    *out = LimitRational16(value.Numerator(), value.Denominator());
}

int SetRatPoint(RationalPoint* out, sdk::SDKRatC x, sdk::SDKRatC y) {
    if (!out) return 0;
    *out = {x, y};
    return 1;
}

int SetRatRect(RationalRect* out, sdk::SDKRatC left, sdk::SDKRatC top, sdk::SDKRatC right,
               sdk::SDKRatC bottom) {
    if (!out) return 0;
    *out = {left, top, right, bottom};
    return 1;
}

std::int32_t SheetEdgePixel(const sdk::SDKRatC& at) {
    std::int64_t n = at.Numerator(), d = at.Denominator();
    if (d < 0) n = -n, d = -d;
    // ceil(n / d - 1/2) in whole numbers
    const std::int64_t above = 2 * n - d, step = 2 * d;
    return static_cast<std::int32_t>(above >= 0 ? (above + step - 1) / step : -(-above / step));
}

void RotateRationalPoint(const RationalSize* page, RationalPoint* point, int degrees) {
    const auto [x, y] = Turned(point->x, point->y, page->cx, page->cy, degrees);
    RationalTo16(&point->x, x);
    RationalTo16(&point->y, y);
}

void RotateRationalRect(const RationalSize* page, RationalRect* rect, int degrees) {
    RationalPoint a{rect->left, rect->top}, b{rect->right, rect->bottom};
    RotateRationalPoint(page, &a, degrees);
    RotateRationalPoint(page, &b, degrees);
    if (Less(b.x, a.x)) std::swap(a.x, b.x);
    if (Less(b.y, a.y)) std::swap(a.y, b.y);
    *rect = {a.x, a.y, b.x, b.y};
}

void RotateRationalRectBetween(const RationalSize* page, RationalRect* rect, int fromCode,
                               int toCode) {
    RotateRationalRect(page, rect, RotationBetween(fromCode, toCode));
}

POINT* OffsetPoint(std::int32_t dx, std::int32_t dy, POINT* point) {
    point->x += dx;
    point->y += dy;
    return point;
}

}  // namespace model
