// Counting a finished page and the read-only questions about the page: several windows, a window
// smaller than the page, blank skipping, page processing and page-type detection.

#include <cstdlib>

#include "Tags.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

using decisions::TagLong;
using decisions::TagOn;

// Keeps the page counters and answers yes/no questions from the tags and the driver's state.
// ReadRoundEnd closes a round: it lets CountPage raise the counters, then resets. IsBlankSkipOn
// builds on IsPartialWindow, whose last computed answer stays in g_partialWindow for the whole
// process. A call with recompute set therefore has to come first, before calls without it can
// speak for the current page and resolution.
constexpr std::uint32_t kReadDataSendDone = 0x4000;  // bStartSCSIReadDataSendDoneYes

/// Whether the image is smaller than the page, as the last recomputation found; one per process.
bool g_partialWindow = false;

std::int32_t PixelsOf(const sdk::SDKRatC& inches, const sdk::SDKRatC& resolution) {
    return (inches * resolution).ToLong();
}

}  // namespace

void SDKDriverC::ReadRoundEnd(bool countScanned, bool countFed) {
    // An undecided resampling switch counts as off, so the page is still counted. The reset below
    // runs in either case.
    if (!(pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on))
        CountPage(countScanned, countFed);
    AllReset(0, kReadDataSendDone);
}

void SDKDriverC::CountPage(bool countScanned, bool countFed) {
    const bool duplexOnePage = GetDuplexReadMode() == 4;
    const bool duplex = pM->m_bDuplexPage;
    if (countScanned) {
        sdk::SDKTagBaseC& scanned = GetTagByName("TagScannedPageCount");
        // A duplex page adds two scanned pages, so a count of 10 becomes 12. It adds just one
        // under spread size or in read mode 4.
        const bool two = !duplexOnePage && duplex && !TagOn(*this, "TagSpreadSize");
        scanned.SetLong(0, scanned.GetLong(0) + (two ? 2 : 1));
    }
    // In read mode 4 a duplex page is left out while m_bVlm_Front is set, so that one sheet does
    // not raise the feed count for both of its sides.
    if (countFed && !(duplexOnePage && duplex && pM->m_bVlm_Front)) {
        sdk::SDKTagBaseC& fed = GetTagByName("TagFeedCount");
        fed.SetLong(0, fed.GetLong(0) + 1);
    }
}

bool SDKDriverC::NeedsPageProcessing() {
    if (!pM->m_bPageProcessingSwitch) return false;
    if (TagOn(*this, "TagAutoSize")) return false;
    // Spread size rules page processing out only while ScanningSide is 0 and blank skip is off.
    // Otherwise the checks below still decide.
    if (TagOn(*this, "TagSpreadSize") && TagLong(*this, "ScanningSide") == 0 &&
        !TagOn(*this, "TagBlankSkip"))
        return false;
    if (TagOn(*this, "RecognizeDirection")) return false;
    if (TagOn(*this, "VlmDeskew")) return false;
    return true;
}

bool SDKDriverC::IsPartialWindow(bool recompute) {
    if (TagOn(*this, "TagAutoSize")) return false;
    // Auto size has already answered without touching the stored value, so what is returned here
    // may date from before auto size was turned on.
    if (!recompute) return g_partialWindow;
    const sdk::SDKRatC x = GetTagByName("XResolution").GetRationalValue();
    const sdk::SDKRatC y = GetTagByName("YResolution").GetRationalValue();
    // The page's extent along the image's axes: the limits already exchange width and length for
    // a data orientation turned a quarter.
    sdk::SDKRatC pageWidth{0, 1}, pageLength{0, 1}, unused{0, 1};
    GetAreaLimits(sdk::kAxisX, &unused, &pageWidth);
    GetAreaLimits(sdk::kAxisY, &unused, &pageLength);
    const std::int32_t width = PixelsOf(pageWidth, x), length = PixelsOf(pageLength, y);
    const std::int32_t imageWidth = PixelsOf(GetTagByName("ImageWidthInch").GetRationalValue(), x);
    const std::int32_t imageLength =
        PixelsOf(GetTagByName("ImageLengthInch").GetRationalValue(), y);
    // Up to three missing pixels still count as a full page: for a page 2550 wide, an image of
    // 2547 passes and one of 2546 is partial. Falling short in one direction is enough.
    g_partialWindow = !(width - 4 < imageWidth && length - 4 < imageLength);
    return g_partialWindow;
}

bool SDKDriverC::IsBlankSkipOn(bool recompute) {
    // A partial window answers yes whatever the blank skip tags say.
    if (IsPartialWindow(recompute)) return true;
    return TagLong(*this, "TagBlankSkipMode") == 1 && TagOn(*this, "TagBlankSkip");
}

bool SDKDriverC::HasMultipleWindowTags() {
    return TagLong(*this, "WindowCountFront") > 1 || TagLong(*this, "WindowCountBack") > 1;
}

bool SDKDriverC::GetReSamplingAutoSizeOnly(std::int32_t window) {
    std::int32_t index = window;
    // Zero asks for the window selected now; if that is zero too, or there is no window tag, front
    // window 1 is used.
    if (index == 0) {
        index = decisions::WindowValue(*this);
        if (index == 0) index = 1;
    }
    if (TagOn(*this, "TagBlankSkip") && pM->m_bVlm_Front == TagOn(*this, "ReverseScanType"))
        index = -index;
    // Front windows fill the table first and back windows follow. With two front windows, window 2
    // is entry 1 and window -1 is entry 1 + 2 - 1 = 2.
    const std::int32_t entry =
        index < 1 ? std::abs(index) + TagLong(*this, "WindowCountFront") - 1 : index - 1;
    if (entry < 0 || entry >= static_cast<std::int32_t>(sizeof pM->m_bMulti_ReSamplingAutoSizeOnly))
        return false;
    const std::uint8_t value = pM->m_bMulti_ReSamplingAutoSizeOnly[entry];
    // A value other than 0 or 1 is only logged; the answer is then still true.
    if (value != 0 && value != 1)
        WriteDriverLogF("pM->m_bMulti_ReSamplingAutoSizeOnly[%d] is not initialized.", entry);
    return value != 0;
}

bool SDKDriverC::NeedsPageTypeDetection() {
    if (!TagOn(*this, "DetectPageType") || !pM->m_pcAutoColor) return false;
    return !IsPageTypeWindowDelivered();
}

}  // namespace model
