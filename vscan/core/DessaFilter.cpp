// The filter of the scanner family beneath this model. This model's filter keeps its offset trim
// and page reset; the rest serves a filter of the family itself.
#include <cstdlib>

#include "Filter.h"
#include "Host.h"
#include "Trace.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

// Lines go first, then columns; a piece that loses all its lines in CutOffSet comes to
// CutOutVertical empty and passes there as a success.
bool CVlmDessaFilter::SpecialFilter(CVlmImageRaster& image, int status, int side) {
    if (!CutOffSet(image, status, SCANNER, DRIVER, side)) return false;
    return CutOutVertical(image, status, SCANNER, DRIVER, side);
}

// Both line counts run across the pieces of one page, so they must start at 0 again here, or
// CutOffSet would take the next page's first lines for a continuation.
void CVlmDessaFilter::ResetPage() {
    CVlmFilter::ResetPage();
    m_leadingLines = 0;
    m_otherLines = 0;
    m_delivered[FRONT] = m_delivered[BACK] = 0;
}

int CVlmDessaFilter::SensorOffsetLines() const {
    const bool back = m_ScanSetting.m_ReadControl[SCANNER].Get(P::ScanSide) != 0;
    const W& w = m_ScanSetting.Window(SCANNER, back ? BACK : FRONT);
    if (w.GetSize() < 14) return 0;
    // With 25400 micrometres to the inch, an offset of 2540 at 300 lines per inch gives 30 lines.
    // The product is formed in 64 bits, and the sign is kept because CutOffSet reads from it which
    // side leads.
    return static_cast<int>(std::int64_t{m_ScanSetting.SensorOffsetMicrometres()} *
                            w.GetField(W::YAxisResolution) / 25400);
}

bool CVlmDessaFilter::CutOffSet(CVlmImageRaster& image, int, int, int, int side) {
    if (image.Empty() || !m_ScanSetting.IsDuplexScanSide()) return true;
    const int offset = SensorOffsetLines();
    if (offset == 0 || FilterSwitch("CancelCutOff") != 0) return true;
    const int h = image.GetHeight();
    // The side that leads loses its first |offset| lines, counted over pieces. With d = 10, n = 8
    // and h = 4, the piece straddles the limit: CropLines(2, 2) skips two lines and keeps the last
    // two.
    if ((offset < 0 && side == FRONT) || (offset > 0 && side == BACK)) {
        const unsigned d = static_cast<unsigned>(std::abs(offset));
        const unsigned n = m_leadingLines;
        m_leadingLines += h;
        if (n + h <= d) return image.CropLines(0, 0);
        if (n < d) return image.CropLines(static_cast<int>(d - n), static_cast<int>(n + h - d));
        return true;
    }
    if (!m_ScanSetting.IsAutoSize(SCANNER)) {
        const unsigned m =
            static_cast<unsigned>(m_ScanSetting.GetWindowLengthPixels(SCANNER, FRONT));
        if (m_otherLines >= m) {
            m_otherLines += h;
            return image.CropLines(0, 0);
        }
        // The other side is cut at its end to the window length. With m = 100, 96 lines counted
        // and h = 8, four lines stay; later pieces are then emptied above.
        if (m_otherLines + h > m && !image.CropLines(0, static_cast<int>(m - m_otherLines)))
            return false;
    }
    m_otherLines += image.GetHeight();
    return true;
}

bool CVlmDessaFilter::CutOutVertical(CVlmImageRaster& image, int, int, int, int side) {
    if (image.Empty()) return true;
    const int units = m_ScanSetting.GetMeasurementDivisor();
    if (units == 0) return false;
    const W& scanner = m_ScanSetting.Window(SCANNER, side);
    const W& driver = m_ScanSetting.Window(DRIVER, side);
    // The driver's width at the scanner's resolution, centred in the scanner's wider window.
    const auto target = static_cast<std::uint32_t>(
        std::int64_t{static_cast<std::uint32_t>(driver.GetField(W::WindowWidth))} *
        scanner.GetField(W::XAxisResolution) / units);
    // The scanner window's own width: the model's narrower collected line is not this step's.
    const auto scan =
        static_cast<std::uint32_t>(m_ScanSetting.CVlmSetting::GetWindowWidthPixels(SCANNER, side));
    // A target wider than the scan would make the unsigned difference wrap, so it fails here. With
    // scan 2592 and target 2550, the crop starts at column 21.
    if (target > scan || target == 0) return false;
    return image.CropColumns(static_cast<int>((scan - target) / 2), static_cast<int>(target));
}

bool CVlmDessaFilter::InternalGamma(CVlmImageRaster& image, int status, int from, int to,
                                    int side) {
    auto& gamma = m_gamma[side & 1];
    if (!image.Empty()) {
        Trace("CVlmDessaFilter::InternalGamma Start");
        // The table object is kept per side between pieces and replaced only after a new one has
        // passed Init.
        if (!gamma || !gamma->Ready()) {
            auto made = std::make_unique<CVlmGamma>(m_imaging);
            if (!made->Init()) return false;
            gamma = std::move(made);
        }
        const W& tw = m_ScanSetting.Window(to, side);
        const int composition = tw.GetField(W::ImageComposition);
        int mode = 24;
        if (image.GetSpp() != 3) {
            if (composition == W::kGrey || composition == W::kColour ||
                m_ScanSetting.Window(from, side).GetField(W::BitsPerPixel) == 1) {
                mode = 8;
            } else {
                mode = composition == W::kHalftone ? 129 : 1;
            }
        }
        const int c = tw.GetField(W::Contrast);
        // Contrast 0 is taken as the middle step 4; otherwise 1 gives 1, 128 gives 4 and 255 gives
        // 7.
        const int contrast = c == 0 ? 4 : (6 * c + 128) / 255 + 1;
        const int brightness = tw.GetField(W::Brightness) - 128;
        if (!gamma->Build(image.GetBps() * image.GetSpp(), contrast, mode, brightness))
            return false;
        gamma->Apply(image);
    }
    // This also runs for an empty last piece, so that the page's end still resets the gamma.
    if (gamma && (status == LAST_IMAGE || status == COMPLETE_IMAGE)) gamma->Reset();
    Trace("CVlmDessaFilter::InternalGamma End");
    return true;
}

}  // namespace vscan
