// The common end of a cancelled scan, and the comparison of names for the re-sampling flow.

#include <mbstring.h>

#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/ReSamplingLibrary.h"
#include "model/SDKDriverC.h"

namespace model {

namespace {
constexpr int kPanelScanStopped = 16;
}

void SDKDriverC::ScanCancelCommon() {
    WriteDriverLog("ScanCancelCommon Start");
    WriteDriverLog("ScanCancelCommon InitializeScanner");
    try {
        InitializeScanner();
    } catch (int) {
        // The scanner is set up again with the next batch.
        WriteDriverLog("ScanCancelCommon InitializeScanner error");
    }
    WriteDriverLog("ScanCancelCommon InitializeVariable");
    InitializeVariable();
    // Without a scan panel there is nobody to tell that scanning stopped.
    if (pM->m_pVlmPanel) {
        pM->m_pVlmPanel->NotifyPanel(nullptr, kPanelScanStopped, 0, nullptr);
        SetPanelState(1, false);
        SendSettingsToPanel(0, 4);
    }
    WriteDriverLog("ScanCancelCommon End");
}

std::int32_t MbsICmp(const char* a, const char* b) {
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a ? a : ""),
                    reinterpret_cast<const unsigned char*>(b ? b : ""));
}

}  // namespace model
