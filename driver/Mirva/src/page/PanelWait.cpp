// The QX-410's operation panel: the polled key word (at most one device read a second in the
// process), the whole panel record read and written, and the wait step that decides when a scan
// starts. A job button acts as the start or stop key when its job is SCANNER_START or
// SCANNER_STOP.

#include <windows.h>

#include "Mirva/MirvaDriverC.h"
#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "../panel/PanelReadBlock.h"

namespace mirva {
namespace {

using model::page::LongOf;
using model::page::SetEvery;
using sdk::CMDType;
using sdk::SDKCmdFieldC;

// The one code the catches here treat as an ordinary outcome: the key poll goes on, a start key is
// dropped, and a paper check counts as no paper.
constexpr int kNoPage = -4401;
constexpr DWORD kReadHoldMs = 1000;
// Function numbers that GetButtonFunction gives for a job button; PanelCaptions.cpp has its own
// copies, which must stay equal to these.
constexpr std::int32_t kScannerStart = 5;
constexpr std::int32_t kScannerStop = 6;
constexpr std::uint8_t kRead10 = 0x28, kSend10 = 0x2A;  // the operation codes of the panel record
constexpr std::uint32_t kWithTransferId = 256;          // ReadPanelKeys' transfer identification

/// READ(10) or SEND(10) of the whole panel record.
struct PanelRecordCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode;
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", kPanelDataType};
    SDKCmdFieldC reserved_1{CMDType::Reserved, "reserved", 1, nullptr};
    SDKCmdFieldC TransferIdentification{CMDType::Word, "TransferIdentification", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 8};
    SDKCmdFieldC control{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC VenderUnique{CMDType::Bits, "VenderUnique", 0, 0xC0};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    PanelRecordCDB(std::uint8_t operation, const char* name)
        : OperationCode(CMDType::Byte, "OperationCode", operation) {
        // The list order gives the byte layout: 1 + 1 + 1 + 1 + 2 + 3 + 1 = 10 bytes, where each
        // Bits entry shares the Bitfield byte listed before it.
        Init(name,
             {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_1, &TransferIdentification,
              &TransferLength, &control, &VenderUnique, &Flag, &Link});
    }
};

/// The 8-byte panel block of the whole record, read (`ReadData`) or sent (`SendData`).
struct PanelRecordData : sdk::SDKCmdC {
    SDKCmdFieldC byte0{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Ez1Button{CMDType::Bits, "Ez1Button", 0, 0x80};
    SDKCmdFieldC Ez2Button{CMDType::Bits, "Ez2Button", 0, 0x40};
    SDKCmdFieldC Ez3Button{CMDType::Bits, "Ez3Button", 0, 0x04};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC SeparationKey{CMDType::Bits, "SeparationKey", 0, 0x01};
    SDKCmdFieldC CountOnlyKey{CMDType::Bits, "CountOnlyKey", 0, 0x02};
    SDKCmdFieldC MFKey{CMDType::Bits, "MFKey", 0, 0x04};
    SDKCmdFieldC byte2{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC StartLED{CMDType::Bits, "StartLED", 0, 0x01};
    SDKCmdFieldC reserved_3{CMDType::Reserved, "reserved", 1, nullptr};
    SDKCmdFieldC PanelCounter{CMDType::Dword, "PanelCounter", 0};
    explicit PanelRecordData(const char* name) {
        // Three bit bytes, one reserved byte and the four-byte counter make the 8 bytes that
        // TransferLength asks for, so a field added here must change that length too.
        Init(name, {&byte0, &Ez1Button, &Ez2Button, &Ez3Button, &byte1, &SeparationKey,
                    &CountOnlyKey, &MFKey, &byte2, &StartLED, &reserved_3, &PanelCounter});
    }
};

/// The panel data block as the key poll reads it: the second byte's bits under their poll names.
struct ReadPanelData : sdk::SDKCmdC {
    SDKCmdFieldC byte0{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Ez1Button{CMDType::Bits, "Ez1Button", 0, 0x80};
    SDKCmdFieldC Ez2Button{CMDType::Bits, "Ez2Button", 0, 0x40};
    SDKCmdFieldC Ez3Button{CMDType::Bits, "Ez3Button", 0, 0x04};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC MF{CMDType::Bits, "MF", 0, 0x04};
    SDKCmdFieldC CountOnly{CMDType::Bits, "CountOnly", 0, 0x02};
    SDKCmdFieldC NewFile{CMDType::Bits, "NewFile", 0, 0x01};
    SDKCmdFieldC byte2{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC StartLED{CMDType::Bits, "StartLED", 0, 0x01};
    SDKCmdFieldC reserved_3{CMDType::Reserved, "reserved", 1, nullptr};
    SDKCmdFieldC PanelCounter{CMDType::Dword, "PanelCounter", 0};
    ReadPanelData() {
        Init("ReadPanelData", {&byte0, &Ez1Button, &Ez2Button, &Ez3Button, &byte1, &MF, &CountOnly,
                               &NewFile, &byte2, &StartLED, &reserved_3, &PanelCounter});
    }
};

/// The key poll's hold, one for the process and shared by every driver: the last key word and
/// when the device was last read.
struct PanelReadHold {
    std::uint32_t keys = 0;
    // GetTickCount value taken once the last read was over; it means something only while valid is
    // set.
    DWORD tick = 0;
    bool valid = false;
};

PanelReadHold& ReadHold() {
    static PanelReadHold hold;
    return hold;
}

/// The pressed job button, 1 to 3 (button 1 first), or 0.
std::int32_t PressedButton(bool ez1, bool ez2, bool ez3) { return ez1 ? 1 : ez2 ? 2 : ez3 ? 3 : 0; }

}  // namespace

// Button 0 means none is pressed and gives function 0, which matches neither start nor stop, so
// GetButtonFunction is asked for buttons 1 to 3 only.
std::int32_t MirvaDriverC::JobButtonFunction(std::int32_t button) {
    return button == 0 ? 0 : GetButtonFunction(button);
}

// Reads the panel block, joins the pressed button with the start and stop flags left by
// ReadOperationPanel, and returns the result as a key word.
std::uint32_t MirvaDriverC::ReadPanelKeys(std::uint32_t transfer) {
    PanelReadHold& hold = ReadHold();
    const DWORD now = ::GetTickCount();
    // Within the hold the answer is no key, not the last word, so one press is not reported again.
    // The unsigned difference survives the tick count's wrap: from 0xFFFFFF00 to 0x100 it is 512,
    // still under 1000.
    if (hold.valid && now - hold.tick < kReadHoldMs) return 0;
    // Cleared before the read, so that after a read that throws the next call goes to the device
    // at once.
    hold.valid = false;
    PanelReadCDB command;
    ReadPanelData data;
    // Any value other than 256 is sent as 0.
    command.DataTypeQualifier.SetWord(transfer == kWithTransferId ? kWithTransferId : 0);
    try {
        ExecRead(command, data, 0);
    } catch (int code) {
        // With this code the decoding below still runs, so a waiting start or stop flag is
        // delivered. Other codes leave before the flags are cleared, which keeps them for a later
        // poll.
        if (code != kNoPage) {
            model::TraceThrow(__FILE_NAME__, __LINE__, code);
            throw;
        }
    }
    const std::int32_t function = JobButtonFunction(PressedButton(data.Ez1Button.GetBits() != 0,
                                                                  data.Ez2Button.GetBits() != 0,
                                                                  data.Ez3Button.GetBits() != 0));
    std::uint32_t keys = 0;
    // The flag is used up here even when the button itself reports start, so a press seen by both
    // reads counts once.
    if (function == kScannerStart || pM->m_bStartKey) {
        keys |= model::kPanelKeyStart;
        pM->m_bStartKey = false;
    }
    if (function == kScannerStop || pM->m_bStopKey) {
        keys |= model::kPanelKeyStop;
        pM->m_bStopKey = false;
    }
    if (data.NewFile.GetBits() != 0) keys |= model::kPanelKeySeparation;
    // Written on every completed poll, with 0 as well as 1, so that releasing the key resets the
    // tag.
    SetEvery(*this, "NotSeparateButton", data.MF.GetBits() != 0 ? 1 : 0);
    hold.keys = keys;
    // The time is taken anew, so the hold runs from the end of the transfer and a slow read does
    // not shorten it.
    hold.tick = ::GetTickCount();
    hold.valid = true;
    return keys;
}

// Reads the device on each call, without the poll's one-second hold. Before the driver is started,
// or with a null record, nothing is written; an error of the read goes to the caller.
void MirvaDriverC::ReadOperationPanel(void* out) {
    if (!m_bStarted || !out) return;
    auto& record = *static_cast<model::PanelRecord*>(out);
    PanelRecordCDB command(kRead10, "ReadCDB");
    PanelRecordData data("ReadData");
    ExecRead(command, data, 0);
    const std::int32_t function = JobButtonFunction(PressedButton(data.Ez1Button.GetBits() != 0,
                                                                  data.Ez2Button.GetBits() != 0,
                                                                  data.Ez3Button.GetBits() != 0));
    // PressedButton yields a single button, so at most one of the two keys is set: with buttons 1
    // and 2 both down, only the job of button 1 counts.
    record.lStartKey = function == kScannerStart ? 1 : 0;
    record.lStopKey = function == kScannerStop ? 1 : 0;
    record.lSeparationKey = static_cast<std::int32_t>(data.SeparationKey.GetBits());
    record.lCountOnlyKey = static_cast<std::int32_t>(data.CountOnlyKey.GetBits());
    record.lMFKey = static_cast<std::int32_t>(data.MFKey.GetBits());
    record.lStartLED = static_cast<std::int32_t>(data.StartLED.GetBits());
    record.lPanelCounter = static_cast<std::int32_t>(data.PanelCounter.GetDword());
    // Without a scanner the Home key stands for the MF key, so a scan can be driven by hand.
    if (IsNoDevice() && qx::KeyState(VK_HOME) < 0) record.lMFKey = 1;
    if (record.lStartKey) {
        model::WriteDriverLog("ReadOperationPanel StartKey Check  StartKey ON");
        // Kept for the next ReadPanelKeys that gets past its hold, which may run well after the
        // button is released.
        pM->m_bStartKey = true;
    }
    if (record.lStopKey) {
        model::WriteDriverLog("ReadOperationPanel StopKey Check  StopKey ON");
        const bool inScanLoop = InScanThread() && pM->m_bInScanPages;
        // With ScanAhead on, the stop counts at once. Otherwise a stop inside the scan loop raises
        // m_bStopKey and one outside it raises m_bStopKeyPending, each only while the other is
        // down, so one stop is not taken twice.
        if ((LongOf(*this, "ScanAhead") & 0xFF) != 0)
            pM->m_bStopKey = true;
        else if (inScanLoop && !pM->m_bStopKeyPending)
            pM->m_bStopKey = true;
        else if (!inScanLoop && !pM->m_bStopKey)
            pM->m_bStopKeyPending = true;
    }
}

// Sends the three mode keys, the LED and the counter, with any non-zero key value sent as 1. The
// start and stop keys of the record are ignored, and the job button bits stay 0.
void MirvaDriverC::SendPanelData(const void* in) {
    if (!in) return;
    const auto& record = *static_cast<const model::PanelRecord*>(in);
    PanelRecordCDB command(kSend10, "SendCDB");
    PanelRecordData data("SendData");
    data.SeparationKey.SetBits(record.lSeparationKey != 0 ? 1 : 0);
    data.CountOnlyKey.SetBits(record.lCountOnlyKey != 0 ? 1 : 0);
    data.MFKey.SetBits(record.lMFKey != 0 ? 1 : 0);
    data.StartLED.SetBits(record.lStartLED != 0 ? 1 : 0);
    data.PanelCounter.SetDword(static_cast<std::uint32_t>(record.lPanelCounter));
    ExecWrite(command, data, 0);
}

// One step of the wait, meant to be repeated: it polls the keys, lets WaitStepDecisions add or
// drop some, and returns the word. A result of 0 means that nothing has happened yet.
std::uint32_t MirvaDriverC::WaitForStart() {
    const DWORD now = ::GetTickCount();
    // The tag holds seconds, the ticks are milliseconds: 3 becomes 3000.
    const DWORD wait = static_cast<DWORD>(LongOf(*this, "TagScanWait")) * 1000;
    std::uint32_t keys = 0;
    try {
        keys = ReadPanelKeys(0);
    } catch (int) {
        keys = 0;  // a failed poll is no key
    }
    // Has to precede the decisions, which know no mode 0: unset becomes 3, the start on inserted
    // paper.
    if (LongOf(*this, "ManualFeedEx") == 0) SetEvery(*this, "ManualFeedEx", 3);
    // A pending panel mode update skips the decisions for one step, so no paper is fed in it; the
    // flag is cleared right after.
    if (!pM->m_bPanelModeUpdate) keys = WaitStepDecisions(keys, now, wait);
    pM->m_bPanelModeUpdate = false;
    // Added last, so that a closing driver reports stop even in a step that skipped the decisions.
    if (pM->m_bEndingDriver) keys |= model::kPanelKeyStop;
    return keys;
}

std::uint32_t MirvaDriverC::WaitStepDecisions(std::uint32_t keys, DWORD now, DWORD wait) {
    // The flag can still be up here when the poll returned early within its hold. Assigning the
    // word instead of adding to it drops a start key of the same step, so stop wins and nothing is
    // fed.
    if (pM->m_bStopKey) {
        keys = model::kPanelKeyStop;
        pM->m_bStopKey = false;
    } else if (pM->m_bStopKeyPending) {
        keys = model::kPanelKeyStop;
        pM->m_bStopKeyPending = false;
    }
    if (keys & model::kPanelKeyStart) {
        try {
            ObjectPosition(1);
        } catch (int code) {
            // Without a page the start key is taken back and the wait goes on; after any other
            // code the key stays and the step still reports a start.
            if (code == kNoPage) keys &= ~model::kPanelKeyStart;
        }
    }
    // Worked out after the feed, so a start key just taken back counts as idle and mode 3 may go
    // on watching for paper.
    const bool idle = (keys & (model::kPanelKeyStart | model::kPanelKeyStop)) == 0;
    switch (LongOf(*this, "ManualFeedEx")) {
    case 1:
        if (idle && ObjectPositionBoth()) keys |= model::kPanelKeyStart;
        break;
    case 3:
        // The paper watch runs only in idle steps; a step with a start or stop key leaves its
        // state as it was.
        if (idle && AutoStartOnPaper(now, wait)) keys |= model::kPanelKeyStart;
        break;
    default:
        break;
    }
    return keys;
}

// Starts a scan once paper has lain in the feeder for longer than the wait. The state lives in pM
// between steps: with a wait of 2000 and paper first seen at 10000, a step at 12000 still returns
// false and one at 12001 feeds.
bool MirvaDriverC::AutoStartOnPaper(DWORD now, DWORD wait) {
    bool paper = false;
    try {
        paper = GetReadPaperCheck() != 0;
    } catch (int code) {
        const std::int32_t mapped = CheckFeederJamless(code);
        // An error that CheckFeederJamless maps to "no page" goes on as an empty feeder; any other
        // ends the step with the mapped code, not the one caught.
        if (mapped != kNoPage) {
            model::TraceThrow(__FILE_NAME__, __LINE__, mapped);
            throw mapped;
        }
    }
    if (!paper) {
        // Paper taken away resets the watch, so the next sheet gets the full wait.
        pM->m_bPaperSeen = false;
        return false;
    }
    if (!pM->m_bPaperSeen) {
        pM->m_bPaperSeen = true;
        pM->m_dwPaperSeenTick = now;
        return false;
    }
    if (now - pM->m_dwPaperSeenTick <= wait) return false;
    bool started = false;
    try {
        ObjectPosition(1);
        started = true;
    } catch (int) {
        // a feed that fails does not end the wait
    }
    // Reset after a failed feed too, so the next attempt comes only after paper has again been
    // seen for the whole wait.
    pM->m_bPaperSeen = false;
    return started;
}

/// Lights the start LED while it lives and puts the old value back; both swaps swallow errors.
class MirvaDriverC::StartLedHold {
public:
    explicit StartLedHold(MirvaDriverC& driver) : d(driver) {
        try {
            m_lOld = d.SwapPanelCounter(1);
            // Set only once the swap has returned, so the destructor never writes back a value
            // that was not read.
            m_bSwapped = true;
        } catch (int) {
        }
    }
    // An exception leaving a destructor would end the process, hence the catch around the
    // restoring swap.
    ~StartLedHold() {
        if (!m_bSwapped) return;
        try {
            d.SwapPanelCounter(m_lOld);
        } catch (int) {
        }
    }
    // A copy would put the old value back a second time.
    StartLedHold(const StartLedHold&) = delete;
    StartLedHold& operator=(const StartLedHold&) = delete;

private:
    MirvaDriverC& d;
    std::int32_t m_lOld = 0;
    bool m_bSwapped = false;
};

// Reports failures as a return code instead of throwing. A non-zero result of the base step is
// returned before the panel is polled.
std::int32_t MirvaDriverC::PrescanTimer(std::uint32_t* keys) {
    try {
        const std::int32_t result = model::SDKDriverC::PrescanTimer(keys);
        if (result != 0) return result;
        *keys = ReadPanelKeys(0);
        // A scanner that is not ready, jammed or gone ends the wait with its code, and the keys
        // polled with it count for nothing.
        if (const std::int32_t ready = TestUnitReady(); ready != 0) {
            *keys = 0;
            return ready;
        }
        return 0;
    } catch (int code) {
        if (keys) *keys = 0;
        return code;
    }
}

std::uint32_t MirvaDriverC::UpdatePanelMode(PanelStepFn step, std::int32_t stateAfterStart,
                                            std::uint32_t sleepMs) {
    // A local object, so the LED's old value is also restored when the base call throws.
    StartLedHold led(*this);
    return model::SDKDriverC::UpdatePanelMode(step, stateAfterStart, sleepMs);
}

void MirvaDriverC::PanelPrescan() {
    StartLedHold led(*this);
    model::SDKDriverC::PanelPrescan();
}

// Returns 0 whether or not the panel was read; an exception from the read passes through.
std::int32_t MirvaDriverC::ScanReadPanelStep() {
    if (IsNotInDialog()) ScanReadPanel();
    return 0;
}

}  // namespace mirva
