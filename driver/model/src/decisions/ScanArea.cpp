// The largest scan area and its limits in pixels, pages per batch, the highest window
// resolutions and the automatic size result of the side that has none.

#include <algorithm>

#include "Tags.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using decisions::TagLong;
using decisions::TagOn;

// Turns the scanner's inquiry record, the area limits and the window tags into sizes, page counts
// and resolutions. GetScanAreaLimit takes its lengths from GetMaxScanArea and multiplies them by a
// resolution to get pixels. The methods that divide by a basic resolution fetch the record through
// CheckedInquiry first. Those that walk the windows do so through a WindowSelector, which puts the
// caller's window back when they return.
constexpr int kBadInquiry = -4463;

const InquiryInfo& CheckedInquiry(SDKDriverC& driver) {
    const InquiryInfo& record = *driver.Inquiry();
    // Callers use both resolutions as divisors, so a zero in either one has to stop here.
    if (record.basicXResolution == 0 || record.basicYResolution == 0) MODEL_THROW(kBadInquiry);
    return record;
}

}  // namespace

std::int32_t SDKDriverC::PagesForImages(std::int32_t images, bool duplex) {
    if (images == 0) return 0;
    std::int32_t windows = TagLong(*this, "WindowCountFront");
    if (duplex) windows += TagLong(*this, "WindowCountBack");
    // Keeps the division below from meeting a zero when the window counts are not set.
    if (windows < 1) windows = 1;
    // Rounds up, so that a partly filled page still counts: 5 images at 2 windows a page give (5 +
    // 1) / 2 = 3 pages.
    return std::max<std::int32_t>(1, (images + windows - 1) / windows);
}

void SDKDriverC::GetMaxScanArea(MaxScanArea* area) {
    if (!area) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    const InquiryInfo& record = CheckedInquiry(*this);
    if (TagLong(*this, "TagAutoSize") != 1) {
        GetAreaLimits(sdk::kAxisX, &area->secondWidth, &area->width);
        GetAreaLimits(sdk::kAxisY, &area->secondLength, &area->length);
        return;
    }
    const sdk::SDKRatC width(GetMaxWidthPixels(600), record.basicXResolution);
    const sdk::SDKRatC length(static_cast<std::int32_t>(record.windowLength),
                              record.basicYResolution);
    // Only the first pair follows the page's rotation; the second pair keeps width and length as
    // the scanner has them.
    const bool rotated = IsRotationPage();
    area->width = rotated ? length : width;
    area->length = rotated ? width : length;
    area->secondWidth = width;
    area->secondLength = length;
}

void SDKDriverC::GetScanAreaLimit(PagePixelRecord* limits, std::int32_t resolution, bool) {
    if (!limits) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    MaxScanArea area;
    GetMaxScanArea(&area);
    // A resolution of zero means the tags decide, each axis by its own; any other value serves
    // both axes. A width of 8.5 at 300 gives 2550 pixels.
    const sdk::SDKRatC x =
        resolution ? sdk::SDKRatC(resolution) : GetTagByName("XResolution").GetRationalValue();
    const sdk::SDKRatC y =
        resolution ? sdk::SDKRatC(resolution) : GetTagByName("YResolution").GetRationalValue();
    limits->lWidth = (area.width * x).ToLong();
    limits->lLength = (area.length * y).ToLong();
    limits->lMinWidth = (area.secondWidth * x).ToLong();
    limits->lMinLength = (area.secondLength * y).ToLong();
}

void SDKDriverC::MirrorAutoSizeResult(SideResult& front, SideResult& back) {
    const InquiryInfo& record = CheckedInquiry(*this);
    // With a result on both sides or on neither there is nothing to fill in.
    if (front.bResult == back.bResult) return;
    // The scanner's whole width at the X resolution, in one step so that no quotient of the
    // resolutions is rounded first.
    const std::int64_t x = GetTagByName("XResolution").GetRationalAsLong();
    const auto maxWidth =
        static_cast<std::int32_t>(std::int64_t{record.windowWidth} * x / record.basicXResolution);
    const SideResult& source = front.bResult ? front : back;
    SideResult& target = front.bResult ? back : front;
    // The copy takes bResult along, so afterwards both sides report a result. Only the horizontal
    // position has to change.
    target = source;
    // The other side sees the sheet mirrored, so the left margin becomes what was left on the
    // right: with a full width of 2550, a source at 100 that is 2400 wide puts the target at 50.
    target.lX = maxWidth - source.lX - source.lWidth;
}

bool SDKDriverC::GetMaxWindowResolutions(MaxWindowResolutions& record) {
    WindowSelector selector(*this);
    sdk::SDKRatC x{0, 1}, y{0, 1};
    // The two maxima are kept apart and may come from different windows: 300 by 600 and 600 by 300
    // together give 600 by 600. Window 0 is selected on the way as well.
    for (std::int32_t w = -pM->m_nWindowCountBackMax; w <= pM->m_nWindowCountFrontMax; ++w) {
        selector.Select(w);
        x = std::max(x, GetTagByName("XResolution").GetRationalValue());
        y = std::max(y, GetTagByName("YResolution").GetRationalValue());
    }
    record.lX = x.ToLong();
    record.lY = y.ToLong();
    record.x = x;
    record.y = y;
    return true;
}

bool SDKDriverC::GetTextEnhancedWindow() {
    WindowSelector selector(*this);
    // A simplex page starts at window 1, so the back windows have no say in it.
    const std::int32_t first = pM->m_bDuplexPage ? -TagLong(*this, "WindowCountBack") : 1;
    const std::int32_t last = TagLong(*this, "WindowCountFront");
    for (std::int32_t w = first; w <= last; ++w) {
        if (w == 0) continue;
        selector.Select(w);
        if (TagOn(*this, "FilterTextEnhancedEx") && TagLong(*this, "FilterTextEnhancedMode") == 2)
            return true;
    }
    return false;
}

}  // namespace model

namespace model {

void SDKDriverC::SetAutoSizeLimits(AutoSizeLimit& width, AutoSizeLimit& length) {
    // The limits are passed on in the units of the geometry record, without conversion.
    const sdk::SDKPageGeometry& g = m_Caps.m_Geometry;
    width.minimum = g.m_MinWidth, width.maximum = g.m_MaxWidth;
    length.minimum = g.m_MinLength, length.maximum = g.m_MaxLength;
}

}  // namespace model
