// Spread size and the kept sheet: the front and the back of a folded sheet delivered as one image,
// side by side and turned as a whole, and the re-reads of the sheet that the scanner keeps, each
// filtered into its page buffer.

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "FilterProcess/FilterParams.h"
#include "FilterProcess/PageImages.h"
#include "model/DriverLog.h"
#include "model/FilterRequest.h"
#include "model/Profile.h"
#include "model/Sizes.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"
#include "sdk/Errors.h"

namespace model {
namespace {

// ReceiveKeptPages and FilterScannedPage take the re-read path only when this mode comes together
// with a request block; the mode with a null block falls through to the ordinary path.
constexpr std::int32_t kReRead = 9;
// SpreadSizeAndDeleteHole finds the records it has to serve in the parameter list by this key and
// passes over the others.
constexpr std::int32_t kDeleteHoleKey = 1891;
constexpr std::int32_t kAutoSizeKey = 1403;
// FilterScannedPage compares its mode with kReRead alone, so this value selects the kept-page
// branch.
constexpr std::int32_t kKeptPagesMode = 10;
constexpr std::int32_t kSpreadBufferMegabytes = 8;
constexpr std::int32_t kMidLevel = 128;       // the middle of a level that runs 1 to 255
constexpr std::int32_t kNeutralContrast = 4;  // the contrast that changes nothing

/// Puts the current side back when it goes, also on an error.
class SideScope {
public:
    explicit SideScope(DriverMembersC& m) : m_m(m), m_front(m.m_bVlm_Front) {}
    ~SideScope() { m_m.m_bVlm_Front = m_front; }
    SideScope(const SideScope&) = delete;
    SideScope& operator=(const SideScope&) = delete;
    bool Saved() const { return m_front; }

private:
    DriverMembersC& m_m;
    bool m_front;
};

// The tag is looked up by ID first and by name second. A tag found by neither reads as 0, so a
// missing switch counts as off.
std::int32_t TagLong(SDKDriverC& d, tags::TagId id) {
    sdk::SDKTagBaseC* tag = d.FindTagByID(tags::RowOf(id).id);
    if (!tag) tag = d.FindTagByName(tags::RowOf(id).name);
    return tag ? tag->GetLong(0) : 0;
}

// A missing tag reads as 0/1. A resolution taken from it is then 0, and so are the pixel sizes
// multiplied by it.
sdk::SDKRatC TagRat(SDKDriverC& d, tags::TagId id) {
    sdk::SDKTagBaseC* tag = d.FindTagByID(tags::RowOf(id).id);
    if (!tag) tag = d.FindTagByName(tags::RowOf(id).name);
    return tag ? tag->GetRational(0) : sdk::SDKRatC(0, 1);
}

// Bits are rounded up to whole bytes: 2481 pixels of 1 bit and 1 sample give (2481 + 7) / 8 = 311
// bytes, not 310. The product is formed in 64 bits so that a wide colour line does not overflow
// before the division.
std::int32_t LineBytes(std::int32_t width, std::int32_t bits, std::int32_t samples) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(width) * bits * samples + 7) / 8);
}

/// An inch value as pixels at `dpi`.
std::int32_t Pixels(const sdk::SDKRatC& inches, std::int32_t dpi) {
    // For example, 17/2 inches at 300 dpi are 2550 pixels.
    return (inches * sdk::SDKRatC(dpi)).ToLong();
}

}  // namespace

// Either of two settings asks for it: the enhanced text filter in mode 2, or a Dither tag whose
// text equals its third choice. When true, the hole-removal paths read the sheet twice, once at
// the hole filter's resolution and once at the page's.
bool SDKDriverC::IsTwoImageBinarization() {
    if (TagLong(*this, tags::TagId::FilterTextEnhancedEx) != 0 &&
        TagLong(*this, tags::TagId::FilterTextEnhancedMode) == 2)
        return true;
    sdk::SDKTagBaseC* dither = FindTagByID(tags::RowOf(tags::TagId::Dither).id);
    if (!dither) return false;
    sdk::SDKChoicePtrC choice = dither->GetChoice();
    // GetAscii(2) is the third entry, so the count must exceed 2 before it is read.
    return choice && choice->GetCount() > 2 && dither->GetAscii() == choice->GetAscii(2);
}

// The choice goes by the given side alone and ignores ReverseScanType; callers that honour
// reversal work it out themselves. The result may be null, which most callers have to test for.
PageImageBufferC* SDKDriverC::SideBuffer(bool front) {
    return front ? pM->m_pPageFrontImageBuffer : pM->m_pPageBackImageBuffer;
}

// The current side is switched even when the buffer is absent or already filled, and it stays
// switched on return. The callers hold a SideScope that puts it back.
void SDKDriverC::ReceiveSide(bool front) {
    pM->m_bVlm_Front = front;
    PageImageBufferC* buffer = SideBuffer(front);
    if (!buffer || buffer->HoldsPage()) return;
    // Each side is read into its own buffer. The prescan read only ever fills the front buffer
    // and does nothing while that holds the sheet's front, so the back would never arrive.
    ImageDataReceiveSide(nullptr, nullptr, buffer, 0, false, false, 0, 0);
}

// Returns 1 when the re-sampling switch is on and the sheet was read again, 0 when the sides came
// by the ordinary read. ReScanDeleteHole goes on only after a 1. The current side is restored on
// return, so a caller must work out again which buffer was filled.
std::int32_t SDKDriverC::ReceiveKeptPages(std::int32_t mode, const vlm::DefaultParamBlock* reread,
                                          vlm::filter::CFilterParams* list) {
    SideScope side(*pM);
    if (PageImageBufferC* front = pM->m_pPageFrontImageBuffer)
        front->SetMemoryLimit(MultiScanBufferLimit());
    const bool resampling = pM->m_ReSamplingSwitch.on;
    if (resampling && mode == kReRead && reread) {
        // The re-read lands in the opposite side's buffer: with the front current, the hole
        // filter's image goes into the back buffer. ReScanDeleteHole and FilterScannedPage rely on
        // this and look for it under the negated side.
        pM->m_bVlm_Front = !pM->m_bVlm_Front;
        const ImageRequirement requirement = RequirementOf(*reread);
        ReScanConditionSetup(&requirement, 0, 0, -1, 0);
        ImageDataReceive(&requirement, list, SideBuffer(pM->m_bVlm_Front), requirement.lXResolution,
                         false, false, requirement.lSamplesPerPixel, requirement.lBitsPerSample);
        if (IsTwoImageBinarization()) {
            // Flipping a second time returns to the side that was current on entry, so the
            // page-resolution image goes into that side's own buffer and the first image is left
            // alone.
            pM->m_bVlm_Front = !pM->m_bVlm_Front;
            // Only the resolutions change in this copy; the depth and the other requirements stay
            // those of the re-read.
            ImageRequirement page = requirement;
            page.lXResolution = TagRat(*this, tags::TagId::XResolution).ToLong();
            page.lYResolution = TagRat(*this, tags::TagId::YResolution).ToLong();
            ReScanConditionSetup(&page, 0, 0, -1, 0);
            ImageDataReceive(&page, list, SideBuffer(pM->m_bVlm_Front), page.lXResolution, false,
                             false, page.lSamplesPerPixel, page.lBitsPerSample);
        }
        return 1;
    }
    if (resampling) {
        const bool reverse = TagLong(*this, tags::TagId::ReverseScanType) != 0;
        for (const bool front : {true, false}) {
            // Reversal changes the side that is set for the read, not the buffer. With
            // ReverseScanType on, the first pass sets the back as current and still fills the
            // front buffer.
            pM->m_bVlm_Front = front != reverse;
            ReScanConditionSetup(nullptr, 0, 0, -1, 0);
            ImageDataReceive(nullptr, list, SideBuffer(front), 0, false);
        }
        return 1;
    }
    if (!pM->m_ReSamplingSwitch.decided) SetScanAhead();
    const PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    const PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    // One empty buffer is enough to start the read, because ReceiveSide passes over a buffer that
    // already holds its page. A null buffer does not count as empty.
    if ((front && !front->HoldsPage()) || (back && !back->HoldsPage())) {
        ReceiveSide(true);
        // With blank skip on, the back is not fetched here.
        if (TagLong(*this, tags::TagId::TagBlankSkip) == 0) ReceiveSide(false);
    }
    return 0;
}

namespace {

/// The block of a re-read at the filter's own request: the whole read area at the requested
/// resolutions and depth, neither straightened nor cut to size.
void DescribeReReadPage(vlm::filter::FLTPARAM& b, const vlm::DefaultParamBlock& request,
                        bool final) {
    // All the width and length fields must agree, since this block describes the full read area
    // with no detected page inside it. They are copied from Width and Length, so the block has to
    // be filled by MakeForwardTags first.
    b.ScanPageWidth = b.TrueWidth = b.ImageSensorValidWidth = b.AddScaleWidth = b.Width;
    b.ScanPageLength = b.TrueLength = b.AddScaleLength = b.Length;
    b.XPosition = b.YPosition = 0;
    b.TransferWidthSync = LineBytes(b.Width, b.BitsPerSample, b.SamplesPerPixel);
    b.TrueBitsPerSample = Requested(request, kRequestBitsPerSample);
    b.TrueSamplesPerPixel = Requested(request, kRequestSamplesPerPixel);
    if (Requested(request, kRequestBrightness) == -1) b.Brightness = kMidLevel;
    // A contrast of -1 means that none was requested and becomes the neutral 4; any other value is
    // used as it is.
    const std::int32_t contrast = Requested(request, kRequestContrast);
    b.Contrast = contrast == -1 ? kNeutralContrast : contrast;
    b.XRes = {Requested(request, kRequestXResolution), 1};
    b.YRes = {Requested(request, kRequestYResolution), 1};
    // Only the final pass drops the photo setting, and only for a bilevel result. The
    // page-resolution pass of a two-image binarization is called with final false and keeps it.
    if (final && b.TrueBitsPerSample == 1) b.Photo = 0;
    b.ScannerState &= ~std::uint32_t{vlm::filter::kStateDeskew | vlm::filter::kStateAutoSize};
    b.ScannerState2 &= ~std::uint32_t{vlm::filter::kState2DeleteHole};
    b.CropDetect = 0;
}

/// The block of the kept sheet's side as the buffer holds it, at the levels the tags ask for.
void DescribeKeptPage(SDKDriverC& d, vlm::filter::FLTPARAM& b, const PageImageBufferC* buffer,
                      bool front) {
    // The block's line counts one sample of a colour pixel, as the filter thread's does; the
    // buffer holds the lines as the read made them, with every sample.
    if (buffer && buffer->dwLineBytes > 0)
        b.TransferWidthSync = static_cast<std::int32_t>(buffer->dwLineBytes);
    // Index 0 is the front and 1 the back. The automatic size is left to the filter only while no
    // valid area has been detected for this side.
    const DetectedArea& area = d.pM->m_SpreadDetectedArea[front ? 0 : 1];
    if (TagLong(d, tags::TagId::TagAutoSize) != 0 &&
        TagLong(d, tags::TagId::TagAutoSizeMedthod) == 1 && !area.bValid)
        b.ScannerState |= vlm::filter::kStateAutoSize;
    b.Brightness = TagLong(d, tags::TagId::Brightness);
    b.Contrast = TagLong(d, tags::TagId::Contrast);
}

/// The buffer's page as an image; null (logged) when nothing was read for the side.
std::unique_ptr<vlm::CImageInfo> ReadBufferedPage(SDKDriverC& d, PageImageBufferC& buffer,
                                                  vlm::filter::FLTPARAM& b, bool front) {
    // Null is returned only for a side without data, and the caller then leaves its buffer as it
    // is. A failed decode or allocation does not come back as null but throws PIX_ERR_NOMEM.
    std::unique_ptr<vlm::CImageInfo> image;
    // Only data the buffer marks as not yet decoded is a stream or a simulation block; plain
    // lines may well start with two white bytes.
    if (buffer.bJpegPage) {
        const DWORD held = buffer.GetSize();
        // The non-throwing form lets a failed allocation be reported as the driver's own error
        // code instead of std::bad_alloc, which the int handlers would not catch.
        std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[held ? held : 1]);
        if (!data) MODEL_THROW(sdk::PIX_ERR_NOMEM);
        // Reading starts at the buffer's current position, so it is rewound to take the whole
        // page.
        buffer.SetPointer(0, nullptr, FILE_BEGIN);
        buffer.Read(data.get(), held);
        image.reset(d.ImageFromRawPage(data.get(), held, &b));
        buffer.bJpegPage = false;
    } else if (buffer.GetSize() == 0) {
        // Nothing was read for this side: it stays without a page (a spread is then not joined)
        // rather than becoming a page of fill lines.
        WriteDriverLogF("FilterScannedPage : no data for the %s side", front ? "front" : "back");
        return nullptr;
    } else {
        image.reset(vlm::filter::CreateImageInfoFromPage(buffer, b, d));
    }
    if (!image) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    return image;
}

}  // namespace

// Turns the bytes of one side's buffer into a filtered image in the same buffer's pPage. It first
// builds a parameter block, for a re-read or for the kept page, then corrects the side bit and the
// rotation, and runs the page filter last. A null buffer means that the method picks one from the
// mode and the current side.
void SDKDriverC::FilterScannedPage(std::int32_t mode, const vlm::DefaultParamBlock* reread,
                                   PageImageBufferC* buffer, vlm::filter::CFilterParams* list,
                                   bool final) {
    const bool reverse = TagLong(*this, tags::TagId::ReverseScanType) != 0;
    // This is the side the filter is told, after reversal, while the buffer below is chosen by the
    // unreversed side. With the front current and ReverseScanType on, the front buffer is filtered
    // as a back.
    const bool front = pM->m_bVlm_Front != reverse;
    SetPageReadSides(false, front);
    vlm::filter::CFltParam page;
    vlm::filter::FLTPARAM& b = page.block;
    if (mode == kReRead && reread) {
        MakeForwardTags(b, true, Requested(*reread, kRequestXResolution), false, 0, 0);
        DescribeReReadPage(b, *reread, final);
        // A re-read was stored under the opposite side by ReceiveKeptPages, hence the negation;
        // the kept-page branch takes the current side's own buffer.
        if (!buffer) buffer = SideBuffer(!pM->m_bVlm_Front);
    } else {
        MakeForwardTags(b, true, 0, false, 0, 0);
        if (!buffer) buffer = SideBuffer(pM->m_bVlm_Front);
        DescribeKeptPage(*this, b, buffer, front);
    }
    // The sides of a spread are turned together once they are joined, not each on its own.
    if (TagLong(*this, tags::TagId::TagSpreadSize) != 0) b.ImageRotateAngle = 0;
    // The bit is written both ways so that the block agrees with the reversed side whatever it
    // held before.
    if (front)
        b.ScannerState |= vlm::filter::kStateFront;
    else
        b.ScannerState &= ~std::uint32_t{vlm::filter::kStateFront};
    // Checked only here because the steps above accept a null buffer; from the next lines on it is
    // dereferenced.
    if (!buffer) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    // The scope holds a pointer to the block, so it has to be declared after it and stay alive
    // until PageFilterProcess has returned.
    vlm::filter::FilterPassScope pass(*this, &b);
    std::unique_ptr<vlm::CImageInfo> image = ReadBufferedPage(*this, *buffer, b, front);
    if (!image) return;
    // The filter takes over the image, and the buffer becomes the owner of the result. The old
    // page is dropped only after the filter has returned.
    vlm::CImageInfo* result = PageFilterProcess(image.release(), &b, 0, list);
    buffer->DeletePage();
    buffer->pPage = result;
    buffer->bImageFilterDone = true;
    // The page is delivered from pPage: the read moves it into the byte store.
    buffer->bImageInPage = result != nullptr;
    WriteDebugImage(result, "AfterFilterImage.bmp");
}

// No buffer is passed on, so each pass selects its own. With a null request that is the buffer of
// the side just set, front first and then back.
void SDKDriverC::FilterBothSides(std::int32_t mode, const vlm::DefaultParamBlock* reread) {
    SideScope side(*pM);
    for (const bool front : {true, false}) {
        pM->m_bVlm_Front = front;
        FilterScannedPage(mode, reread, nullptr, nullptr, false);
    }
    if (pM->m_pPageFrontImageBuffer)
        WriteDebugImage(pM->m_pPageFrontImageBuffer->pPage, "BothImageFilterFront.bmp");
    if (pM->m_pPageBackImageBuffer)
        WriteDebugImage(pM->m_pPageBackImageBuffer->pPage, "BothImageFilterBack.bmp");
}

void SDKDriverC::JoinFrontAndBack(std::int32_t) {
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    // A spread needs both images. If one side delivered nothing, the other stays a page of its own
    // and m_bFrontJoined stays false; if the join was already made, a second call changes nothing.
    if (!front || !back || !front->pPage || !back->pPage || pM->m_bFrontJoined) return;
    vlm::CImageInfo* left = front->pPage;
    vlm::CImageInfo* right = back->pPage;
    // Both pointers are cleared before the call so that neither buffer still refers to an image
    // that the join may already have consumed when it throws.
    front->pPage = back->pPage = nullptr;  // the join takes both images
    try {
        front->pPage = PutImageOnSide(left, right, 1, TagLong(*this, tags::TagId::BackgroundColor));
    } catch (int) {
        DataErase(0, true, true);
        throw;
    }
    // Set only after a successful join. SpreadSizeProc clears it at the start of the next sheet,
    // without which the next pair would never be joined.
    pM->m_bFrontJoined = true;
    front->bImageInPage = true;
    DataErase(0, false, true);
}

// Works out the page size in pixels, rebuilds the block around it and filters the buffer. With
// deviceWidth the block spans the device's whole window and the detected page is a rectangle
// inside it; without it the block is exactly the page. The block comes by value, so the
// assignments to its fields do not reach the buffer's FilterParam.
void SDKDriverC::FilterKeptPageAt(vlm::filter::CFltParam block, PageImageBufferC* buffer,
                                  bool deviceWidth) {
    if (!buffer) return;
    vlm::filter::FLTPARAM& b = block.block;
    const std::int32_t xdpi = TagRat(*this, tags::TagId::XResolution).ToLong();
    const std::int32_t ydpi = TagRat(*this, tags::TagId::YResolution).ToLong();
    // After a quarter turn width and length change places: an area 8.5 inches wide and 11 long at
    // 300 dpi gives w = 3300 and l = 2550.
    const bool turned = pM->m_lLastRotation == 90 || pM->m_lLastRotation == 270;
    const DetectedArea& current = pM->CurrentDetectedArea;
    const DetectedArea& frontArea = pM->m_SpreadDetectedArea[0];
    std::int32_t w = 0, l = 0;
    if (turned) {
        // In re-sampling both sides of a turned sheet take the front's area, so that the two
        // halves come out the same size.
        const DetectedArea& area = pM->m_ReSamplingSwitch.on ? frontArea : current;
        w = Pixels(area.length, xdpi);
        l = Pixels(area.width, xdpi);
    } else if (deviceWidth) {
        w = Pixels(current.width, xdpi);
        l = Pixels(current.length, xdpi);
    } else {
        // The hard page size is counted in units of the basic resolution: 10200 units at 1200
        // become 10200 * 300 / 1200 = 2550 pixels at 300 dpi. The lower bound of 1 keeps a
        // resolution of 0 from dividing by zero.
        const std::int32_t basic = std::max<std::int32_t>(pM->m_wBasicResolution, 1);
        w = static_cast<std::int32_t>(static_cast<std::int64_t>(pM->m_lHardPageWidth) * xdpi /
                                      basic);
        l = static_cast<std::int32_t>(static_cast<std::int64_t>(pM->m_lHardPageLength) * ydpi /
                                      basic);
    }
    SetPageReadSides(false, pM->m_bVlm_Front);
    // The block is refilled here, so every override has to come after this call.
    MakeForwardTags(b, true, 0, false, 0, 0);
    if (TagLong(*this, tags::TagId::VlmDeskew) != 0)
        b.ScannerState |= vlm::filter::kStateAutoSize;
    else
        b.ScannerState &= ~std::uint32_t{vlm::filter::kStateAutoSize};
    b.ImageRotateAngle = 0;
    std::int32_t width = w;
    if (deviceWidth) {
        b.XPosition = b.AbsoluteXPosition = Pixels(current.x, xdpi);
        // The detected top is moved down by ydpi * 100 / 254 lines, which is 118 at 300 dpi, or
        // one centimetre. Multiplying before dividing keeps the integer result from losing more
        // than the last fraction.
        b.YPosition = b.AbsoluteYPosition = ydpi * 100 / 254 + Pixels(current.y, ydpi);
        b.AddScaleWidth = w;
        b.AddScaleLength = l;
        const InquiryInfo& caps = *Inquiry();
        const std::int32_t basicX = std::max<std::int32_t>(caps.basicXResolution, 1);
        // The lines are as wide as the device window, not as the page. The detected size is kept
        // in AddScaleWidth and AddScaleLength, and the position fields say where it lies.
        width =
            static_cast<std::int32_t>(static_cast<std::int64_t>(caps.windowWidth) * xdpi / basicX);
        b.ImageSensorValidWidth = b.TrueWidth = b.ScanPageWidth = b.Width = width;
        // The side's page length is counted from the detected top, so the lines above it are added
        // to cover the whole read.
        const std::int32_t lines =
            b.YPosition + pM->m_PageGeometry[pM->m_bVlm_Front ? 0 : 1].length;
        b.Length = b.TrueLength = b.ScanPageLength = lines;
    } else {
        b.XPosition = b.AbsoluteXPosition = b.YPosition = b.AbsoluteYPosition = 0;
        b.ImageSensorValidWidth = b.TrueWidth = b.ScanPageWidth = b.Width = b.AddScaleWidth = w;
        b.Length = b.TrueLength = b.ScanPageLength = b.AddScaleLength = l;
    }
    // Uses the final width, which is the window's or the page's depending on the mode, and the
    // depth that MakeForwardTags put into the block.
    b.TransferWidthSync = LineBytes(width, b.BitsPerSample, b.SamplesPerPixel);
    FilterProcessPage(buffer, &block, false);
    WriteDebugImage(buffer->pPage, deviceWidth ? "ImageFilter2.bmp" : "ImageFilter3.bmp");
    buffer->bImageFilterDone = true;
}

// For a side whose page was detected within full-width lines; origin and size come from
// CurrentDetectedArea.
void SDKDriverC::FilterPageAtDeviceWidth(vlm::filter::CFltParam block, PageImageBufferC* buffer) {
    FilterKeptPageAt(block, buffer, true);
}

// For a side that was read at the page area itself, so that the image starts at 0, 0.
void SDKDriverC::FilterPageAtScanArea(vlm::filter::CFltParam block, PageImageBufferC* buffer) {
    FilterKeptPageAt(block, buffer, false);
}

// The order matters: the size is detected on the received page, and the filter comes last because
// it takes origin and size from CurrentDetectedArea. The current side is left switched;
// SpreadSizeProc restores it.
void SDKDriverC::SpreadSideWithAutoSize(bool front, std::int32_t code,
                                        vlm::filter::CFilterParams* list) {
    pM->m_bVlm_Front = front;
    const std::int32_t window = TagLong(*this, tags::TagId::Window);
    const std::int32_t xdpi = TagRat(*this, tags::TagId::XResolution).ToLong();
    const std::int32_t ydpi = TagRat(*this, tags::TagId::YResolution).ToLong();
    (void)code;
    ReceiveSide(front);
    SizeDetect(list, xdpi, ydpi);
    RestoreScanArea(window, list, xdpi, ydpi);
    if (PageImageBufferC* buffer = SideBuffer(front))
        FilterPageAtDeviceWidth(buffer->FilterParam, buffer);
}

// Runs a spread from the read to the turned image: both sides are received and filtered, joined
// into the front buffer, and the joined image is turned if an angle asks for it. The sides must be
// filtered before the join, since the join works on their pPage images.
void SDKDriverC::SpreadSizeProc(std::int32_t code, vlm::filter::CFilterParams* list, bool keep) {
    // Unless keep is set, the method owns the list and frees it on every way out, including the
    // early return below and any throw. A caller that passes keep as false must not use the list
    // afterwards.
    std::unique_ptr<vlm::filter::CFilterParams> owned(keep ? nullptr : list);
    if (TagLong(*this, tags::TagId::TagSpreadSize) == 0) return;
    SideScope side(*pM);
    ReScanDirectionNotice(0);
    pM->m_bFrontJoined = false;
    if (TagLong(*this, tags::TagId::TagAutoSize) != 0) {
        if (pM->m_ReSamplingSwitch.on) {
            SpreadResampledWithAutoSize(list);
        } else {
            SpreadSideWithAutoSize(true, code, list);
            SpreadSideWithAutoSize(false, code, list);
        }
    } else {
        ReceiveKeptPages(code, nullptr, list);
        FilterBothSides(code, nullptr);
    }
    JoinFrontAndBack(code);
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    if (front) WriteDebugImage(front->pPage, "SpreadSize222.bmp");
    // The joined image lies in the front buffer and turns as the front does.
    pM->m_bVlm_Front = true;
    std::int32_t angle = 0;
    if (TagLong(*this, tags::TagId::RecognizeDirection) != 0)
        GetRotationAngle(&angle, true);
    else
        angle = TagLong(*this, tags::TagId::VlmScanOrientation) * 90 - 90;
    // The angle only decides whether to turn. TurnJoinedPage is not given it and uses the rotation
    // that MakeForwardTags puts into its block.
    if (angle != 0 && front && front->pPage) TurnJoinedPage(*front);
    if (!pM->m_bScanBatchFinish) CheckPanelStopKey(code);
    if (owned)
        WriteDriverLogF("delete pFilterParams 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(owned.get())));
}

// Reads and filters both sides from the kept sheet, each at its own detected area.
// CurrentDetectedArea is exchanged per side because the steps called here work on it, and the
// local guard puts the caller's area back even on a throw.
void SDKDriverC::SpreadResampledWithAutoSize(vlm::filter::CFilterParams* list) {
    const DetectedArea saved = pM->CurrentDetectedArea;
    struct Restore {
        DriverMembersC& m;
        DetectedArea area;
        ~Restore() { m.CurrentDetectedArea = area; }
    } restore{*pM, saved};
    const std::int32_t window = TagLong(*this, tags::TagId::Window);
    const std::int32_t xdpi = TagRat(*this, tags::TagId::XResolution).ToLong();
    const std::int32_t ydpi = TagRat(*this, tags::TagId::YResolution).ToLong();
    pM->m_bVlm_Front = true;
    // The front's area has to be in place before the re-scan is set up. Without a valid one, the
    // caller's current area stays in use.
    if (pM->m_SpreadDetectedArea[0].bValid) pM->CurrentDetectedArea = pM->m_SpreadDetectedArea[0];
    ReScanConditionSetup(nullptr, 0, 0, -1, 0);
    // Detection runs only for a side whose size has not been noted yet.
    if (!pM->m_SideScanArea[0].bSizeNotice) {
        SizeDetect(list, xdpi, ydpi);
        RestoreScanArea(window, list, xdpi, ydpi);
    }
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    if (front && !front->HoldsPage()) ImageDataReceive(nullptr, list, front, xdpi, false);
    if (front) FilterPageAtScanArea(front->FilterParam, front);
    pM->m_bVlm_Front = false;
    // An undetected back must not inherit the area just used for the front, so the area is
    // cleared.
    if (pM->m_SpreadDetectedArea[1].bValid)
        pM->CurrentDetectedArea = pM->m_SpreadDetectedArea[1];
    else
        pM->CurrentDetectedArea.Clear();
    ReScanConditionSetup(nullptr, 0, 0, -1, 0);
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (back && !back->HoldsPage()) ImageDataReceive(nullptr, list, back, xdpi, false);
    if (!pM->m_SideScanArea[1].bSizeNotice) {
        SizeDetect(list, xdpi, ydpi);
        RestoreScanArea(window, list, xdpi, ydpi);
    }
    // A back without a valid spread area is cut from full-width lines. One with a valid area was
    // read at that area and is filtered like the front, starting from the front's parameters.
    if (back && back->HoldsPage()) {
        if (!pM->m_SpreadDetectedArea[1].bValid)
            FilterPageAtDeviceWidth(back->FilterParam, back);
        else if (front)
            FilterPageAtScanArea(front->FilterParam, back);
    }
}

// Filters the joined image as one front page so that the rotation applies to the whole spread. The
// block takes its measurements from the image itself, because neither side's scan area describes
// it any longer.
void SDKDriverC::TurnJoinedPage(PageImageBufferC& front) {
    vlm::CImageInfo* joined = front.pPage;
    vlm::filter::CFltParam page;
    vlm::filter::FLTPARAM& b = page.block;
    SetPageReadSides(false, true);
    MakeForwardTags(b, true, 0, false, 0, 0);
    b.Width = b.TrueWidth = b.ScanPageWidth = b.AddScaleWidth = joined->Width();
    b.Length = b.TrueLength = b.ScanPageLength = b.AddScaleLength = joined->Height();
    b.TransferWidthSync = joined->Sync();
    b.XPosition = b.YPosition = b.AbsoluteXPosition = b.AbsoluteYPosition = 0;
    // Hole removal, deskew, automatic size and cropping are switched off, so that the steps treat
    // the joined image as complete and do not look for a single page inside it.
    b.ScannerState2 &= ~std::uint32_t{vlm::filter::kState2DeleteHole};
    b.ScannerState |= vlm::filter::kStateFront;
    b.ScannerState &= ~std::uint32_t{vlm::filter::kStateDeskew | vlm::filter::kStateAutoSize};
    b.CropDetect = 0;
    vlm::filter::FilterPassScope pass(*this, &b);
    front.pPage = nullptr;  // the steps own the image from here
    vlm::CImageInfo* image = FilterImageInfo(joined, &b, &pM->m_ShadingData);
    if (!image) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    // FilterImageInfo may hand back a different image than it was given, so its result is what
    // goes on. If a step throws, the front buffer is left with a null page, not a pointer to a
    // consumed image.
    front.pPage = PageFilterProcess(image, &b, 0, nullptr);
    front.bImageFilterDone = true;
    front.bImageInPage = front.pPage != nullptr;
    WriteDebugImage(front.pPage, "SpreadSize.bmp");
}

// Reads the kept sheet once more for the hole filter and filters it into the opposite side's
// buffer; with two-image binarization the page-resolution image follows into the current side's
// own buffer. It does nothing without a record, without hole removal, or when blank skip is on in
// mode 1.
void SDKDriverC::ReScanDeleteHole(vlm::DefaultParamBlock* record,
                                  vlm::filter::CFilterParams* list) {
    if (!record || TagLong(*this, tags::TagId::TagDeleteHole) == 0) return;
    if (TagLong(*this, tags::TagId::TagBlankSkipMode) == 1 &&
        TagLong(*this, tags::TagId::TagBlankSkip) != 0)
        return;
    SideScope side(*pM);
    WriteDriverLog("ReScanDeleteHole Proc Start");
    // The sheet is read again at the hole filter's resolutions, bilevel where it asks for no
    // depth.
    vlm::DefaultParamBlock reread{};
    // A depth of -1 means none was given, and both values are then set to 1. Otherwise bits and
    // samples are taken over as a pair.
    const bool noBits = record->At(kRequestBitsPerSample) == -1;
    reread.At(kRequestBitsPerSample) = noBits ? 1 : record->At(kRequestBitsPerSample);
    reread.At(kRequestSamplesPerPixel) = noBits ? 1 : record->At(kRequestSamplesPerPixel);
    reread.At(kRequestXResolution) = record->At(kRequestXResolution);
    reread.At(kRequestYResolution) = record->At(kRequestYResolution);
    reread.At(kRequestBrightness) = kMidLevel;
    reread.At(kRequestContrast) = kMidLevel;
    // A 0 means that the sheet was not re-read under re-sampling, so there is no image at the hole
    // filter's resolution to go on with.
    if (!ReceiveKeptPages(kReRead, &reread, list)) return;
    FilterScannedPage(kReRead, record, SideBuffer(!pM->m_bVlm_Front), list, true);
    WriteDebugImage(SideBuffer(!pM->m_bVlm_Front)->pPage, "DeleteHoleAppBack.bmp");
    if (IsTwoImageBinarization()) {
        // With the front current at the start, the first image lies in the back buffer. After this
        // flip the negated side names the front buffer, where ReceiveKeptPages put the second
        // image.
        pM->m_bVlm_Front = !pM->m_bVlm_Front;
        // This writes into the caller's record, which keeps the page's resolution after the
        // return. The first filter pass needs the old values, so it has to come before.
        record->At(kRequestXResolution) = TagRat(*this, tags::TagId::XResolution).ToLong();
        record->At(kRequestYResolution) = TagRat(*this, tags::TagId::YResolution).ToLong();
        FilterScannedPage(kReRead, record, SideBuffer(!pM->m_bVlm_Front), list, false);
        WriteDebugImage(SideBuffer(!pM->m_bVlm_Front)->pPage, "DeleteHoleAppFront.bmp");
    }
}

// Builds a new parameter set for hole removal, lets the scan find its heaviest requirement and
// starts the multi-scan with it. The set is handed to the caller through the reference.
void SDKDriverC::DeleteHoleProc(vlm::filter::CFilterParams*& list) {
    auto sets = std::make_unique<vlm::filter::CFilterParams>();
    vlm::filter::CFltParam page;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    MakeForwardTags(page.block, true, 0, false, 0, 0);
    // The deskew copy of the block is ours; hole removal needs only the page's resolutions.
    std::unique_ptr<vlm::filter::DeskewInfo> deskew(page.block.lpDeskewInfo);
    page.block.lpDeskewInfo = nullptr;
    vlm::filter::PrepareDeleteHole(page, sets.get(), nullptr);
    HEAVYIMAGEINFO heaviest{};
    GetHeavistImageMulti(heaviest);
    ImageRequirement requirement;
    requirement = ImageRequirement{0, 0, 0, 0, 0, 0, 0, 0, 0};
    // From here the caller owns the set, also when one of the two calls below throws. Whatever the
    // reference held before is overwritten, not freed.
    list = sets.release();
    GetHeavistImageScan(heaviest, list, requirement);
    MultiScanMain(list, false);
}

// For each hole-removal record the sheet is read and filtered into temporary buffers, and the
// images are stored in the list. Only then is the kept page of the requested side filtered, with
// the list that now carries them.
void SDKDriverC::SpreadSizeAndDeleteHole(std::int32_t, std::int32_t,
                                         vlm::filter::CFilterParams* list, bool front) {
    if (!list) return;
    SideScope side(*pM);
    if (PageImageBufferC* buffer = pM->m_pPageFrontImageBuffer)
        buffer->SetMemoryLimit(BufferLimitBytes(PixProfileC::GetPixProfileInt(
            GetModuleBaseName().c_str(), "BufferSize", kSpreadBufferMegabytes)));
    const bool reverse = TagLong(*this, tags::TagId::ReverseScanType) != 0;
    const ImageRequirement* was = pM->m_pCurrentRequirement;
    struct Restore {
        DriverMembersC& m;
        const ImageRequirement* requirement;
        ~Restore() { m.m_pCurrentRequirement = requirement; }
    } restore{*pM, was};
    for (int i = 0; i < list->GetCount(); ++i) {
        if (!list->HasKeyAt(i, kDeleteHoleKey)) continue;
        vlm::DefaultParamBlock* record = list->GetAt(i);
        if (!record) continue;
        const ImageRequirement requirement = RequirementOf(*record);
        pM->m_pCurrentRequirement = &requirement;
        PageImageBufferC positive;
        if (IsTwoImageBinarization()) {
            ImageRequirement page = requirement;
            page.lXResolution = TagRat(*this, tags::TagId::XResolution).ToLong();
            page.lYResolution = TagRat(*this, tags::TagId::YResolution).ToLong();
            ReadKeptSheet(page, positive, list);
            // The changed resolutions go into a copy, so the list's record still has the hole
            // filter's own values for the second pass.
            vlm::DefaultParamBlock block = *record;
            block.At(kRequestXResolution) = page.lXResolution;
            block.At(kRequestYResolution) = page.lYResolution;
            FilterScannedPage(kReRead, &block, &positive, list, false);
        }
        // The buffer is passed explicitly to the read and to the filter, so the kept page in the
        // side buffers is not overwritten.
        PageImageBufferC negative;
        ReadKeptSheet(requirement, negative, list);
        FilterScannedPage(kReRead, record, &negative, list, true);
        WriteDebugImage(positive.pPage, "DeleteHoleImagePositive.bmp");
        WriteDebugImage(negative.pPage, "DeleteHoleImageNegative.bmp");
        // The set keeps the low-resolution reference on the side it was read for.
        vlm::CImageInfo* reference = std::exchange(negative.pPage, nullptr);
        // Both pointers are taken out of the temporary buffers because the set now holds the
        // images. The page-resolution image is null unless two-image binarization is on.
        vlm::CImageInfo* same = std::exchange(positive.pPage, nullptr);
        // Reversal swaps the two places: for the front, the reference comes first normally and
        // second when ReverseScanType is on.
        if (front != reverse)
            list->SetPagesAt(i, reference, same);
        else
            list->SetPagesAt(i, same, reference);
    }
    pM->m_bVlm_Front = front;
    FilterScannedPage(kKeptPagesMode, nullptr, nullptr, list, false);
    WriteDebugImage(SideBuffer(front) ? SideBuffer(front)->pPage : nullptr,
                    front ? "SpreadSizeANDDeleteHoleFront.bmp" : "SpreadSizeANDDeleteHoleBack.bmp");
}

// Reads the sheet once more into the caller's buffer. PIX_ERR_ENDZONE counts as the normal end of
// the read and what has arrived is kept; any other code is traced and passed on.
void SDKDriverC::ReadKeptSheet(const ImageRequirement& requirement, PageImageBufferC& buffer,
                               vlm::filter::CFilterParams* list) {
    ReScanConditionSetup(&requirement, 0, 0, -1, 0);
    try {
        ImageDataReceive(&requirement, list, &buffer, requirement.lXResolution, false);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) {
            TraceThrow("SpreadSizeProc.cpp", __LINE__, code);
            throw;
        }
    }
}

// Re-reads the current side into a temporary buffer, filters it with hole removal switched on and
// replaces the page in that side's own buffer. As in ReadKeptSheet, PIX_ERR_ENDZONE ends the read
// without an error.
void SDKDriverC::ReadAndFilterKeptPage(vlm::filter::CFilterParams* list) {
    SideScope side(*pM);
    // A limit of one byte sends the re-read straight to the buffer's file.
    PageImageBufferC kept;
    kept.SetMemoryLimit(1);
    AllReset(0, 256);
    ReScanConditionSetup(nullptr, 0, 0, -1, 0);
    try {
        ImageDataReceive(nullptr, list, &kept, 0, false);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) {
            WriteDriverLogF(
                "DeleteHole.cpp(32) : lpScanDataPointer->Write throw %d (LastError = %d)", code,
                static_cast<int>(::GetLastError()));
            throw;
        }
    }
    vlm::filter::CFltParam page;
    vlm::filter::FLTPARAM& b = page.block;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    MakeForwardTags(b, true, 0, false, 0, 0);
    vlm::CImageInfo* result = nullptr;
    {
        // The inner block ends the filter pass before the deskew data is deleted, because the pass
        // refers to the same parameter block.
        vlm::filter::FilterPassScope pass(*this, &b);
        std::unique_ptr<vlm::CImageInfo> image(
            vlm::filter::CreateImageInfoFromPage(kept, b, *this));
        if (!image) MODEL_THROW(sdk::PIX_ERR_NOMEM);
        b.ScannerState2 |= vlm::filter::kState2DeleteHole;
        result = PageFilterProcess(image.release(), &b, 0, list);
    }
    delete std::exchange(b.lpDeskewInfo, nullptr);  // the buffer keeps the block without it
    PageImageBufferC* buffer = SideBuffer(pM->m_bVlm_Front);
    if (!buffer) {
        // The result is a raw pointer that no buffer has taken yet, so it must be freed by hand
        // before the throw.
        delete result;
        MODEL_THROW(sdk::PIX_ERR_NOMEM);
    }
    buffer->DeletePage();
    buffer->pPage = result;
    buffer->bPageReady = true;
    buffer->bImageFilterDone = true;
    buffer->bImageInPage = result != nullptr;
    buffer->FilterParam = page;
}

// Says whether the device's own blank skip can stand in for the driver's. It requires re-sampling,
// no more than one image set per side, and none of the settings tested below.
bool SDKDriverC::CanUseDeviceBlankSkip(const vlm::filter::CFilterParams* list) {
    if (!pM->m_ReSamplingSwitch.on) return false;
    // Counts the sets, leaving out one each for hole removal and automatic size. A duplex sheet
    // with just those two in the list and one window per side gives 2 - 1 - 1 + 1 + 1 = 2, which
    // fits two sides; a simplex page with one other set gives 1 + 1 = 2 and is refused.
    std::int32_t sets = list ? list->GetCount() : 0;
    if (TagLong(*this, tags::TagId::TagDeleteHole) != 0) --sets;
    // The cast is there only to call HasKey through a const pointer.
    if (list && const_cast<vlm::filter::CFilterParams*>(list)->HasKey(kAutoSizeKey)) --sets;
    sets += TagLong(*this, tags::TagId::WindowCountFront);
    if (pM->m_bDuplexPage) sets += TagLong(*this, tags::TagId::WindowCountBack);
    const std::int32_t sides = pM->m_bDuplexPage ? 2 : 1;
    if (sets > sides) return false;
    if (TagLong(*this, tags::TagId::RecognizeDirection) != 0) return false;
    if (sdk::SDKTagBaseC* colour = FindTagByID(tags::RowOf(tags::TagId::FilterEnhancedColor).id);
        colour && colour->IsEnabled() && colour->GetLong(0) != 0)
        return false;
    if (TagLong(*this, tags::TagId::TagPreScan) != 0) return false;
    const bool readPage = (TagLong(*this, tags::TagId::TagReadPage) & 0x4) != 0;
    // CanSkipReSampling is asked only when automatic size or bit 0x4 of TagReadPage is on; without
    // either, this test does not refuse.
    if ((TagLong(*this, tags::TagId::TagAutoSize) != 0 || readPage) && !CanSkipReSampling()) {
        if (readPage) WriteDriverLog("BlankSkip On");
        return false;
    }
    // The two sides' settings are compared only for ScanType 4; for other types a difference does
    // not matter here.
    if (TagLong(*this, tags::TagId::ScanType) == 4 && SidesDifferInSettings()) return false;
    return true;
}

}  // namespace model
