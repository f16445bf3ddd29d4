// Rebuilding a window's area tags: from the size that the device detected on the side now read,
// or from the window's area kept at batch start.

#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using page::LongOf;
using page::RatOf;
using sdk::SDKRatC;

// Thrown when the inquiry data gives a basic resolution of 0, which would become the divisor of
// the window size.
constexpr int kBadInquiry = -4463;

}  // namespace

/// The window's record of the batch: front windows first, then back windows. A missing or short
/// list is made anew; an index outside it still is a fault of the caller.
BatchScanSize& SDKDriverC::BatchScanSizeOf(std::int32_t window) {
    // Negative numbers are back windows. With two front windows, 1 and 2 give index 0 and 1, while
    // -1 gives 3 and then 2. Window 0 shares index 0 with window 1.
    const std::int32_t front = LongOf(*this, "WindowCountFront");
    std::int32_t index = window < 0 ? -window + front : window;
    if (index > 0) --index;
    // Making the list anew frees the old one, so a reference returned by an earlier call must not
    // be kept across this one.
    if (!pM->m_lpBatchScanSize || index >= pM->m_lBatchScanSizeCount) {
        FreeBatchScanSize();
        MakeBatchScanSize();
    }
    if (!pM->m_lpBatchScanSize || index < 0 || index >= pM->m_lBatchScanSizeCount)
        MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    return static_cast<BatchScanSize*>(pM->m_lpBatchScanSize)[index];
}

// The resolutions passed in, or the tags when they are 0, serve only the log; the area itself is
// kept in inches. The filter parameters are not used. The result is always 0, as failures are
// thrown.
std::int32_t SDKDriverC::RestoreScanArea(std::int32_t window, vlm::filter::CFilterParams*,
                                         std::int32_t xRes, std::int32_t yRes) {
    if (xRes == 0) xRes = RatOf(*this, "XResolution").ToLong();
    if (yRes == 0) yRes = RatOf(*this, "YResolution").ToLong();
    WriteDriverLogF("RestoreScanArea  nWindow=%d, XRes=%d, YRes=%d", window, xRes, yRes);
    BatchScanSize& record = BatchScanSizeOf(window);
    const std::int32_t rotation = LongOf(*this, "TagRotationPage");
    if (rotation != pM->m_lLastRotationPage) {
        // A page turned otherwise than at batch start starts from the largest area again.
        pM->m_lLastRotationPage = rotation;
        MaxScanArea largest;
        GetMaxScanArea(&largest);
        record.x = record.y = SDKRatC(0, 1);
        record.width = largest.width;
        record.length = largest.length;
        record.xResolution = RatOf(*this, "XResolution");
        record.yResolution = RatOf(*this, "YResolution");
    }
    // With TagAutoSize set the detected area wins, but the record has still been looked up and,
    // after a change of rotation, rewritten.
    const InchRect a = LongOf(*this, "TagAutoSize") != 0
                           ? DetectedInchArea()
                           : InchRect{record.x, record.y, record.width, record.length};
    // In this scanner state neither the stored area nor the tags are changed, and the log below
    // shows the values kept from before.
    if (!ScannerState(0x800)) {
        pM->m_XPositionInch = a.x;
        pM->m_YPositionInch = a.y;
        pM->m_ImageWidthInch = a.w;
        pM->m_ImageLengthInch = a.l;
        page::SetEveryRational(*this, "XPositionInch", a.x);
        page::SetEveryRational(*this, "YPositionInch", a.y);
        page::SetEveryRational(*this, "ImageWidthInch", a.w);
        page::SetEveryRational(*this, "ImageLengthInch", a.l);
    }
    if (DriverLogOn())
        WriteDriverLogF(
            "RestoreScanArea sets m_XPositionInch=%d, m_YPositionInch=%d, m_ImageWidthInch=%d, "
            "m_ImageLengthInch=%d",
            (pM->m_XPositionInch * SDKRatC(xRes)).ToLong(),
            (pM->m_YPositionInch * SDKRatC(yRes)).ToLong(),
            (pM->m_ImageWidthInch * SDKRatC(xRes)).ToLong(),
            (pM->m_ImageLengthInch * SDKRatC(yRes)).ToLong());
    return 0;
}

// Gives the area of the current side in inches. Without a size notice it is the device's whole
// window from the origin: a width of 10200 at a basic resolution of 1200 is 8.5 inches.
SDKDriverC::InchRect SDKDriverC::DetectedInchArea() {
    const SideScanArea& s = CurrentSideArea();
    if (!s.bSizeNotice) {
        const InquiryInfo& caps = *Inquiry();
        if (caps.basicXResolution == 0 || caps.basicYResolution == 0) MODEL_THROW(kBadInquiry);
        return {SDKRatC(0, 1), SDKRatC(0, 1),
                SDKRatC(static_cast<std::int32_t>(caps.windowWidth), caps.basicXResolution),
                SDKRatC(static_cast<std::int32_t>(caps.windowLength), caps.basicYResolution)};
    }
    // The notice counts in dots, so dividing by its own resolution gives inches: 2550 at 300 is
    // 8.5.
    const SDKRatC rx(s.xResolution), ry(s.yResolution);
    SDKRatC x = SDKRatC(s.x) / rx, y = SDKRatC(s.y) / ry;
    SDKRatC w = SDKRatC(s.width) / rx, l = SDKRatC(s.length) / ry;
    // The four values are margins in inches, taken off in whole dots. At 300 dpi, margins of 1/10
    // inch left and right are 30 dots each: x moves from 0 to 30 and a width of 2550 becomes 2490,
    // or 8.3 inches.
    if (LongOf(*this, "VlmDeskew") != 0 && LongOf(*this, "TagAutoSizeMedthod") == 2) {
        const RatArea& m = pM->m_HardPaperSizeDetect;  // left, top, right, bottom
        const std::int32_t ml = (m.v[0] * rx).ToLong(), mt = (m.v[1] * ry).ToLong();
        const std::int32_t mr = (m.v[2] * rx).ToLong(), mb = (m.v[3] * ry).ToLong();
        x = SDKRatC((x * rx).ToLong() + ml) / rx;
        w = SDKRatC((w * rx).ToLong() - ml - mr) / rx;
        y = SDKRatC((y * ry).ToLong() + mt) / ry;
        l = SDKRatC((l * ry).ToLong() - mt - mb) / ry;
    }
    // With RecognizeDirection on, only a recognised turn of 90 or 270 degrees swaps the sides, and
    // DataOrientation is ignored even if nothing was recognised. A swap turns 8.5 by 11 into 11 by
    // 8.5 and leaves x and y alone.
    const bool swap =
        LongOf(*this, "RecognizeDirection") != 0
            ? pM->m_TextDirection.bRecognised &&
                  (pM->m_TextDirection.lDegrees == 90 || pM->m_TextDirection.lDegrees == 270)
            : (LongOf(*this, "DataOrientation") == 2 || LongOf(*this, "DataOrientation") == 4);
    if (swap) std::swap(w, l);
    return {x, y, w, l};
}

}  // namespace model
