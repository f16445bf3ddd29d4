#pragma once
// The command block and data pages of the scanner's size reports and of the deskew size data:
// READ(10) of data type 0x80, told apart by their transfer identification.

#include "sdk/Command.h"

namespace model::layout {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

/// READ(10) of a size report (identification 0, 1 or 101).
struct SizeDetectCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC TransferDataType{CMDType::Byte, "TransferDataType", 0x80};
    SDKCmdFieldC reserved_1{CMDType::Reserved, "reserved_1", 1, nullptr};
    SDKCmdFieldC TransferIdentification{CMDType::Word, "TransferIdentification", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 16};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    explicit SizeDetectCDB(std::uint16_t identification, std::uint32_t length = 16,
                           const char* name = "SizeDetectCDB") {
        Init(name, {&OperationCode, &byte1, &LUN, &TransferDataType, &reserved_1,
                    &TransferIdentification, &TransferLength, &Control});
        TransferIdentification.SetWord(identification);
        TransferLength.Set3Bytes(length);
    }
};

/// The deskew size data's READ: identification 100, 40 bytes.
struct DeskewSizeDetectCDB : SizeDetectCDB {
    DeskewSizeDetectCDB() : SizeDetectCDB(100, 40, "DeskewSizeDetectCDB") {}
};

/// A rectangle of a size report, in units of the measurement page.
struct SizeDetectData : sdk::SDKCmdC {
    SDKCmdFieldC UpperLeftX{CMDType::Dword, "UpperLeftX", 0};
    SDKCmdFieldC UpperLeftY{CMDType::Dword, "UpperLeftY", 0};
    SDKCmdFieldC Width{CMDType::Dword, "Width", 0};
    SDKCmdFieldC Length{CMDType::Dword, "Length", 0};
    explicit SizeDetectData(const char* name = "SizeDetectData") {
        Init(name, {&UpperLeftX, &UpperLeftY, &Width, &Length});
    }
};

/// The reference rectangle around the document.
struct SizeDetectData2 : SizeDetectData {
    SizeDetectData2() : SizeDetectData("SizeDetectData2") {}
};

/// The document's margins inside the scanned image.
struct MarginData : sdk::SDKCmdC {
    SDKCmdFieldC Left{CMDType::Dword, "Left", 0};
    SDKCmdFieldC Top{CMDType::Dword, "Top", 0};
    SDKCmdFieldC Right{CMDType::Dword, "Right", 0};
    SDKCmdFieldC Bottom{CMDType::Dword, "Bottom", 0};
    MarginData() { Init("MarginData", {&Left, &Top, &Right, &Bottom}); }
};

/// The four corners of the sheet and its slant, in units of the measurement page.
struct DeskewSizeDetectData : sdk::SDKCmdC {
    SDKCmdFieldC LeftTopX{CMDType::Dword, "LeftTopX", 0};
    SDKCmdFieldC LeftTopY{CMDType::Dword, "LeftTopY", 0};
    SDKCmdFieldC RightTopX{CMDType::Dword, "RightTopX", 0};
    SDKCmdFieldC RightTopY{CMDType::Dword, "RightTopY", 0};
    SDKCmdFieldC LeftBottomX{CMDType::Dword, "LeftBottomX", 0};
    SDKCmdFieldC LeftBottomY{CMDType::Dword, "LeftBottomY", 0};
    SDKCmdFieldC RightBottomX{CMDType::Dword, "RightBottomX", 0};
    SDKCmdFieldC RightBottomY{CMDType::Dword, "RightBottomY", 0};
    SDKCmdFieldC SlantVecterX{CMDType::Dword, "SlantVecterX", 0};
    SDKCmdFieldC SlantVecterY{CMDType::Dword, "SlantVecterY", 0};
    DeskewSizeDetectData() {
        Init("DeskewSizeDetectData",
             {&LeftTopX, &LeftTopY, &RightTopX, &RightTopY, &LeftBottomX, &LeftBottomY,
              &RightBottomX, &RightBottomY, &SlantVecterX, &SlantVecterY});
    }
};

}  // namespace model::layout
