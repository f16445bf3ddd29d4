// Operations of the driver whose subject is not written yet: each says so when called.

#include <cstring>

#include "common/NotYetBuilt.h"
#include "model/SDKDriverC.h"

namespace model {

void SDKDriverC::SwapWindows(std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SwapWindows");
}
std::int32_t SDKDriverC::CheckFeederJamless(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::CheckFeederJamless");
}
void SDKDriverC::JamLessScan(std::int32_t) { qx::NotYetBuilt("SDKDriverC::JamLessScan"); }
void SDKDriverC::SetWindow(const ScanWindowParams&) { qx::NotYetBuilt("SDKDriverC::SetWindow"); }
void* SDKDriverC::ShadingRead(std::int32_t, const sdk::SDKRatC&, bool) {
    qx::NotYetBuilt("SDKDriverC::ShadingRead");
}
void* SDKDriverC::ShadingReadFile(std::int32_t, const sdk::SDKRatC&, bool) {
    qx::NotYetBuilt("SDKDriverC::ShadingReadFile");
}
std::int32_t SDKDriverC::SendServiceData(const std::int32_t*) {
    qx::NotYetBuilt("SDKDriverC::SendServiceData");
}
void SDKDriverC::SetDefaultWindow() { qx::NotYetBuilt("SDKDriverC::SetDefaultWindow"); }
void SDKDriverC::InitializeWindow() { qx::NotYetBuilt("SDKDriverC::InitializeWindow"); }
void SDKDriverC::SendGammaForScan() { qx::NotYetBuilt("SDKDriverC::SendGammaForScan"); }
void SDKDriverC::SendDefaultGamma() { qx::NotYetBuilt("SDKDriverC::SendDefaultGamma"); }
void SDKDriverC::SendPanelSettings(std::uint32_t, std::uint8_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SendPanelSettings");
}
void SDKDriverC::SendPanelData(const void*) { qx::NotYetBuilt("SDKDriverC::SendPanelData"); }
void SDKDriverC::ReadOperationPanel(void*) { qx::NotYetBuilt("SDKDriverC::ReadOperationPanel"); }
void SDKDriverC::ResetCommandStatistics() { qx::NotYetBuilt("SDKDriverC::ResetCommandStatistics"); }
void SDKDriverC::ShowCommandStatistics(HWND) {
    qx::NotYetBuilt("SDKDriverC::ShowCommandStatistics");
}
void SDKDriverC::SetScanCancel() { sdk::SDKDriverBaseC::SetScanCancel(); }
void SDKDriverC::SetScanStop() { sdk::SDKDriverBaseC::SetScanStop(); }
void SDKDriverC::ScanPages(std::uint32_t pages, std::uint32_t flags) {
    sdk::SDKDriverBaseC::ScanPages(pages, flags);
}
void SDKDriverC::ScanPageToAppFinish(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::ScanPageToAppFinish");
}
void SDKDriverC::ScanReadDataFirst(sdk::SDKMsgC**, std::uint32_t) {
    qx::NotYetBuilt("SDKDriverC::ScanReadDataFirst");
}
void SDKDriverC::_ScanReadData(sdk::SDKMsgC**, std::uint32_t) {
    qx::NotYetBuilt("SDKDriverC::_ScanReadData");
}
bool SDKDriverC::_ScanPageLoaded(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::_ScanPageLoaded"); }
void SDKDriverC::_ScanBatchStart(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::_ScanBatchStart"); }
void SDKDriverC::_ScanPageStart(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::_ScanPageStart"); }
void SDKDriverC::_ScanForwardTags(std::uint32_t) {
    qx::NotYetBuilt("SDKDriverC::_ScanForwardTags");
}
void SDKDriverC::_ScanPageFinish(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::_ScanPageFinish"); }
void SDKDriverC::_ScanBatchFinish(std::uint32_t) {
    qx::NotYetBuilt("SDKDriverC::_ScanBatchFinish");
}
void SDKDriverC::_ScanReadPanel() { qx::NotYetBuilt("SDKDriverC::_ScanReadPanel"); }
void SDKDriverC::_ScanCancel(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::_ScanCancel"); }
void SDKDriverC::_ScanStop(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::_ScanStop"); }
void SDKDriverC::HandleBatchSep() { qx::NotYetBuilt("SDKDriverC::HandleBatchSep"); }
void SDKDriverC::ScanCancelCommon() { qx::NotYetBuilt("SDKDriverC::ScanCancelCommon"); }
void SDKDriverC::DataErase(std::int32_t, bool, bool) { qx::NotYetBuilt("SDKDriverC::DataErase"); }
void SDKDriverC::LoadPaper(std::int32_t, std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::LoadPaper");
}
void SDKDriverC::PageProcessingFinish() { qx::NotYetBuilt("SDKDriverC::PageProcessingFinish"); }
std::int32_t SDKDriverC::CheckBatchSeparation(std::uint32_t) {
    qx::NotYetBuilt("SDKDriverC::CheckBatchSeparation");
}
void SDKDriverC::CheckPanelStopKey(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::CheckPanelStopKey");
}
bool SDKDriverC::IsScanLocked(std::int32_t) { qx::NotYetBuilt("SDKDriverC::IsScanLocked"); }
bool SDKDriverC::IsSameFrontBackSetting() { qx::NotYetBuilt("SDKDriverC::IsSameFrontBackSetting"); }
bool SDKDriverC::IsBlankSkipOn(bool) { qx::NotYetBuilt("SDKDriverC::IsBlankSkipOn"); }
bool SDKDriverC::IsRotationPage() { qx::NotYetBuilt("SDKDriverC::IsRotationPage"); }
bool SDKDriverC::NeedsPageTypeDetection() { qx::NotYetBuilt("SDKDriverC::NeedsPageTypeDetection"); }
bool SDKDriverC::NeedsPageProcessing() { qx::NotYetBuilt("SDKDriverC::NeedsPageProcessing"); }
std::int32_t SDKDriverC::GetDuplexReadMode() { qx::NotYetBuilt("SDKDriverC::GetDuplexReadMode"); }
bool SDKDriverC::KeepScanSide() { qx::NotYetBuilt("SDKDriverC::KeepScanSide"); }
/// Counts a page in TagScannedPageCount and TagFeedCount.
void SDKDriverC::CountScannedPage(bool, bool) { qx::NotYetBuilt("SDKDriverC::CountScannedPage"); }
std::int32_t SDKDriverC::PagesForImages(std::int32_t, bool) {
    qx::NotYetBuilt("SDKDriverC::PagesForImages");
}
void SDKDriverC::GetScanAreaLimit(sdk::SDKRatC*, std::int32_t, bool) {
    qx::NotYetBuilt("SDKDriverC::GetScanAreaLimit");
}
std::int32_t SDKDriverC::GetMaxWidthPixels(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::GetMaxWidthPixels");
}
std::int32_t SDKDriverC::GetMaxLengthPixels(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::GetMaxLengthPixels");
}
bool SDKDriverC::GetHeavyImageInfo(const HEAVYIMAGEINFO&, const HEAVYIMAGEINFO&, HEAVYIMAGEINFO&) {
    qx::NotYetBuilt("SDKDriverC::GetHeavyImageInfo");
}
bool SDKDriverC::WillBeMemoryNotEnough(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::WillBeMemoryNotEnough");
}
std::int32_t SDKDriverC::GetTextEnhancedFront() {
    qx::NotYetBuilt("SDKDriverC::GetTextEnhancedFront");
}
std::int32_t SDKDriverC::GetTextEnhancedBrightness() {
    qx::NotYetBuilt("SDKDriverC::GetTextEnhancedBrightness");
}
std::int32_t SDKDriverC::GetTextEnhancedContrast() {
    qx::NotYetBuilt("SDKDriverC::GetTextEnhancedContrast");
}
bool SDKDriverC::IsManualFeedWait() { qx::NotYetBuilt("SDKDriverC::IsManualFeedWait"); }
std::int32_t SDKDriverC::GetDataOrientationCode() {
    qx::NotYetBuilt("SDKDriverC::GetDataOrientationCode");
}
std::int32_t SDKDriverC::GetRotationAngle() { qx::NotYetBuilt("SDKDriverC::GetRotationAngle"); }
void SDKDriverC::OnSettingsRestored() { qx::NotYetBuilt("SDKDriverC::OnSettingsRestored"); }
// ---- window selection and tags ----
std::int32_t SDKDriverC::GetFrontWindowIndex(std::uint16_t) {
    qx::NotYetBuilt("SDKDriverC::GetFrontWindowIndex");
}
std::int32_t SDKDriverC::GetBackWindowIndex(std::uint16_t) {
    qx::NotYetBuilt("SDKDriverC::GetBackWindowIndex");
}
bool SDKDriverC::GetTagIdName(std::uint16_t, char*, std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::GetTagIdName");
}
void SDKDriverC::SetPanelState(std::int32_t, bool) { qx::NotYetBuilt("SDKDriverC::SetPanelState"); }
void SDKDriverC::UpdatePanelMode() { qx::NotYetBuilt("SDKDriverC::UpdatePanelMode"); }
void SDKDriverC::TagSaveFileEx(std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::TagSaveFileEx");
}
void SDKDriverC::TagRestoreFileEx(std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::TagRestoreFileEx");
}

}  // namespace model

namespace model {
std::int32_t SDKDriverC::ComputedImageSize(bool, std::uint16_t) {
    qx::NotYetBuilt("SDKDriverC::ComputedImageSize");
}
void SDKDriverC::ClosePanelWindows() {
    qx::NotYetBuilt("SDKDriverC::ClosePanelWindows (scan panel)");
}
void SDKDriverC::Open(const char* connection) {
    transport::SDKSTIPassthroughC::Open(connection);
    m_bStiConnection = connection && std::strncmp(connection, "STI - ", 6) == 0;
}
}  // namespace model

namespace model {
std::int32_t SDKDriverC::ReadServiceData(std::int32_t*) {
    qx::NotYetBuilt("SDKDriverC::ReadServiceData");
}
void SDKDriverC::InitializeVariable() { qx::NotYetBuilt("SDKDriverC::InitializeVariable"); }
void SDKDriverC::CheckPageSizeLimits() { qx::NotYetBuilt("SDKDriverC::CheckPageSizeLimits"); }
void SDKDriverC::SetReSamplingArea(const void*, std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SetReSamplingArea");
}
void SDKDriverC::FreeShadingData() { qx::NotYetBuilt("SDKDriverC::FreeShadingData"); }
void SDKDriverC::FreeGammaColorData(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::FreeGammaColorData");
}
void SDKDriverC::ClearPageBuffers(bool, bool) { qx::NotYetBuilt("SDKDriverC::ClearPageBuffers"); }
void SDKDriverC::CreateScanPanel(std::int32_t) { qx::NotYetBuilt("SDKDriverC::CreateScanPanel"); }
std::int32_t SDKDriverC::SwapPanelCounter(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SwapPanelCounter");
}
void SDKDriverC::MeasureAheadonpagescanByEndDriver() {
    qx::NotYetBuilt("SDKDriverC::MeasureAheadonpagescanByEndDriver");
}
}  // namespace model

namespace model {
void SDKDriverC::FilterBandStep(FilterRun&, sdk::SDKMsgC*) {
    qx::NotYetBuilt("SDKDriverC::FilterBandStep (processed pages)");
}
void SDKDriverC::FilterPageCompletion(FilterRun&) {
    qx::NotYetBuilt("SDKDriverC::FilterPageCompletion (processed pages)");
}
bool SDKDriverC::ProcessFilterTag(sdk::SDKMsgC*, vlm::filter::FLTPARAM&) {
    qx::NotYetBuilt("SDKDriverC::ProcessFilterTag");
}
void SDKDriverC::SendImageParameters(FilterRun&) {
    qx::NotYetBuilt("SDKDriverC::SendImageParameters");
}
}  // namespace model

namespace model {
int SDKDriverC::GetFilterDefaults(void*, int) { qx::NotYetBuilt("SDKDriverC::GetFilterDefaults"); }
}  // namespace model

// The common commands still to be written.
namespace model {
void SDKDriverC::SetWindowValues(std::uint8_t, std::uint8_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SetWindowValues");
}
void SDKDriverC::GetVendorVersion(std::int32_t, char*, char*) {
    qx::NotYetBuilt("SDKDriverC::GetVendorVersion");
}
std::int32_t SDKDriverC::ReadGamma(std::uint16_t, std::int32_t*) {
    qx::NotYetBuilt("SDKDriverC::ReadGamma");
}
std::int32_t SDKDriverC::SendUserGamma(std::uint16_t, std::int32_t*) {
    qx::NotYetBuilt("SDKDriverC::SendUserGamma");
}
std::int32_t SDKDriverC::SendGamma(std::uint16_t, const std::uint8_t*, std::int32_t*) {
    qx::NotYetBuilt("SDKDriverC::SendGamma");
}
bool SDKDriverC::GetReadPaperCheck() { qx::NotYetBuilt("SDKDriverC::GetReadPaperCheck"); }
PanelKeyState* SDKDriverC::GetReadPanel(PanelKeyState*) {
    qx::NotYetBuilt("SDKDriverC::GetReadPanel");
}
void SDKDriverC::SetLockKey(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::SetLockKey"); }
void SDKDriverC::SetUnlockKey(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::SetUnlockKey"); }
std::int32_t SDKDriverC::GetPanelModeState() { qx::NotYetBuilt("SDKDriverC::GetPanelModeState"); }
void SDKDriverC::SetPanelStateForType(std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SetPanelStateForType");
}
const std::int32_t* SDKDriverC::GetPanelList() { qx::NotYetBuilt("SDKDriverC::GetPanelList"); }
std::int32_t SDKDriverC::GetPanelMode() { qx::NotYetBuilt("SDKDriverC::GetPanelMode"); }
bool SDKDriverC::GetColorMode() { qx::NotYetBuilt("SDKDriverC::GetColorMode"); }
bool SDKDriverC::CheckSize(std::int32_t, std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::CheckSize");
}
void SDKDriverC::ReadAmountOfMargin() { qx::NotYetBuilt("SDKDriverC::ReadAmountOfMargin"); }
void SDKDriverC::SetColorCells(std::int32_t, bool, bool, std::uint32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SetColorCells");
}
void SDKDriverC::ReadVertexColors() { qx::NotYetBuilt("SDKDriverC::ReadVertexColors"); }
bool SDKDriverC::IsCellSelected(int, int, int, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, bool) {
    qx::NotYetBuilt("SDKDriverC::IsCellSelected");
}
bool SDKDriverC::IsColorMatch(std::uint32_t, std::int32_t, std::int32_t, bool) {
    qx::NotYetBuilt("SDKDriverC::IsColorMatch");
}
bool SDKDriverC::IsHueWithin(std::int32_t, std::int32_t, std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::IsHueWithin");
}
bool SDKDriverC::IsGreyish(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::IsGreyish"); }
void SDKDriverC::SendColorCells(bool, bool, const std::uint16_t*, int, std::uint32_t,
                                std::int32_t) {
    qx::NotYetBuilt("SDKDriverC::SendColorCells");
}
void SDKDriverC::SendNoColorCell(bool, bool) { qx::NotYetBuilt("SDKDriverC::SendNoColorCell"); }
SDKDriverC::Hsv SDKDriverC::ColorToHsv(std::uint32_t) { qx::NotYetBuilt("SDKDriverC::ColorToHsv"); }
std::int32_t GetHardwareErrorText(SDKDriverC&, std::int32_t, char*) {
    qx::NotYetBuilt("GetHardwareErrorText");
}
}  // namespace model
