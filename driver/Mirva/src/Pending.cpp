// Operations of the model whose subject is not written yet: each says so when called.

#include "Mirva/MirvaDriverC.h"
#include "common/NotYetBuilt.h"

namespace mirva {

void MirvaDriverC::SetWindow(const model::ScanWindowParams&) {
    qx::NotYetBuilt("MirvaDriverC::SetWindow");
}
void MirvaDriverC::DefineScanMode(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t) {
    qx::NotYetBuilt("MirvaDriverC::DefineScanMode");
}
void MirvaDriverC::StartScan(bool, bool) { qx::NotYetBuilt("MirvaDriverC::StartScan"); }
void MirvaDriverC::StopBatch() { qx::NotYetBuilt("MirvaDriverC::StopBatch"); }
void MirvaDriverC::SetDefaultWindow() { qx::NotYetBuilt("MirvaDriverC::SetDefaultWindow"); }
void MirvaDriverC::InitializeWindow() { qx::NotYetBuilt("MirvaDriverC::InitializeWindow"); }
void* MirvaDriverC::ShadingRead(std::int32_t, const sdk::SDKRatC&, bool) {
    qx::NotYetBuilt("MirvaDriverC::ShadingRead");
}
void* MirvaDriverC::ShadingReadFile(std::int32_t, const sdk::SDKRatC&, bool) {
    qx::NotYetBuilt("MirvaDriverC::ShadingReadFile");
}
const char* MirvaDriverC::GetShadingFileName() {
    qx::NotYetBuilt("MirvaDriverC::GetShadingFileName");
}
void MirvaDriverC::ReadOperationPanel(void*) {
    qx::NotYetBuilt("MirvaDriverC::ReadOperationPanel");
}
void MirvaDriverC::SendPanelData(const void*) { qx::NotYetBuilt("MirvaDriverC::SendPanelData"); }
void MirvaDriverC::_ScanReadPanel() { qx::NotYetBuilt("MirvaDriverC::_ScanReadPanel"); }
void MirvaDriverC::_ScanForwardTags(std::uint32_t) {
    qx::NotYetBuilt("MirvaDriverC::_ScanForwardTags");
}
void MirvaDriverC::CreateScanPanel(std::int32_t) {
    qx::NotYetBuilt("MirvaDriverC::CreateScanPanel");
}
void MirvaDriverC::SetPanelState(std::int32_t, bool) {
    qx::NotYetBuilt("MirvaDriverC::SetPanelState");
}
void MirvaDriverC::UpdatePanelMode() { qx::NotYetBuilt("MirvaDriverC::UpdatePanelMode"); }
bool MirvaDriverC::GetHeavyImageInfo(const model::HEAVYIMAGEINFO&, const model::HEAVYIMAGEINFO&,
                                     model::HEAVYIMAGEINFO&) {
    qx::NotYetBuilt("MirvaDriverC::GetHeavyImageInfo");
}

}  // namespace mirva
