// Feeding and discharging a sheet, and waiting for a scanner that is not ready yet.

#include <windows.h>

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"
#include "model/Profile.h"

namespace mirva {
namespace {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

// Thrown by ObjectPosition when the user denies that paper was detected.
constexpr int kNoPage = -4401;
// The one TestUnitReady answer that CheckUnitReady waits on and repeats.
constexpr int kNotReady = -4400;
// Milliseconds, doubling each time; a scanner that never gets ready costs 1500 ms of sleep in all.
constexpr DWORD kReadyWaits[] = {100, 200, 400, 800};

// A ten-byte command. The function occupies the low three bits of byte 1 and the LUN the high
// three.
struct ObjectPositionCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x31};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PositionFunction{CMDType::Bits, "PositionFunction", 1, 0x07};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC Count{CMDType::Bytes3, "Count", 0};
    SDKCmdFieldC reserved_2010{CMDType::Reserved, "reserved_2010", 4, nullptr};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ObjectPositionCDB() {
        Init("ObjectPositionCDB",
             {&OperationCode, &byte1, &PositionFunction, &LUN, &Count, &reserved_2010, &Control});
    }
};

}  // namespace

// Sends the function first; the checks after it apply only to functions 1 and 2 and cannot undo
// the movement.
void MirvaDriverC::ObjectPosition(std::int32_t function) {
    ObjectPositionCDB command;
    command.PositionFunction.SetBits(static_cast<std::uint32_t>(function));
    model::WriteDriverLog("SCSI ObjectPosition Start");
    try {
        ExecNone(command);
    } catch (int code) {
        model::WriteDriverLogF("ObjectPosition throw %d", code);
        throw;
    }
    if (function == 1 || function == 2) {
        // With automatic colour, the last window of a side returns here, before the question below
        // can be asked.
        if (pM->m_pcAutoColor && LastWindowOfSide()) {
            model::WriteDriverLog("SCSI_ObjectPosition 2ndWindow Skip");
            return;
        }
        const bool scanning = pM->m_ScannerState.flags[0] != 0;
        // Asked only outside a scan and only if the profile's ObjectPosition entry is not 0, which
        // it is by default. Any answer but Yes ends in kNoPage.
        if (!scanning &&
            model::PixProfileC::GetPixProfileInt(GetModuleBaseName().c_str(), "ObjectPosition",
                                                 0) != 0 &&
            ShowMessageBoxText("Paper is detected. Really?", "ObjectPosition", MB_YESNO) != IDYES)
            MODEL_THROW(kNoPage);
    }
    model::WriteDriverLog("SCSI ObjectPosition End");
}

bool MirvaDriverC::LastWindowOfSide() {
    sdk::SDKTagBaseC* window = FindTagByName("Window");
    sdk::SDKTagBaseC* count =
        FindTagByName(pM->m_bVlm_Front ? "WindowCountFront" : "WindowCountBack");
    if (!window || !count) return false;
    // The window number may be negative, so its size alone is compared: -2 with a count of 2 is
    // the last window. If either tag is missing the answer is false.
    const std::int32_t index = window->GetLong(0);
    return (index < 0 ? -index : index) == count->GetLong(0);
}

std::int32_t MirvaDriverC::CheckUnitReady() {
    // Four tries at most, each not-ready answer followed by its wait; the last answer stands.
    std::int32_t result = kNotReady;
    for (DWORD wait : kReadyWaits) {
        result = TestUnitReady();
        // Success and every other error end the wait at once.
        if (result != kNotReady) return result;
        ::Sleep(wait);
    }
    return result;
}

}  // namespace mirva
