#pragma once
// The READ(10) of the operation panel's 8-byte page, and the page, as both the panel read and
// the key poll of the panel wait send and take them.

#include "sdk/Command.h"

namespace mirva {

inline constexpr std::uint8_t kPanelDataType = 0x84;

struct PanelReadCDB : sdk::SDKCmdC {
    sdk::SDKCmdFieldC OperationCode{sdk::CMDType::Byte, "OperationCode", 0x28};
    sdk::SDKCmdFieldC byte1{sdk::CMDType::Bitfield, "bitfield"};
    sdk::SDKCmdFieldC LUN{sdk::CMDType::Bits, "LUN", 0, 0xE0};
    sdk::SDKCmdFieldC DataTypeCode{sdk::CMDType::Byte, "DataTypeCode", kPanelDataType};
    sdk::SDKCmdFieldC reserved_2560{sdk::CMDType::Reserved, "reserved_2560", 1, nullptr};
    sdk::SDKCmdFieldC DataTypeQualifier{sdk::CMDType::Word, "DataTypeQualifier", 0};
    sdk::SDKCmdFieldC TransferLength{sdk::CMDType::Bytes3, "TransferLength", 8};
    sdk::SDKCmdFieldC Control{sdk::CMDType::Byte, "Control", 0};
    PanelReadCDB() {
        Init("ReadCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_2560,
                         &DataTypeQualifier, &TransferLength, &Control});
    }
};

/// The panel page as the scanner returns it. Job button 3 is bit 2 of the first byte.
struct PanelPageData : sdk::SDKCmdC {
    sdk::SDKCmdFieldC byte0{sdk::CMDType::Bitfield, "bitfield"};
    sdk::SDKCmdFieldC Ez1Button{sdk::CMDType::Bits, "Ez1Button", 0, 0x80};
    sdk::SDKCmdFieldC Ez2Button{sdk::CMDType::Bits, "Ez2Button", 0, 0x40};
    sdk::SDKCmdFieldC Ez3Button{sdk::CMDType::Bits, "Ez3Button", 0, 0x04};
    sdk::SDKCmdFieldC byte1{sdk::CMDType::Bitfield, "bitfield"};
    sdk::SDKCmdFieldC MFKey{sdk::CMDType::Bits, "MFKey", 0, 0x04};
    sdk::SDKCmdFieldC CountOnlyKey{sdk::CMDType::Bits, "CountOnlyKey", 0, 0x02};
    sdk::SDKCmdFieldC NewFileKey{sdk::CMDType::Bits, "NewFileKey", 0, 0x01};
    sdk::SDKCmdFieldC byte2{sdk::CMDType::Bitfield, "bitfield"};
    sdk::SDKCmdFieldC StartLED{sdk::CMDType::Bits, "StartLED", 0, 0x01};
    sdk::SDKCmdFieldC reserved_2580{sdk::CMDType::Reserved, "reserved_2580", 1, nullptr};
    sdk::SDKCmdFieldC PanelCounter{sdk::CMDType::Dword, "PanelCounter", 0};
    PanelPageData() {
        Init("ReadCDBData",
             {&byte0, &Ez1Button, &Ez2Button, &Ez3Button, &byte1, &MFKey, &CountOnlyKey,
              &NewFileKey, &byte2, &StartLED, &reserved_2580, &PanelCounter});
    }
};

}  // namespace mirva
