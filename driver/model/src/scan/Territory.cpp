// The image territory of a window: the rectangle a scan delivers and the part of it that holds the
// requested page, in pixels at one resolution, with margins, limits and a detected page size.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ScanSupport.h"

namespace model {
namespace {

using scan::Long;
using scan::On;
using scan::Rat;

constexpr std::int32_t kAutoSizeByGuidePlate = 2;  // TagAutoSizeMedthod

/// T(v): a rational truncated toward zero.
std::int32_t T(const sdk::SDKRatC& v) { return v.ToLong(); }

/// Millimetres as pixels at `dpi`: T(10 x mm / 254 x dpi).
std::int32_t MillimetresToPixels(std::int32_t millimetres, std::int32_t dpi) {
    return T(sdk::SDKRatC(10 * millimetres, 254) * sdk::SDKRatC(dpi));
}

RECT ImageRect(const ImageTerritory& t) {
    return {t.ImageXPositionPLUS, t.ImageYPositionPLUS, t.ImageXPositionPLUS + t.ImageWidthPLUS,
            t.ImageYPositionPLUS + t.ImageLengthPLUS};
}

RECT TrueRect(const ImageTerritory& t) {
    return {t.TrueImageXPositionPLUS, t.TrueImageYPositionPLUS,
            t.TrueImageXPositionPLUS + t.TrueImageWidthPLUS,
            t.TrueImageYPositionPLUS + t.TrueImageLengthPLUS};
}

void Clip(RECT& rect, const RECT& limit) {
    rect.left = std::max(rect.left, limit.left);
    rect.top = std::max(rect.top, limit.top);
    rect.right = std::min(rect.right, limit.right);
    rect.bottom = std::min(rect.bottom, limit.bottom);
}

void TraceRect(const char* name, const RECT& r) {
    WriteDriverLogF("%s: (%d,%d)-(%d,%d)  width=%d, height=%d", name, static_cast<int>(r.left),
                    static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom),
                    static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
}

void TraceTerritory(const char* caption, std::int32_t dpi, const ImageTerritory& t) {
    if (!DriverLogOn()) return;
    WriteDriverLogF("%s @ %d dpi", caption, dpi);
    WriteDriverLogF("  ImageXPositionPLUS = %d", t.ImageXPositionPLUS);
    WriteDriverLogF("  ImageYPositionPLUS = %d", t.ImageYPositionPLUS);
    WriteDriverLogF("  ImageWidthPLUS = %d", t.ImageWidthPLUS);
    WriteDriverLogF("  ImageLengthPLUS = %d", t.ImageLengthPLUS);
    WriteDriverLogF("  TrueImageXPositionPLUS = %d", t.TrueImageXPositionPLUS);
    WriteDriverLogF("  TrueImageYPositionPLUS = %d", t.TrueImageYPositionPLUS);
    WriteDriverLogF("  TrueImageWidthPLUS = %d", t.TrueImageWidthPLUS);
    WriteDriverLogF("  TrueImageLengthPLUS = %d", t.TrueImageLengthPLUS);
    scan::CheckExpectation(t.ImageWidthPLUS >= 0, "ImageTerritory->ImageWidthPLUS >= 0");
    scan::CheckExpectation(t.ImageLengthPLUS >= 0, "ImageTerritory->ImageLengthPLUS >= 0");
    scan::CheckExpectation(t.TrueImageWidthPLUS >= 0, "ImageTerritory->TrueImageWidthPLUS >= 0");
    scan::CheckExpectation(t.TrueImageLengthPLUS >= 0, "ImageTerritory->TrueImageLengthPLUS >= 0");
}

/// The scan-area limits taken from `from` dpi to `to` dpi.
PagePixelRecord ScaledArea(const PagePixelRecord& area, std::uint32_t to, std::int32_t from) {
    const auto scale = [&](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * to /
                                         static_cast<std::uint32_t>(from));
    };
    return {scale(area.lWidth), scale(area.lLength), scale(area.lMinWidth), scale(area.lMinLength)};
}

/// Every rectangle of the territory taken from `from` dpi to `to` dpi.
void ScaleTerritory(ImageTerritory& t, std::int32_t from, std::int32_t to) {
    std::int32_t* fields[] = {&t.ImageXPositionPLUS,     &t.ImageYPositionPLUS,
                              &t.ImageWidthPLUS,         &t.ImageLengthPLUS,
                              &t.TrueImageXPositionPLUS, &t.TrueImageYPositionPLUS,
                              &t.TrueImageWidthPLUS,     &t.TrueImageLengthPLUS};
    for (std::int32_t* field : fields) *field = T(sdk::SDKRatC(*field, from) * sdk::SDKRatC(to));
}

void TraceDetectedArea(SDKDriverC& driver, std::int32_t dpi) {
    const SideScanArea& sideArea = driver.CurrentSideArea();
    if (!DriverLogOn() || !sideArea.bSizeNotice) return;
    const DetectedArea& detected = driver.pM->CurrentDetectedArea;
    const sdk::SDKRatC R(dpi);
    WriteDriverLogF("m_HardPaperSizeDetect is (%d,%d)-(%d,%d) @ %d dpi", T(detected.x * R),
                    T(detected.y * R), T((detected.x + detected.width) * R),
                    T((detected.y + detected.length) * R), dpi);
    WriteDriverLogF("lpScanArea is (%d,%d)-(%d,%d) @ %d dpi", sideArea.x, sideArea.y,
                    sideArea.x + sideArea.width, sideArea.y + sideArea.length,
                    sideArea.xResolution);
}

/// The image rectangle (in the frame of the image a window delivers) and the true one (the
/// window in the scanner), in pixels.
struct TerritoryRects {
    RECT image, trueImage;
};

/// What the two rectangles are clipped to. With automatic size, `sheetWindow` is the detected
/// area with the margin, inside the scanner.
struct TerritoryLimits {
    RECT image{}, trueImage{}, sheetWindow{};
};

/// The limits of a detected page: the detected area, turned as the page is, at its place in its
/// own window.
TerritoryLimits DetectedLimits(SDKDriverC& driver, std::int32_t dpi, std::int32_t margin,
                               std::int32_t degrees) {
    const DetectedArea& detected = driver.pM->CurrentDetectedArea;
    const sdk::SDKRatC R(dpi);
    // The sheet's pixels: at a resolution whose grid its edges miss, the lines at its edges are
    // mostly background on one side and paper on the other.
    const LONG left = SheetEdgePixel(detected.x * R), top = SheetEdgePixel(detected.y * R);
    const LONG width = SheetEdgePixel((detected.x + detected.width) * R) - left;
    const LONG length = SheetEdgePixel((detected.y + detected.length) * R) - top;
    TerritoryLimits limits;
    limits.image = {left, top, left + width, top + length};
    limits.trueImage = limits.image;
    limits.sheetWindow = limits.image;
    ::InflateRect(&limits.sheetWindow, margin, margin);
    Clip(limits.sheetWindow, driver.ScannerTrueLimit(dpi));
    const SIZE page{width, length};
    RotateRect(&page, &limits.image, degrees);
    RECT& image = limits.image;
    if (Long(driver.ModelTags().m_TagAutoSizeMedthod) == kAutoSizeByGuidePlate) {
        ::OffsetRect(&image, -image.left, -image.top);
    } else if (driver.CurrentSideArea().bMethod2Area) {
        ::OffsetRect(&image, -image.left - T(driver.pM->m_ScanAreaOrigin[0] * R),
                     -image.top - T(driver.pM->m_ScanAreaOrigin[1] * R));
    } else {
        // The detected area lies in the scanner's frame, the image rectangle in the frame of
        // the image that the sheet's window delivers. Left where it is, the limit would put
        // the sheet's place in the scanner into the image a second time, and a sheet
        // narrower than its distance from the scanner's edge would clip to nothing: it is
        // the sheet's place in its own window.
        LONG dx = left - limits.sheetWindow.left, dy = top - limits.sheetWindow.top;
        if (degrees == 90 || degrees == 270) std::swap(dx, dy);
        ::OffsetRect(&image, dx - image.left, dy - image.top);
    }
    return limits;
}

/// Without a detected page: the whole scanner with its over-scan, the image limit seen from the
/// territory's own left edge.
TerritoryLimits ScannerLimits(SDKDriverC& driver, std::int32_t dpi, const ImageTerritory& t) {
    const RECT scanner = driver.ScannerTrueLimit(dpi);
    const LONG tx = t.TrueImageXPositionPLUS;
    const LONG over = -scanner.top;
    TerritoryLimits limits;
    limits.image = {-tx, -over, scanner.right - tx, scanner.bottom + over};
    limits.trueImage = scanner;
    return limits;
}

void ClipToLimits(TerritoryRects& rects, const TerritoryLimits& limits, bool autoSize) {
    Clip(rects.image, limits.image);
    if (autoSize) {
        // The detected area is where the sheet lies in the scanner's own frame, while the true
        // half above was measured in the frame of the window that found it (from above the
        // sheet, its hard-paper offsets added, at the area's own origin); clipped one against
        // the other, a re-read of the kept sheet would start inside it and lose its right and
        // bottom edges. The window of such a re-read is the detected area, with the margin,
        // inside the scanner.
        rects.trueImage = limits.sheetWindow;
    } else {
        Clip(rects.trueImage, limits.trueImage);
    }
    const LONG trueWidth = rects.trueImage.right - rects.trueImage.left;
    if (rects.image.right - rects.image.left > trueWidth)
        rects.image.right = rects.image.left + trueWidth;
}

void StoreRects(ImageTerritory& t, const TerritoryRects& rects) {
    t.ImageXPositionPLUS = rects.image.left;
    t.ImageYPositionPLUS = rects.image.top;
    t.ImageWidthPLUS = rects.image.right - rects.image.left;
    t.ImageLengthPLUS = rects.image.bottom - rects.image.top;
    t.TrueImageXPositionPLUS = rects.trueImage.left;
    t.TrueImageYPositionPLUS = rects.trueImage.top;
    t.TrueImageWidthPLUS = rects.trueImage.right - rects.trueImage.left;
    t.TrueImageLengthPLUS = rects.trueImage.bottom - rects.trueImage.top;
}

/// The process's scan-area pixel record: every computation overwrites it.
ScanAreaPixelData s_ScanAreaPixelData;

}  // namespace

SideScanArea& SDKDriverC::CurrentSideArea() { return pM->m_SideScanArea[pM->m_bVlm_Front ? 0 : 1]; }

void SDKDriverC::ImageTerritoryPLUS(ImageTerritory* territory, PagePixelRecord* area,
                                    std::int32_t marginMillimetres, bool back,
                                    std::int32_t resolution, std::uint32_t secondResolution,
                                    bool seventh) {
    ImageTerritoryPLUS_Margin(territory, area, marginMillimetres + 1, back, resolution,
                              secondResolution, seventh);
}

RECT SDKDriverC::ScannerTrueLimit(std::int32_t dpi) {
    const InquiryInfo& caps = *Inquiry();
    if (caps.basicXResolution == 0 || caps.basicYResolution == 0)
        MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
    sdk::SDKRatC maxWidth, maxLength;
    RationalTo16(&maxWidth, sdk::SDKRatC(GetMaxWidthPixels(600), caps.basicXResolution));
    RationalTo16(&maxLength,
                 sdk::SDKRatC(static_cast<std::int32_t>(caps.windowLength), caps.basicYResolution));
    const sdk::SDKRatC R(dpi);
    const LONG mw = T(maxWidth * R), ml = T(maxLength * R);
    const LONG over = MillimetresToPixels(pM->m_lOverScanMarginMM, dpi);
    return {0, -over, mw, ml + over};
}

void SDKDriverC::ImageTerritoryPLUS_Margin(ImageTerritory* territory, PagePixelRecord* area,
                                           std::int32_t marginMillimetres, bool back,
                                           std::int32_t resolution, std::uint32_t secondResolution,
                                           bool seventh) {
    const std::int32_t dpi = resolution != 0 ? resolution : T(Rat(m_pTags->m_XResolution));
    if (DriverLogOn())
        WriteDriverLogF("ImageTerritoryPLUS_Margin computes area at %d dpi (lResolution2 = %d)",
                        dpi, static_cast<int>(secondResolution));
    if (!territory || dpi <= 0) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);

    if (secondResolution != 0) {
        // Computed at the second resolution, and the territory scaled back to this one.
        const auto second = static_cast<std::int32_t>(secondResolution);
        PagePixelRecord scaled =
            area ? ScaledArea(*area, secondResolution, dpi) : PagePixelRecord{};
        ImageTerritoryPLUS_Margin(territory, area ? &scaled : nullptr, marginMillimetres, back,
                                  second, 0, seventh);
        if (area) *area = scaled;
        ScaleTerritory(*territory, second, dpi);
        return;
    }

    const bool autoSize = On(m_pTags->m_TagAutoSize) && CurrentSideArea().bSizeNotice;
    ImageTerritoryPLUS_Ex(territory, area, back, dpi, true, 0);
    TraceDetectedArea(*this, dpi);

    const std::int32_t margin = MillimetresToPixels(marginMillimetres, dpi);
    TerritoryRects rects{ImageRect(*territory), TrueRect(*territory)};
    if (DriverLogOn()) {
        TraceRect("rectArea", rects.image);
        TraceRect("rectTrueArea", rects.trueImage);
        WriteDriverLogF("iMarginPlusX=%d, iMarginPlusY=%d", margin, margin);
    }
    std::int32_t degrees = 0;
    GetRotationAngle(&degrees, true);
    ::InflateRect(&rects.image, margin, margin);
    ::InflateRect(&rects.trueImage, margin, margin);

    const TerritoryLimits limits = autoSize ? DetectedLimits(*this, dpi, margin, degrees)
                                            : ScannerLimits(*this, dpi, *territory);
    if (DriverLogOn()) {
        TraceRect("rectArea", rects.image);
        TraceRect("rectTrueArea", rects.trueImage);
        TraceRect("rectAreaMax", limits.image);
        TraceRect("rectTrueAreaMax", limits.trueImage);
    }
    ClipToLimits(rects, limits, autoSize);
    StoreRects(*territory, rects);
    if (autoSize) {
        territory->ImageWidthPLUS = territory->TrueImageWidthPLUS;
        territory->ImageLengthPLUS = territory->TrueImageLengthPLUS;
    }
    TraceTerritory("ImageTerritoryPLUS_Margin", dpi, *territory);
}

void SDKDriverC::ImageTerritoryPLUS_Ex(ImageTerritory* territory, PagePixelRecord* area, bool,
                                       std::int32_t resolution, bool stepFlag,
                                       std::uint32_t secondResolution) {
    if (!territory) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    const std::int32_t dpi = resolution != 0 ? resolution : T(Rat(m_pTags->m_XResolution));
    *territory = ImageTerritory{};
    const InquiryInfo caps = *Inquiry();

    // In the scan thread the tags answer with their scan-time copies by themselves.
    sdk::SDKTagBaseC* geometry[] = {&m_pTags->m_XPositionInch, &m_pTags->m_YPositionInch,
                                    &m_pTags->m_ImageWidthInch, &m_pTags->m_ImageLengthInch};
    sdk::SDKRatC values[4];
    for (int i = 0; i < 4; ++i) values[i] = geometry[i]->GetRational(0);
    const sdk::SDKRatC R(dpi);
    s_ScanAreaPixelData =
        ScanAreaPixelData{T(values[0] * R), T(values[1] * R), T(values[2] * R), T(values[3] * R)};
    if (DriverLogOn()) {
        scan::CheckExpectation(s_ScanAreaPixelData.lWidth > 0, "ScanAreaPixelData.lWidth > 0");
        scan::CheckExpectation(s_ScanAreaPixelData.lLength > 0, "ScanAreaPixelData.lLength > 0");
    }
    for (int i = 0; i < 4; ++i) SetRationalCheckAllWindows(*geometry[i], 0, values[i], 0);

    PagePixelRecord unused{};
    PagePixelRecord* record = area ? area : &unused;
    std::int32_t horizontal = ComputeTerritoryX(territory, record, caps, s_ScanAreaPixelData, 0,
                                                dpi, stepFlag, secondResolution);
    std::int32_t vertical = ComputeTerritoryY(territory, record, caps, s_ScanAreaPixelData, 0, dpi,
                                              stepFlag, secondResolution);
    if (!On(m_pTags->m_TagAutoSize)) {
        const std::int32_t width =
            std::min(territory->ImageWidthPLUS, territory->TrueImageWidthPLUS);
        const std::int32_t length =
            std::min(territory->ImageLengthPLUS, territory->TrueImageLengthPLUS);
        territory->ImageWidthPLUS = territory->TrueImageWidthPLUS = width;
        territory->ImageLengthPLUS = territory->TrueImageLengthPLUS = length;
        vertical = territory->ImageWidthPLUS;
        horizontal = territory->TrueImageWidthPLUS;
    }
    record->lMinWidth = horizontal;
    record->lWidth = vertical;
    TraceTerritory("ImageTerritoryPLUS_Ex", dpi, *territory);
}

void SDKDriverC::GetPageTerritory(ImageTerritory* territory, PagePixelRecord* area, bool side,
                                  std::int32_t, std::int32_t resolution) {
    ImageTerritoryPLUS_Ex(territory, area, side, resolution, true, 0);
    if (On(m_pTags->m_VlmDeskew)) {
        territory->ImageXPositionPLUS = territory->ImageYPositionPLUS = 0;
        territory->TrueImageXPositionPLUS = territory->TrueImageYPositionPLUS = 0;
    }
    if (On(m_pTags->m_TagAutoSize) && Long(m_pTags->m_TagAutoSizeMedthod) == 1 &&
        CurrentSideArea().bSizeNotice) {
        territory->ImageWidthPLUS = territory->TrueImageWidthPLUS;
        territory->ImageLengthPLUS = territory->TrueImageLengthPLUS;
    }
}

std::int32_t SDKDriverC::GetBitsPerPixel(std::int32_t samplesPerPixel, std::int32_t bitsPerSample,
                                         bool flag) {
    const std::int32_t samples =
        samplesPerPixel != 0 ? samplesPerPixel : Long(m_pTags->m_SamplesPerPixel);
    const std::int32_t bits = bitsPerSample != 0 ? bitsPerSample : Long(m_pTags->m_BitsPerSample);
    if (samples != 1) return 2;
    if (bits != 1) return 1;
    return flag ? 0 : 1;
}

}  // namespace model
