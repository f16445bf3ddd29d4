// What a cancelled scan leaves behind it: the device and the variables of the scan made ready
// for the next batch, and the stop request of a cancel seen while waiting for paper.

#include "ScanSupport.h"

namespace model {

void SDKDriverC::ScanCancelCommon() {
    WriteDriverLog("ScanCancelCommon Start");
    WriteDriverLog("ScanCancelCommon InitializeScanner");
    try {
        InitializeScanner();
    } catch (int) {
        WriteDriverLog("ScanCancelCommon InitializeScanner error");
    }
    WriteDriverLog("ScanCancelCommon InitializeVariable");
    InitializeVariable();
    NotifyPanelIdle(0);
    SetPanelState(1, false);
    SendSettingsToPanel(0, 4);
    WriteDriverLog("ScanCancelCommon End");
}

void SDKDriverC::SetStopRequest(std::int32_t reason) {
    if (reason != 2 && m_bCancel) pM->m_bStopRequest = true;
}

}  // namespace model
