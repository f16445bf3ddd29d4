// Whether a page must be read again (re-sampled) to learn its size, its direction or whether it
// is blank, and how two windows' images merge into the one image that a single scan delivers.

#include <string>

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"
#include "VlmClassLib/ImageInfo.h"
#include "model/DriverLog.h"
#include "model/PageImageBuffer.h"

namespace mirva {
namespace {

constexpr std::int32_t kColourLimitBytes = 33554431;  // 2^25 - 1
constexpr std::int32_t kCompressionJpeg = 6;
constexpr std::int32_t kEndZone = -4522;
constexpr std::int32_t kPrescanRead = 5;
constexpr std::uint32_t kPageDeskewBit = 0x8;

/// The page buffer that holds a page: the front one when it does, else the back one.
bool HoldsAnyPage(const model::DriverMembersC& m) {
    return (m.m_pPageFrontImageBuffer && m.m_pPageFrontImageBuffer->HoldsPage()) ||
           (m.m_pPageBackImageBuffer && m.m_pPageBackImageBuffer->HoldsPage());
}

/// The image of the page the size notice measured, as a debug picture in the temporary folder.
void WriteSizeDetectImage(const vlm::CImageInfo& image) {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return;
    const std::string path = std::string(folder) + "sizedetect.bmp";
    if (path.size() < MAX_PATH) image.WriteBitmapFile(path.c_str());
}

bool BothSetAndDiffer(std::int32_t a, std::int32_t b) { return a != 0 && b != 0 && a != b; }

}  // namespace

void MirvaDriverC::SizeNotice(vlm::filter::CFilterParams* list, std::int32_t,
                              model::PageImageBufferC* reSamplingPage) {
    const bool reSampling = pM->m_ReSamplingSwitch.IsOn();
    if ((!reSampling && TagOn(*this, "TagSpreadSize")) || !TagOn(*this, "TagAutoSize")) {
        model::WriteDriverLog("ReScan SizeNotice Not AutoSize");
        return;
    }
    if (!IsSizeNoticeCapable()) return;
    if (CurrentSideArea().bSizeNotice) {
        model::WriteDriverLog("SizeNotice skip (lpScan->bSizeNotice)");
        return;
    }
    // With a list the page is the pass in progress, read at that pass's conditions.
    // A value the pass leaves open (-1) is the tag's.
    const model::ImageRequirement* pass = list ? pM->m_pCurrentRequirement : nullptr;
    const auto of = [pass](std::int32_t model::ImageRequirement::*field, std::int32_t tag) {
        return pass && pass->*field > 0 ? pass->*field : tag;
    };
    const std::int32_t xRes =
        of(&model::ImageRequirement::lXResolution, TagWhole(*this, "XResolution"));
    const std::int32_t yRes =
        of(&model::ImageRequirement::lYResolution, TagWhole(*this, "YResolution"));
    const std::int32_t spp =
        of(&model::ImageRequirement::lSamplesPerPixel, TagLong(*this, "SamplesPerPixel"));
    const std::int32_t bps =
        of(&model::ImageRequirement::lBitsPerSample, TagLong(*this, "BitsPerSample"));
    model::WriteDriverLog("SizeNotice START");

    model::PageImageBufferC* page = reSampling ? reSamplingPage : pM->m_pPageFrontImageBuffer;
    if (!reSampling && !HoldsAnyPage(*pM)) {
        try {
            ReadPageImage(kPrescanRead, page);
        } catch (int code) {
            if (code != kEndZone) {
                DataErase(0, pM->m_bVlm_Front, !pM->m_bVlm_Front);
                throw;
            }
        }
    }
    if (CurrentSideArea().bSizeNotice) {
        model::WriteDriverLog("ImageScanSizeDetect skip (lpScan->bSizeNotice)");
        return;
    }
    if (!GetReSamplingAutoSizeOnly(0))
        model::WriteDriverLog("ReScan Front SizeNotice not m_bReSamplingAutoSizeOnly");
    else if (TagLong(*this, "TagAutoSizeMedthod") == 2)
        model::WriteDriverLog("ReScan Front SizeNotice Guide Proc");
    else
        model::WriteDriverLog("ReScan Front SizeNotice ImageDetect Proc");
    model::SideScanArea& side = SizeDetect(list, xRes, yRes);
    model::WriteDriverLog("ReScan Front SizeNotice ImageDetect Proc");

    // The detected rectangle in pixels, moved down by the top margin the scanner keeps.
    const model::DetectedArea& found = pM->CurrentDetectedArea;
    const sdk::SDKRatC rx(xRes), ry(yRes);
    const std::int32_t top =
        (found.y * ry).ToLong() + (pM->m_HardPaperSizeDetect.v[1] * ry).ToLong();
    const std::int32_t left = (found.x * rx).ToLong();
    const std::int32_t width = (found.x * rx + found.width * rx).ToLong() - left;
    const std::int32_t height =
        (found.y * ry + found.length * ry).ToLong() - (found.y * ry).ToLong();
    const model::InquiryInfo* inquiry = Inquiry();
    const std::int32_t maxWidth =
        inquiry && inquiry->basicXResolution
            ? static_cast<std::int32_t>(std::int64_t{inquiry->windowWidth} * xRes /
                                        inquiry->basicXResolution)
            : width;

    pM->m_lImageReceived = 1;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    if (!page) return;
    vlm::filter::FLTPARAM& tags = page->FilterParam.block;
    MakeForwardTags(tags, false, xRes, true, spp, bps);
    ReScanNotice(&page->FilterParam, xRes);
    if (TagOn(*this, "VlmDeskew"))
        tags.ScannerState |= kPageDeskewBit;
    else
        tags.ScannerState &= ~kPageDeskewBit;
    tags.XPosition = left;
    tags.YPosition = top;
    tags.AbsoluteXPosition = tags.AbsoluteYPosition = 0;
    tags.Width = maxWidth;
    tags.Length = height;
    tags.TrueWidth = width;
    tags.TrueLength = height;
    tags.TransferWidthSync = (maxWidth * bps * spp + 7) / 8;
    if (page->pPage) {
        page->pPage->SetWidth(maxWidth);
        page->pPage->SetHeight(height);
        page->pPage->SetSync(tags.TransferWidthSync);
    }
    FilterProcessPage(page, &page->FilterParam, false);
    if (pM->m_bWriteImage && page->pPage && page->pPage->Height() > 0)
        WriteSizeDetectImage(*page->pPage);
    page->bImageFilterDone = true;
    side.bSizeNotice = true;
    ApplySizeNoticeArea(xRes, list);
}

std::int32_t MirvaDriverC::ApplySizeNoticeArea(std::int32_t apply,
                                               vlm::filter::CFilterParams* list) {
    model::SideScanArea& side = CurrentSideArea();
    if (!side.bSizeNotice || apply == 0) return side.bSizeNotice ? 1 : 0;
    const std::int32_t rx = TagWhole(*this, "XResolution");
    const std::int32_t ry = TagWhole(*this, "YResolution");
    if (side.xResolution > 0) {
        side.width = rx * side.width / side.xResolution;
        side.x = rx * side.x / side.xResolution;
    }
    if (side.yResolution > 0) {
        side.length = ry * side.length / side.yResolution;
        side.y = ry * side.y / side.yResolution;
    }
    side.xResolution = rx;
    side.yResolution = ry;
    return RestoreScanArea(WindowValue(*this), list, rx, ry);
}

bool MirvaDriverC::IsDirectionNoticeNeeded() {
    if (!TagOn(*this, "TagAutoSize")) return false;
    if (pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on) return false;
    return CanSkipReSampling();
}

bool MirvaDriverC::IsBlankSkipNoticeNeeded() {
    if (!TagOn(*this, "TagBlankSkip")) return false;
    if (pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on) return false;
    return CanSkipReSampling();
}

bool MirvaDriverC::CanSkipReSampling() {
    if (TagOn(*this, "FilterTextEnhanced")) return false;
    switch (GetImageType()) {
    case 0:
        if (HasChoiceValue2(GetTagByName("Dither"))) return false;
        return GetTextEnhancedFront() == 0;
    case 2: {
        if (TagWhole(*this, "XResolution") >= 400 && TagWhole(*this, "YResolution") >= 400 &&
            TagOn(*this, "TagAutoSize"))
            return false;
        // The page as one colour image: too large for the library to hold twice.
        const std::int64_t bytes = std::int64_t{TagLong(*this, "ImageWidth")} *
                                   TagLong(*this, "ImageLength") * TagLong(*this, "BitsPerSample") *
                                   TagLong(*this, "SamplesPerPixel") / 8;
        if (bytes > kColourLimitBytes) return false;
        break;
    }
    case 1:
        break;
    default:
        return true;
    }
    if (pM->m_lCompression == kCompressionJpeg && (TagLong(*this, "TagReadPage") & 0x4))
        return false;
    return true;
}

bool MirvaDriverC::GetHeavyImageInfo(const model::HEAVYIMAGEINFO& a, const model::HEAVYIMAGEINFO& b,
                                     model::HEAVYIMAGEINFO& result) {
    model::HEAVYIMAGEINFO merged;
    if (!model::SDKDriverC::GetHeavyImageInfo(a, b, merged)) return false;
    const bool apart = (a.lBps != 0 && b.lBps != 0 && a.lBps * a.lSpp != b.lBps * b.lSpp) ||
                       BothSetAndDiffer(a.lXResolution, b.lXResolution) ||
                       BothSetAndDiffer(a.lYResolution, b.lYResolution) ||
                       (a.bDitherValid && b.bDitherValid && a.lDither != b.lDither) ||
                       (a.bAEValid && b.bAEValid && a.AE_mode != b.AE_mode) ||
                       TagOn(*this, "FilterEnhancedColor") ||
                       (a.bAreaValid && b.bAreaValid &&
                        (a.lXpos != b.lXpos || a.lYpos != b.lYpos || a.lWidth != b.lWidth ||
                         a.lHeight != b.lHeight));
    if (apart) {
        // One scan at the heavier form; the host makes each window's own image from it.
        merged.lBps = 8;
        merged.bDitherValid = merged.lDither = 0;
        merged.bAEValid = merged.AE_mode = 0;
    }
    result = merged;
    return true;
}

}  // namespace mirva
