// Automatic colour detection in the driver: the batch's page-type detector, asked through the
// driver's colour-mode read, decides which window of a sheet reaches the host.

#include <cstdint>

#include "common/NotYetBuilt.h"
#include "model/DriverLog.h"
#include "model/PageTypeDetector.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"

namespace model {
namespace {

/// What the detector asks of the driver, on the scan thread.
class DriverPageTypeSource final : public vlm::filter::PageTypeSource {
public:
    explicit DriverPageTypeSource(SDKDriverC& driver) : m_driver(driver) {}

    std::int32_t GetWindowValue() override { return Long(tags::TagId::Window); }
    std::int32_t GetWindowCount(bool front) override {
        return Long(front ? tags::TagId::WindowCountFront : tags::TagId::WindowCountBack);
    }
    bool IsFrontSide() override { return m_driver.pM->m_bVlm_Front; }
    std::int32_t GetSamplesPerPixel() override { return Long(tags::TagId::SamplesPerPixel); }
    std::int32_t GetBitsPerSample() override { return Long(tags::TagId::BitsPerSample); }
    std::int32_t ReadColorMode() override { return m_driver.GetColorMode() ? 1 : 0; }
    // This model decides by the scanner's answer alone; the software decision is never asked.
    bool GetPageTypeImage() override {
        qx::NotYetBuilt("PageTypeDetector::GetImageData (a software page-type decision)");
    }
    bool FilterWithOtherWindow() override {
        qx::NotYetBuilt("PageTypeDetector::ChangeColor (a software page-type decision)");
    }

private:
    std::int32_t Long(tags::TagId id) {
        sdk::SDKTagBaseC* tag = m_driver.FindTagByID(tags::RowOf(id).id);
        return tag ? tag->GetLong(0) : 0;
    }
    SDKDriverC& m_driver;
};

}  // namespace

void SDKDriverC::CreateAutoColor() {
    if (pM->m_pcAutoColor) return;
    pM->m_pcAutoColor =
        new PageTypeDetector(reinterpret_cast<vlm::filter::PageTypeDetector**>(&pM->m_pcAutoColor));
}

void SDKDriverC::DeleteAutoColor() {
    if (!pM->m_pcAutoColor) return;
    WriteDriverLogF("delete pM->m_pcAutoColor 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pM->m_pcAutoColor)));
    delete pM->m_pcAutoColor;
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
    if (!pM->m_pcAutoColor) return true;
    DriverPageTypeSource source(*this);
    return pM->m_pcAutoColor->SkipImageTransfer(source);
}

void SDKDriverC::FinishAutoColorPage() {
    if (pM->m_pcAutoColor) pM->m_pcAutoColor->Reset();
}

}  // namespace model
