#pragma once
// The command and data layouts that the transports build themselves: INQUIRY and REQUEST SENSE
// for probing and sense, READ(6) and SEND(6) for the device's plain data operations.

#include "sdk/Command.h"

namespace transport {

using sdk::CMDType;
using sdk::SDKCmdC;
using sdk::SDKCmdFieldC;

struct InquiryCDB : SDKCmdC {
    SDKCmdFieldC opCode{CMDType::Byte, "ucOpCode", 0x12};
    SDKCmdFieldC evpd{CMDType::Byte, "ucEVPD", 0};
    SDKCmdFieldC pageCode{CMDType::Byte, "ucPageCode", 0};
    SDKCmdFieldC reserved{CMDType::Reserved, "Reserved", 1, nullptr};
    SDKCmdFieldC allocationLength{CMDType::Byte, "ucAllocationLength", 36};
    SDKCmdFieldC reserved2{CMDType::Reserved, "Reserved", 1, nullptr};
    InquiryCDB() {
        Init("InquiryCDB", {&opCode, &evpd, &pageCode, &reserved, &allocationLength, &reserved2});
    }
};

struct InquiryData : SDKCmdC {
    SDKCmdFieldC deviceType{CMDType::Byte, "ucDeviceType"};
    SDKCmdFieldC reserved{CMDType::Reserved, "Reserved", 1, nullptr};
    SDKCmdFieldC version{CMDType::Byte, "ucVersion"};
    SDKCmdFieldC dataFormat{CMDType::Byte, "ucDataFormat"};
    SDKCmdFieldC extraLength{CMDType::Byte, "ucExtraLength"};
    SDKCmdFieldC reserved2{CMDType::Reserved, "Reserved", 2, nullptr};
    SDKCmdFieldC misc{CMDType::Byte, "ucMisc"};
    SDKCmdFieldC vendor{CMDType::Raw, "szVendorId", 8, nullptr};
    SDKCmdFieldC product{CMDType::Raw, "szProductId", 16, nullptr};
    SDKCmdFieldC revision{CMDType::Raw, "szProductRevision", 4, nullptr};
    SDKCmdFieldC reserved3{CMDType::Reserved, "Reserved", 75, nullptr};
    InquiryData() {
        Init("InquiryData", {&deviceType, &reserved, &version, &dataFormat, &extraLength,
                             &reserved2, &misc, &vendor, &product, &revision, &reserved3});
    }
};

struct SenseCDB : SDKCmdC {
    SDKCmdFieldC opCode{CMDType::Byte, "OpCode", 3};
    SDKCmdFieldC lun{CMDType::Byte, "Lun", 0};
    SDKCmdFieldC reserved{CMDType::Reserved, "Reserved", 2, nullptr};
    SDKCmdFieldC length{CMDType::Byte, "Length", 0};
    SDKCmdFieldC control{CMDType::Byte, "ControlLink", 0};
    SenseCDB() { Init("SenseCDB", {&opCode, &lun, &reserved, &length, &control}); }
};

/// READ(6) and SEND(6) differ only in their operation code.
struct TransferCDB : SDKCmdC {
    SDKCmdFieldC opCode;
    SDKCmdFieldC flags{CMDType::Bitfield, "Bitfield"};
    SDKCmdFieldC lun{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC transferLength{CMDType::Bytes3, "TransferLength", 0};
    SDKCmdFieldC reserved{CMDType::Reserved, "Reserved", 1, nullptr};
    TransferCDB(const char* name, std::uint8_t operation)
        : opCode(CMDType::Byte, "OperationCode", operation) {
        Init(name, {&opCode, &flags, &lun, &transferLength, &reserved});
    }
};

inline constexpr std::uint8_t kRead6 = 0x08;
inline constexpr std::uint8_t kSend6 = 0x0A;

/// Command-block length by opcode group (opcode >> 5); 0 where the group has none.
inline int CdbLengthOfGroup(std::uint8_t opcode) {
    constexpr int kLengths[8] = {6, 10, 10, 0, 0, 12, 6, 10};
    return kLengths[opcode >> 5];
}

}  // namespace transport
