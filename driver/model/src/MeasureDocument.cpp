// Measuring a document for a custom page size: one page read the way the scan panel's prescan
// reads it, its size found by the filter processing.

#include <memory>

#include "FilterProcess/FltPara.h"
#include "FilterProcess/PageImages.h"
#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/PageImageBuffer.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::int32_t kPrescanRead = 5;
constexpr std::uint32_t kSizeKnown = 0x10;

std::int32_t Resolution(SDKDriverC& driver, const char* name) {
    const sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag ? tag->GetRational(0).ToLong() : 0;
}

}  // namespace

std::int32_t SDKDriverC::MeasureDocumentPixels(std::int32_t& width, std::int32_t& length) {
    auto cleared = qx::ScopeExit([this] { ClearPageBuffers(true, true); });
    if (IsNoDevice()) PrepareSimulationImage();
    pM->m_lPreScanMode = 1;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    // The holder frees the deskew record that the forward tags copy into its block.
    vlm::filter::CFltParam holder;
    vlm::filter::FLTPARAM& block = holder.block;
    MakeForwardTags(block, true, 0, false, 0, 0);
    try {
        ReadPageImage(kPrescanRead, pM->m_pPageFrontImageBuffer);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) return code;
    }
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    PageImageBufferC* page = front && front->HoldsPage() ? front
                             : back && back->HoldsPage() ? back
                                                         : nullptr;
    if (!page) return sdk::PIX_ERR_PARAM;

    block.ScannerState2 &= ~kSizeKnown;
    BeginFilterProcess(&block);
    const auto ended = qx::ScopeExit([this] { EndFilterProcess(); });
    page->SetPointer(0, nullptr, FILE_BEGIN);
    std::unique_ptr<vlm::CImageInfo> image(
        vlm::filter::CreateImageInfoFromPage(*page, block, *this));
    if (!image) return sdk::PIX_ERR_NOMEM;
    image->SetResolution(Resolution(*this, "XResolution"), Resolution(*this, "YResolution"));
    vlm::CImageInfo* filtered = FilterImageInfo(image.release(), &block, nullptr);
    if (!filtered) return sdk::PIX_ERR_SOFTWARE;
    image.reset(filtered);
    vlm::CImageInfo* processed = PageFilterProcess(image.release(), &block, 0, nullptr);
    if (!processed) return sdk::PIX_ERR_SOFTWARE;
    image.reset(processed);
    width = block.TrueWidth;
    length = block.TrueLength;
    WriteDriverLogF("MeasureDocumentPixels %d x %d", static_cast<int>(width),
                    static_cast<int>(length));
    return 0;
}

}  // namespace model
