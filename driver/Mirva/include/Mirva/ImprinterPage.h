#pragma once
// The imprinter page of the scan modes (page code 0x34) and the GET SCAN MODE block that asks
// for it. The virtual scanner keeps this page with its other setting blocks; the driver itself
// neither sends nor reads it.

#include <algorithm>
#include <cstring>

#include "sdk/Command.h"

namespace mirva {

struct GetImprinterModeCDB : sdk::SDKCmdC {
    using CMDType = sdk::CMDType;
    using Field = sdk::SDKCmdFieldC;
    Field OperationCode{CMDType::Byte, "OperationCode", 0xD5};
    Field byte1{CMDType::Bitfield, "bitfield"};
    Field PF{CMDType::Bits, "PF", 1, 0x10};
    Field LUN{CMDType::Bits, "LUN", 0, 0xE0};
    Field byte2{CMDType::Bitfield, "bitfield"};
    Field PageCode{CMDType::Bits, "PageCode", 0x34, 0x3F};
    Field reserved_3049{CMDType::Reserved, "reserved_3049", 1, nullptr};
    Field ParameterListLength{CMDType::Byte, "ParameterListLength", 90};
    Field byte5{CMDType::Bitfield, "bitfield"};
    Field Link{CMDType::Bits, "Link", 0, 0x01};
    Field Flag{CMDType::Bits, "Flag", 0, 0x02};
    Field VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0};
    GetImprinterModeCDB() {
        Init("GetScanModeCDB",
             {&OperationCode, &byte1, &PF, &LUN, &byte2, &PageCode, &reserved_3049,
              &ParameterListLength, &byte5, &Link, &Flag, &VendorUnique});
    }
};

struct ImprinterPageData : sdk::SDKCmdC {
    using CMDType = sdk::CMDType;
    using Field = sdk::SDKCmdFieldC;
    static constexpr int kStringSize = 64;
    Field reserved_3059{CMDType::Reserved, "reserved_3059", 3, nullptr};
    Field BlockDescriptorLength{CMDType::Byte, "BlockDescriptorLength", 0};
    Field byte4{CMDType::Bitfield, "bitfield"};
    Field ImprinterPageCode{CMDType::Bits, "ImprinterPageCode", 0x34, 0x3F};
    Field ImprinterPageLength{CMDType::Byte, "ImprinterPageLength", 84};
    Field String{CMDType::Raw, "String", kStringSize, nullptr};
    Field XoffsetPrintPosition{CMDType::Word, "XoffsetPrintPosition", 0};
    Field YoffsetPrintPosition{CMDType::Word, "YoffsetPrintPosition", 0};
    Field PrintTiming{CMDType::Byte, "PrintTiming", 0};
    Field byte75{CMDType::Bitfield, "bitfield"};
    Field Font{CMDType::Bits, "Font", 0, 0xC0};
    Field Format{CMDType::Bits, "Format", 0, 0x30};
    Field CharacterRotation{CMDType::Bits, "CharacterRotation", 0, 0x0F};
    Field PrintOrderStrings{CMDType::Byte, "PrintOrderStrings", 0};
    Field CountupTimingCounter{CMDType::Byte, "CountupTimingCounter", 0};
    Field CountupAmountCounter{CMDType::Byte, "CountupAmountCounter", 0};
    Field ResetTimingCounter{CMDType::Byte, "ResetTimingCounter", 0};
    Field ResetValueCounter{CMDType::Byte, "ResetValueCounter", 0};
    Field reserved_3079{CMDType::Reserved, "reserved_3079", 1, nullptr};
    Field CountupTimingCounter2{CMDType::Byte, "CountupTimingCounter2", 0};
    Field CountupAmountCounter2{CMDType::Byte, "CountupAmountCounter2", 0};
    Field ResetTimingCounter2{CMDType::Byte, "ResetTimingCounter2", 0};
    Field ResetValueCounter2{CMDType::Byte, "ResetValueCounter2", 0};
    Field reserved_3084{CMDType::Reserved, "reserved_3084", 4, nullptr};
    ImprinterPageData() {
        Init("GetScanModeDataAddonImprinter", {&reserved_3059,
                                               &BlockDescriptorLength,
                                               &byte4,
                                               &ImprinterPageCode,
                                               &ImprinterPageLength,
                                               &String,
                                               &XoffsetPrintPosition,
                                               &YoffsetPrintPosition,
                                               &PrintTiming,
                                               &byte75,
                                               &Font,
                                               &Format,
                                               &CharacterRotation,
                                               &PrintOrderStrings,
                                               &CountupTimingCounter,
                                               &CountupAmountCounter,
                                               &ResetTimingCounter,
                                               &ResetValueCounter,
                                               &reserved_3079,
                                               &CountupTimingCounter2,
                                               &CountupAmountCounter2,
                                               &ResetTimingCounter2,
                                               &ResetValueCounter2,
                                               &reserved_3084});
    }
    /// The text to print: NUL-terminated when shorter than the field, else its first 64 characters;
    /// the rest of the field is 0.
    void SetText(const char* text) {
        std::uint8_t* field = String.Data();
        std::memset(field, 0, kStringSize);
        if (!text) return;
        const std::size_t length = std::min<std::size_t>(std::strlen(text), kStringSize);
        std::memcpy(field, text, length);
    }
};

}  // namespace mirva
