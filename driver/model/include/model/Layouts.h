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

// ---- scan mode, feeding, scanning ----

/// DEFINE SCAN MODE; the common and the re-sampling set name its reserved bytes apart.
struct DefineScanModeCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0xD6};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PF{CMDType::Bits, "PF", 1, 0x10};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved;
    SDKCmdFieldC ParameterListLength{CMDType::Byte, "ParameterListLength", 20};
    SDKCmdFieldC control{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0};
    explicit DefineScanModeCDB(const char* reservedName = "reserved_813")
        : reserved(CMDType::Reserved, reservedName, 2, nullptr) {
        Init("DefineScanModeCDB", {&OperationCode, &byte1, &PF, &LUN, &reserved,
                                   &ParameterListLength, &control, &Link, &Flag, &VendorUnique});
    }
};

/// The scan-mode page 0x32 of the common issuer.
struct DefineScanModeData : sdk::SDKCmdC {
    SDKCmdFieldC reserved_823{CMDType::Reserved, "reserved_823", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PageCode{CMDType::Bits, "PageCode", 0x32, 0x3F};
    SDKCmdFieldC PageLength{CMDType::Byte, "PageLength", 14};
    SDKCmdFieldC ScanSide{CMDType::Byte, "ScanSide", 0};
    SDKCmdFieldC Reserved{CMDType::Byte, "Reserved", 0};
    SDKCmdFieldC reserved_831{CMDType::Reserved, "reserved_831", 2, nullptr};
    SDKCmdFieldC byte10{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC AUTO_SIZE{CMDType::Bits, "AUTO_SIZE", 0, 0x20};
    SDKCmdFieldC BATCH{CMDType::Bits, "BATCH", 1, 0x40};
    SDKCmdFieldC MF{CMDType::Bits, "MF", 0, 0x80};
    SDKCmdFieldC reserved_837{CMDType::Reserved, "reserved_837", 1, nullptr};
    SDKCmdFieldC MaximumNumberOfDocumentsInBatchMode{CMDType::Word,
                                                     "MaximumNumberOfDocumentsInBatchMode", 0};
    SDKCmdFieldC reserved_839{CMDType::Reserved, "reserved_839", 6, nullptr};
    DefineScanModeData() {
        Init("DefineScanModeData",
             {&reserved_823, &BlockDescriptorLength, &byte4, &PageCode, &PageLength, &ScanSide,
              &Reserved, &reserved_831, &byte10, &AUTO_SIZE, &BATCH, &MF, &reserved_837,
              &MaximumNumberOfDocumentsInBatchMode, &reserved_839});
    }
};

/// The drop-out page 0x36: drop-out and emphasis colours per side, edge emphasis, filters. The
/// model's DEFINE SCAN MODE and the re-sampling one send the same page.
struct DefineScanModeDataDropOut : sdk::SDKCmdC {
    SDKCmdFieldC reserved_1524{CMDType::Reserved, "reserved_1524", 3, nullptr};
    SDKCmdFieldC BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC Renewal{CMDType::Bits, "Renewal", 0, 0x80};
    SDKCmdFieldC DropOutPageCode{CMDType::Bits, "DropOutPageCode", 0x36, 0x3F};
    SDKCmdFieldC DropOutPageLength{CMDType::Byte, "DropOutPageLength", 14};
    SDKCmdFieldC reserved_1531{CMDType::Reserved, "reserved_1531", 1, nullptr};
    SDKCmdFieldC EdgeEmphasisIntensity{CMDType::Byte, "EdgeEmphasisIntensity", 0};
    SDKCmdFieldC reserved_1533{CMDType::Reserved, "reserved_1533", 1, nullptr};
    SDKCmdFieldC AEIntensity{CMDType::Byte, "AEIntensity", 0};
    SDKCmdFieldC reserved_1535{CMDType::Reserved, "reserved_1535", 1, nullptr};
    SDKCmdFieldC FrontDropOutColor{CMDType::Byte, "FrontDropOutColor", 0};
    SDKCmdFieldC BackDropOutColor{CMDType::Byte, "BackDropOutColor", 0};
    SDKCmdFieldC FrontEmphasisColor{CMDType::Byte, "FrontEmphasisColor", 0};
    SDKCmdFieldC BackEmphasisColor{CMDType::Byte, "BackEmphasisColor", 0};
    SDKCmdFieldC FrontFilterMode{CMDType::Byte, "FrontFilterMode", 0};
    SDKCmdFieldC BackFilterMode{CMDType::Byte, "BackFilterMode", 0};
    SDKCmdFieldC byte17{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC TextEmphasis{CMDType::Bits, "TextEmphasis", 0, 0x10};
    SDKCmdFieldC ComplementThinLine{CMDType::Bits, "ComplementThinLine", 0, 0x08};
    SDKCmdFieldC EraseNotch{CMDType::Bits, "EraseNotch", 0, 0x04};
    SDKCmdFieldC EraseWhiteDot{CMDType::Bits, "EraseWhiteDot", 0, 0x02};
    SDKCmdFieldC EraseBlackDot{CMDType::Bits, "EraseBlackDot", 0, 0x01};
    SDKCmdFieldC reserved_1549{CMDType::Reserved, "reserved_1549", 2, nullptr};
    DefineScanModeDataDropOut() {
        Init("DefineScanModeDataDropOut",
             {&reserved_1524,    &BlockDescriptorLength, &byte4,
              &Renewal,          &DropOutPageCode,       &DropOutPageLength,
              &reserved_1531,    &EdgeEmphasisIntensity, &reserved_1533,
              &AEIntensity,      &reserved_1535,         &FrontDropOutColor,
              &BackDropOutColor, &FrontEmphasisColor,    &BackEmphasisColor,
              &FrontFilterMode,  &BackFilterMode,        &byte17,
              &TextEmphasis,     &ComplementThinLine,    &EraseNotch,
              &EraseWhiteDot,    &EraseBlackDot,         &reserved_1549});
    }
};

struct ObjectPositionCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x31};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PositionFunction{CMDType::Bits, "PositionFunction", 1, 0x07};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC Count{CMDType::Bytes3, "Count", 0};
    SDKCmdFieldC reserved_864{CMDType::Reserved, "reserved_864", 4, nullptr};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ObjectPositionCDB() {
        Init("ObjectPositionCDB",
             {&OperationCode, &byte1, &PositionFunction, &LUN, &Count, &reserved_864, &Control});
    }
};

struct ScanCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x1B};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_894{CMDType::Reserved, "reserved_894", 1, nullptr};
    SDKCmdFieldC reserved_895{CMDType::Reserved, "reserved_895", 1, nullptr};
    SDKCmdFieldC TransferLength{CMDType::Byte, "TransferLength", 1};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ScanCDB() {
        Init("ScanCDB", {&OperationCode, &byte1, &LUN, &reserved_894, &reserved_895,
                         &TransferLength, &Control});
    }
};

/// The windows to scan: the front window 0, then the back window 1.
struct ScanData : sdk::SDKCmdC {
    SDKCmdFieldC Front{CMDType::Byte, "Front", 0};
    SDKCmdFieldC Back{CMDType::Byte, "Back", 1};
    ScanData() { Init("ScanData", {&Front, &Back}); }
};

struct StopBatchCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0xD8};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_1407{CMDType::Reserved, "reserved_1407", 1, nullptr};
    SDKCmdFieldC reserved_1408{CMDType::Reserved, "reserved_1408", 1, nullptr};
    SDKCmdFieldC reserved_1409{CMDType::Reserved, "reserved_1409", 1, nullptr};
    SDKCmdFieldC control{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0};
    SDKCmdFieldC Reserved{CMDType::Bits, "Reserved", 0, 0x3C};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    StopBatchCDB() {
        Init("StopBatchCDB", {&OperationCode, &byte1, &LUN, &reserved_1407, &reserved_1408,
                              &reserved_1409, &control, &VendorUnique, &Reserved, &Flag, &Link});
    }
};

/// READ(10) of the current page's image data.
struct ReadImageCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0x00};
    SDKCmdFieldC reserved_948{CMDType::Reserved, "reserved_948", 1, nullptr};
    SDKCmdFieldC DataTypeQualifier{CMDType::Word, "DataTypeQualifier", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 0};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ReadImageCDB() {
        Init("ReadCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_948,
                         &DataTypeQualifier, &TransferLength, &Control});
    }
};

/// The vendor INQUIRY of the capability page 0xF0.
struct VendorInquiryCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x12};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC EVPD{CMDType::Bits, "EVPD", 1, 0x01};
    SDKCmdFieldC Lun{CMDType::Bits, "Lun", 0, 0xE0};
    SDKCmdFieldC PageCode{CMDType::Byte, "PageCode", 0xF0};
    SDKCmdFieldC reserved_1442{CMDType::Reserved, "reserved_1442", 1, nullptr};
    SDKCmdFieldC AllocationLength{CMDType::Byte, "AllocationLength", 30};
    SDKCmdFieldC reserved_1444{CMDType::Reserved, "reserved_1444", 1, nullptr};
    VendorInquiryCDB() {
        Init("InquiryCDB", {&OperationCode, &byte1, &EVPD, &Lun, &PageCode, &reserved_1442,
                            &AllocationLength, &reserved_1444});
    }
};

/// The common capability page, 30 bytes.
struct VendorInquiryData : sdk::SDKCmdC {
    SDKCmdFieldC PeripheralDeviceType{CMDType::Byte, "PeripheralDeviceType", 0};
    SDKCmdFieldC PageNumber{CMDType::Byte, "PageNumber", 0};
    SDKCmdFieldC JIS_Version{CMDType::Byte, "JIS_Version", 0};
    SDKCmdFieldC reserved_1451{CMDType::Reserved, "reserved_1451", 1, nullptr};
    SDKCmdFieldC PageLength{CMDType::Byte, "PageLength", 0};
    SDKCmdFieldC Basic_X_Resolution{CMDType::Word, "Basic_X_Resolution", 0};
    SDKCmdFieldC Basic_Y_Resolution{CMDType::Word, "Basic_Y_Resolution", 0};
    SDKCmdFieldC byte9{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC ResStepY{CMDType::Bits, "ResStepY", 0, 0x0F};
    SDKCmdFieldC ResStepX{CMDType::Bits, "ResStepX", 0, 0xF0};
    SDKCmdFieldC Maximum_X_Resolution{CMDType::Word, "Maximum_X_Resolution", 0};
    SDKCmdFieldC Maximum_Y_Resolution{CMDType::Word, "Maximum_Y_Resolution", 0};
    SDKCmdFieldC Minimum_X_Resolution{CMDType::Word, "Minimum_X_Resolution", 0};
    SDKCmdFieldC Minimum_Y_Resolution{CMDType::Word, "Minimum_Y_Resolution", 0};
    SDKCmdFieldC StandardResolution{CMDType::Word, "StandardResolution", 0};
    SDKCmdFieldC WindowWidth{CMDType::Dword, "WindowWidth", 0};
    SDKCmdFieldC WindowLength{CMDType::Dword, "WindowLength", 0};
    SDKCmdFieldC Function{CMDType::Byte, "Function", 0};
    SDKCmdFieldC InstalledOption{CMDType::Byte, "InstalledOption", 0};
    VendorInquiryData() {
        Init("pInquiryData", {&PeripheralDeviceType, &PageNumber, &JIS_Version, &reserved_1451,
                              &PageLength, &Basic_X_Resolution, &Basic_Y_Resolution, &byte9,
                              &ResStepY, &ResStepX, &Maximum_X_Resolution, &Maximum_Y_Resolution,
                              &Minimum_X_Resolution, &Minimum_Y_Resolution, &StandardResolution,
                              &WindowWidth, &WindowLength, &Function, &InstalledOption});
    }
};

#undef MODEL_CONTROL_BYTE

/// SET WINDOW: one window of 52 bytes follows.
struct SetWindowCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x24};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC reserved_497{CMDType::Reserved, "reserved_497", 1, nullptr};
    SDKCmdFieldC reserved_498{CMDType::Reserved, "reserved_498", 1, nullptr};
    SDKCmdFieldC reserved_499{CMDType::Reserved, "reserved_499", 1, nullptr};
    SDKCmdFieldC reserved_500{CMDType::Reserved, "reserved_500", 1, nullptr};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 52};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    SetWindowCDB() {
        Init("SetWindowCDB", {&OperationCode, &byte1, &LUN, &reserved_497, &reserved_498,
                              &reserved_499, &reserved_500, &TransferLength, &Control});
    }
};

}  // namespace model::layout

/// The 8-byte header and the part of a window descriptor that every window of the family shares,
/// in wire order up to byte 37; MODEL_WINDOW_HEAD_FIELDS lists them for Init.
#define MODEL_WINDOW_HEAD(xres, yres, width, length)                                            \
    sdk::SDKCmdFieldC header{sdk::CMDType::Reserved, "reserved_506", 6, nullptr};               \
    sdk::SDKCmdFieldC WindowDescripterLength{sdk::CMDType::Word, "WindowDescripterLength", 44}; \
    sdk::SDKCmdFieldC WindowIdentifier{sdk::CMDType::Byte, "WindowIdentifier", 0};              \
    sdk::SDKCmdFieldC byte9{sdk::CMDType::Bitfield, "bitfield"};                                \
    sdk::SDKCmdFieldC Auto{sdk::CMDType::Bits, "Auto", 0, 0x01};                                \
    sdk::SDKCmdFieldC XAxisResolution{sdk::CMDType::Word, "XAxisResolution", xres};             \
    sdk::SDKCmdFieldC YAxisResolution{sdk::CMDType::Word, "YAxisResolution", yres};             \
    sdk::SDKCmdFieldC XAxisUpperLeft{sdk::CMDType::Dword, "XAxisUpperLeft", 0};                 \
    sdk::SDKCmdFieldC YAxisUpperLeft{sdk::CMDType::Dword, "YAxisUpperLeft", 0};                 \
    sdk::SDKCmdFieldC WindowWidth{sdk::CMDType::Dword, "WindowWidth", width};                   \
    sdk::SDKCmdFieldC WindowLength{sdk::CMDType::Dword, "WindowLength", length};                \
    sdk::SDKCmdFieldC Brightness{sdk::CMDType::Byte, "Brightness", 0};                          \
    sdk::SDKCmdFieldC Threshold{sdk::CMDType::Byte, "Threshold", 0};                            \
    sdk::SDKCmdFieldC Contrast{sdk::CMDType::Byte, "Contrast", 0};                              \
    sdk::SDKCmdFieldC ImageComposition{sdk::CMDType::Byte, "ImageComposition", 2};              \
    sdk::SDKCmdFieldC BitsPerPixel{sdk::CMDType::Byte, "BitsPerPixel", 8};                      \
    sdk::SDKCmdFieldC HalftonePattern { sdk::CMDType::Word, "HalftonePattern", 0 }

#define MODEL_WINDOW_HEAD_FIELDS                                                          \
    &header, &WindowDescripterLength, &WindowIdentifier, &byte9, &Auto, &XAxisResolution, \
        &YAxisResolution, &XAxisUpperLeft, &YAxisUpperLeft, &WindowWidth, &WindowLength,  \
        &Brightness, &Threshold, &Contrast, &ImageComposition, &BitsPerPixel, &HalftonePattern

namespace model::layout {

/// SET WINDOW's data: the 8-byte header and one 44-byte window descriptor. HighSpeed is the
/// model's; the common driver leaves it 0.
struct SetWindowData : sdk::SDKCmdC {
    MODEL_WINDOW_HEAD(300, 300, 2544, 3300);
    SDKCmdFieldC byte37{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PaddingType{CMDType::Bits, "PaddingType", 0, 0x07};
    SDKCmdFieldC RGBFormat{CMDType::Bits, "RGBFormat", 2, 0x70};
    SDKCmdFieldC RIF{CMDType::Bits, "RIF", 0, 0x80};
    SDKCmdFieldC BitOrdering{CMDType::Word, "BitOrdering", 0};
    SDKCmdFieldC CompressionType{CMDType::Byte, "CompressionType", 0};
    SDKCmdFieldC CompressionArgument{CMDType::Byte, "CompressionArgument", 0};
    SDKCmdFieldC reserved_532{CMDType::Reserved, "reserved_532", 6, nullptr};
    SDKCmdFieldC Rotation{CMDType::Word, "Rotation", 0};
    SDKCmdFieldC byte50{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC HighSpeed{CMDType::Bits, "HighSpeed", 0, 0x80};
    SDKCmdFieldC GRC{CMDType::Bits, "GRC", 0, 0x08};
    SDKCmdFieldC AEmode{CMDType::Bits, "AEmode", 0, 0x03};
    SDKCmdFieldC reserved_538{CMDType::Reserved, "reserved_538", 1, nullptr};
    SetWindowData() {
        Init("SetWindowData", {MODEL_WINDOW_HEAD_FIELDS, &byte37, &PaddingType, &RGBFormat, &RIF,
                               &BitOrdering, &CompressionType, &CompressionArgument, &reserved_532,
                               &Rotation, &byte50, &HighSpeed, &GRC, &AEmode, &reserved_538});
    }
};

}  // namespace model::layout
