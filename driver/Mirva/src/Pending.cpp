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
void MirvaDriverC::CreateScanPanel(std::int32_t) {
    qx::NotYetBuilt("MirvaDriverC::CreateScanPanel");
}
void MirvaDriverC::SetPanelState(std::int32_t, bool) {
    qx::NotYetBuilt("MirvaDriverC::SetPanelState");
}
bool MirvaDriverC::GetHeavyImageInfo(const model::HEAVYIMAGEINFO&, const model::HEAVYIMAGEINFO&,
                                     model::HEAVYIMAGEINFO&) {
    qx::NotYetBuilt("MirvaDriverC::GetHeavyImageInfo");
}

}  // namespace mirva
