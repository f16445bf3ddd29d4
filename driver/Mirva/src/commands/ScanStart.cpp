// SCAN, which starts the scan of one page (or of the batch while the scanner scans ahead), and
// STOP BATCH, which ends the batch on the device side.

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"

namespace mirva {
namespace {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

struct ScanCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x1B};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_2062{CMDType::Reserved, "reserved_2062", 1, nullptr};
    SDKCmdFieldC reserved_2063{CMDType::Reserved, "reserved_2063", 1, nullptr};
    SDKCmdFieldC TransferLength{CMDType::Byte, "TransferLength", 1};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ScanCDB() {
        Init("ScanCDB", {&OperationCode, &byte1, &LUN, &reserved_2062, &reserved_2063,
                         &TransferLength, &Control});
    }
};

/// The window identifiers to scan; only the first TransferLength bytes are sent.
struct ScanData : sdk::SDKCmdC {
    SDKCmdFieldC Front{CMDType::Byte, "Front", 0};
    SDKCmdFieldC Back{CMDType::Byte, "Back", 1};
    ScanData() { Init("ScanData", {&Front, &Back}); }
};

struct StopBatchCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0xD8};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_2273{CMDType::Reserved, "reserved_2273", 1, nullptr};
    SDKCmdFieldC reserved_2274{CMDType::Reserved, "reserved_2274", 1, nullptr};
    SDKCmdFieldC reserved_2275{CMDType::Reserved, "reserved_2275", 1, nullptr};
    SDKCmdFieldC byte5{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0};
    SDKCmdFieldC Reserved{CMDType::Bits, "Reserved", 0, 0x3C};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    StopBatchCDB() {
        Init("StopBatchCDB", {&OperationCode, &byte1, &LUN, &reserved_2273, &reserved_2274,
                              &reserved_2275, &byte5, &VendorUnique, &Reserved, &Flag, &Link});
    }
};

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
