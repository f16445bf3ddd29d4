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

void SDKDriverC::AllReset(std::int32_t set, std::uint32_t clear) {
    if (clear == 0xFFFF) WriteDriverLog("****AllReset State****");
    for (int bit = 0; bit < 16; ++bit) {
        if (static_cast<std::uint32_t>(set) & (1u << bit)) pM->m_ScannerState.flags[bit] = 1;
    }
    for (int bit = 0; bit < 16; ++bit) {
        if (clear & (1u << bit)) pM->m_ScannerState.flags[bit] = 0;
    }
    if (clear & 0x1) ClearScanMarks();
}

void SDKDriverC::ClearScanMarks() { pM->m_bPaperFed = false; }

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
