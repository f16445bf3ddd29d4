// The scanner's non-image data: shading references, user gamma tables and the service block.

#include <cstddef>
#include <cstring>
#include <new>

#include "../scan/ScanSupport.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using sdk::CMDType;
using sdk::SDKCmdFieldC;

constexpr std::uint32_t kGammaEntries = 256;
constexpr std::uint32_t kServiceBytes = 128;
constexpr std::int32_t kVendorValueLimit = 2000;
static_assert(sizeof(ServiceBlock) == kServiceBytes);

/// READ(10) of shading references (0x90, 0x91) or of the service block (0x8C).
struct DataReadCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode;
    SDKCmdFieldC reserved;
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DataType{CMDType::Bits, "DataType", 0, 0x0F};
    SDKCmdFieldC Resolution{CMDType::Byte, "Resolution", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 0};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    DataReadCDB(std::uint8_t dataType, const char* reservedName)
        : DataTypeCode(CMDType::Byte, "DataTypeCode", dataType),
          reserved(CMDType::Reserved, reservedName, 1, nullptr) {
        Init("ReadCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved, &byte4, &DataType,
                         &Resolution, &TransferLength, &Control});
    }
};

struct ReadGammaCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0x03};
    SDKCmdFieldC reserved_1169{CMDType::Reserved, "reserved_1169", 1, nullptr};
    SDKCmdFieldC TransferIdentification{CMDType::Word, "TransferIdentification", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", kGammaEntries};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ReadGammaCDB() {
        Init("ReadGammaCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_1169,
                              &TransferIdentification, &TransferLength, &Control});
    }
};

/// SEND(10) of a gamma table; bytes 1 and 9 are plain reserved bytes here.
struct SendGammaCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x2A};
    SDKCmdFieldC reserved_1255{CMDType::Reserved, "reserved_1255", 1, nullptr};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0x03};
    SDKCmdFieldC reserved_1257{CMDType::Reserved, "reserved_1257", 1, nullptr};
    SDKCmdFieldC TransferIdentification{CMDType::Word, "TransferIdentification", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", kGammaEntries};
    SDKCmdFieldC reserved_1260{CMDType::Reserved, "reserved_1260", 1, nullptr};
    SendGammaCDB() {
        Init("SendGammaCDB", {&OperationCode, &reserved_1255, &DataTypeCode, &reserved_1257,
                              &TransferIdentification, &TransferLength, &reserved_1260});
    }
};

struct SendServiceCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x2A};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0x8C};
    SDKCmdFieldC reserved_1364{CMDType::Reserved, "reserved_1364", 1, nullptr};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DataType{CMDType::Bits, "DataType", 0, 0x0F};
    SDKCmdFieldC Resolution{CMDType::Byte, "Resolution", 0};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", kServiceBytes};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    SendServiceCDB() {
        Init("SendServiceCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_1364, &byte4,
                                &DataType, &Resolution, &TransferLength, &Control});
    }
};

/// The service block as read: front/back offset, paper count, lamp times and the vendor area.
struct ReadServiceDataLayout : sdk::SDKCmdC {
    SDKCmdFieldC FrontBackOffset{CMDType::Dword, "FrontBackOffset", 0};
    SDKCmdFieldC PaperSupply{CMDType::Dword, "PaperSupply", 0};
    SDKCmdFieldC FrontLightOnTime{CMDType::Dword, "FrontLightOnTime", 0};
    SDKCmdFieldC BackLightOnTime{CMDType::Dword, "BackLightOnTime", 0};
    SDKCmdFieldC reserved_1307{CMDType::Reserved, "reserved_1307", 48, nullptr};
    SDKCmdFieldC VendorUnique{CMDType::Reserved, "VendorUnique", 64, nullptr};
    ReadServiceDataLayout() {
        Init("ReadServiceData", {&FrontBackOffset, &PaperSupply, &FrontLightOnTime,
                                 &BackLightOnTime, &reserved_1307, &VendorUnique});
    }
};

/// The service block as sent: the offset is never written.
struct SendServiceDataLayout : sdk::SDKCmdC {
    SDKCmdFieldC reserved_1374{CMDType::Reserved, "reserved_1374", 4, nullptr};
    SDKCmdFieldC PaperSupply{CMDType::Dword, "PaperSupply", 0};
    SDKCmdFieldC FrontLightOnTime{CMDType::Dword, "FrontLightOnTime", 0};
    SDKCmdFieldC BackLightOnTime{CMDType::Dword, "BackLightOnTime", 0};
    SDKCmdFieldC reserved_1378{CMDType::Reserved, "reserved_1378", 48, nullptr};
    SDKCmdFieldC VendorUnique{CMDType::Reserved, "VendorUnique", 64, nullptr};
    SendServiceDataLayout() {
        Init("SendServiceData", {&reserved_1374, &PaperSupply, &FrontLightOnTime, &BackLightOnTime,
                                 &reserved_1378, &VendorUnique});
    }
};

struct GammaEntry {
    std::uint16_t tag;
    std::uint16_t qualifier;
};

// A gamma table's transfer qualifier: the gamma bit, the back side's and one colour's.
constexpr std::uint16_t kGamma = 0x8000, kBack = 0x4000;
constexpr std::uint16_t kRed = 0x1000, kGreen = 0x0800, kBlue = 0x0400, kGray = 0x0200;

constexpr GammaEntry Gamma(tags::TagId tag, std::uint16_t bits) {
    return {scan::TagIdOf(tag), static_cast<std::uint16_t>(kGamma | bits)};
}

/// The gamma tags in the order they are looked up.
constexpr GammaEntry kGammaTags[] = {
    Gamma(tags::TagId::GammaGrayFront, kGray),   Gamma(tags::TagId::GammaGrayBack, kBack | kGray),
    Gamma(tags::TagId::GammaRedFront, kRed),     Gamma(tags::TagId::GammaRedBack, kBack | kRed),
    Gamma(tags::TagId::GammaGreenFront, kGreen), Gamma(tags::TagId::GammaGreenBack, kBack | kGreen),
    Gamma(tags::TagId::GammaBlueFront, kBlue),   Gamma(tags::TagId::GammaBlueBack, kBack | kBlue),
};

struct ShadingCode {
    std::uint8_t dataTypeCode;
    std::uint8_t dataType;
};

ShadingCode ShadingCodeOf(std::int32_t type) {
    static constexpr std::uint8_t kDataTypes[] = {0x0, 0x7, 0xC, 0xA, 0x9, 0x4, 0x2, 0x1};
    if (type >= 0 && type <= 7)
        return {type == 0 ? std::uint8_t{0x90} : std::uint8_t{0x91}, kDataTypes[type]};
    if (type == 101) return {0x91, 0x0};
    return {0x90, 0x0};
}

std::int32_t BigEndianAt(const std::uint8_t (&bytes)[4]) {
    return static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) |
                                     (std::uint32_t{bytes[1]} << 16) |
                                     (std::uint32_t{bytes[2]} << 8) | bytes[3]);
}

std::int32_t VendorValue(const std::uint8_t (&bytes)[4]) {
    const std::int32_t value = BigEndianAt(bytes);
    return value > kVendorValueLimit || value < -kVendorValueLimit ? 0 : value;
}

}  // namespace

void* SDKDriverC::ShadingRead(std::int32_t type, const sdk::SDKRatC& resolution, bool) {
    const std::int32_t dpi = resolution.ToLong();
    const std::int32_t length = GetByteSyncFor(dpi, 0, 0, 0);
    auto* buffer = new (std::nothrow) std::uint8_t[length > 0 ? length : 1];
    if (!buffer) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    DataReadCDB command(0x90, "reserved_1042");
    const ShadingCode code = ShadingCodeOf(type);
    command.DataTypeCode.SetByte(code.dataTypeCode);
    command.DataType.SetBits(code.dataType);
    command.TransferLength.Set3Bytes(static_cast<std::uint32_t>(length));
    command.Resolution.SetByte(static_cast<std::uint32_t>(dpi / 10));
    try {
        ExecReadBytes(command, buffer, static_cast<std::uint32_t>(length));
    } catch (int) {
        WriteDriverLogF("ShadingRead releases its buffer %p", static_cast<void*>(buffer));
        delete[] buffer;
        return nullptr;
    }
    WriteDriverLog("Read");
    return buffer;
}

void* SDKDriverC::ShadingReadFile(std::int32_t type, const sdk::SDKRatC& resolution, bool back) {
    return ShadingRead(type, resolution, back);
}

namespace {

/// The qualifier and the tag of a gamma tag id, or -4501.
std::uint16_t FindGammaTag(SDKDriverC& driver, std::uint16_t id, sdk::SDKTagBaseC*& tag) {
    for (const GammaEntry& entry : kGammaTags) {
        if (entry.tag != id) continue;
        tag = driver.FindTagByID(id);
        if (!tag) break;
        return entry.qualifier;
    }
    throw sdk::PIX_ERR_PARAM;
}

}  // namespace

std::int32_t SDKDriverC::ReadGamma(std::uint16_t id, std::int32_t* error) {
    try {
        sdk::SDKTagBaseC* tag = nullptr;
        const std::uint16_t qualifier = FindGammaTag(*this, id, tag);
        std::uint8_t table[kGammaEntries];
        ReadGammaCDB command;
        command.TransferIdentification.SetWord(qualifier);
        command.TransferLength.Set3Bytes(kGammaEntries);
        ExecReadBytes(command, table, kGammaEntries);
        for (std::uint32_t i = 0; i < kGammaEntries; ++i)
            tag->SetLong(static_cast<std::int32_t>(i), table[i]);
    } catch (int code) {
        if (error) *error = code;
        return 1;
    }
    return 0;
}

std::int32_t SDKDriverC::SendUserGamma(std::uint16_t id, std::int32_t* error) {
    std::uint8_t table[kGammaEntries];
    std::uint16_t qualifier = 0;
    try {
        sdk::SDKTagBaseC* tag = nullptr;
        qualifier = FindGammaTag(*this, id, tag);
        for (std::uint32_t i = 0; i < kGammaEntries; ++i)
            table[i] = static_cast<std::uint8_t>(tag->GetLong(static_cast<std::int32_t>(i)));
    } catch (int code) {
        if (error) *error = code;
        return 1;
    }
    return SendGamma(qualifier, table, error);
}

std::int32_t SDKDriverC::SendGamma(std::uint16_t qualifier, const std::uint8_t* table,
                                   std::int32_t* error) {
    try {
        SendGammaCDB command;
        command.TransferIdentification.SetWord(qualifier);
        command.TransferLength.Set3Bytes(kGammaEntries);
        ExecWriteBytes(command, table, kGammaEntries);
    } catch (int code) {
        if (error) *error = code;
        return 1;
    }
    return 0;
}

std::int32_t SDKDriverC::ReadServiceData(ServiceDataValues* record, std::int32_t* error) {
    DataReadCDB command(0x8C, "reserved_1291");
    command.TransferLength.Set3Bytes(kServiceBytes);
    ReadServiceDataLayout data;
    WriteDriverLog("Read Service Data");
    try {
        ExecRead(command, data, kServiceBytes);
    } catch (int code) {
        if (error) *error = code;
        return 0;
    }
    if (record) {
        record->frontBackOffset = static_cast<std::int32_t>(data.FrontBackOffset.GetDword());
        record->paperSupply = static_cast<std::int32_t>(data.PaperSupply.GetDword());
        record->frontLightOnTime = static_cast<std::int32_t>(data.FrontLightOnTime.GetDword());
        record->backLightOnTime = static_cast<std::int32_t>(data.BackLightOnTime.GetDword());
        // The vendor values come from the copy of the previous read: they lag one read.
        record->vendorValue1 = VendorValue(pM->m_ServiceBlock.vendor.value1);
        record->vendorValue2 = VendorValue(pM->m_ServiceBlock.vendor.value2);
    }
    std::memcpy(&pM->m_ServiceBlock, data.GetBuffer(), sizeof pM->m_ServiceBlock);
    return 1;
}

std::int32_t SDKDriverC::SendServiceData(const ServiceDataValues* record, std::int32_t* error) {
    if (!record) return 1;
    // A block that cannot be refreshed is not written back: its vendor area may be stale.
    if (ReadServiceData(nullptr, error) == 0) return 0;
    SendServiceCDB command;
    SendServiceDataLayout data;
    std::memcpy(data.VendorUnique.Data(), &pM->m_ServiceBlock.vendor,
                sizeof pM->m_ServiceBlock.vendor);
    data.PaperSupply.SetDword(static_cast<std::uint32_t>(record->paperSupply));
    data.FrontLightOnTime.SetDword(static_cast<std::uint32_t>(record->frontLightOnTime));
    data.BackLightOnTime.SetDword(static_cast<std::uint32_t>(record->backLightOnTime));
    try {
        ExecWrite(command, data);
    } catch (int code) {
        if (error) *error = code;
        return 0;
    }
    return 1;
}

}  // namespace model
