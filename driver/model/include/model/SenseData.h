#pragma once
// The scanner's 14 sense bytes as a command template.

#include "sdk/Command.h"

namespace model {

struct SenseData : sdk::SDKCmdC {
    sdk::SDKCmdFieldC byte0{sdk::CMDType::Bitfield, "bitfield"};
    sdk::SDKCmdFieldC ErrorCode{sdk::CMDType::Bits, "ErrorCode", 0, 0x7F};
    sdk::SDKCmdFieldC Valid{sdk::CMDType::Bits, "Valid", 0, 0x80};
    sdk::SDKCmdFieldC ucSegmentNumber{sdk::CMDType::Byte, "ucSegmentNumber"};
    sdk::SDKCmdFieldC byte2{sdk::CMDType::Bitfield, "bitfield"};
    sdk::SDKCmdFieldC SenseKey{sdk::CMDType::Bits, "SenseKey", 0, 0x0F};
    sdk::SDKCmdFieldC ILI{sdk::CMDType::Bits, "ILI", 0, 0x20};
    sdk::SDKCmdFieldC EOM{sdk::CMDType::Bits, "EOM", 0, 0x40};
    sdk::SDKCmdFieldC Filemark{sdk::CMDType::Bits, "Filemark", 0, 0x80};
    sdk::SDKCmdFieldC dwInformationBytes{sdk::CMDType::Dword, "dwInformationBytes"};
    sdk::SDKCmdFieldC ucAdditionalSenseLength{sdk::CMDType::Byte, "ucAdditionalSenseLength", 6};
    sdk::SDKCmdFieldC dwCommandSpecificInformationBytes{sdk::CMDType::Dword,
                                                        "dwCommandSpecificInformationBytes"};
    sdk::SDKCmdFieldC wSenseCodeQualifier{sdk::CMDType::Word, "wSenseCodeQualifier"};
    SenseData() {
        Init("SenseData", {&byte0, &ErrorCode, &Valid, &ucSegmentNumber, &byte2, &SenseKey, &ILI,
                           &EOM, &Filemark, &dwInformationBytes, &ucAdditionalSenseLength,
                           &dwCommandSpecificInformationBytes, &wSenseCodeQualifier});
    }
};

/// The driver error code of a sense key and its additional code and qualifier (high and low byte):
/// an exact row of the table wins over its key's "any" row; no row is -4523.
int SenseCodeFor(int senseKey, std::uint16_t codeQualifier);

/// How the driver adjusts a code it received: the code passed on and which sides' page data it
/// discards.
struct ErrorAdjustment {
    int code;
    bool eraseFront;
    bool eraseBack;
    bool listed;
};
ErrorAdjustment AdjustErrorCode(int code);

}  // namespace model
