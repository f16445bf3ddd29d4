// Batch separation: what the scan loop does with a separator sheet that the model's events found,
// and the end-of-sheet replay of the tag messages held back until the sheet is complete.

#include <memory>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

// Turns a detected separator sheet into a report tag, some driver flags and, in some modes, a
// thrown error code. Reports that need not wait go straight to m_DriverQueue; the others stay in
// m_ExtraQueue until ReplayEndOfPage sets the driver's own tags from them and forwards them in
// their old order. HandleBatchSepStop can instead move the held messages over in one call before
// it ends with PIX_ERR_NOPAGE. A message belongs to the queue once it is put there.
constexpr std::uint16_t kTagJobSepDetected = 1448;
constexpr std::uint16_t kTagJobSepStopMode = 4192;
constexpr std::int32_t kScanTypeDuplex = 4;

/// One separation mode of DetectJobSep: where the report goes and what it sets.
struct SeparationMode {
    const char* trace;
    bool toScanQueue;  // else held back until the sheet is complete
    bool separatorPage;
    bool simulateNopage;
    bool endBatch;
    bool throwBatchSep;
};

// The row order matters: m_iDetectJobSep 1 to 6 picks row 0 to 5, so adding or removing a row also
// means changing the range check in HandleBatchSep. Value 4, for instance, picks row 3: reported
// at once, separator page and simulated no-page set, no throw.
constexpr SeparationMode kModes[] = {
    {"HandleBatchSep got TAG_DETECTJOBSEP_NOSTOP_NOEJECT\n", false, false, false, false, false},
    {"HandleBatchSep got TAG_DETECTJOBSEP_NOSTOP_EJECT\n", true, true, false, false, false},
    {"HandleBatchSep got TAG_DETECTJOBSEP_STOP_NOEJECT\n", false, false, true, false, false},
    {"HandleBatchSep got TAG_DETECTJOBSEP_STOP_EJECT\n", true, true, true, false, false},
    {"HandleBatchSep got TAG_DETECTJOBSEP_NOSTOP_EJTSCAN\n", true, false, false, false, true},
    {"HandleBatchSep got TAG_DETECTJOBSEP_STOP_EJTSCAN\n", true, false, true, true, true},
};

}  // namespace

void SDKDriverBaseC::HandleBatchSep() {
    if (m_iDetectJobSep < 1 || m_iDetectJobSep > 6) return;
    const SeparationMode& mode = kModes[m_iDetectJobSep - 1];
    SDK_TRACE(kTraceScanThread, "%s", mode.trace);
    auto* report = new SDKMsgTagLongC(kTagJobSepDetected, 1);
    if (mode.toScanQueue)
        m_DriverQueue.PutBuffer(report);
    else
        m_ExtraQueue.PutBuffer(report);
    if (mode.separatorPage) m_bSeparatorPage = true;
    if (mode.simulateNopage) m_bSimulateNopage = true;
    if (mode.endBatch) m_bContinueBatch = false;
    // The throw has to come last, because the report must be queued and the flags set before
    // control leaves.
    if (mode.throwBatchSep) throw PIX_ERR_BATCHSEP;
}

void SDKDriverBaseC::HandleBatchSepStop() {
    switch (TagGetLongNE(kTagJobSepStopMode, 0, 1)) {
    case 2:
        m_bContinuePage = false;
        m_bSeparatorPage = true;
        m_bKeepWindowOpen = true;
        return;
    case 3:
        m_bSimulateNopage = true;
        return;
    case 4:
        // The held messages move before the throw, which would otherwise leave them behind in
        // m_ExtraQueue.
        m_DriverQueue.MoveAll(m_ExtraQueue);
        throw PIX_ERR_NOPAGE;
    default:
        return;
    }
}

void SDKDriverBaseC::QueueBatchSeparator() {
    // With 4 in tag 1300 a sheet counts as two pages, so a page limit of 2 returns below; with any
    // other value a limit of 1 does.
    const std::int32_t sides = TagGetLongNE(1300, 0, 0) == kScanTypeDuplex ? 2 : 1;
    if (m_iNumberOfPages == sides) return;  // the separator would end the batch anyway
    // These four messages form a window without data. PassCopy goes from its start state to the
    // tags, takes the separator as the window's end and returns to the start on the next-page
    // message; a tag ahead of the window start would make it give up.
    m_DriverQueue.PutBuffer(new SDKMsgWindowStartC(1));
    m_DriverQueue.PutBuffer(new SDKMsgTagLongC(kTagJobSepDetected, 1));
    m_DriverQueue.PutBuffer(new SDKMsgErrorC(PIX_ERR_BATCHSEP));
    m_DriverQueue.PutBuffer(new SDKMsgNextPageC);
}

void SDKDriverBaseC::ReplayEndOfPage() {
    SDK_TRACE(kTraceScanThread, "ScanPages replaying end of page messages\n");
    while (!m_ExtraQueue.IsEmpty()) {
        std::unique_ptr<SDKMsgC> message(m_ExtraQueue.GetBuffer(kWaitForever, nullptr, 0));
        SDKTagBaseC* tag = nullptr;
        switch (message->GetType()) {
        case SDK_MSG_TAG_LONG: {
            SDK_TRACE(kTraceScanThread, "ScanPages replaying end of page SDK_MSG_TAG_LONG\n");
            const auto* m = static_cast<const SDKMsgTagLongC*>(message.get());
            // A tag ID that the driver does not know changes nothing here, but its message is
            // still forwarded below.
            if ((tag = FindTagByID(m->wTag))) tag->SetLong(0, m->lValue);
            break;
        }
        case SDK_MSG_TAG_RAT: {
            SDK_TRACE(kTraceScanThread, "ScanPages replaying end of page SDK_MSG_TAG_RAT\n");
            const auto* m = static_cast<const SDKMsgTagRatC*>(message.get());
            if ((tag = FindTagByID(m->wTag)))
                tag->SetRational(0, SDKRatC(m->lNumerator, m->lDenominator));
            break;
        }
        case SDK_MSG_TAG_ASCII: {
            SDK_TRACE(kTraceScanThread, "ScanPages replaying end of page SDK_MSG_TAG_ASCII\n");
            const auto* m = static_cast<const SDKMsgTagAsciiC*>(message.get());
            if ((tag = FindTagByID(m->wTag))) tag->SetAscii(m->lpcValue.c_str());
            break;
        }
        default:
            continue;  // only tag messages belong here; anything else is dropped
        }
        m_DriverQueue.PutBuffer(message.release());
    }
}

}  // namespace sdk
