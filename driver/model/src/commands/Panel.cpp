// The operation panel and the document sensor: the panel read with its one-second cache and key
// logic, panel settings, key locks, the panel's start-LED exchange and the panel-mode queries.

#include <windows.h>

#include <span>

#include "VlmClassLib/VlmPanel.h"
#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/PageRecords.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

constexpr std::uint8_t kPaperCheckData = 0x8B;
constexpr std::uint8_t kPanelData = 0x84;
constexpr std::uint32_t kPanelBytes = 8;
constexpr std::uint32_t kAllPanelKeys = 0xFE0007;

// The items of SendPanelSettings.
constexpr std::uint32_t kPanelAutoBrightnessItem = 4;
constexpr std::uint32_t kPanelBorderMarginItem = 8;
constexpr std::uint32_t kPanelBorderEraseItem = 16;
constexpr std::uint32_t kPanelBorderFramingItem = 32;
constexpr std::uint32_t kPanelBorderNoneItem = 64;
constexpr std::uint32_t kPanelNPAutoItem = 128;
constexpr std::uint32_t kPanelNPPositiveItem = 256;
constexpr std::uint32_t kPanelNPNegativeItem = 512;
constexpr std::uint32_t kPanelBrightnessItem = 1024;
constexpr std::uint32_t kPanelAdjustmentItem = 2048;
constexpr std::uint32_t kPanelCounterItem = 0x1000000;

/// READ(10) of the document sensor (0x8B) or the panel (0x84).
struct PanelReadCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode;
    SDKCmdFieldC reserved;
    SDKCmdFieldC DataTypeQualifier{CMDType::Word, "DataTypeQualifier", 0};
    SDKCmdFieldC TransferLength;
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    PanelReadCDB(std::uint8_t dataType, const char* reservedName, std::uint32_t length)
        : DataTypeCode(CMDType::Byte, "DataTypeCode", dataType),
          reserved(CMDType::Reserved, reservedName, 1, nullptr),
          TransferLength(CMDType::Bytes3, "TransferLength", length) {
        Init("ReadCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved, &DataTypeQualifier,
                         &TransferLength, &Control});
    }
};

struct PaperCheckData : sdk::SDKCmdC {
    SDKCmdFieldC byte0{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DocDetected{CMDType::Bits, "DocDetected", 0, 0x01};
    PaperCheckData() { Init("ReadCDBData", {&byte0, &DocDetected}); }
};

/// The panel's keys and modes (bytes 0 to 3), shared by the read and the send page.
#define MODEL_PANEL_MODES                                                \
    SDKCmdFieldC byte0{CMDType::Bitfield, "bitfield"};                   \
    SDKCmdFieldC StartKey{CMDType::Bits, "StartKey", 0, 0x80};           \
    SDKCmdFieldC StopKey{CMDType::Bits, "StopKey", 0, 0x40};             \
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};                   \
    SDKCmdFieldC AE{CMDType::Bits, "AE", 0, 0x80};                       \
    SDKCmdFieldC BorderMargin{CMDType::Bits, "BorderMargin", 0, 0x40};   \
    SDKCmdFieldC BorderErase{CMDType::Bits, "BorderErase", 0, 0x20};     \
    SDKCmdFieldC BorderFraming{CMDType::Bits, "BorderFraming", 0, 0x10}; \
    SDKCmdFieldC BorderNone{CMDType::Bits, "BorderNone", 0, 0x08};       \
    SDKCmdFieldC NPAuto{CMDType::Bits, "NPAuto", 0, 0x04};               \
    SDKCmdFieldC NPPositive{CMDType::Bits, "NPPositive", 0, 0x02};       \
    SDKCmdFieldC NPNegative{CMDType::Bits, "NPNegative", 0, 0x01};       \
    SDKCmdFieldC Brightness{CMDType::Byte, "Brightness", 0};             \
    SDKCmdFieldC AEIntensity { CMDType::Byte, "AEIntensity", 0 }

#define MODEL_PANEL_MODE_FIELDS                                                            \
    &byte0, &StartKey, &StopKey, &byte1, &AE, &BorderMargin, &BorderErase, &BorderFraming, \
        &BorderNone, &NPAuto, &NPPositive, &NPNegative, &Brightness, &AEIntensity

struct PanelReadData : sdk::SDKCmdC {
    MODEL_PANEL_MODES;
    SDKCmdFieldC NumberOfPages{CMDType::Byte, "NumberOfPages", 0};
    SDKCmdFieldC byte5{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Rotation{CMDType::Bits, "Rotation", 0, 0x01};
    SDKCmdFieldC reserved_1678{CMDType::Reserved, "reserved_1678", 2, nullptr};
    PanelReadData() {
        Init("ReadCDBData",
             {MODEL_PANEL_MODE_FIELDS, &NumberOfPages, &byte5, &Rotation, &reserved_1678});
    }
};

struct PanelSendCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x2A};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0};
    SDKCmdFieldC reserved_1881{CMDType::Reserved, "reserved_1881", 1, nullptr};
    SDKCmdFieldC TransferIdentification{CMDType::Word, "TransferIdentification", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 8};
    SDKCmdFieldC control{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC VenderUnique{CMDType::Bits, "VenderUnique", 0, 0xC0};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    PanelSendCDB() {
        Init("SendCDB",
             {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_1881, &TransferIdentification,
              &TransferLength, &control, &VenderUnique, &Flag, &Link});
    }
};

struct PanelSendData : sdk::SDKCmdC {
    MODEL_PANEL_MODES;
    SDKCmdFieldC PanelCounter{CMDType::Dword, "PanelCounter", 0};
    PanelSendData() { Init("SendCDBData", {MODEL_PANEL_MODE_FIELDS, &PanelCounter}); }
};

#undef MODEL_PANEL_MODES
#undef MODEL_PANEL_MODE_FIELDS

/// LOCK KEY (0xE2) and UNLOCK KEY (0xE3).
struct KeyCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode;
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved1;
    SDKCmdFieldC AllocationLength{CMDType::Bytes3, "AllocationLength", 2};
    SDKCmdFieldC reserved2;
    KeyCDB(bool lock)
        : OperationCode(CMDType::Byte, "OperationCode", lock ? 0xE2 : 0xE3),
          reserved1(CMDType::Reserved, lock ? "reserved_1740" : "reserved_1806", 4, nullptr),
          reserved2(CMDType::Reserved, lock ? "reserved_1742" : "reserved_1808", 1, nullptr) {
        Init(lock ? "LockKeyCDB" : "UnlockKeyCDB",
             {&OperationCode, &byte1, &LUN, &reserved1, &AllocationLength, &reserved2});
    }
};

struct KeyData : sdk::SDKCmdC {
    SDKCmdFieldC byte0{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC StartKey{CMDType::Bits, "StartKey", 0, 0x80};
    SDKCmdFieldC StopKey{CMDType::Bits, "StopKey", 0, 0x40};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC AEKey{CMDType::Bits, "AEKey", 0, 0x80};
    SDKCmdFieldC Rotation{CMDType::Bits, "Rotation", 0, 0x40};
    SDKCmdFieldC MinusKey{CMDType::Bits, "MinusKey", 0, 0x20};
    SDKCmdFieldC PlusKey{CMDType::Bits, "PlusKey", 0, 0x10};
    SDKCmdFieldC BorderKey{CMDType::Bits, "BorderKey", 0, 0x08};
    SDKCmdFieldC LightenKey{CMDType::Bits, "LightenKey", 0, 0x04};
    SDKCmdFieldC DarkenKey{CMDType::Bits, "DarkenKey", 0, 0x02};
    SDKCmdFieldC NPKey{CMDType::Bits, "NPKey", 0, 0x01};
    KeyData(bool lock) {
        Init(lock ? "LockKeyCDBData" : "UnlockKeyCDBData",
             {&byte0, &StartKey, &StopKey, &byte1, &AEKey, &Rotation, &MinusKey, &PlusKey,
              &BorderKey, &LightenKey, &DarkenKey, &NPKey});
    }

    void SelectKeys(std::uint32_t mask) {
        const struct {
            std::uint32_t bit;
            SDKCmdFieldC* key;
        } keys[] = {{0x1, &StartKey},        {0x1, &StopKey},        {0x4, &AEKey},
                    {0x20000, &MinusKey},    {0x40000, &PlusKey},    {0x80000, &BorderKey},
                    {0x100000, &LightenKey}, {0x200000, &DarkenKey}, {0x400000, &NPKey},
                    {0x800000, &Rotation}};
        for (const auto& k : keys)
            if (mask & k.bit) k.key->SetBits(1);
    }
};

std::int32_t Flag(const SDKCmdFieldC& bit) { return bit.GetBits() != 0 ? 1 : 0; }

/// Sets one flag of a group of alike panel modes and clears the others.
void SelectOne(std::span<SDKCmdFieldC* const> group, const SDKCmdFieldC* chosen) {
    for (SDKCmdFieldC* flag : group) flag->SetBits(flag == chosen ? 1 : 0);
}

/// The send page starts as the panel stands, so that one item changes and the others stay.
void CopyPanelModes(PanelSendData& data, const PanelKeyState& panel) {
    data.AE.SetBits(static_cast<std::uint32_t>(panel.ae));
    data.BorderMargin.SetBits(static_cast<std::uint32_t>(panel.borderMargin));
    data.BorderErase.SetBits(static_cast<std::uint32_t>(panel.borderErase));
    data.BorderFraming.SetBits(static_cast<std::uint32_t>(panel.borderFraming));
    data.BorderNone.SetBits(static_cast<std::uint32_t>(panel.borderNone));
    data.NPAuto.SetBits(static_cast<std::uint32_t>(panel.npAuto));
    data.NPPositive.SetBits(static_cast<std::uint32_t>(panel.npPositive));
    data.NPNegative.SetBits(static_cast<std::uint32_t>(panel.npNegative));
    data.Brightness.SetByte(panel.brightness);
    data.AEIntensity.SetByte(panel.aeIntensity);
    data.PanelCounter.SetDword(static_cast<std::uint32_t>(panel.panelCounter));
}

/// Sets panel item `code` on the send page; false when the panel has it already, or knows no
/// such item. A value that equals the panel's leaves the item alone; a group item with 0 changes
/// nothing but is still sent.
bool ApplyPanelItem(PanelSendData& data, const PanelKeyState& panel, std::uint32_t code,
                    std::uint8_t value, std::int32_t counter) {
    if (code == kPanelCounterItem) {
        if (counter == panel.panelCounter) return false;
        data.PanelCounter.SetDword(static_cast<std::uint32_t>(counter));
        return true;
    }
    enum class Kind { Switch, GroupMember, Level };
    SDKCmdFieldC* const borders[] = {&data.BorderMargin, &data.BorderErase, &data.BorderFraming,
                                     &data.BorderNone};
    SDKCmdFieldC* const negativePositive[] = {&data.NPAuto, &data.NPPositive, &data.NPNegative};
    const struct {
        std::uint32_t code;
        Kind kind;
        SDKCmdFieldC* field;
        std::int32_t current;
        std::span<SDKCmdFieldC* const> group;
    } items[] = {
        {kPanelAutoBrightnessItem, Kind::Switch, &data.AE, panel.ae, {}},
        {kPanelBorderMarginItem, Kind::GroupMember, &data.BorderMargin, panel.borderMargin,
         borders},
        {kPanelBorderEraseItem, Kind::GroupMember, &data.BorderErase, panel.borderErase, borders},
        {kPanelBorderFramingItem, Kind::GroupMember, &data.BorderFraming, panel.borderFraming,
         borders},
        {kPanelBorderNoneItem, Kind::GroupMember, &data.BorderNone, panel.borderNone, borders},
        {kPanelNPAutoItem, Kind::GroupMember, &data.NPAuto, panel.npAuto, negativePositive},
        {kPanelNPPositiveItem, Kind::GroupMember, &data.NPPositive, panel.npPositive,
         negativePositive},
        {kPanelNPNegativeItem, Kind::GroupMember, &data.NPNegative, panel.npNegative,
         negativePositive},
        {kPanelBrightnessItem, Kind::Level, &data.Brightness, panel.brightness, {}},
        {kPanelAdjustmentItem, Kind::Level, &data.AEIntensity, panel.aeIntensity, {}},
    };
    for (const auto& item : items) {
        if (item.code != code) continue;
        if (value == item.current) return false;
        if (item.kind == Kind::Switch) item.field->SetBits(value != 0 ? 1 : 0);
        if (item.kind == Kind::Level) item.field->SetByte(value);
        if (item.kind == Kind::GroupMember && value != 0) SelectOne(item.group, item.field);
        return true;
    }
    return false;
}

}  // namespace

bool SDKDriverC::GetReadPaperCheck() {
    WriteDriverLog("GetReadPaperCheck Start");
    PanelReadCDB command(kPaperCheckData, "reserved_1584", 1);
    PaperCheckData data;
    try {
        ExecRead(command, data);
        if (IsNoDevice() && qx::KeyState(VK_CONTROL) < 0) data.DocDetected.SetBits(1);
    } catch (int code) {
        if (code != sdk::PIX_ERR_NOPAGE) MODEL_THROW(code);
    }
    const bool present = data.DocDetected.GetBits() != 0;
    WriteDriverLog("GetReadPaperCheck End");
    return present;
}

PanelKeyState* SDKDriverC::GetReadPanel(PanelKeyState* out) {
    WriteDriverLog("GetReadPanel Start");
    PanelKeyState record;
    if (!m_bStarted) {
        if (out) *out = record;
        return out;
    }
    if (pM->m_bPanelKeyCacheValid) {
        if (::GetTickCount() - pM->m_dwPanelKeyCacheTime < pM->m_dwPanelKeyCacheLifetime) {
            if (out) *out = pM->m_PanelKeyCache;
            return out;
        }
        pM->m_bPanelKeyCacheValid = false;
    }
    PanelReadCDB command(kPanelData, "reserved_1651", 0);
    command.TransferLength.Set3Bytes(kPanelBytes);
    PanelReadData data;
    ExecRead(command, data);
    record.startKey = Flag(data.StartKey);
    record.stopKey = Flag(data.StopKey);
    record.ae = Flag(data.AE);
    record.npNegative = Flag(data.NPNegative);
    record.npPositive = Flag(data.NPPositive);
    record.npAuto = Flag(data.NPAuto);
    record.borderNone = Flag(data.BorderNone);
    record.borderFraming = Flag(data.BorderFraming);
    record.borderErase = Flag(data.BorderErase);
    record.borderMargin = Flag(data.BorderMargin);
    record.brightness = data.Brightness.GetByte();
    record.aeIntensity = data.AEIntensity.GetByte();
    record.numberOfPages = data.NumberOfPages.GetByte();
    record.rotation = Flag(data.Rotation);
    if (record.startKey) {
        WriteDriverLog("GetReadPanel StartKey Check  StartKey ON");
        pM->m_bStartKey = true;
    }
    if (record.stopKey) {
        WriteDriverLog("GetReadPanel StopKey Check  StopKey ON");
        TakeStopKey();
    }
    pM->m_PanelKeyCache = record;
    pM->m_dwPanelKeyCacheTime = ::GetTickCount();
    pM->m_bPanelKeyCacheValid = true;
    WriteDriverLog("GetReadPanel End");
    if (out) *out = record;
    return out;
}

void SDKDriverC::TakeStopKey() {
    const sdk::SDKTagBaseC* scanAhead = FindTagByName("ScanAhead");
    if (scanAhead && scanAhead->GetLong(0) != 0) {
        pM->m_bStopKey = true;
    } else if (IsScanActive() && pM->m_bInScanPages && InScanThread()) {
        // Seen by the scan itself while it waits: the batch ends now.
        if (!pM->m_bStopKeyPending) pM->m_bStopKey = true;
    } else if (!pM->m_bStopKey) {
        // Seen elsewhere: the batch ends after the current page.
        pM->m_bStopKeyPending = true;
    }
}

void SDKDriverC::SendPanelSettings(std::uint32_t code, std::uint8_t value, std::int32_t counter) {
    if (!m_bStarted) return;
    SetLockKey(kAllPanelKeys);
    PanelKeyState panel;
    GetReadPanel(&panel);
    PanelSendData data;
    CopyPanelModes(data, panel);
    if (ApplyPanelItem(data, panel, code, value, counter)) {
        PanelSendCDB command;
        command.DataTypeCode.SetByte(kPanelData);
        command.TransferLength.Set3Bytes(kPanelBytes);
        WriteDriverLog("before Send");
        try {
            ExecWrite(command, data, kPanelBytes);
        } catch (int) {
            WriteDriverLog("Send error");
            throw;
        }
        WriteDriverLog("after Send");
    }
    SetUnlockKey(kAllPanelKeys);
}

void SDKDriverC::SetLockKey(std::uint32_t mask) {
    if (!m_bStarted || !pM->m_bKeyLockCapable) return;
    KeyCDB command(true);
    KeyData keys(true);
    keys.SelectKeys(mask);
    WriteDriverLog("before SetLockKey");
    try {
        ExecWrite(command, keys, 2);
    } catch (int) {
        WriteDriverLog("error SetLockKey");
        throw;
    }
    WriteDriverLog("after SetLockKey");
}

void SDKDriverC::SetUnlockKey(std::uint32_t mask) {
    if (!m_bStarted || !pM->m_bKeyLockCapable) return;
    KeyCDB command(false);
    KeyData keys(false);
    keys.SelectKeys(mask);
    WriteDriverLog("before SetUnlockKey");
    try {
        ExecWrite(command, keys, 2);
    } catch (int) {
        WriteDriverLog("SetUnlockKey error");
        ExecWrite(command, keys, 2);  // once more; a second failure goes to the caller
    }
    WriteDriverLog("after SetUnlockKey");
}

std::int32_t SDKDriverC::SwapPanelCounter(std::int32_t value) {
    ::EnterCriticalSection(&PanelRecordLock);
    struct Leave {
        CRITICAL_SECTION* section;
        ~Leave() { ::LeaveCriticalSection(section); }
    } leave{&PanelRecordLock};
    PanelRecord record;  // the counter goes back as read; the start LED takes the value
    ReadOperationPanel(&record);
    const std::int32_t previous = record.lStartLED;
    record.lStartLED = value;
    SendPanelData(&record);
    return previous;
}

void SDKDriverC::SendPanelData(const void*) {}
void SDKDriverC::ReadOperationPanel(void*) {}

std::int32_t SDKDriverC::GetPanelMode() {
    const sdk::SDKTagBaseC* mode = FindTagByName("PanelMode");
    return mode ? mode->GetLong(0) : 0;
}

std::int32_t SDKDriverC::GetPanelModeState() {
    if (GetPanelMode() == 0 || !pM->m_pVlmPanel) return 0;
    return (pM->m_pVlmPanel->GetPanelState(0) & 0x4) ? 2 : 1;
}

void SDKDriverC::SetPanelStateForType(std::int32_t type) {
    if (GetPanelMode() == 0 || !pM->m_pVlmPanel) return;
    if (type == 1) SetPanelState(1, true);
    if (type == 2) SetPanelState(4, true);
}

const std::int32_t* SDKDriverC::GetPanelList() {
    static const std::int32_t kNoPanelItems[16] = {};
    (void)GetPanelMode();
    return kNoPanelItems;
}

}  // namespace model
