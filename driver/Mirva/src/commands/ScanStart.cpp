// SCAN, which starts the scan of one page (or of the batch while the scanner scans ahead), and
// STOP BATCH, which ends the batch on the device side.

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"

namespace mirva {
namespace {

using model::layout::ScanCDB;
using model::layout::ScanData;
using model::layout::StopBatchCDB;

}  // namespace

void MirvaDriverC::StartScan(bool duplex, bool front) {
    ScanCDB command;
    ScanData windows;
    if (duplex) {
        command.TransferLength.SetByte(2);
        ExecWrite(command, windows);
    } else {
        windows.Front.SetByte(front ? 0 : 1);
        ExecWrite(command, windows, 1);
    }
    // A new scan of a side starts its re-scan count again; only after the command succeeded.
    if (front) {
        model::WriteDriverLog("ReSampling Front Counter Clear");
        pM->m_lReSamplingCounterFront = 0;
    } else {
        model::WriteDriverLog("ReSampling Back Counter Clear");
        pM->m_lReSamplingCounterBack = 0;
    }
}

void MirvaDriverC::StopBatch() {
    StopBatchCDB command;
    ExecNone(command);
}

}  // namespace mirva
