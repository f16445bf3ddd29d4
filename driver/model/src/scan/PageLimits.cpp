// The page limits of the device: the largest page the driver offers, the window centred in the
// device's width, lines cut to the image width, the check-size pass, and the integer helpers.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ScanSupport.h"
#include "model/PageImageBuffer.h"

namespace model {

using scan::Long;
using scan::Rat;

namespace {

constexpr std::int32_t kMax16 = 0xFFFF;

/// Divides numerator and denominator by 10 until the denominator fits 16 bits.
sdk::SDKRatC Reduce16(sdk::SDKRatC value) {
    std::int32_t n = value.Numerator(), d = value.Denominator();
    while (d > kMax16) n /= 10, d /= 10;
    return sdk::SDKRatC(n, d);
}

/// Packed as the page-size list keeps a size, 16 bits a term: both terms are divided by 10 until
/// they fit, since a numerator cut to its low bits would give another size.
std::int32_t PackSize(sdk::SDKRatC value) {
    std::int32_t n = value.Numerator(), d = value.Denominator();
    while (n > kMax16 && d >= 10) n /= 10, d /= 10;
    return sdk::PackInches(sdk::SDKRatC(n, d));
}

}  // namespace

void SDKDriverC::CheckPageSizeLimits() {
    sdk::SDKRatC length, width;
    GetMaxPageLength(&length);
    GetMaxPageWidth(&width);
    length = Reduce16(length);
    width = Reduce16(width);
    pM->m_MaxPageLength = length;
    pM->m_MaxPageWidth = width;
    const std::int32_t highest = HighestXResolution();
    // Both limits are taken at the X resolution, as the list of resolutions offers only that.
    pM->m_lPageLimitLengthPixels = (length * sdk::SDKRatC(highest)).ToLong() + 1;
    pM->m_lPageLimitWidthPixels = (width * sdk::SDKRatC(highest)).ToLong() + 1;
    sdk::SDKPageGeometry& geometry = m_Caps.m_Geometry;
    // The list's last item stands for the scanner's maximum page.
    if (!geometry.m_PageSizes.empty()) {
        sdk::SDKAsciiChoiceItemC& maximum = geometry.m_PageSizes.back();
        maximum.value = PackSize(width);
        maximum.extra = PackSize(length);
    }
}

std::int32_t SDKDriverC::HighestXResolution() {
    std::int32_t highest = 0;
    try {
        if (sdk::SDKChoicePtrC choice = m_pTags->m_XResolution.GetChoice())
            highest = choice->GetRational(0xFFFE).ToLong();  // the last item, or the range's top
    } catch (int) {
        // a model without a resolution list: the current resolution is the highest known
    }
    if (highest <= 0) highest = Rat(m_pTags->m_XResolution).ToLong();
    return highest;
}

std::int32_t SDKDriverC::CenteredXOffset(std::int32_t xOffset, std::int32_t resolution,
                                         std::int32_t windowWidth) {
    return xOffset + (GetMaxWidthPixels(resolution) - windowWidth) / 2;
}

void SDKDriverC::CropLinesToImageWidth(sdk::SDKMsgDataBaseC* block, const TransferPlan* plan) {
    if (!block || !plan || plan->lLineBytes <= 0) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    const std::int32_t kept = (Long(m_pTags->m_ImageWidth) + 3) / 4 * 4;
    const std::int32_t from = plan->lLineBytes;
    if (kept >= from) return;
    unsigned char* data = block->GetData();
    const std::int32_t lines = block->GetSize() / from;
    for (std::int32_t i = 1; i < lines; ++i)
        std::memmove(data + static_cast<std::size_t>(i) * kept,
                     data + static_cast<std::size_t>(i) * from, static_cast<std::size_t>(kept));
    block->SetSize(lines * kept);
}

bool SDKDriverC::CheckSizePass() {
    HEAVYIMAGEINFO heaviest{};
    GetHeavistImageMulti(heaviest);
    ImageRequirement requirement;
    GetHeavistImageScan(heaviest, nullptr, requirement);
    ReScanConditionSetup(&requirement, 0, nullptr, -1, true);
    return CheckSize(0, 0, 0);
}

std::int32_t SDKDriverC::GreatestCommonDivisor(std::int32_t a, std::int32_t b) {
    std::int64_t x = std::llabs(a), y = std::llabs(b);
    while (y != 0) {
        const std::int64_t r = x % y;
        x = y, y = r;
    }
    return static_cast<std::int32_t>(x);
}

std::int32_t SDKDriverC::LeastCommonMultiple(std::int32_t a, std::int32_t b) {
    if (a == 0 || b == 0) return 0;
    const std::int64_t gcd = GreatestCommonDivisor(a, b);
    return static_cast<std::int32_t>(std::llabs(static_cast<std::int64_t>(a) / gcd * b));
}

void SDKDriverC::CheckWindowFits(const SideScanArea& front, const SideScanArea& back) {
    const SideScanArea* sides[2] = {&front, &back};
    for (int i = 0; i < 2; ++i) {
        const SideScanArea& side = *sides[i];
        if (!side.bSizeNotice || side.xResolution <= 0 || side.yResolution <= 0) continue;
        const bool fits = side.x + side.width <= GetMaxWidthPixels(side.xResolution) &&
                          side.y + side.length <= GetMaxLengthPixels(side.yResolution);
        if (!fits) WriteDriverLogF("CheckWindowFits : side %d lies beyond the scanner's limits", i);
    }
}

void SDKDriverC::FinishHeldPage(PageImageBufferC* page) {
    if (!page) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    page->SetPointer(0, nullptr, FILE_BEGIN);
    page->bPageReady = page->GetSize() > 0;
    page->lResolution = pM->m_LastSetWindow.lXResolution;
}

void SDKDriverC::SplitPageBlock(sdk::SDKMsgDataBaseC& block, bool last) {
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (!front || !back) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    // A transfer line of a duplex page holds the front's line, then the back's.
    const std::int32_t both = GetByteSync(0, false, false, 0, 0) * 2;
    if (both <= 0) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    const std::int32_t half = both / 2;
    const unsigned char* data = block.GetData();
    const std::int32_t lines = block.GetSize() / both;
    for (std::int32_t i = 0; i < lines; ++i) {
        const unsigned char* line = data + static_cast<std::size_t>(i) * both;
        front->Write(line, static_cast<DWORD>(half));
        back->Write(line + half, static_cast<DWORD>(half));
    }
    if (last) {
        front->SetPointer(0, nullptr, FILE_BEGIN);
        back->SetPointer(0, nullptr, FILE_BEGIN);
    }
}

}  // namespace model
