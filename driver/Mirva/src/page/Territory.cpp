// The QX-410's scan geometry in device pixels: the size of the delivered image (turned by the
// scan orientation) and where the area lies in the device's window, centred in the widest one.
// Inch values are rationals; the margin arithmetic is 32-bit.

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"
#include "model/PageTags.h"

namespace mirva {
namespace {

using model::page::LongOf;
using model::page::RatOf;
using sdk::SDKRatC;

std::int32_t T(const SDKRatC& value) { return value.ToLong(); }

/// An area in inches, as the window's tags give it.
struct InchArea {
    SDKRatC x, y, w, l;
};

/// An area in pixels.
struct PixelArea {
    std::int32_t x = 0, y = 0, w = 0, l = 0;
};

PixelArea ToPixels(const InchArea& a, const SDKRatC& r) {
    return {T(a.x * r), T(a.y * r), T(a.w * r), T(a.l * r)};
}

/// The edges of an area with a margin around it, moved right by `offset`.
struct Edges {
    std::int32_t x0, y0, x1, y1;
};

Edges WithMargin(const PixelArea& a, std::int32_t margin, std::int32_t offset) {
    return {a.x - margin + offset, a.y - margin, a.x + a.w + margin + offset, a.y + a.l + margin};
}

void CheckInvariant(bool holds, const char* text) {
    if (!holds) model::WriteDriverLogF("Assertion failed: %s", text);
}

/// The page an automatic size measured, at `r`, moved by the hardware's size-detect offset; the
/// whole scan area while it is not measured yet. While the text direction is still to be
/// recognised the measured inches hold, else the side's own measured pixels.
PixelArea MeasuredArea(MirvaDriverC& d, const model::PagePixelRecord& limit, const SDKRatC& r) {
    const model::DriverMembersC& m = *d.pM;
    const model::SideScanArea& s = d.CurrentSideArea();
    const SDKRatC hx = m.m_HardPaperSizeDetect.v[0];
    const SDKRatC hy = m.m_HardPaperSizeDetect.v[1];
    const auto& direction = m.m_TextDirection;
    if (s.bSizeNotice && LongOf(d, "RecognizeDirection") != 0 && !direction.bDone &&
        !direction.bRecognised) {
        return {T((m.m_XPositionInch + hx) * r), T((m.m_YPositionInch + hy) * r),
                T(m.m_ImageWidthInch * r), T(m.m_ImageLengthInch * r)};
    }
    if (s.bSizeNotice) {
        const SDKRatC rx(s.xResolution), ry(s.yResolution);
        return {T((SDKRatC(s.x) / rx + hx) * r), T((SDKRatC(s.y) / ry + hy) * r),
                T(SDKRatC(s.width) / rx * r), T(SDKRatC(s.length) / ry * r)};
    }
    return {0, 0, limit.lMinWidth, limit.lMinLength};
}

}  // namespace

/// What both territory steps compute first.
struct MirvaDriverC::TerritoryBasis {
    SDKRatC r;
    std::int32_t R = 0;
    SDKRatC minWidth, minLength;  // inches
    std::int32_t minW = 0, minL = 0;
    SDKRatC wMax;  // inches
    std::int32_t maxW = 0, maxL = 0;
    bool marginOn = false;

    /// How far the scan area lies from the widest window's left edge, centred in it.
    std::int32_t CentringOffset(const model::PagePixelRecord& limit) const {
        return T((wMax * r - SDKRatC(limit.lMinWidth)) / SDKRatC(2));
    }
};

MirvaDriverC::TerritoryBasis MirvaDriverC::PrepareTerritory(const model::InquiryInfo& caps,
                                                            std::int32_t resolution) {
    TerritoryBasis b;
    b.r = resolution != 0 ? SDKRatC(resolution) : RatOf(*this, "XResolution");
    b.R = T(b.r);
    b.minWidth = m_Caps.m_Geometry.m_MinWidth;
    b.minLength = m_Caps.m_Geometry.m_MinLength;
    b.minW = T(b.minWidth * b.r);
    b.minL = T(b.minLength * b.r);
    b.wMax = SDKRatC(GetMaxWidthPixels(600), caps.basicXResolution);
    const SDKRatC lMax(static_cast<std::int32_t>(caps.windowLength), caps.basicYResolution);
    b.maxW = T(b.wMax * b.r);
    b.maxL = T(lMax * b.r);
    b.marginOn = LongOf(*this, "Marginmm") != 0;
    return b;
}

/// The window's own area in inches: the tags' values while the page is scanned as the window
/// gives it, else their disabled values.
static InchArea WindowArea(MirvaDriverC& driver) {
    const bool own = driver.NeedsPageProcessing();
    auto value = [&](const char* name) {
        sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
        if (!tag) return SDKRatC(0, 1);
        return own ? tag->GetRational(0) : tag->GetDisabledRational();
    };
    return {value("XPositionInch"), value("YPositionInch"), value("ImageWidthInch"),
            value("ImageLengthInch")};
}

/// Keeps the area inside a page of `pw` × `pl` inches without ever shrinking it.
static void ClampArea(InchArea& a, const SDKRatC& pw, const SDKRatC& pl, const SDKRatC& minW,
                      const SDKRatC& minL) {
    const SDKRatC zero(0, 1);
    if (a.x < zero) a.x = zero;
    if (pw - minW < a.x) a.x = pw - minW;
    if (a.y < zero) a.y = zero;
    if (pl - minL < a.y) a.y = pl - minL;
    if (pw < a.x + a.w) {
        a.x = pw - a.w;
        if (a.x < zero) a.x = zero;
    }
    if (pl < a.y + a.l) {
        a.y = pl - a.l;
        if (a.y < zero) a.y = zero;
    }
    if (a.w < minW) a.w = minW;
    if (a.l < minL) a.l = minL;
}

/// The window's area at `r` as the page is fed: turned by the data orientation within a page of
/// the scan area, grown to hold it, then kept inside that page.
static PixelArea FedWindowArea(MirvaDriverC& driver, const model::PagePixelRecord& limit,
                               const SDKRatC& r, std::int32_t R, const SDKRatC& minWidth,
                               const SDKRatC& minLength) {
    InchArea a = WindowArea(driver);
    const std::int32_t orientation = LongOf(driver, "DataOrientation");
    const bool quarter = orientation == 2 || orientation == 4;
    SDKRatC pw(limit.lMinWidth, R), pl(limit.lMinLength, R);
    if (quarter) std::swap(pw, pl);
    const SDKRatC right = a.x + a.w, bottom = a.y + a.l;
    const model::RationalSize page{pw < right ? right : pw, pl < bottom ? bottom : pl};
    model::RationalRect rect{a.x, a.y, right, bottom};
    model::RotateRationalRect(&page, &rect, model::OrientationToDegrees(orientation));
    a = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    if (quarter) std::swap(pw, pl);
    ClampArea(a, pw, pl, minWidth, minLength);
    return ToPixels(a, r);
}

std::int32_t MirvaDriverC::TerritoryMargin(const TerritoryBasis& b, std::uint32_t grid) {
    if (!b.marginOn) return 0;
    std::int32_t m = LongOf(*this, "Marginmm") * 10 * b.R / 254;
    if (grid != 0) {
        const SDKRatC g(static_cast<std::int32_t>(grid));
        m = T(SDKRatC(T(SDKRatC(m) * g / b.r)) * b.r / g);
    }
    return m;
}

std::int32_t MirvaDriverC::ComputeTerritoryY(model::ImageTerritory* territory,
                                             model::PagePixelRecord* area,
                                             const model::InquiryInfo& caps,
                                             model::ScanAreaPixelData, std::int32_t,
                                             std::int32_t resolution, bool,
                                             std::uint32_t secondResolution) {
    TerritoryBasis b = PrepareTerritory(caps, resolution);
    const model::PagePixelRecord& limit = *area;
    PixelArea a;
    if (LongOf(*this, "TagAutoSize") != 0) {
        b.marginOn = false;
        if (CurrentSideArea().bSizeNotice)
            a = {T(pM->m_XPositionInch * b.r), T(pM->m_YPositionInch * b.r),
                 T(pM->m_ImageWidthInch * b.r), T(pM->m_ImageLengthInch * b.r)};
        else
            a = {0, 0, b.maxW, b.maxL};
    } else {
        InchArea inches = WindowArea(*this);
        ClampArea(inches, SDKRatC(limit.lWidth, b.R), SDKRatC(limit.lLength, b.R), b.minWidth,
                  b.minLength);
        a = ToPixels(inches, b.r);
    }
    const SIZE page{limit.lWidth, limit.lLength};
    RECT rect{a.x, a.y, a.x + a.w, a.y + a.l};
    model::RotateRectBetween(&page, &rect, LongOf(*this, "VlmScanOrientation"), 1);
    a = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    auto [x0, y0, x1, y1] =
        WithMargin(a, TerritoryMargin(b, secondResolution), b.CentringOffset(limit));
    if (x0 < 0) x0 = 0;
    if (x1 > b.maxW) x1 = b.maxW;
    if (x1 - x0 < b.minW) x1 = x0 + b.minW;
    if (y1 - y0 < b.minL) y1 = y0 + b.minL;
    territory->ImageXPositionPLUS = 0;
    territory->ImageYPositionPLUS = 0;
    territory->ImageWidthPLUS = x1 - x0;
    territory->ImageLengthPLUS = y1 - y0;
    CheckInvariant(territory->ImageWidthPLUS >= 0, "iScanImageWidth >= 0");
    CheckInvariant(territory->ImageLengthPLUS >= 0, "iScanImageLength >= 0");
    return territory->ImageWidthPLUS;
}

std::int32_t MirvaDriverC::ComputeTerritoryX(model::ImageTerritory* territory,
                                             model::PagePixelRecord* area,
                                             const model::InquiryInfo& caps,
                                             model::ScanAreaPixelData, std::int32_t,
                                             std::int32_t resolution, bool,
                                             std::uint32_t secondResolution) {
    TerritoryBasis b = PrepareTerritory(caps, resolution);
    const model::PagePixelRecord& limit = *area;
    PixelArea a;
    if (LongOf(*this, "TagAutoSize") != 0) {
        b.marginOn = false;
        a = MeasuredArea(*this, limit, b.r);
    } else {
        a = FedWindowArea(*this, limit, b.r, b.R, b.minWidth, b.minLength);
    }
    auto [x0, y0, x1, y1] =
        WithMargin(a, TerritoryMargin(b, secondResolution), b.CentringOffset(limit));
    if (x0 < 0) x0 = 0;
    if (x1 > b.maxW) x1 = b.maxW;
    if (x0 + b.minW > b.maxW) x0 = b.maxW - b.minW;
    if (x1 - x0 < b.minW) x1 = x0 + b.minW;
    if (y0 + b.minL > b.maxL) y0 = b.maxL - b.minL;
    if (y1 - y0 < b.minL) y1 = y0 + b.minL;
    territory->TrueImageXPositionPLUS = x0;
    territory->TrueImageYPositionPLUS = y0;
    territory->TrueImageWidthPLUS = x1 - x0;
    territory->TrueImageLengthPLUS = y1 - y0;
    CheckInvariant(territory->TrueImageWidthPLUS >= 0, "iScanImageWidth >= 0");
    CheckInvariant(territory->TrueImageLengthPLUS >= 0, "iScanImageLength >= 0");
    CheckInvariant(x0 >= 0, "iScanPageXOffset >= 0");
    return territory->TrueImageWidthPLUS;
}

}  // namespace mirva
