#pragma once
// The command blocks of the scanner's common commands, as command templates in wire order.

#include "sdk/Command.h"

namespace model::layout {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

/// The control byte that ends most command blocks.
#define MODEL_CONTROL_BYTE                                             \
    SDKCmdFieldC control{CMDType::Bitfield, "bitfield"};               \
    SDKCmdFieldC VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0}; \
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};                 \
    SDKCmdFieldC Link { CMDType::Bits, "Link", 0, 0x01 }

struct TestUnitReadyCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x00};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_292{CMDType::Reserved, "reserved_292", 3, nullptr};
    MODEL_CONTROL_BYTE;
    TestUnitReadyCDB() {
        Init("TestUnitReadyCDB",
             {&OperationCode, &byte1, &LUN, &reserved_292, &control, &VendorUnique, &Flag, &Link});
    }
};

struct InquiryCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x12};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC EVPD{CMDType::Bits, "EVPD", 0, 0x01};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC PageCode{CMDType::Byte, "PageCode", 0};
    SDKCmdFieldC reserved_348{CMDType::Reserved, "reserved_348", 1, nullptr};
    SDKCmdFieldC AllocationLength{CMDType::Byte, "AllocationLength", 36};
    SDKCmdFieldC reserved_350{CMDType::Reserved, "reserved_350", 1, nullptr};
    InquiryCDB() {
        Init("InquiryCDB", {&OperationCode, &byte1, &EVPD, &LUN, &PageCode, &reserved_348,
                            &AllocationLength, &reserved_350});
    }
};

struct ModeSelectCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x15};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PF{CMDType::Bits, "PF", 1, 0x10};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_421{CMDType::Reserved, "reserved_421", 2, nullptr};
    SDKCmdFieldC AllocationLength{CMDType::Byte, "AllocationLength", 12};
    SDKCmdFieldC reserved_423{CMDType::Reserved, "reserved_423", 1, nullptr};
    ModeSelectCDB() {
        Init("ModeSelectCDB",
             {&OperationCode, &byte1, &PF, &LUN, &reserved_421, &AllocationLength, &reserved_423});
    }
};

struct ModeSelectUnitsPage : sdk::SDKCmdC {
    SDKCmdFieldC reserved_427{CMDType::Reserved, "reserved_427", 4, nullptr};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PageCode{CMDType::Bits, "PageCode", 3, 0x3F};
    SDKCmdFieldC PS{CMDType::Bits, "PS", 0, 0x80};
    SDKCmdFieldC ParameterLength{CMDType::Byte, "ParameterLength", 6};
    SDKCmdFieldC BasicMeasurementUnit{CMDType::Byte, "BasicMeasurementUnit", 0};
    SDKCmdFieldC reserved_434{CMDType::Reserved, "reserved_434", 1, nullptr};
    SDKCmdFieldC MeasurementUnitDivisor{CMDType::Word, "MeasurementUnitDivisor", 1200};
    SDKCmdFieldC reserved_436{CMDType::Reserved, "reserved_436", 1, nullptr};
    SDKCmdFieldC reserved_437{CMDType::Reserved, "reserved_437", 1, nullptr};
    ModeSelectUnitsPage() {
        Init("ModeSelectUnitsPage",
             {&reserved_427, &byte4, &PageCode, &PS, &ParameterLength, &BasicMeasurementUnit,
              &reserved_434, &MeasurementUnitDivisor, &reserved_436, &reserved_437});
    }
};

struct ReceiveDiagnosticResultsCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x1C};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_2536{CMDType::Reserved, "reserved_2536", 1, nullptr};
    SDKCmdFieldC TransferLength{CMDType::Word, "TransferLength", 8};
    MODEL_CONTROL_BYTE;
    ReceiveDiagnosticResultsCDB() {
        Init("ReceiveDiagnosticResultsCDB",
             {&OperationCode, &byte1, &LUN, &reserved_2536, &TransferLength, &control,
              &VendorUnique, &Flag, &Link});
    }
};

struct ReceiveDiagnosticResultsData : sdk::SDKCmdC {
    SDKCmdFieldC PageCode{CMDType::Byte, "PageCode", 0x80};
    SDKCmdFieldC reserved_2547{CMDType::Reserved, "reserved_2547", 1, nullptr};
    SDKCmdFieldC PageLength{CMDType::Word, "PageLength", 4};
    SDKCmdFieldC ErrorCode{CMDType::Dword, "ErrorCode", 0};
    ReceiveDiagnosticResultsData() {
        Init("ReceiveDiagnosticResultsData", {&PageCode, &reserved_2547, &PageLength, &ErrorCode});
    }
};

#undef MODEL_CONTROL_BYTE

}  // namespace model::layout
