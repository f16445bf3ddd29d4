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

void CheckInvariant(bool holds, const char* text) {
    if (!holds) model::WriteDriverLogF("Assertion failed: %s", text);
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
    std::int32_t x = 0, y = 0, w = 0, l = 0;
    if (LongOf(*this, "TagAutoSize") != 0) {
        b.marginOn = false;
        if (CurrentSideArea().bSizeNotice) {
            x = T(pM->m_XPositionInch * b.r);
            y = T(pM->m_YPositionInch * b.r);
            w = T(pM->m_ImageWidthInch * b.r);
            l = T(pM->m_ImageLengthInch * b.r);
        } else {
            w = b.maxW;
            l = b.maxL;
        }
    } else {
        InchArea a = WindowArea(*this);
        ClampArea(a, SDKRatC(limit.lWidth, b.R), SDKRatC(limit.lLength, b.R), b.minWidth,
                  b.minLength);
        x = T(a.x * b.r), y = T(a.y * b.r), w = T(a.w * b.r), l = T(a.l * b.r);
    }
    const SIZE page{limit.lWidth, limit.lLength};
    RECT rect{x, y, x + w, y + l};
    model::RotateRectBetween(&page, &rect, LongOf(*this, "VlmScanOrientation"), 1);
    x = rect.left, y = rect.top, w = rect.right - rect.left, l = rect.bottom - rect.top;
    const std::int32_t m = TerritoryMargin(b, secondResolution);
    const std::int32_t off = T((b.wMax * b.r - SDKRatC(limit.lMinWidth)) / SDKRatC(2));
    std::int32_t x0 = x - m + off, x1 = x + w + m + off, y0 = y - m, y1 = y + l + m;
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
    std::int32_t x = 0, y = 0, w = 0, l = 0;
    if (LongOf(*this, "TagAutoSize") != 0) {
        b.marginOn = false;
        const model::SideScanArea& s = CurrentSideArea();
        const SDKRatC hx = pM->m_HardPaperSizeDetect.v[0];
        const SDKRatC hy = pM->m_HardPaperSizeDetect.v[1];
        const auto& direction = pM->m_TextDirection;
        if (s.bSizeNotice && LongOf(*this, "RecognizeDirection") != 0 && !direction.bDone &&
            !direction.bRecognised) {
            x = T((pM->m_XPositionInch + hx) * b.r);
            y = T((pM->m_YPositionInch + hy) * b.r);
            w = T(pM->m_ImageWidthInch * b.r);
            l = T(pM->m_ImageLengthInch * b.r);
        } else if (s.bSizeNotice) {
            const SDKRatC rx(s.xResolution), ry(s.yResolution);
            x = T((SDKRatC(s.x) / rx + hx) * b.r);
            y = T((SDKRatC(s.y) / ry + hy) * b.r);
            w = T(SDKRatC(s.width) / rx * b.r);
            l = T(SDKRatC(s.length) / ry * b.r);
        } else {
            w = limit.lMinWidth;
            l = limit.lMinLength;
        }
    } else {
        InchArea a = WindowArea(*this);
        const std::int32_t orientation = LongOf(*this, "DataOrientation");
        const bool quarter = orientation == 2 || orientation == 4;
        SDKRatC pw(limit.lMinWidth, b.R), pl(limit.lMinLength, b.R);
        if (quarter) std::swap(pw, pl);
        const SDKRatC right = a.x + a.w, bottom = a.y + a.l;
        const model::RationalSize page{pw < right ? right : pw, pl < bottom ? bottom : pl};
        model::RationalRect rect{a.x, a.y, right, bottom};
        model::RotateRationalRect(&page, &rect, model::OrientationToDegrees(orientation));
        a = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        if (quarter) std::swap(pw, pl);
        ClampArea(a, pw, pl, b.minWidth, b.minLength);
        x = T(a.x * b.r), y = T(a.y * b.r), w = T(a.w * b.r), l = T(a.l * b.r);
    }
    const std::int32_t m = TerritoryMargin(b, secondResolution);
    const std::int32_t off = T((b.wMax * b.r - SDKRatC(limit.lMinWidth)) / SDKRatC(2));
    std::int32_t x0 = x - m + off, x1 = x + w + m + off, y0 = y - m, y1 = y + l + m;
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
