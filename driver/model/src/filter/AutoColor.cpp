// Automatic colour detection in the driver: the batch's page-type detector, asked through the
// driver's colour-mode read, decides which window of a sheet reaches the host.

#include <cstdint>
#include <memory>

#include "FilterProcess/FilterParams.h"
#include "model/DriverLog.h"
#include "model/PageImageBuffer.h"
#include "model/PageTypeDetector.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"
#include "sdk/Errors.h"

namespace model {
namespace {

/// What the detector asks of the driver, on the scan thread.
class DriverPageTypeSource final : public vlm::filter::PageTypeSource {
public:
    // The driver is borrowed. AutoColorProc and IsPageTypeWindowDelivered each build a source on
    // the stack for a single call.
    explicit DriverPageTypeSource(SDKDriverC& driver) : m_driver(driver) {}

    std::int32_t GetWindowValue() override { return Long(tags::TagId::Window); }
    std::int32_t GetWindowCount(bool front) override {
        return Long(front ? tags::TagId::WindowCountFront : tags::TagId::WindowCountBack);
    }
    bool IsFrontSide() override { return m_driver.pM->m_bVlm_Front; }
    std::int32_t GetSamplesPerPixel() override { return Long(tags::TagId::SamplesPerPixel); }
    std::int32_t GetBitsPerSample() override { return Long(tags::TagId::BitsPerSample); }
    std::int32_t ReadColorMode() override { return m_driver.GetColorMode() ? 1 : 0; }
    // This model decides by the scanner's answer alone; the driver never asks for these two.
    bool GetPageTypeImage() override { return m_driver.GetAutoColorImage(); }
    bool FilterWithOtherWindow() override { return m_driver.FilterAutoColorOtherWindow(); }

private:
    // A tag that is not found reads as 0, which the detector cannot tell from a stored 0.
    std::int32_t Long(tags::TagId id) {
        sdk::SDKTagBaseC* tag = m_driver.FindTagByID(tags::RowOf(id).id);
        return tag ? tag->GetLong(0) : 0;
    }
    SDKDriverC& m_driver;
};

constexpr int kBadValue = -4433;
constexpr std::int32_t kPrescanRead = 5;
constexpr std::int32_t kCompressionJpeg = 6;

/// The trace of a code thrown from this file, under the line numbers its readers know.
void TraceRethrow(int line, int code) { TraceThrow("AutoColor.cpp", line, code); }

}  // namespace

// The front buffer wins when both hold a page. The pointer is borrowed, and null means neither
// side holds one: GetAutoColorImage then reads a page, while FilterAutoColorOtherWindow throws.
PageImageBufferC* SDKDriverC::HeldAutoColorBuffer() {
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (front && front->HoldsPage()) return front;
    if (back && back->HoldsPage()) return back;
    return nullptr;
}

// The result depends on the Window tag at the time of the call, which is why
// FilterAutoColorOtherWindow calls this once before and once after changing the tag.
void SDKDriverC::MakeAutoColorParams(vlm::filter::CFltParam& page) {
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    MakeForwardTags(page.block, true, 0, false, 0, 0);
}

// Brings the page the detector judges into a buffer, by a rescan when resampling is on, otherwise
// from a held or newly read page. Failure is an int exception; the return value is true whenever
// the method returns.
bool SDKDriverC::GetAutoColorImage() {
    WriteDriverLog("AutoColorProc GetImageData Start");
    try {
        CheckPanelStopKey(-1);
    } catch (int code) {
        // A missing page is also recorded as a stop before the code goes on to the caller.
        if (code == sdk::PIX_ERR_NOPAGE) pM->m_bStopKey = true;
        TraceRethrow(103, code);
        throw;
    }
    SetStopRequest(-1);
    PageImageBufferC* buffer = nullptr;
    if (pM->m_ReSamplingSwitch.on) {
        buffer = SideBuffer(pM->m_bVlm_Front);
        if (!buffer) MODEL_THROW(kBadValue);
        auto list = std::make_unique<vlm::filter::CFilterParams>();
        vlm::filter::CFltParam page;
        MakeAutoColorParams(page);
        vlm::filter::PrepareDeleteHole(page, list.get(), nullptr);
        // The parameters have served once the list is prepared; the steps below work from the
        // list, so the block's pointers can go here.
        FreeFilterParamPointers(page.block);
        const HEAVYIMAGEINFO heaviest{};
        ImageRequirement requirement{0, 0, 0, 0, 0, 0, 0, 0, 0};
        GetHeavistImageScan(heaviest, list.get(), requirement);
        ReScanAutoColorImageReceive(list.get(), requirement, buffer);
        buffer->bAutoColorImage = true;
        WriteDebugImage(buffer->pPage, "AutoColorM.bmp");
    } else {
        if (!pM->m_ReSamplingSwitch.decided) SetScanAhead();
        // A page already held is used again, so asking twice about one sheet does not read a
        // second one.
        buffer = HeldAutoColorBuffer();
        if (!buffer) {
            buffer = pM->m_pPageFrontImageBuffer;
            if (!buffer) MODEL_THROW(kBadValue);
            SizeNotice(nullptr, 0, buffer);
            try {
                ReadPageImage(kPrescanRead, buffer);
            } catch (int code) {
                // PIX_ERR_ENDZONE does not count as a failure: what was read so far goes on to the
                // filter below.
                if (code != sdk::PIX_ERR_ENDZONE) {
                    TraceRethrow(127, code);
                    throw;
                }
            }
        }
        // A page is filtered once for its window. FilterAutoColorOtherWindow clears this flag
        // before it filters the held page again.
        if (!buffer->bImageFilterDone) {
            vlm::filter::CFltParam page;
            MakeAutoColorParams(page);
            FilterProcessPage(buffer, &page, false);
            if (page.block.Comp == kCompressionJpeg) buffer->bJpegPage = true;
        }
        WriteDebugImage(buffer->pPage, "AutoColorS.bmp");
    }
    buffer->bPageReady = true;
    WriteDriverLog("AutoColorProc GetImageData End");
    return true;
}

bool SDKDriverC::FilterAutoColorOtherWindow() {
    sdk::SDKTagBaseC* window = FindTagByID(tags::RowOf(tags::TagId::Window).id);
    const std::int32_t was = window ? window->GetLong(0) : 0;
    // The destructor puts the tag back on return and on a throw alike. Until then, the
    // FilterProcessPage call below still runs with the other window's value in the tag.
    struct Restore {
        sdk::SDKTagBaseC* tag;
        std::int32_t value;
        ~Restore() {
            if (tag) tag->SetLong(0, value);
        }
    } restore{window, was};
    vlm::filter::CFltParam page;
    MakeAutoColorParams(page);
    vlm::filter::CFltParam other;
    // Values below 1 become -2 and the rest become 2: -1 or 0 gives -2, 1 gives 2, while -2 and 2
    // stay as they are.
    if (window) window->SetLong(0, was < 1 ? -2 : 2);
    MakeAutoColorParams(other);
    // The other window's place on the sheet, with this window's image format.
    vlm::filter::FLTPARAM& b = page.block;
    const vlm::filter::FLTPARAM& o = other.block;
    b.ScanPageWidth = o.ScanPageWidth;
    b.ScanPageLength = o.ScanPageLength;
    b.Width = o.Width;
    b.Length = o.Length;
    b.TrueWidth = o.TrueWidth;
    b.TrueLength = o.TrueLength;
    b.XPosition = o.XPosition;
    b.YPosition = o.YPosition;
    b.AbsoluteXPosition = o.AbsoluteXPosition;
    b.AbsoluteYPosition = o.AbsoluteYPosition;
    b.AddScaleWidth = o.AddScaleWidth;
    b.AddScaleLength = o.AddScaleLength;
    // Only plain geometry values were taken from the other block, so its pointers can be freed
    // now; those of the page's block are kept for the filter call.
    FreeFilterParamPointers(other.block);
    PageImageBufferC* buffer = HeldAutoColorBuffer();
    if (!buffer) {
        FreeFilterParamPointers(page.block);
        TraceRethrow(215, kBadValue);
        throw kBadValue;
    }
    buffer->bImageFilterDone = false;
    FilterProcessPage(buffer, &page, true);
    WriteDebugImage(buffer->pPage, "ChangeColor.bmp");
    return true;
}

void SDKDriverC::CreateAutoColor() {
    // An existing detector is kept with its state, so calling this again is harmless.
    if (pM->m_pcAutoColor) return;
    pM->m_pcAutoColor =
        new PageTypeDetector(reinterpret_cast<vlm::filter::PageTypeDetector**>(&pM->m_pcAutoColor));
}

void SDKDriverC::DeleteAutoColor() {
    if (!pM->m_pcAutoColor) return;
    WriteDriverLogF("delete pM->m_pcAutoColor 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pM->m_pcAutoColor)));
    delete pM->m_pcAutoColor;
    // The other methods take a null pointer as no detector, so the field must not keep the deleted
    // address.
    pM->m_pcAutoColor = nullptr;
}

void SDKDriverC::AutoColorProc() {
    DriverPageTypeSource source(*this);
    vlm::filter::AutoColorProc(pM->m_pcAutoColor, source);
}

bool SDKDriverC::IsAutoColorPageDone() {
    return pM->m_pcAutoColor && pM->m_pcAutoColor->IsPageDone();
}

void SDKDriverC::SetAutoColorPageDone() {
    if (pM->m_pcAutoColor) pM->m_pcAutoColor->SetPageDone();
}

bool SDKDriverC::IsPageTypeWindowDelivered() {
    // Without a detector nothing is held back, so the window counts as delivered, whereas
    // IsAutoColorPageDone answers false in the same case.
    if (!pM->m_pcAutoColor) return true;
    DriverPageTypeSource source(*this);
    return pM->m_pcAutoColor->SkipImageTransfer(source);
}

void SDKDriverC::FinishAutoColorPage() {
    // The detector itself stays for the next page; DeleteAutoColor is what ends it.
    if (pM->m_pcAutoColor) pM->m_pcAutoColor->Reset();
}

}  // namespace model
