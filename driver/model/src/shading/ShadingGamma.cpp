// The driver's shading references and gamma tables: the record in the model data block, filled
// from the device or the saved shading file, the gamma tables of a side built from the gamma tags,
// the copies that each page's filter thread gets and frees, and the tables sent to the device
// before a scan.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <new>

#include "model/DriverLog.h"
#include "model/PageRecords.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr int kBadScannerParameter = -4408;
constexpr std::uint32_t kPlanes = 19;

using Plane = std::uint8_t* vlm::filter::ShadingDataBlock::*;

/// A plane of the shading record, its name and its plane number.
struct PlaneEntry {
    Plane member;
    const char* name;
    std::int32_t number;
};

#define QX_PLANE(member, number) \
    { &vlm::filter::ShadingDataBlock::member, #member, number }

/// Planes by number, 0 to 18: what each shading read fills.
constexpr PlaneEntry kByNumber[kPlanes] = {
    QX_PLANE(pbShadingDataBlack, 0),
    QX_PLANE(pbShadingDataGray, 1),
    QX_PLANE(pbShadingDataColorR, 2),
    QX_PLANE(pbShadingDataColorG, 3),
    QX_PLANE(pbShadingDataColorB, 4),
    QX_PLANE(pbShadingDataDropOutR, 5),
    QX_PLANE(pbShadingDataDropOutG, 6),
    QX_PLANE(pbShadingDataDropOutB, 7),
    QX_PLANE(pbShadingDataEmphasisR, 8),
    QX_PLANE(pbShadingDataEmphasisG, 9),
    QX_PLANE(pbShadingDataEmphasisB, 10),
    QX_PLANE(pbShadingDataEnhancedBlack, 11),
    QX_PLANE(pbShadingDataEnhancedGray, 12),
    QX_PLANE(pbShadingDataEnhancedR, 13),
    QX_PLANE(pbShadingDataEnhancedG, 14),
    QX_PLANE(pbShadingDataEnhancedB, 15),
    QX_PLANE(pbShadingDataEmphasisAndEnhancedR, 16),
    QX_PLANE(pbShadingDataEmphasisAndEnhancedG, 17),
    QX_PLANE(pbShadingDataEmphasisAndEnhancedB, 18),
};
#undef QX_PLANE

/// The order in which a copy is made, and the order in which the planes are freed.
constexpr std::int32_t kCopyOrder[kPlanes] = {0,  1,  4,  3,  2,  7,  6,  5,  8, 9,
                                              10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr std::int32_t kFreeOrder[kPlanes] = {0,  4,  3,  2,  7,  6,  5,  1,  8, 9,
                                              10, 11, 12, 13, 14, 15, 16, 17, 18};

/// Frees a buffer of the record, tracing it when it was set.
void FreeTraced(std::uint8_t*& buffer, const char* prefix, const char* name) {
    if (buffer) {
        WriteDriverLogF("%s%s 0x%08x", prefix, name,
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)));
        delete[] buffer;
    }
    buffer = nullptr;
}

/// Stores a newly read buffer in a member, freeing the one it held.
void Replace(std::uint8_t*& member, std::uint8_t* buffer) {
    if (member)
        WriteDriverLogF("delete *lplpData 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(member)));
    delete[] member;
    member = buffer;
}

/// The gamma record's planes, in the order of the record, with their names.
struct GammaPlane {
    std::uint8_t* vlm::filter::GammaRecord::*member;
    const char* name;
};
constexpr GammaPlane kGammaPlanes[5] = {
    {&vlm::filter::GammaRecord::pbGammaColorBinary, "pbGammaColorBinary"},
    {&vlm::filter::GammaRecord::pbGammaColorGray, "pbGammaColorGray"},
    {&vlm::filter::GammaRecord::pbGammaColorRed, "pbGammaColorRed"},
    {&vlm::filter::GammaRecord::pbGammaColorGreen, "pbGammaColorGreen"},
    {&vlm::filter::GammaRecord::pbGammaColorBlue, "pbGammaColorBlue"},
};

/// What a gamma table type reads and where it lands.
struct GammaType {
    bool front;
    std::uint8_t* vlm::filter::GammaRecord::*member;
    tags::TagId values;
    tags::TagId length;
};
constexpr GammaType kGammaTypes[10] = {
    {true, &vlm::filter::GammaRecord::pbGammaColorBinary, tags::TagId::GammaGrayFront,
     tags::TagId::GammaGrayLength},
    {true, &vlm::filter::GammaRecord::pbGammaColorGray, tags::TagId::GammaGrayFront,
     tags::TagId::GammaGrayLength},
    {true, &vlm::filter::GammaRecord::pbGammaColorGreen, tags::TagId::GammaGreenFront,
     tags::TagId::GammaGreenLength},
    {true, &vlm::filter::GammaRecord::pbGammaColorRed, tags::TagId::GammaRedFront,
     tags::TagId::GammaRedLength},
    {true, &vlm::filter::GammaRecord::pbGammaColorBlue, tags::TagId::GammaBlueFront,
     tags::TagId::GammaBlueLength},
    {false, &vlm::filter::GammaRecord::pbGammaColorBinary, tags::TagId::GammaGrayBack,
     tags::TagId::GammaGrayLength},
    {false, &vlm::filter::GammaRecord::pbGammaColorGray, tags::TagId::GammaGrayBack,
     tags::TagId::GammaGrayLength},
    {false, &vlm::filter::GammaRecord::pbGammaColorGreen, tags::TagId::GammaGreenBack,
     tags::TagId::GammaGreenLength},
    {false, &vlm::filter::GammaRecord::pbGammaColorRed, tags::TagId::GammaRedBack,
     tags::TagId::GammaRedLength},
    {false, &vlm::filter::GammaRecord::pbGammaColorBlue, tags::TagId::GammaBlueBack,
     tags::TagId::GammaBlueLength},
};

std::int32_t TagLong(SDKDriverC& driver, tags::TagId id, std::int32_t index = 0) {
    sdk::SDKTagBaseC* tag = driver.FindTagByID(tags::RowOf(id).id);
    return tag ? tag->GetLong(index) : 0;
}

/// A table length from a length tag: never negative.
std::uint32_t GammaLength(SDKDriverC& driver, tags::TagId id) {
    return static_cast<std::uint32_t>(std::max(TagLong(driver, id), 0));
}

std::uint8_t* NewBytes(std::uint32_t count) {
    return new (std::nothrow) std::uint8_t[std::max<std::uint32_t>(count, 1)];
}

}  // namespace

const SDKDriverC::ShadingResolution* SDKDriverC::GetShadingCache() {
    static constexpr ShadingResolution kNone[] = {{0, 0}};
    return kNone;
}

bool SDKDriverC::HasShadingChanged() {
    static std::atomic<bool> s_bAsked{false};
    return !s_bAsked.exchange(true);
}

bool SDKDriverC::UpdateShadingData() {
    if (IsFirstShadingRead()) {
        (void)HasShadingChanged();
        for (const ShadingResolution* r = GetShadingCache(); r->denominator != 0; ++r)
            ReadShadingSide(&pM->m_ShadingData, sdk::SDKRatC(r->numerator, r->denominator), false);
    }
    if (HasShadingChanged()) {
        for (const ShadingResolution* r = GetShadingCache(); r->denominator != 0; ++r)
            ReadShadingSide(&pM->m_ShadingData, sdk::SDKRatC(r->numerator, r->denominator), true);
    }
    return true;
}

std::uint32_t SDKDriverC::ShadingReadBytes(const sdk::SDKRatC& resolution) {
    return static_cast<std::uint32_t>(std::max(GetByteSyncFor(resolution.ToLong(), 0, 0, 0), 0));
}

std::int32_t SDKDriverC::ReadShadingSide(ShadingRecord* record, const sdk::SDKRatC& resolution,
                                         bool fromDevice) {
    if (!record) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    record->resolutionNumerator = resolution.Numerator();
    record->resolutionDenominator = resolution.Denominator();
    record->count =
        static_cast<std::uint32_t>(std::max(GetByteSyncFor(resolution.ToLong(), 0, 0, 0), 0));
    static constexpr std::int32_t kAll[] = {18, 17, 16, 15, 14, 13, 12, 11, 10, 9,
                                            8,  7,  6,  5,  4,  3,  2,  1,  0};
    static constexpr std::int32_t kGrayOnly[] = {101, 100};
    const bool grayOnly = pM->m_abModelFeature[0];
    const std::int32_t* types = grayOnly ? kGrayOnly : kAll;
    const std::size_t count = grayOnly ? std::size(kGrayOnly) : std::size(kAll);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t type = types[i];
        const std::int32_t number = type >= 100 ? type - 100 : type;
        auto* buffer =
            static_cast<std::uint8_t*>(fromDevice ? ShadingRead(type, resolution, false)
                                                  : ShadingReadFile(type, resolution, false));
        Replace(record->*kByNumber[number].member, buffer);
        record->planeBytes[number] = buffer ? ShadingReadBytes(resolution) : 0;
    }
    return 0;
}

SDKDriverC::ShadingRecord* SDKDriverC::CopyShadingData(const ShadingRecord* record) {
    if (!record) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    auto* copy = new (std::nothrow) ShadingRecord{};
    if (!copy) return nullptr;
    const std::uint32_t bytes = record->count * 2;
    for (const std::int32_t number : kCopyOrder) {
        const PlaneEntry& plane = kByNumber[number];
        std::uint8_t* buffer = NewBytes(bytes);
        if (!buffer) {
            FreeShadingData(copy);
            delete copy;
            MODEL_THROW(sdk::PIX_ERR_NOMEM);
        }
        const std::uint8_t* source = record->*plane.member;
        if (!source) {
            FreeTraced(buffer, "delete CopyShadingData->", plane.name);
            continue;
        }
        // A plane holds what its read delivered, which may be less than the copy's size.
        const std::uint32_t held = std::min(record->planeBytes[number], bytes);
        std::memcpy(buffer, source, held);
        std::memset(buffer + held, 0, bytes - held);
        copy->*plane.member = buffer;
        copy->planeBytes[number] = bytes;
    }
    copy->count = record->count;
    copy->resolutionNumerator = record->resolutionNumerator;
    copy->resolutionDenominator = record->resolutionDenominator;
    return copy;
}

std::int32_t SDKDriverC::FreeShadingData(ShadingRecord* record) {
    if (!record) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    for (const std::int32_t number : kFreeOrder) {
        const PlaneEntry& plane = kByNumber[number];
        FreeTraced(record->*plane.member, "delete pShadingDataPointer->", plane.name);
        record->planeBytes[number] = 0;
    }
    return 0;
}

void SDKDriverC::FreeShadingData() { FreeShadingData(&pM->m_ShadingData); }

void DeleteShadingCopy(vlm::filter::ShadingDataBlock* copy) {
    if (!copy) return;
    for (const std::int32_t number : kFreeOrder)
        FreeTraced(copy->*kByNumber[number].member, "delete pShadingDataPointer->",
                   kByNumber[number].name);
    delete copy;
}

std::uint8_t* SDKDriverC::GetGammaTable(std::int32_t type) {
    if (type < 0 || type > 9) MODEL_THROW(kBadScannerParameter);
    const GammaType& entry = kGammaTypes[type];
    const std::uint32_t length = GammaLength(*this, entry.length);
    std::uint8_t* table = NewBytes(length);
    if (!table) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    sdk::SDKTagBaseC* values = FindTagByID(tags::RowOf(entry.values).id);
    try {
        for (std::uint32_t i = 0; i < length; ++i)
            table[i] =
                values ? static_cast<std::uint8_t>(values->GetLong(static_cast<std::int32_t>(i)))
                       : 0;
    } catch (...) {
        delete[] table;
        throw;
    }
    return table;
}

void SDKDriverC::BuildSideGammaTables() {
    const bool front = pM->m_bVlm_Front;
    GammaRecord& record = pM->m_GammaColorData[front ? 0 : 1];
    const std::int32_t first = front ? 0 : 5;
    for (std::int32_t type = first + 4; type >= first; --type)
        Replace(record.*kGammaTypes[type].member, GetGammaTable(type));
}

SDKDriverC::GammaRecord* SDKDriverC::CopyGammaData(const GammaRecord* record) {
    if (!record) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    auto* copy = new (std::nothrow) GammaRecord{};
    if (!copy) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    const std::uint32_t grayLength = GammaLength(*this, tags::TagId::GammaGrayLength);
    const std::uint32_t lengths[5] = {grayLength, grayLength,
                                      GammaLength(*this, tags::TagId::GammaRedLength),
                                      GammaLength(*this, tags::TagId::GammaGreenLength),
                                      GammaLength(*this, tags::TagId::GammaBlueLength)};
    bool allocated = true;
    for (std::size_t i = 0; i < 5; ++i) {
        copy->*kGammaPlanes[i].member = NewBytes(lengths[i]);
        allocated = allocated && copy->*kGammaPlanes[i].member;
    }
    auto freeCopy = [&] {
        for (const GammaPlane& plane : kGammaPlanes)
            FreeTraced(copy->*plane.member, "delete CopyGammaData->", plane.name);
        WriteDriverLogF("delete CopyGammaData 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(copy)));
        delete copy;
    };
    if (!allocated) {
        freeCopy();
        MODEL_THROW(sdk::PIX_ERR_NOMEM);
    }
    bool any = false;
    for (std::size_t i = 0; i < 5; ++i) {
        const GammaPlane& plane = kGammaPlanes[i];
        if (const std::uint8_t* source = record->*plane.member) {
            std::memcpy(copy->*plane.member, source, lengths[i]);
            any = true;
        } else {
            FreeTraced(copy->*plane.member, "delete CopyGammaData->", plane.name);
        }
    }
    if (!any) {
        freeCopy();
        return nullptr;
    }
    return copy;
}

std::int32_t SDKDriverC::FreeGammaColorData(GammaRecord* record) {
    if (!record) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    // Binary, gray, green, red, blue.
    static constexpr std::size_t kOrder[5] = {0, 1, 3, 2, 4};
    for (const std::size_t i : kOrder)
        FreeTraced(record->*kGammaPlanes[i].member, "delete pGammaColorDataPointer->",
                   kGammaPlanes[i].name);
    return 0;
}

void DeleteGammaCopy(vlm::filter::GammaRecord* copy) {
    if (!copy) return;
    for (const GammaPlane& plane : kGammaPlanes)
        FreeTraced(copy->*plane.member, "delete pGammaColorDataPointer->", plane.name);
    delete copy;
}

void SDKDriverC::FreeGammaColorData(std::int32_t which) {
    FreeGammaColorData(&pM->m_GammaColorData[which == 0 ? 0 : 1]);
}

void SDKDriverC::SendGammaForScan() {
    if (!pM->m_bHardwareHasUserGamma) return;
    bool front = true, back = true;
    if (!pM->m_bDuplexPage) {
        back = TagLong(*this, tags::TagId::ReverseScanType) != 0;
        front = !back;
    }
    const struct {
        tags::TagId tag;
        bool front;
    } order[] = {
        {tags::TagId::GammaGrayFront, true},  {tags::TagId::GammaGrayBack, false},
        {tags::TagId::GammaRedFront, true},   {tags::TagId::GammaGreenFront, true},
        {tags::TagId::GammaBlueFront, true},  {tags::TagId::GammaRedBack, false},
        {tags::TagId::GammaGreenBack, false}, {tags::TagId::GammaBlueBack, false},
    };
    for (const auto& entry : order) {
        if (entry.front ? !front : !back) continue;
        std::int32_t error = 0;
        SendUserGamma(static_cast<std::uint16_t>(tags::RowOf(entry.tag).id), &error);
    }
}

void SDKDriverC::SendDefaultGamma() {
    if (!pM->m_bHardwareHasUserGamma) return;
    auto* lpGammaTable = new (std::nothrow) std::uint8_t[256];
    if (!lpGammaTable) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    for (int i = 0; i < 256; ++i) lpGammaTable[i] = static_cast<std::uint8_t>(i);
    std::int32_t error = 0;
    SendGamma(0x8200, lpGammaTable, &error);
    SendGamma(0xC200, lpGammaTable, &error);
    WriteDriverLogF("delete [] lpGammaTable 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(lpGammaTable)));
    delete[] lpGammaTable;
}

}  // namespace model
