#pragma once
// The layouts with which the scan flow re-samples a page and measures it on the scanner: the
// scan-mode and add-on pages of DEFINE SCAN MODE (the drop-out page is the common one), RESCAN and
// DISCARD of the kept page, and the size, margin and slant reads. All values are big-endian.

#include <cstdint>

#include "model/Layouts.h"
#include "sdk/Command.h"

namespace model::layout {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

/// DEFINE SCAN MODE as the re-sampling set sends it; every page goes with the same block.
struct ReSamplingDefineScanModeCDB : DefineScanModeCDB {
    ReSamplingDefineScanModeCDB() : DefineScanModeCDB("reserved_1434") {}
};

/// The scan-mode page 0x32 of a re-sampled page: platen, margin and a reserved byte of 1.
struct ReSamplingDefineScanModeData : sdk::SDKCmdC {
    SDKCmdFieldC reserved_1445{CMDType::Reserved, "reserved_1445", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PageCode{CMDType::Bits, "PageCode", 0x32, 0x3F};
    SDKCmdFieldC PageLength{CMDType::Byte, "PageLength", 14};
    SDKCmdFieldC ScanSide{CMDType::Byte, "ScanSide", 0};
    SDKCmdFieldC Reserved{CMDType::Byte, "Reserved", 1};
    SDKCmdFieldC reserved_1453{CMDType::Reserved, "reserved_1453", 2, nullptr};
    SDKCmdFieldC byte10{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Platen{CMDType::Bits, "Platen", 0, 0x10};
    SDKCmdFieldC AUTO_SIZE{CMDType::Bits, "AUTO_SIZE", 0, 0x20};
    SDKCmdFieldC BATCH{CMDType::Bits, "BATCH", 1, 0x40};
    SDKCmdFieldC MF{CMDType::Bits, "MF", 0, 0x80};
    SDKCmdFieldC reserved_1460{CMDType::Reserved, "reserved_1460", 1, nullptr};
    SDKCmdFieldC MaximumNumberOfDocumentsInBatchMode{CMDType::Word,
                                                     "MaximumNumberOfDocumentsInBatchMode", 0};
    SDKCmdFieldC reserved_1462{CMDType::Reserved, "reserved_1462", 1, nullptr};
    SDKCmdFieldC AmountOfMargin{CMDType::Word, "AmountOfMargin", 0};
    SDKCmdFieldC reserved_1464{CMDType::Reserved, "reserved_1464", 3, nullptr};
    ReSamplingDefineScanModeData() {
        Init("DefineScanModeData",
             {&reserved_1445, &BlockDescriptorLength, &byte4, &PageCode, &PageLength, &ScanSide,
              &Reserved, &reserved_1453, &byte10, &Platen, &AUTO_SIZE, &BATCH, &MF, &reserved_1460,
              &MaximumNumberOfDocumentsInBatchMode, &reserved_1462, &AmountOfMargin,
              &reserved_1464});
    }
};

/// The add-on page 0x30: endorser, imprinter, double-feed detection, MICR and re-sampling.
struct DefineScanModeDataAddon : sdk::SDKCmdC {
    SDKCmdFieldC reserved_1579{CMDType::Reserved, "reserved_1579", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC AddOnPageCode{CMDType::Bits, "AddOnPageCode", 0x30, 0x3F};
    SDKCmdFieldC AddOnPageLength{CMDType::Byte, "AddOnPageLength", 14};
    SDKCmdFieldC byte6{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Endorser{CMDType::Bits, "Endorser", 0, 0x04};
    SDKCmdFieldC Addon{CMDType::Bits, "Addon", 0, 0x02};
    SDKCmdFieldC Imprinter{CMDType::Bits, "Imprinter", 0, 0x01};
    SDKCmdFieldC byte7{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DFDthickness{CMDType::Bits, "DFDthickness", 0, 0x02};
    SDKCmdFieldC DFDlength{CMDType::Bits, "DFDlength", 0, 0x01};
    SDKCmdFieldC byte8{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC MICREnable{CMDType::Bits, "MICREnable", 0, 0x04};
    SDKCmdFieldC byte9{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC ReSampling{CMDType::Bits, "ReSampling", 0, 0x08};
    SDKCmdFieldC ReSamplingCompatible{CMDType::Bits, "ReSamplingCompatible", 0, 0x01};
    SDKCmdFieldC reserved_1601{CMDType::Reserved, "reserved_1601", 10, nullptr};
    DefineScanModeDataAddon() {
        Init("DefineScanModeDataAddon",
             {&reserved_1579, &BlockDescriptorLength, &byte4, &AddOnPageCode, &AddOnPageLength,
              &byte6, &Endorser, &Addon, &Imprinter, &byte7, &DFDthickness, &DFDlength, &byte8,
              &MICREnable, &byte9, &ReSampling, &ReSamplingCompatible, &reserved_1601});
    }
};

/// RESCAN (0xC3) and DISCARD (0xC4) of the page the virtual scanner keeps; one data byte names
/// the side (0 front, 1 back).
struct KeptPageCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode;
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved1;
    SDKCmdFieldC reserved2;
    SDKCmdFieldC TransferLength{CMDType::Byte, "TransferLength", 1};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    KeptPageCDB(const char* name, std::uint8_t operation, const char* first, const char* second)
        : OperationCode(CMDType::Byte, "OperationCode", operation),
          reserved1(CMDType::Reserved, first, 1, nullptr),
          reserved2(CMDType::Reserved, second, 1, nullptr) {
        Init(name,
             {&OperationCode, &byte1, &LUN, &reserved1, &reserved2, &TransferLength, &Control});
    }
};

struct RescanCDB : KeptPageCDB {
    RescanCDB() : KeptPageCDB("RescanCDB", 0xC3, "reserved_1749", "reserved_1750") {}
};

struct DiscardCDB : KeptPageCDB {
    DiscardCDB() : KeptPageCDB("DiscardCDB", 0xC4, "reserved_1804", "reserved_1805") {}
};

struct RescanData : sdk::SDKCmdC {
    SDKCmdFieldC FrontBack{CMDType::Byte, "FrontBack", 0};
    RescanData() { Init("RescanData", {&FrontBack}); }
};

struct DiscardCDBData : sdk::SDKCmdC {
    SDKCmdFieldC Front{CMDType::Byte, "Front", 0};
    DiscardCDBData() { Init("DiscardCDBData", {&Front}); }
};

/// READ(10) of a measurement; the transfer identification selects which (0 size, 101 second
/// size, 1 margins, 100 slant with corners).
struct MeasureCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC TransferDataType{CMDType::Byte, "TransferDataType", 0x80};
    SDKCmdFieldC reserved1;
    SDKCmdFieldC TransferIdentification{CMDType::Word, "TransferIdentification", 0};
    SDKCmdFieldC TransferLength;
    SDKCmdFieldC reserved2;
    MeasureCDB(const char* name, const char* first, const char* second, std::uint32_t length)
        : reserved1(CMDType::Reserved, first, 1, nullptr),
          TransferLength(CMDType::Bytes3, "TransferLength", length),
          reserved2(CMDType::Reserved, second, 1, nullptr) {
        Init(name, {&OperationCode, &byte1, &LUN, &TransferDataType, &reserved1,
                    &TransferIdentification, &TransferLength, &reserved2});
    }
};

inline constexpr std::uint16_t kSizeDetectId = 0;
inline constexpr std::uint16_t kSizeDetect2Id = 101;
inline constexpr std::uint16_t kMarginId = 1;
inline constexpr std::uint16_t kDeskewSizeDetectId = 100;

struct SizeDetectCDB : MeasureCDB {
    SizeDetectCDB() : MeasureCDB("SizeDetectCDB", "reserved_1861", "reserved_1864", 16) {}
};

struct MarginSizeDetectCDB : MeasureCDB {
    MarginSizeDetectCDB() : MeasureCDB("SizeDetectCDB", "reserved_2068", "reserved_2071", 16) {}
};

struct DeskewSizeDetectCDB : MeasureCDB {
    DeskewSizeDetectCDB()
        : MeasureCDB("DeskewSizeDetectCDB", "reserved_1438", "reserved_1441", 40) {}
};

/// The page the scanner found; Length reads -1 and Width 0 until it has measured.
struct SizeDetectData : sdk::SDKCmdC {
    SDKCmdFieldC UpperLeftX{CMDType::Dword, "UpperLeftX", 0};
    SDKCmdFieldC UpperLeftY{CMDType::Dword, "UpperLeftY", 0};
    SDKCmdFieldC Width{CMDType::Dword, "Width", 0};
    SDKCmdFieldC Length{CMDType::Dword, "Length", 0};
    explicit SizeDetectData(const char* name = "SizeDetectData") {
        Init(name, {&UpperLeftX, &UpperLeftY, &Width, &Length});
    }
    /// A doubleword field as the signed value it carries.
    static std::int32_t Signed(const SDKCmdFieldC& field) {
        return static_cast<std::int32_t>(field.GetDword());
    }
};

struct SizeDetectData2 : SizeDetectData {
    SizeDetectData2() : SizeDetectData("SizeDetectData2") {}
};

struct MarginData : sdk::SDKCmdC {
    SDKCmdFieldC Left{CMDType::Dword, "Left", 0};
    SDKCmdFieldC Top{CMDType::Dword, "Top", 0};
    SDKCmdFieldC Right{CMDType::Dword, "Right", 0};
    SDKCmdFieldC Bottom{CMDType::Dword, "Bottom", 0};
    MarginData() { Init("MarginData", {&Left, &Top, &Right, &Bottom}); }
};

/// The four corners of a slanted page and its slant vector.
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
