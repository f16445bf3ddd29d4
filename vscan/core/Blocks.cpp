#include "Blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace vscan {
namespace {

using K = FieldKind;

constexpr FieldEntry kSenseFields[] = {
    {K::Bits, 0, 0x80}, {K::Bits, 0, 0x7F}, {K::Byte, 1, 0},    {K::Bits, 2, 0x80},
    {K::Bits, 2, 0x40}, {K::Bits, 2, 0x20}, {K::Bits, 2, 0x0F}, {K::Dword, 3, 0},
    {K::Byte, 7, 0},    {K::Dword, 8, 0},   {K::Byte, 12, 0},   {K::Byte, 13, 0},
};

constexpr FieldEntry kWindowFields[] = {
    {K::Byte, 8, 0},   {K::Word, 10, 0},    {K::Word, 12, 0},    {K::Dword, 14, 0},
    {K::Dword, 18, 0}, {K::Dword, 22, 0},   {K::Dword, 26, 0},   {K::Byte, 30, 0},
    {K::Byte, 31, 0},  {K::Byte, 32, 0},    {K::Byte, 33, 0},    {K::Byte, 34, 0},
    {K::Word, 35, 0},  {K::Bits, 37, 0x70}, {K::Bits, 37, 0x07}, {K::Word, 38, 0},
    {K::Byte, 40, 0},  {K::Byte, 41, 0},    {K::Bits, 50, 0x08},
};

constexpr FieldEntry kScanModeFields[] = {
    {K::Bits, 4, 0x3F},  {K::Bits, 6, 0x01},  {K::Bits, 6, 0x02},  {K::Bits, 6, 0x10},
    {K::Bits, 7, 0x20},  {K::Bits, 7, 0x40},  {K::Bits, 7, 0x01},  {K::Bits, 7, 0x04},
    {K::Bits, 8, 0x04},  {K::Bits, 9, 0x08},  {K::Bits, 9, 0x10},  {K::Bits, 8, 0x80},
    {K::Bits, 9, 0x80},  {K::Bits, 9, 0x40},  {K::Bits, 9, 0x20},  {K::Byte, 10, 0},
    {K::Byte, 11, 0},    {K::Byte, 14, 0},    {K::Bits, 4, 0x80},  {K::Byte, 6, 0},
    {K::Byte, 7, 0},     {K::Bits, 10, 0x80}, {K::Bits, 10, 0x40}, {K::Bits, 10, 0x20},
    {K::Bits, 10, 0x10}, {K::Word, 12, 0},    {K::Bits, 14, 0x80}, {K::Bits, 14, 0x40},
    {K::Byte, 7, 0},     {K::Byte, 9, 0},     {K::Byte, 11, 0},    {K::Byte, 12, 0},
    {K::Byte, 13, 0},    {K::Byte, 14, 0},    {K::Byte, 15, 0},    {K::Byte, 16, 0},
    {K::Bits, 17, 0x80}, {K::Bits, 18, 0x80}, {K::Bits, 17, 0x40}, {K::Bits, 18, 0x40},
    {K::Bits, 16, 0x01}, {K::Byte, 19, 0},    {K::Bits, 20, 0x80}, {K::Bits, 22, 0x80},
    {K::Byte, 21, 0},    {K::Byte, 23, 0},
};

constexpr FieldEntry kReadCdbFields[] = {
    {K::Byte, 2, 0},    {K::Bits, 4, 0x80}, {K::Bits, 4, 0x40},
    {K::Bits, 4, 0x3F}, {K::Triple, 6, 0},  {K::Word, 4, 0},
};

constexpr FieldEntry kReadDataFields[] = {
    {K::Dword, 0, 0},  {K::Dword, 0, 0},  {K::Dword, 4, 0},  {K::Dword, 8, 0},  {K::Dword, 12, 0},
    {K::Dword, 0, 0},  {K::Dword, 4, 0},  {K::Dword, 8, 0},  {K::Dword, 12, 0}, {K::Byte, 0, 0},
    {K::Word, 1, 0},   {K::Byte, 4, 0},   {K::Word, 5, 0},   {K::Dword, 0, 0},  {K::Dword, 4, 0},
    {K::Dword, 8, 0},  {K::Dword, 12, 0}, {K::Dword, 16, 0}, {K::Dword, 20, 0}, {K::Dword, 24, 0},
    {K::Dword, 28, 0}, {K::Dword, 32, 0}, {K::Dword, 36, 0},
};

constexpr FieldEntry kSendDataFields[] = {{K::Dword, 0, 0}, {K::Dword, 4, 0}};

constexpr FieldEntry kInquiryExFields[] = {
    {K::Word, 5, 0},    {K::Word, 7, 0},     {K::Bits, 9, 0xF0}, {K::Bits, 9, 0x0F},
    {K::Word, 10, 0},   {K::Word, 12, 0},    {K::Word, 14, 0},   {K::Word, 16, 0},
    {K::Word, 18, 0},   {K::Dword, 20, 0},   {K::Dword, 24, 0},  {K::Byte, 28, 0},
    {K::Triple, 29, 0}, {K::Bits, 31, 0x40}, {K::Dword, 40, 0},  {K::Dword, 44, 0},
};

constexpr FieldEntry kModeSelectFields[] = {{K::Word, 8, 0}};

constexpr FieldEntry kAdjustFields[] = {
    {K::Byte, 2, 0},  {K::Byte, 0, 0},  {K::Word, 4, 0},  {K::Word, 6, 0},
    {K::Word, 8, 0},  {K::Word, 10, 0}, {K::Word, 12, 0}, {K::Word, 14, 0},
    {K::Byte, 18, 0}, {K::Byte, 16, 0}, {K::Word, 20, 0}, {K::Word, 22, 0},
    {K::Word, 24, 0}, {K::Word, 26, 0}, {K::Word, 28, 0}, {K::Word, 30, 0},
};

int Width(FieldKind kind) {
    switch (kind) {
    case K::Dword:
        return 4;
    case K::Triple:
        return 3;
    case K::Word:
        return 2;
    default:
        return 1;
    }
}

}  // namespace

bool CVlmCdbData::SameBytes(const CVlmCdbData& other) const {
    const std::size_t n = std::min(GetSize(), other.GetSize());
    return std::equal(m_bytes.begin(), m_bytes.begin() + n, other.m_bytes.begin());
}

bool CVlmCdbData::Holds(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= m_table.size()) return false;
    const FieldEntry& e = m_table[field];
    return static_cast<std::size_t>(e.offset) + Width(e.kind) <= m_bytes.size();
}

int CVlmCdbData::GetFieldOf(const FieldEntry& e) const {
    const std::size_t o = e.offset;
    switch (e.kind) {
    case K::Dword:
        return static_cast<int>((std::uint32_t{At(o)} << 24) | (std::uint32_t{At(o + 1)} << 16) |
                                (std::uint32_t{At(o + 2)} << 8) | At(o + 3));
    case K::Triple:
        return (At(o) << 16) | (At(o + 1) << 8) | At(o + 2);
    case K::Word:
        return (At(o) << 8) | At(o + 1);
    case K::Byte:
        return At(o);
    case K::Bits:
        if (e.mask == 0) return 0;
        return (At(o) & e.mask) >> std::countr_zero(e.mask);
    default:
        return 0;
    }
}

bool CVlmCdbData::SetFieldChecked(const FieldEntry& e, std::int64_t value) {
    const std::size_t o = e.offset;
    if (m_bytes.empty() || o >= m_bytes.size()) return false;
    const auto v = static_cast<std::uint64_t>(value);
    const int width = Width(e.kind);
    switch (e.kind) {
    case K::Dword:
        break;
    case K::Triple:
        if (value < 0 || v > 0xFFFFFF) return false;
        break;
    case K::Word:
        if (value < 0 || v > 0xFFFF) return false;
        break;
    case K::Byte:
    case K::Bits:
        if (value < 0 || v > 255) return false;
        break;
    default:
        return false;
    }
    At(o + width - 1);  // a field that runs past the end raises before anything is written
    if (e.kind == K::Bits) {
        if (e.mask == 0) return true;
        const int shift = std::countr_zero(e.mask);
        At(o) = static_cast<std::uint8_t>((e.mask & (v << shift)) | (~e.mask & At(o)));
        return true;
    }
    for (int i = 0; i < width; ++i)
        At(o + i) = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
    return true;
}

CVlmRequestSenseData::CVlmRequestSenseData() : CVlmCdbData(kSenseFields) {
    m_bytes.assign(14, 0);
    m_bytes[0] = 0xF0;
}

bool CVlmRequestSenseData::SetInformationBytes(std::uint32_t residue) {
    return SetField(ILI, 0) && SetField(SenseKey, 0) && SetField(ASC, 0) && SetField(ASCQ, 0) &&
           SetField(ILI, 1) && SetField(Information, residue);
}
bool CVlmRequestSenseData::SetSense(int key, int asc, int ascq) {
    return SetField(ILI, 0) && SetField(SenseKey, key) && SetField(ASC, asc) &&
           SetField(ASCQ, ascq);
}
bool CVlmRequestSenseData::SetNoPaperError() { return SetSense(3, 0x3A, 0x00); }
bool CVlmRequestSenseData::SetSequenceError() { return SetSense(5, 0x2C, 0x00); }
bool CVlmRequestSenseData::SetUnKnownError() { return SetSense(7, 0x01, 0x00); }

bool CVlmRequestSenseData::IsSenseCode(int key, int code) const {
    if (GetSize() < 14) return false;
    return GetField(SenseKey) == key && ((GetField(ASC) << 8) | GetField(ASCQ)) == code;
}

bool CVlmRequestSenseData::IsErrorCondition() const {
    if (GetSize() < 14) return false;
    const int key = GetField(SenseKey);
    const int code = (GetField(ASC) << 8) | GetField(ASCQ);
    if (key == 0 && code == 0) return false;
    if ((key == 3 && code == 0x3A00) || (key == 5 && code == 0x3A00) ||
        (key == 6 && code == 0x2900))
        return false;
    return GetField(ILI) != 1;
}

CVlmWindowData::CVlmWindowData() : CVlmCdbData(kWindowFields) {}

bool CVlmWindowData::SetBitsPerPixelKeepColor(int bits) {
    const int composition = GetField(ImageComposition) == kColour ? kColour : kGrey;
    return SetField(ImageComposition, composition) && SetField(BitsPerPixel, bits);
}

CVlmDefineScanModeData::CVlmDefineScanModeData() : CVlmCdbData(kScanModeFields) {}

bool CVlmDefineScanModeData::FitsField(Field f) const {
    return kScanModeFields[f].offset < GetSize();
}

int CVlmDefineScanModeData::Get(Field f) const { return FitsField(f) ? GetField(f) : 0; }

bool CVlmDefineScanModeData::IsColorProcessingSet() const {
    return Get(FrontDropOutColor) != 0 || Get(BackDropOutColor) != 0 ||
           Get(FrontEmphasisColor) != 0 || Get(BackEmphasisColor) != 0 ||
           Get(FrontExtraBit7) != 0 || Get(BackExtraBit7) != 0;
}

bool CVlmDefineScanModeData::ClearColorProcessing() {
    for (Field f : {FrontDropOutColor, BackDropOutColor, FrontEmphasisColor, BackEmphasisColor,
                    FrontFilterMode, BackFilterMode, FrontExtraBit7, BackExtraBit7}) {
        if (!SetField(f, 0)) return false;
    }
    return true;
}

CVlmReadCDB::CVlmReadCDB() : CVlmCdbData(kReadCdbFields, {0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {}

bool CVlmReadCDB::MakeReadCDB(int dataType, int qualifier) {
    m_bytes = {0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int length = 0;
    if (dataType == kReadResults) length = 16;
    if (dataType == kReadPanel) length = 8;
    if (dataType == kReadServiceData) length = 128;
    return SetField(TransferLength, length) && SetField(DataTypeCode, dataType) &&
           SetField(DataTypeQualifier, qualifier);
}

CVlmReadData::CVlmReadData() : CVlmCdbData(kReadDataFields) {}

CVlmSendData::CVlmSendData() : CVlmCdbData(kSendDataFields) {
    m_bytes.resize(256);
    for (int i = 0; i < 256; ++i) m_bytes[i] = static_cast<std::uint8_t>(i);
}

CVlmInquiryExData::CVlmInquiryExData() : CVlmCdbData(kInquiryExFields) {}

CVlmModeSelectData::CVlmModeSelectData() : CVlmCdbData(kModeSelectFields) {}

CVlmAdjustData::CVlmAdjustData()
    : CVlmCdbData(kAdjustFields, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {}

namespace {
constexpr FieldEntry kInquiryCdbFields[] = {
    {K::Byte, 4, 0}, {K::Text, 32, 0}, {K::Text, 8, 0}, {K::Text, 16, 0}};
constexpr FieldEntry kTransferLengthAt8[] = {{K::Byte, 8, 0}};
constexpr FieldEntry kGetScanModeCdbFields[] = {{K::Bits, 2, 0x3F}, {K::Byte, 4, 0}};
constexpr FieldEntry kLengthAt4[] = {{K::Byte, 4, 0}};
constexpr FieldEntry kObjectPositionCdbFields[] = {{K::Bits, 1, 0x07}, {K::Byte, 4, 0}};
constexpr FieldEntry kScanDataFields[] = {{K::Byte, 0, 0}, {K::Byte, 1, 0}};
constexpr FieldEntry kSideByte[] = {{K::Byte, 0, 0}};
constexpr FieldEntry kGetMemoryCdbFields[] = {{K::Triple, 6, 0}, {K::Dword, 2, 0}};
}  // namespace

CVlmInquiryCDB::CVlmInquiryCDB() : CVlmCdbData(kInquiryCdbFields, {0x12, 0, 0, 0, 0, 0}) {}

bool CVlmInquiryCDB::MakeCDBEx(int length) {
    m_bytes = {0x12, 0x01, 0xF0, 0x00, 0x00, 0x00};
    return SetField(AllocationLength, length);
}

CVlmInquiryData::CVlmInquiryData() = default;

CVlmSetWindowCDB::CVlmSetWindowCDB()
    : CVlmCdbData(kTransferLengthAt8, {0x24, 0, 0, 0, 0, 0, 0, 0, 0x34, 0}) {}

CVlmGetScanModeCDB::CVlmGetScanModeCDB()
    : CVlmCdbData(kGetScanModeCdbFields, {0xD5, 0, 0, 0, 0, 0}) {}

CVlmDefineScanModeCDB::CVlmDefineScanModeCDB()
    : CVlmCdbData(kLengthAt4, {0xD6, 0x10, 0, 0, 0x14, 0}) {}

CVlmObjectPositionCDB::CVlmObjectPositionCDB(int function)
    : CVlmCdbData(kObjectPositionCdbFields, {0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {
    SetField(PositionFunction, function);
}

CVlmScanCDB::CVlmScanCDB() : CVlmCdbData(kLengthAt4, {0x1B, 0, 0, 0, 0, 0}) {}

CVlmScanData::CVlmScanData() : CVlmCdbData(kScanDataFields) {}

CVlmRescanData::CVlmRescanData() : CVlmCdbData(kSideByte) {}

CVlmDiscardData::CVlmDiscardData() : CVlmCdbData(kSideByte) {}

CVlmImprinterData::CVlmImprinterData() = default;

CVlmSetAdjustDataCDB::CVlmSetAdjustDataCDB()
    : CVlmCdbData(kTransferLengthAt8, {0xE1, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}) {}

CVlmGetMemoryCDB::CVlmGetMemoryCDB()
    : CVlmCdbData(kGetMemoryCdbFields, {0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {}

}  // namespace vscan
