// The QX-410's shading references: read from the device with READ(10) and kept per resolution in
// the shading file of the maker's program folder, which saves the reads while the device's shading
// stamp stays the same.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "FilterProcess/PageImages.h"
#include "Mirva/MirvaDriverC.h"
#include "FilterProcess/Shading.h"
#include "model/DriverLog.h"
#include "sdk/Command.h"

namespace mirva {
namespace {

// These codes are thrown and caught within the same read method: they reach the trace, while the
// caller sees only a null pointer.
constexpr int kSoftware = -4433;
constexpr int kNoMemory = -4500;
constexpr int kOpen = -4515;

using sdk::CMDType;
using sdk::SDKCmdFieldC;

/// READ(10) of the shading references.
struct ShadingReadCDB : sdk::SDKCmdC {
    SDKCmdFieldC OperationCode{CMDType::Byte, "OperationCode", 0x28};
    SDKCmdFieldC byte1{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC LUN{CMDType::Bits, "LUN", 0, 0xE0};
    SDKCmdFieldC DataTypeCode{CMDType::Byte, "DataTypeCode", 0};
    SDKCmdFieldC reserved_2159{CMDType::Reserved, "reserved_2159", 1, nullptr};
    SDKCmdFieldC byte4{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC DataType{CMDType::Bits, "DataType", 0, 0x0F};
    // In tens of dpi: 60 stands for 600.
    SDKCmdFieldC Resolution{CMDType::Byte, "Resolution", 60};
    SDKCmdFieldC TransferLength{CMDType::Bytes3, "TransferLength", 0};
    SDKCmdFieldC Control{CMDType::Byte, "Control", 0};
    ShadingReadCDB() {
        // Ten bytes in list order; DataType is the low nibble of byte4, and TransferLength takes
        // three bytes.
        Init("ReadCDB", {&OperationCode, &byte1, &LUN, &DataTypeCode, &reserved_2159, &byte4,
                         &DataType, &Resolution, &TransferLength, &Control});
    }
};

constexpr std::uint8_t DTC_SHADING_BLACK = 0x90;
constexpr std::uint8_t DTC_SHADING = 0x91;

/// The data type code and nibble of a shading type 0 to 7; the nibble is the file's record kind.
struct ShadingKind {
    std::uint8_t code, nibble;
};
// Types 2 and 5, 3 and 6, and 4 and 7 are equal pairs, so at the same resolution both types of a
// pair ask for the same file record.
constexpr ShadingKind kKinds[8] = {{DTC_SHADING_BLACK, 0x0}, {DTC_SHADING, 0x7}, {DTC_SHADING, 0xC},
                                   {DTC_SHADING, 0xA},       {DTC_SHADING, 0x9}, {DTC_SHADING, 0xC},
                                   {DTC_SHADING, 0xA},       {DTC_SHADING, 0x9}};

[[noreturn]] void ThrowTraced(int line, int code) {
    model::TraceThrow("MirvaNative", line, code);
    throw code;
}

// For log lines only: a 64-bit address loses its upper half.
unsigned Address(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Most significant byte first: 12 34 56 78 gives 0x12345678. Widening each byte before the shift
// keeps a high first byte out of a signed int's sign bit.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

/// Opens the shading file, making its folder (the last level) when it is missing.
bool OpenShadingFile(vlm::filter::CShadingFile& file, const char* name) {
    if (!name) return false;
    std::string folder(name);
    const std::size_t slash = folder.find_last_of('\\');
    if (slash != std::string::npos) {
        // The result of creating the folder is not checked, because it also fails when the folder
        // exists; OpenForWrite then decides.
        folder.resize(slash);
        ::CreateDirectoryA(folder.c_str(), nullptr);
    }
    return file.OpenForWrite(name);
}

}  // namespace

const model::SDKDriverC::ShadingResolution* MirvaDriverC::GetShadingCache() {
    // The list is static, so the returned pointer stays valid, and the {0, 0} entry marks its end.
    static constexpr ShadingResolution kList[] = {{600, 1}, {400, 1}, {300, 1}, {240, 1},
                                                  {200, 1}, {150, 1}, {100, 1}, {0, 0}};
    return kList;
}

bool MirvaDriverC::IsFirstShadingRead() {
    static std::atomic<bool> s_bRead{false};
    // The exchange sets the flag and tests it in one step, so exactly one call in the process gets
    // true, whichever driver object or thread makes it.
    return !s_bRead.exchange(true);
}

// Asking also remembers the new stamp, so a change is reported once; ShadingRead later writes this
// remembered stamp into the file.
bool MirvaDriverC::HasShadingChanged() {
    ReadServiceData(nullptr);
    const std::uint32_t stamp = BigEndian32(pM->m_ServiceBlock.vendor.shadingStamp);
    if (stamp == pM->m_dwLastShadingStamp) return false;
    pM->m_dwLastShadingStamp = stamp;
    return true;
}

// Twice the synchronised line length, so a line of 5100 bytes gives 10200. The result is even, as
// SplitShadingBytes needs, and 0 means failure to both read methods.
std::uint32_t MirvaDriverC::ShadingReadBytes(const sdk::SDKRatC& resolution) {
    const std::int32_t line = GetByteSync(resolution.ToLong(), false, false, 0, 0);
    return line > 0 ? static_cast<std::uint32_t>(line) * 2 : 0;
}

// Sorts interleaved bytes into two halves, first those at even positions, then those at odd ones:
// 1 2 3 4 5 6 becomes 1 3 5 2 4 6. An odd length or a null pointer leaves the data as they are.
void MirvaDriverC::SplitShadingBytes(std::uint8_t* data, std::uint32_t length) {
    if (!data || length % 2 != 0) return;
    const std::uint32_t half = length / 2;
    std::unique_ptr<std::uint8_t[]> lpTempBuf(new (std::nothrow) std::uint8_t[half ? half : 1]);
    if (!lpTempBuf) return;
    for (std::uint32_t k = 0; k < half; ++k) {
        lpTempBuf[k] = data[2 * k + 1];
        // Packing in place works because the write position k never passes the read position 2k;
        // the odd byte has already been saved.
        data[k] = data[2 * k];
    }
    std::memcpy(data + half, lpTempBuf.get(), half);
    model::WriteDriverLogF("delete [] lpTempBuf 0x%08x", Address(lpTempBuf.get()));
}

// The name lies in a member buffer, so the next call on the same driver overwrites it. Null means
// no program folder or a name that does not fit.
const char* MirvaDriverC::GetShadingFileName() {
    char folder[MAX_PATH] = {};
    // Without the program folder there is no shading file.
    if (vlm::filter::GetMakerFolder(folder, sizeof folder, 0) != ERROR_SUCCESS || !folder[0])
        return nullptr;
    char tail[32];
    if (IsStiConnection())
        std::snprintf(tail, sizeof tail, "\\ShadingSTI.dat");
    else
        std::snprintf(tail, sizeof tail, "\\Shading%d.dat", GetCardNumber());
    // The tail starts with a backslash, so the module's base name ends the folder part, the level
    // that OpenShadingFile creates.
    const int n = std::snprintf(m_szShadingFileName, sizeof m_szShadingFileName, "%s%s%s", folder,
                                GetModuleBaseName().c_str(), tail);
    // snprintf returns the length it needed, so a value equal to the buffer size already means a
    // cut name.
    if (n < 0 || n >= static_cast<int>(sizeof m_szShadingFileName)) return nullptr;
    return m_szShadingFileName;
}

// Reads from the device, splits the bytes, stores them in the file and hands the array to the
// caller, who must release it with delete[] as bytes. Codes thrown on the way end as null.
void* MirvaDriverC::ShadingRead(std::int32_t type, const sdk::SDKRatC& resolution, bool) {
    std::unique_ptr<std::uint8_t[]> pbShadingData;
    try {
        // Must come before kKinds is indexed with the type.
        if (type < 0 || type > 7) ThrowTraced(__LINE__, kSoftware);
        ShadingReadCDB command;
        const std::int32_t dpi = resolution.ToLong();
        const std::uint32_t length = ShadingReadBytes(resolution);
        if (length == 0) ThrowTraced(__LINE__, kSoftware);
        command.TransferLength.Set3Bytes(length);
        command.DataTypeCode.SetByte(kKinds[type].code);
        command.DataType.SetBits(kKinds[type].nibble);
        command.Resolution.SetByte(static_cast<std::uint32_t>(dpi / 10));
        pbShadingData.reset(new (std::nothrow) std::uint8_t[length]);
        if (!pbShadingData) ThrowTraced(__LINE__, kNoMemory);
        // Without a device the buffer is made up: zeros for type 0, whose nibble is 0, and 0xFF
        // for the others.
        if (IsNoDevice())
            std::memset(pbShadingData.get(), kKinds[type].nibble != 0 ? 0xFF : 0x00, length);
        else
            ExecReadBytes(command, pbShadingData.get(), length);
        // Done before the file is written, so that a record ShadingReadFile loads is already split
        // and must not be split again.
        SplitShadingBytes(pbShadingData.get(), length);
        const char* name = GetShadingFileName();
        vlm::filter::CShadingFile file;
        if (!OpenShadingFile(file, name)) ThrowTraced(__LINE__, kOpen);
        // The file only saves later reads: a write that fails (a full disk) costs those, while
        // the data just read from the device are good and go to the caller.
        file.WriteStamp(pM->m_dwLastShadingStamp);
        file.WriteRecord(pbShadingData.get(), kKinds[type].nibble, resolution.Numerator(),
                         resolution.Denominator(), length);
        model::WriteDriverLog("ShadingRead");
        return pbShadingData.release();
    } catch (int) {
        if (pbShadingData)
            model::WriteDriverLogF("delete [] pbShadingData 0x%08x", Address(pbShadingData.get()));
        return nullptr;
    }
}

// Looks in the file first and falls back to ShadingRead; the caller owns the array in both cases.
void* MirvaDriverC::ShadingReadFile(std::int32_t type, const sdk::SDKRatC& resolution, bool back) {
    std::unique_ptr<std::uint8_t[]> pbShadingData;
    try {
        if (type < 0 || type > 7) ThrowTraced(__LINE__, kSoftware);
        const std::uint32_t length = ShadingReadBytes(resolution);
        if (length == 0) ThrowTraced(__LINE__, kSoftware);
        pbShadingData.reset(new (std::nothrow) std::uint8_t[length]);
        if (!pbShadingData) ThrowTraced(__LINE__, kNoMemory);
        bool found = false;
        {
            // The file is closed again before a read from the device rewrites it.
            vlm::filter::CShadingFile file;
            OpenShadingFile(file, GetShadingFileName());
            // Takes over the file's stamp, so that a later HasShadingChanged compares the device
            // with what the file holds.
            pM->m_dwLastShadingStamp = file.GetStamp();
            found =
                file.ReadRecord(pbShadingData.get(), kKinds[type].nibble, resolution.Numerator(),
                                resolution.Denominator(), length) != nullptr;
        }
        if (!found) {
            model::WriteDriverLogF("delete [] pbShadingData 0x%08x", Address(pbShadingData.get()));
            // Freed first because ShadingRead allocates its own buffer.
            pbShadingData.reset();
            return ShadingRead(type, resolution, back);
        }
        model::WriteDriverLog("ShadingRead");
        return pbShadingData.release();
    } catch (int) {
        if (pbShadingData)
            model::WriteDriverLogF("delete [] pbShadingData 0x%08x", Address(pbShadingData.get()));
        return nullptr;
    }
}

}  // namespace mirva
