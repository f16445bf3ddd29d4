// Small queries of the scanner: the colour answer of a scanned page, the vendor service query, the
// text of a hardware error, and the common driver's empty size and margin reads.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/SharedFiles.h"
#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

constexpr int kHardwareError = -4431;
constexpr std::size_t kErrorTextRoom = 256;
constexpr const char* kHardwareErrorFormat = "Scanner hardware problem: %03X";

struct ReadColorModeCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0xA0};
    SDKCmdFieldC reserved_2723{CMDType::Reserved, "reserved_2723", 1, nullptr};
    SDKCmdFieldC DataTypeQualifier{CMDType::Word, "DataTypeQualifier", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 8};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ReadColorModeCDB() {
        Init("ReadColorModeCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_2723,
                                  &DataTypeQualifier, &TransferLength, &Control});
    }
};

struct ReadColorModeCDBData : sdk::SDKCmdC {
    SDKCmdFieldC ResultFront{CMDType::Byte, "ResultFront", 0};
    SDKCmdFieldC ColorLinesFront{CMDType::Word, "ColorLinesFront", 0};
    SDKCmdFieldC ReservedFront{CMDType::Byte, "ReservedFront", 0};
    SDKCmdFieldC ResultBack{CMDType::Byte, "ResultBack", 0};
    SDKCmdFieldC ColorLinesBack{CMDType::Word, "ColorLinesBack", 0};
    SDKCmdFieldC ReservedBack{CMDType::Byte, "ReservedBack", 0};
    ReadColorModeCDBData() {
        Init("ReadColorModeCDBData", {&ResultFront, &ColorLinesFront, &ReservedFront, &ResultBack,
                                      &ColorLinesBack, &ReservedBack});
    }
};

struct SeriveCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0xFF};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC Mode{CMDType::Byte, "Mode", 0xCF};
    SDKCmdFieldC SubMode{CMDType::Bytes3, "SubMode", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 24};
    SDKCmdFieldC control{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC VendorUnique{CMDType::Bits, "VendorUnique", 0, 0xC0};
    SDKCmdFieldC Flag{CMDType::Bits, "Flag", 0, 0x02};
    SDKCmdFieldC Link{CMDType::Bits, "Link", 0, 0x01};
    SeriveCDB() {
        Init("SeriveCDB", {&OperationCode, &byte1, &LUN, &Mode, &SubMode, &TransferLength, &control,
                           &VendorUnique, &Flag, &Link});
    }
};

/// Two texts without terminators: the vendor in 16 bytes and the version in 8.
struct SeriveData : sdk::SDKCmdC {
    SDKCmdFieldC VendorId{CMDType::Reserved, "VendorId", 16, nullptr};
    SDKCmdFieldC Version{CMDType::Reserved, "Version", 8, nullptr};
    SeriveData() { Init("SeriveData", {&VendorId, &Version}); }

    /// Clears the field and copies the text, with its terminator when it fits.
    static void Put(SDKCmdFieldC& field, const char* text) {
        const auto size = static_cast<std::size_t>(field.Size());
        std::memset(field.Data(), 0, size);
        const std::size_t length = std::strlen(text);
        std::memcpy(field.Data(), text, length + 1 <= size ? length + 1 : size);
    }
    /// The field's bytes and a terminator; `out` holds the field's size plus one.
    static void Get(const SDKCmdFieldC& field, char* out) {
        const auto size = static_cast<std::size_t>(field.Size());
        std::memcpy(out, field.Data(), size);
        out[size] = 0;
    }
};

bool CtrlHeld() { return qx::KeyState(VK_CONTROL) < 0; }

/// A translated format is used only when it still formats one number the same way.
std::string HardwareErrorFormat(SDKDriverC& driver) {
    const std::string localized = driver.Localize(kHardwareErrorFormat);
    const std::size_t at = localized.find("%03X");
    if (at == std::string::npos || localized.find('%') != at ||
        localized.find('%', at + 1) != std::string::npos)
        return kHardwareErrorFormat;
    return localized;
}

std::string HardwareErrorFromLibrary(SDKDriverC& driver, std::int32_t number) {
    using GetMessageFn = const char*(__stdcall*)(const char*, int, int, int);
    HMODULE library = vlm::LoadSharedLibrary("vlmdrvrerr.dll", nullptr, 0);
    if (!library) return {};
    std::string text;
    const auto get = reinterpret_cast<GetMessageFn>(
        reinterpret_cast<void*>(::GetProcAddress(library, "VlmGetMessage")));
    if (get) {
        const std::string section = SDKDriverC::GetModuleBaseName();
        if (const char* message = get(section.c_str(), kHardwareError, number, 0)) {
            text = driver.Localize(message);
            if (text.empty()) text = message;
        }
    }
    ::FreeLibrary(library);
    return text;
}

}  // namespace

std::int32_t GetHardwareErrorText(SDKDriverC& driver, std::int32_t number, char* out) {
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    std::string text = HardwareErrorFromLibrary(driver, number);
    if (text.empty()) {
        char formatted[kErrorTextRoom];
        std::snprintf(formatted, sizeof formatted, HardwareErrorFormat(driver).c_str(),
                      static_cast<unsigned>(number));
        text = formatted;
    }
    if (!out) return static_cast<std::int32_t>(text.size() + 1);
    const std::size_t length = std::min(text.size(), kErrorTextRoom - 1);
    std::memcpy(out, text.data(), length);
    out[length] = 0;
    return static_cast<std::int32_t>(length);
}

bool SDKDriverC::GetColorMode() {
    WriteDriverLog("GetColorMode Start");
    ReadColorModeCDB command;
    ReadColorModeCDBData data;
    const bool front = pM->m_bVlm_Front;
    try {
        ExecRead(command, data);
        if (IsNoDevice() && CtrlHeld()) (front ? data.ResultFront : data.ResultBack).SetByte(1);
    } catch (int code) {
        if (code != sdk::PIX_ERR_NOPAGE) MODEL_THROW(code);
    }
    bool colour = (front ? data.ResultFront : data.ResultBack).GetByte() != 0;
    if (PixProfileC::GetPixProfileInt("Options", "DebugACD", 0) != 0)
        colour = ShowMessageBoxText("Is this page color?", "ACD", MB_YESNO) == IDYES;
    WriteDriverLog(colour ? "This page is color" : "This page is binary");
    return colour;
}

void SDKDriverC::GetVendorVersion(std::int32_t subMode, char* vendor, char* version) {
    SeriveCDB command;
    SeriveData data;
    command.SubMode.Set3Bytes(static_cast<std::uint32_t>(subMode));
    ExecRead(command, data);
    if (IsNoDevice()) {
        SeriveData::Put(data.VendorId, "VELMO");
        SeriveData::Put(data.Version, "SIMULATE");
    }
    if (vendor) SeriveData::Get(data.VendorId, vendor);
    if (version) SeriveData::Get(data.Version, version);
}

bool SDKDriverC::CheckSize(std::int32_t, std::int32_t, std::int32_t) { return false; }

void SDKDriverC::ReadAmountOfMargin() {
    for (std::int32_t& margin : pM->m_PageMargins) margin = 0;
}

}  // namespace model
