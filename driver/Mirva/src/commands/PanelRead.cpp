// The operation panel read: the job buttons through the job store, the keys, the start lamp and
// the panel counter, and the start and stop requests that the scan flow polls.

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"
#include "model/DriverLog.h"
#include "model/JobStoreClient.h"
#include "../panel/PanelReadBlock.h"

namespace mirva {
namespace {

using model::PanelKeyState;

constexpr std::int32_t kScannerStart = 5, kScannerStop = 6;

/// The first pressed job button, 1 to 3; 0 for none.
std::int32_t PressedButton(const PanelPageData& page) {
    if (page.Ez1Button.GetBits()) return 1;
    if (page.Ez2Button.GetBits()) return 2;
    if (page.Ez3Button.GetBits()) return 3;
    return 0;
}

}  // namespace

std::int32_t MirvaDriverC::GetButtonFunction(std::int32_t button) {
    return model::JobStoreClient::GetButtonFunction(button);
}

PanelKeyState* MirvaDriverC::GetReadPanel(PanelKeyState* record) {
    model::WriteDriverLog("GetReadPanel Start");
    if (m_Dialog.m_bDialogOpen) TestUnitReady();
    *record = PanelKeyState{};
    if (!m_bStarted) return record;

    PanelReadCDB command;
    PanelPageData page;
    command.TransferLength.Set3Bytes(static_cast<std::uint32_t>(page.GetSize()));
    ExecRead(command, page);

    // The job store is asked only for a pressed button: it is loaded per question.
    if (const std::int32_t button = PressedButton(page)) {
        const std::int32_t function = GetButtonFunction(button);
        record->startKey = function == kScannerStart ? 1 : 0;
        record->stopKey = function == kScannerStop ? 1 : 0;
    }
    record->newFileKey = static_cast<std::int32_t>(page.NewFileKey.GetBits());
    record->countOnlyKey = static_cast<std::int32_t>(page.CountOnlyKey.GetBits());
    record->mfKey = static_cast<std::int32_t>(page.MFKey.GetBits());
    record->startLed = static_cast<std::int32_t>(page.StartLED.GetBits());
    record->panelCounter = static_cast<std::int32_t>(page.PanelCounter.GetDword());

    if (record->startKey) {
        model::WriteDriverLog("GetReadPanel StartKey Check  StartKey ON");
        pM->m_bStartKey = true;
    }
    if (record->stopKey) {
        model::WriteDriverLog("GetReadPanel StopKey Check  StopKey ON");
        if (TagOn(*this, "ScanAhead")) {
            pM->m_bStopKey = true;
        } else if (ScanCopyActive() && pM->m_bInScanPages && InScanThread()) {
            if (!pM->m_bStopKeyPending) pM->m_bStopKey = true;
        } else if (!pM->m_bStopKey) {
            pM->m_bStopKeyPending = true;
        }
    }
    model::WriteDriverLog("GetReadPanel End");
    return record;
}

void MirvaDriverC::ScanReadPanel() {
    model::WriteDriverLog("ScanReadPanel Start");
    model::SDKDriverC::ScanReadPanel();
    pM->m_PanelKeys = PanelKeyState{};
    model::WriteDriverLog("ScanReadPanel End");
}

}  // namespace mirva
