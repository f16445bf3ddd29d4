// The notices that read the kept page again for one detector each: the page size, the blank test,
// the text direction and the colour check; and the receive of a pass's image.

#include <algorithm>

#include "../scan/ScanSupport.h"
#include "CFilter/Detectors.h"
#include "model/PageImageBuffer.h"

namespace model {

using scan::Long;
using scan::On;

namespace {

// What each detector asks of its pass: bits, samples, X and Y resolution.
constexpr ImageRequirement kSizeRequirement{1, 1, 100, 100, -1, -1, -1, -1, -1};
constexpr ImageRequirement kBlankRequirement{1, 1, 100, 100, -1, -1, -1, -1, -1};
constexpr ImageRequirement kDirectionRequirement{1, 1, 300, 300, -1, -1, -1, -1, -1};
constexpr ImageRequirement kDefaultRequirement{-1, -1, -1, -1, -1, -1, -1, -1, -1};

/// A resolution of the forward tags as whole dots per inch; 0 for an empty one.
int WholeDpi(const vlm::filter::FltRational& value) {
    // Integer division drops the fraction, so 601/2 gives 300. The zero check keeps an unset
    // rational from dividing by zero.
    return value.denominator != 0 ? value.numerator / value.denominator : 0;
}

constexpr std::uint32_t kDeskewFeature = 0x8;
// At the direction pass's 300 lines per inch this is a little over 33 inches of page.
constexpr int kMaxDirectionLines = 10000;

/// The angle code of a recognised direction: 0, 90, 180 and 270 degrees are 1 to 4.
std::int32_t AngleCode(std::int32_t degrees) {
    switch (degrees) {
    case 90:
        return 2;
    case 180:
        return 3;
    case 270:
        return 4;
    // 0 degrees lands here, as does every value other than the three above, so the code is always
    // within 1 to 4.
    default:
        return 1;
    }
}

}  // namespace

// The answer becomes the withSize argument of the blank, direction and colour passes. It changes
// as those passes leave results: once a side's area has bSizeNotice set, only an open text
// direction can still make it true.
bool SDKDriverC::ReSamplingWithSize() {
    const bool sizePending = On(m_pTags->m_TagAutoSize) && !CurrentSideArea().bSizeNotice &&
                             !GetReSamplingAutoSizeOnly(0);
    // This tests bRecognised and not bDone, so a page whose recognition was tried and failed still
    // counts as pending here.
    const bool directionPending =
        On(m_pTags->m_RecognizeDirection) && !pM->m_TextDirection.bRecognised;
    return sizePending || directionPending;
}

// True means that the code belongs to a notice here, not that a pass was read: each notice may
// still return early on its own conditions. False leaves the code to the caller, either because
// re-sampling is undecided or off, or because the code is none of these four.
bool SDKDriverC::ReScanDispatch(vlm::filter::CFilterParams* list, std::int32_t code, bool flag) {
    const ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    if (!(resampling.decided && resampling.on)) return false;
    switch (code) {
    case scan::kSizeNotice:
        ReScanSizeNotice(list, flag);
        return true;
    case scan::kCode400Notice:
        ReScanCode400Notice(list);
        return true;
    case scan::kBlankSkipNotice:
        ReScanBlankSkipCodeNotice(list);
        return true;
    case scan::kCode800Notice:
        ReScanCode800Notice();
        return true;
    default:
        return false;
    }
}

// The values come from PassRequirement, the same resolution of the requirement that
// ReScanConditionSetup sends to the device, so the lines are cut to what was asked for. Only the X
// resolution is carried.
SDKDriverC::PassImage SDKDriverC::PassImageOf(const ImageRequirement* requirement) {
    if (!requirement) return {};
    const ImageRequirement pass = scan::PassRequirement(requirement);
    return {pass.lXResolution, pass.lSamplesPerPixel, pass.lBitsPerSample};
}

// Sets up and starts one pass, then reads its image into page. The caller follows with the forward
// tags and the filter step, which work on what was received here.
void SDKDriverC::ReceiveNoticeImage(const ImageRequirement* requirement, PageImageBufferC* page,
                                    vlm::filter::CFilterParams* list, bool withSize, bool second) {
    // With conditionsOnly false this also starts the pass; during a scan that means RESCAN for the
    // current side. It stands outside the try block, so any code it throws reaches the caller,
    // PIX_ERR_ENDZONE included.
    ReScanConditionSetup(requirement, 0, nullptr, -1, false);
    page->SetMemoryLimit(MultiScanBufferLimit());
    // The lines are cut as the pass sends them, not as the page's own settings would.
    const PassImage pass = PassImageOf(requirement);
    // ImageDataReceiveSide already absorbs PIX_ERR_ENDZONE from the read itself; this covers the
    // size detection that ImageDataReceive may run afterwards.
    try {
        ImageDataReceive(requirement, list, page, pass.resolution, withSize, second, pass.samples,
                         pass.bits);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) throw;
    }
}

// Needs the image of ReceiveNoticeImage and the same withSize value, so that the tags describe the
// image as it was read.
void SDKDriverC::NoticeForwardTags(PageImageBufferC* page, const PassImage& pass, bool withSize,
                                   bool clearDeskew) {
    pM->m_lImageReceived = 1;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    vlm::filter::FLTPARAM& block = *page->FilterParam.operator->();
    // The block describes the pass's image, which the filter step then reads.
    MakeForwardTags(block, withSize, pass.resolution, true, pass.samples, pass.bits);
    // The bit can only be cleared once MakeForwardTags has filled the block, and it must be gone
    // before ReScanNotice gets the block. The direction pass asks for this, the blank pass does
    // not.
    if (clearDeskew) block.ScannerState &= ~kDeskewFeature;
    ReScanNotice(&page->FilterParam, pass.resolution);
}

// Unlike the blank and direction notices, this one reads into the side's own page buffer. The
// image serves the detection only, so the side is erased on success, on PIX_ERR_ENDZONE and on
// failure alike. A side whose area already has bSizeNotice is left alone.
void SDKDriverC::ReScanSizeNotice(vlm::filter::CFilterParams* list, bool flag) {
    if (!On(m_pTags->m_TagAutoSize)) {
        WriteDriverLog("ReScan SizeNotice Not AutoSize");
        return;
    }
    if (!IsSizeNoticeCapable()) return;
    SideScanArea& area = CurrentSideArea();
    if (area.bSizeNotice) {
        WriteDriverLog("ReScanSizeNotice skip (lpScanArea->bSizeNotice)");
        return;
    }
    WriteDriverLog("ReScanSizeNotice START");
    // Held in a local so that the erase at the end is for the side this pass began with.
    const bool front = pM->m_bVlm_Front;
    PageImageBufferC* page = front ? pM->m_pPageFrontImageBuffer : pM->m_pPageBackImageBuffer;
    if (!page) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    const ImageRequirement* requirement = &kSizeRequirement;
    // Method 2 drops the 100 dpi request: flag chooses between a requirement with every field at
    // -1 and no requirement at all. PassRequirement turns either into the values of the pass.
    if (Long(m_pTags->m_TagAutoSizeMedthod) == 2)
        requirement = flag ? &kDefaultRequirement : nullptr;
    pM->m_pCurrentRequirement = requirement;
    try {
        ReScanConditionSetup(requirement, 0, nullptr, -1, false);
        // The buffer is emptied only after the set-up, because SelectModesOnce looks at the
        // current side's buffer to tell whether a page is held.
        page->Clear();
        page->SetMemoryLimit(MultiScanBufferLimit());
        try {
            ImageDataReceive(requirement, list, page, 0, false, false, 0, 0);
        } catch (int code) {
            if (code != sdk::PIX_ERR_ENDZONE) throw;
        }
        SizeNoticeDetect(list, requirement, page, flag);
    } catch (int code) {
        // PIX_ERR_ENDZONE is not a failure here and falls through to the common erase below; other
        // codes erase first and then go on to the caller.
        if (code != sdk::PIX_ERR_ENDZONE) {
            DataErase(0, front, !front);
            throw;
        }
    }
    DataErase(0, front, !front);
}

// Reads the page into a local buffer, filters it and, if the size is still open, takes the side's
// scan area from the filtered tags. Only when all of that has succeeded does the result replace
// the side's own page, so a failed pass leaves the old image in place.
void SDKDriverC::ReScanBlankSkipCodeNotice(vlm::filter::CFilterParams* list) {
    if (!scan::SkipsBlankPages(*m_pTags)) return;
    WriteDriverLog("ReScanBlankSkipCodeNotice START");
    pM->m_pCurrentRequirement = &kBlankRequirement;
    // Worked out once before the read, since size detection during the receive can set bSizeNotice
    // and change the answer; the read and the tags must use the same value.
    const bool withSize = ReSamplingWithSize();
    PageImageBufferC received;
    try {
        ReceiveNoticeImage(&kBlankRequirement, &received, list, withSize, false);
        NoticeForwardTags(&received, PassImageOf(&kBlankRequirement), withSize, false);
        // The delivered size is taken before FilterProcessPage works on the same tag block. It is
        // the limit to which the widened area is cut.
        const std::int32_t deliveredWidth = received.FilterParam->Width;
        const std::int32_t deliveredLength = received.FilterParam->Length;
        FilterProcessPage(&received, &received.FilterParam, false);
        WriteDebugImage(received.pPage, "blankskip.bmp");
        SideScanArea& area = CurrentSideArea();
        // Asked again at this point because the receive may already have settled the size.
        if (On(m_pTags->m_TagAutoSize) && !area.bSizeNotice) {
            const vlm::filter::FLTPARAM& tags = *received.FilterParam.operator->();
            const std::int32_t dpi = kBlankRequirement.lXResolution;
            DetectedPixels found{tags.XPosition, tags.YPosition, tags.TrueWidth, tags.TrueLength};
            // The margin goes from millimetres to pixels by 254 tenths of a millimetre to the
            // inch: 5 mm at 100 dpi is 5 * 10 * 100 / 254 = 19, rounded down.
            found = WidenDetectedArea(found, Long(m_pTags->m_Marginmm) * 10 * dpi / 254,
                                      deliveredWidth, deliveredLength);
            area.x = found.x, area.y = found.y;
            area.width = found.width, area.length = found.length;
            // The area is in the pass's pixels; applying it scales them to the page's.
            area.xResolution = area.yResolution = dpi;
            // From here on ReScanSizeNotice skips this side and ReSamplingWithSize no longer
            // counts its size as pending.
            area.bSizeNotice = true;
            if (Long(m_pTags->m_TagAutoSizeMedthod) == 2) area.bMethod2Area = true;
            ApplySizeNoticeArea(dpi, list);
            RestoreScanArea(Long(m_pTags->m_Window), list, 0, 0);
        }
    } catch (int) {
        // Every code is passed on, PIX_ERR_ENDZONE too, after the local image has been released.
        scan::TraceDelete("ReScanBlankSkipCodeNotice", "pPage", received.pPage);
        received.DeletePage();
        throw;
    }
    PageImageBufferC* page = CurrentPageBuffer();
    if (!page) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    page->DeletePage();
    // The image changes owner: the old one is deleted first, then the pointer moves and the local
    // one is nulled, so that received.Clear() below cannot release an image the page now holds.
    page->pPage = received.pPage;
    received.pPage = nullptr;
    *page->FilterParam.operator->() = *received.FilterParam.operator->();
    // The tag block was copied whole, so both blocks point to the same deskew record. Nulling the
    // local pointer leaves the page's block as its one holder before the local buffer is cleared.
    received.FilterParam->lpDeskewInfo = nullptr;
    page->bImageFilterDone = received.bImageFilterDone;
    received.Clear();
}

// Grows the area by margin on all four sides and cuts it to the image. With margin 19 and a 520
// pixel wide image, x 10 and width 500 become -9 and 538, then 0 and 529, and finally width 520.
SDKDriverC::DetectedPixels SDKDriverC::WidenDetectedArea(DetectedPixels area, std::int32_t margin,
                                                         std::int32_t imageWidth,
                                                         std::int32_t imageLength) {
    area.x -= margin, area.y -= margin;
    area.width += 2 * margin, area.length += 2 * margin;
    // The negative start is taken off the width before it is set to 0, which keeps the right edge
    // where it was.
    if (area.x < 0) area.width += area.x, area.x = 0;
    if (area.y < 0) area.length += area.y, area.y = 0;
    if (area.x + area.width > imageWidth) area.width = imageWidth - area.x;
    if (area.y + area.length > imageLength) area.length = imageLength - area.y;
    return area;
}

// The result can be null, so a caller must check it before use.
PageImageBufferC* SDKDriverC::CurrentPageBuffer() {
    return pM->m_bVlm_Front ? pM->m_pPageFrontImageBuffer : pM->m_pPageBackImageBuffer;
}

// Runs until bDone is set for the page. The image stays in the local buffer; what remains is the
// direction record and the angle tag.
void SDKDriverC::ReScanDirectionNotice(vlm::filter::CFilterParams* list) {
    auto& direction = pM->m_TextDirection;
    if (!On(m_pTags->m_RecognizeDirection) || direction.bDone) return;
    WriteDriverLog("ReScanDirectionNotice");
    pM->m_pCurrentRequirement = &kDirectionRequirement;
    const bool withSize = ReSamplingWithSize();
    PageImageBufferC received;
    try {
        ReceiveNoticeImage(&kDirectionRequirement, &received, list, withSize, true);
        NoticeForwardTags(&received, PassImageOf(&kDirectionRequirement), withSize, true);
        FilterProcessPage(&received, &received.FilterParam, false);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE)
            scan::TraceDelete("ReScanDirectionNotice", "pPage", received.pPage);
        received.DeletePage();
        // bDone is still false on this way out, so a later call reads the page again.
        if (code == sdk::PIX_ERR_ENDZONE) return;
        throw;
    }
    vlm::CImageInfo* image = received.pPage;
    if (!image) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    WriteDebugImage(image, "direction.bmp");
    image->SetResolution(kDirectionRequirement.lXResolution, kDirectionRequirement.lYResolution);
    if (image->Height() > kMaxDirectionLines) image->SetHeight(kMaxDirectionLines);
    vlm::CRecognizeDirection recognizer;
    std::int32_t degrees = 0;
    int result = -1;
    // The first try uses the full width, the second half of it, for example 2480 and then 1240
    // pixels. A result of 0 means success and ends the loop. The width check keeps a one pixel
    // wide image from being set to width 0.
    for (int attempt = 0; attempt < 2 && result != 0; ++attempt) {
        if (attempt > 0 && image->Width() / 2 > 0) image->SetWidth(image->Width() / 2);
        if (image->Bps() == 1 && image->IsInverted()) image->SetNormal(1);
        result = recognizer.Recognize(image->GetInfo(), &degrees);
        WriteDriverLogF("CRecognizeDirection return %d (direction=%d)", result, degrees);
    }
    if (result == 0) {
        direction.lDegrees = degrees;
        direction.bRecognised = true;
        m_pTags->m_RecognizedAngle.SetLong(0, AngleCode(degrees));
    } else {
        direction.bRecognised = false;
        // Without a recognised direction the angle tag takes the total orientation setting
        // instead, and lDegrees keeps its earlier value.
        m_pTags->m_RecognizedAngle.SetLong(0, Long(m_pTags->m_TotalOrientation));
    }
    // Set after success and failure alike, so the recogniser is not run again for this page.
    direction.bDone = true;
}

// The image goes straight into the caller's buffer and stays there for the colour check. On any
// thrown code the page is deleted before the code goes on.
void SDKDriverC::ReScanAutoColorImageReceive(vlm::filter::CFilterParams* list,
                                             const ImageRequirement& requirement,
                                             PageImageBufferC* page) {
    if (!pM->m_pcAutoColor || !page) return;
    WriteDriverLog("ReScanAutoColorImageReceive START");
    WriteDriverLog("ReScanPatchCodeNotice Start");
    // Only the address is kept, so the caller's requirement must live for as long as
    // m_pCurrentRequirement points to it.
    pM->m_pCurrentRequirement = &requirement;
    const bool withSize = ReSamplingWithSize();
    try {
        ReceiveNoticeImage(&requirement, page, list, withSize, true);
        const PassImage pass = PassImageOf(&requirement);
        pM->m_lImageReceived = 1;
        SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
        vlm::filter::FLTPARAM& block = *page->FilterParam.operator->();
        MakeForwardTags(block, withSize, pass.resolution, true, pass.samples, pass.bits);
        ReScanNotice(&page->FilterParam, pass.resolution);
        // Comes after MakeForwardTags, which fills XRes and YRes, and before the filter step, so
        // that the image carries the resolution of its tags.
        if (page->pPage) page->pPage->SetResolution(WholeDpi(block.XRes), WholeDpi(block.YRes));
        FilterProcessPage(page, &page->FilterParam, false);
    } catch (int) {
        scan::TraceDelete("ReScanAutoColorImageReceive", "pPage", page->pPage);
        page->DeletePage();
        throw;
    }
}

// Reaching the end zone is a normal end of the read, so the lines received up to then are kept and
// 0 is returned. Other codes are thrown on; the return value never reports an error.
std::int32_t SDKDriverC::ImageDataReceiveSide(const ImageRequirement*, vlm::filter::CFilterParams*,
                                              PageImageBufferC* destination,
                                              std::int32_t xResolution, bool withSize, bool second,
                                              std::int32_t samples, std::int32_t bits) {
    // While the page's size is still to come its last line may be partial, and is kept.
    const bool sizePending = On(m_pTags->m_TagAutoSize) && !CurrentSideArea().bSizeNotice;
    try {
        ReadPageImage(scan::kMultiScanRead, destination, xResolution, sizePending, withSize, second,
                      samples, bits);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) throw;
    }
    return 0;
}

// Reads the side and then, if automatic size is on and the side has no size yet, detects it from
// the image just received. A caller therefore has to expect bSizeNotice to change during this
// call, and codes thrown by the detection as well as by the read.
std::int32_t SDKDriverC::ImageDataReceive(const ImageRequirement* requirement,
                                          vlm::filter::CFilterParams* list,
                                          PageImageBufferC* destination, std::int32_t xResolution,
                                          bool withSize, bool second, std::int32_t samples,
                                          std::int32_t bits) {
    ImageDataReceiveSide(requirement, list, destination, xResolution, withSize, second, samples,
                         bits);
    if (!On(m_pTags->m_TagAutoSize) || GetReSamplingAutoSizeOnly(0)) return 0;
    if (CurrentSideArea().bSizeNotice) {
        WriteDriverLog("ImageDataReceive skip (lpScan->bSizeNotice)");
        return 0;
    }
    SizeNoticeDetect(list, requirement, destination, false);
    return 0;
}

// Only the list and the page reach SizeNotice; the requirement and the flag have no influence on
// the detection.
void SDKDriverC::SizeNoticeDetect(vlm::filter::CFilterParams* list, const ImageRequirement*,
                                  PageImageBufferC* page, bool) {
    SizeNotice(list, 0, page);
}

}  // namespace model
