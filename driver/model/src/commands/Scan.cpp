// The commands that set the scan mode, move paper and start or end the scanner's work.

#include "../scan/ScanSupport.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {

// Builds one command block for each scanner action and hands it to ExecWrite when a data block
// goes with it, or to ExecNone when none does. The batch flag and the re-sampling counters are
// kept in the shared members behind pM. A failed command arrives as a thrown int, which only
// ObjectPositionBoth catches here.
void SDKDriverC::DefineScanMode(std::int32_t batch, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t) {
    layout::DefineScanModeCDB command;
    layout::DefineScanModeData page;
    page.BATCH.SetBits(static_cast<std::uint32_t>(batch) & 1);
    // Recorded before sending: a failed command still leaves the flag of the page it meant.
    pM->m_bBatchMode = page.BATCH.GetBits() != 0;
    ExecWrite(command, page);
    WriteDriverLog("DefineScanMode");
}

std::int32_t SDKDriverC::SetManualFeedMode(std::int32_t, bool) { return 0; }

void SDKDriverC::ObjectPosition(std::int32_t function) {
    layout::ObjectPositionCDB command;
    command.PositionFunction.SetBits(static_cast<std::uint32_t>(function));
    ExecNone(command);
    WriteDriverLog("ObjectPosition");
}

// Feeds first and then positions; a throw from the feed skips the second step. False stands for
// the no-page error alone, and another int code still gives true.
bool SDKDriverC::ObjectPositionBoth() {
    try {
        ObjectPosition(scan::kFeedSheet);
        ObjectPosition(scan::kPositionSheet);
    } catch (int code) {
        return code != sdk::PIX_ERR_NOPAGE;
    }
    return true;
}

void SDKDriverC::StartScan(bool duplex, bool front) {
    layout::ScanCDB command;
    layout::ScanData windows;
    if (duplex) {
        command.TransferLength.SetByte(2);
        WriteDriverLog("Scan command Duplex");
        ExecWrite(command, windows);
    } else {
        WriteDriverLog("Scan command Simplex");
        ExecWrite(command, windows, 1);
    }
    // One call clears one counter, so a duplex scan leaves the other side's count as it was.
    if (front) {
        WriteDriverLog("ReSampling Front Counter Clear");
        pM->m_lReSamplingCounterFront = 0;
    } else {
        WriteDriverLog("ReSampling Back Counter Clear");
        pM->m_lReSamplingCounterBack = 0;
    }
    WriteDriverLog("Scan command end");
}

void SDKDriverC::StopBatch() {
    layout::StopBatchCDB command;
    ExecNone(command);
}

}  // namespace model
