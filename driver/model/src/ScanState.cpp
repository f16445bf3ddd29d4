// The scanner's state during a batch, and bringing the scanner back to its idle state.

#include <windows.h>

#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

constexpr int kNotReady = -4400;
constexpr int kInitializeTries = 10;

}  // namespace

/// What goes with the device's page: the paper-fed mark, which sides were tested as blank and
/// the page sizes the scanner reported for its sides.
void SDKDriverC::ClearScanMarks() {
    pM->m_bPaperFed = false;
    pM->m_abBlankSkipDone[0] = pM->m_abBlankSkipDone[1] = false;
    pM->m_SideScanArea[0].Clear();
    pM->m_SideScanArea[1].Clear();
}

void SDKDriverC::InitializeScanner() {
    WriteDriverLog("SCSI InitializeScanner Start");
    for (int attempt = 0; attempt < kInitializeTries; ++attempt) {
        WriteDriverLog("SCSI InitializeScanner Start While Loop");
        try {
            const std::int32_t ready = TestUnitReady();
            if (ready != 0) throw ready;
            ObjectPosition(0);
            AllReset(0, 0xFFFF);
            WriteDriverLog("SCSI InitializeScanner Break While Loop");
            break;
        } catch (int code) {
            if (code != kNotReady) {
                WriteDriverLog("SCSI InitializeScanner Break Wihle Loop");
                throw;
            }
            WriteDriverLog("SCSI InitializeScanner TestUnitReady Not Ready");
            qx::Pause(100);
        }
    }
    WriteDriverLog("SCSI InitializeScanner End");
}

}  // namespace model
