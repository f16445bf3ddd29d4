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
constexpr std::int32_t kEndZone = -4522;
constexpr std::int32_t kPrescanRead = 5;
constexpr std::uint32_t kPageDeskewBit = 0x8;
constexpr std::int32_t kAutoSizeByGuide = 2;  // TagAutoSizeMedthod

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

/// False, with the reason in the log, when the page's size is not to be measured now: no
/// automatic size, a spread page outside re-sampling, or a side already measured.
bool WantsSizeNotice(MirvaDriverC& d, bool reSampling) {
    if ((!reSampling && TagOn(d, "TagSpreadSize")) || !TagOn(d, "TagAutoSize")) {
        model::WriteDriverLog("ReScan SizeNotice Not AutoSize");
        return false;
    }
    if (!d.IsSizeNoticeCapable()) return false;
    if (d.CurrentSideArea().bSizeNotice) {
        model::WriteDriverLog("SizeNotice skip (lpScan->bSizeNotice)");
        return false;
    }
    return true;
}

/// The resolutions and sample form the page was read with.
struct ReadConditions {
    std::int32_t xRes, yRes, samplesPerPixel, bitsPerSample;
};

/// With a list the page is the pass in progress, read at that pass's conditions; a value the
/// pass leaves open (-1) is the tag's.
ReadConditions ConditionsOfPage(MirvaDriverC& d, const model::ImageRequirement* pass) {
    const auto of = [pass](std::int32_t model::ImageRequirement::*field, std::int32_t tag) {
        return pass && pass->*field > 0 ? pass->*field : tag;
    };
    using Req = model::ImageRequirement;
    return {of(&Req::lXResolution, TagWhole(d, "XResolution")),
            of(&Req::lYResolution, TagWhole(d, "YResolution")),
            of(&Req::lSamplesPerPixel, TagLong(d, "SamplesPerPixel")),
            of(&Req::lBitsPerSample, TagLong(d, "BitsPerSample"))};
}

/// Reads the page when no buffer holds one yet. The end of the zone only ends the read; any other
/// error drops the sides' data and goes on to the caller.
void ReadPageToMeasure(MirvaDriverC& d, model::PageImageBufferC* page) {
    model::DriverMembersC& m = *d.pM;
    if (HoldsAnyPage(m)) return;
    try {
        d.ReadPageImage(kPrescanRead, page);
    } catch (int code) {
        if (code != kEndZone) {
            d.DataErase(0, m.m_bVlm_Front, !m.m_bVlm_Front);
            throw;
        }
    }
}

void LogSizeDetectMethod(MirvaDriverC& d) {
    if (!d.GetReSamplingAutoSizeOnly(0))
        model::WriteDriverLog("ReScan Front SizeNotice not m_bReSamplingAutoSizeOnly");
    else if (TagLong(d, "TagAutoSizeMedthod") == kAutoSizeByGuide)
        model::WriteDriverLog("ReScan Front SizeNotice Guide Proc");
    else
        model::WriteDriverLog("ReScan Front SizeNotice ImageDetect Proc");
}

/// The detected page in pixels, and the widest line the scanner delivers at that resolution.
struct MeasuredPage {
    std::int32_t left, top, width, height, lineWidth;
};

/// The detected rectangle in pixels, moved down by the top margin the scanner keeps. The margin
/// and the sheet's place below it are added before they become pixels: apart, each would lose
/// its fraction of a line, and the page would begin above the sheet.
MeasuredPage MeasureDetectedArea(MirvaDriverC& d, std::int32_t xRes, std::int32_t yRes) {
    const model::DetectedArea& found = d.pM->CurrentDetectedArea;
    const sdk::SDKRatC rx(xRes), ry(yRes);
    const sdk::SDKRatC top = (found.y + d.pM->m_HardPaperSizeDetect.v[1]) * ry;
    const sdk::SDKRatC left = found.x * rx;
    MeasuredPage p{};
    p.top = model::SheetEdgePixel(top);
    p.left = model::SheetEdgePixel(left);
    p.width = model::SheetEdgePixel(left + found.width * rx) - p.left;
    p.height = model::SheetEdgePixel(top + found.length * ry) - p.top;
    const model::InquiryInfo* inquiry = d.Inquiry();
    p.lineWidth = inquiry && inquiry->basicXResolution
                      ? static_cast<std::int32_t>(std::int64_t{inquiry->windowWidth} * xRes /
                                                  inquiry->basicXResolution)
                      : p.width;
    return p;
}

/// The page's filter block and image shrunk to the measured area, deskew marked as the tag says.
void FrameMeasuredPage(MirvaDriverC& d, model::PageImageBufferC& page, const MeasuredPage& p,
                       const ReadConditions& read) {
    vlm::filter::FLTPARAM& tags = page.FilterParam.block;
    d.MakeForwardTags(tags, false, read.xRes, true, read.samplesPerPixel, read.bitsPerSample);
    d.ReScanNotice(&page.FilterParam, read.xRes);
    if (TagOn(d, "VlmDeskew"))
        tags.ScannerState |= kPageDeskewBit;
    else
        tags.ScannerState &= ~kPageDeskewBit;
    tags.XPosition = p.left;
    tags.YPosition = p.top;
    tags.AbsoluteXPosition = tags.AbsoluteYPosition = 0;
    tags.Width = p.lineWidth;
    tags.Length = p.height;
    tags.TrueWidth = p.width;
    tags.TrueLength = p.height;
    tags.TransferWidthSync = (p.lineWidth * read.bitsPerSample * read.samplesPerPixel + 7) / 8;
    if (page.pPage) {
        page.pPage->SetWidth(p.lineWidth);
        page.pPage->SetHeight(p.height);
        page.pPage->SetSync(tags.TransferWidthSync);
    }
}

}  // namespace

void MirvaDriverC::SizeNotice(vlm::filter::CFilterParams* list, std::int32_t,
                              model::PageImageBufferC* reSamplingPage) {
    const bool reSampling = pM->m_ReSamplingSwitch.IsOn();
    if (!WantsSizeNotice(*this, reSampling)) return;
    const ReadConditions read = ConditionsOfPage(*this, list ? pM->m_pCurrentRequirement : nullptr);
    model::WriteDriverLog("SizeNotice START");

    model::PageImageBufferC* page = reSampling ? reSamplingPage : pM->m_pPageFrontImageBuffer;
    if (!reSampling) ReadPageToMeasure(*this, page);
    if (CurrentSideArea().bSizeNotice) {
        model::WriteDriverLog("ImageScanSizeDetect skip (lpScan->bSizeNotice)");
        return;
    }
    LogSizeDetectMethod(*this);
    model::SideScanArea& side = SizeDetect(list, read.xRes, read.yRes);
    model::WriteDriverLog("ReScan Front SizeNotice ImageDetect Proc");
    const MeasuredPage measured = MeasureDetectedArea(*this, read.xRes, read.yRes);

    pM->m_lImageReceived = 1;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    if (!page) return;
    FrameMeasuredPage(*this, *page, measured, read);
    FilterProcessPage(page, &page->FilterParam, false);
    if (pM->m_bWriteImage && page->pPage && page->pPage->Height() > 0)
        WriteSizeDetectImage(*page->pPage);
    // The page's forward tags now come from the measured image, also where the page-type
    // detection brought it.
    page->bImageFilterDone = true;
    page->bAutoColorImage = false;
    side.bSizeNotice = true;
    ApplySizeNoticeArea(read.xRes, list);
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
    if (pM->m_lCompression == kCompressionJpeg &&
        (TagLong(*this, "TagReadPage") & kReadPageBlankSkip))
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
