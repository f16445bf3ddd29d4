#include "SourceCaps.h"

#include <cstring>
#include <vector>

namespace velmo {
namespace {

constexpr std::uint16_t kTagSamples = 277;
constexpr std::uint16_t kTagBits = 258;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagYResolution = 283;
constexpr std::uint16_t kTagHalftone = 1280;
constexpr std::uint16_t kTagPageSize = 1294;
constexpr std::uint16_t kTagDuplex = 1300;
constexpr std::uint16_t kTagJobControl = 1447;
constexpr std::int32_t kTagNotFound = -4502;

/// Capabilities that are only kept: the driver has no tag for them.
bool OnlyStored(TW_UINT16 cap) {
    switch (cap) {
    case CAP_XFERCOUNT:
    case CAP_AUTOSCAN:
    case ICAP_XFERMECH:
    case ICAP_UNITS:
    case CAP_INDICATORS:
    case ICAP_UNDEFINEDIMAGESIZE:
    case ICAP_JPEGQUALITY:
    case vlmcap::kDetectJobSepType:
    case vlmcap::kCustom8100:
        return true;
    default:
        return false;
    }
}

HANDLE OneValue(TW_UINT16 type, std::int32_t value) {
    HANDLE handle = ::GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!handle) return nullptr;
    auto* one = static_cast<TW_ONEVALUE*>(::GlobalLock(handle));
    one->ItemType = type;
    std::memcpy(&one->Item, &value, 4);  // all four bytes: the client mixes item types
    ::GlobalUnlock(handle);
    return handle;
}

HANDLE Enumeration(TW_UINT16 type, const std::vector<std::int32_t>& items, std::uint32_t current) {
    const std::uint32_t size = std::max<std::uint32_t>(TwainItemSize(type), 4);
    HANDLE handle =
        ::GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + size * items.size() + 4);
    if (!handle) return nullptr;
    auto* list = static_cast<TW_ENUMERATION*>(::GlobalLock(handle));
    list->ItemType = type;
    list->NumItems = static_cast<TW_UINT32>(items.size());
    list->CurrentIndex = current < items.size() ? current : 0;
    const std::uint32_t itemSize = TwainItemSize(type);
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memcpy(list->ItemList + i * itemSize, &items[i], std::min<std::uint32_t>(itemSize, 4));
    ::GlobalUnlock(handle);
    return handle;
}

std::int32_t ReadItem(const TW_ONEVALUE& one) {
    std::int32_t value = 0;
    std::memcpy(&value, &one.Item, 4);
    switch (TwainItemSize(one.ItemType)) {
    case 1:
        return one.ItemType == TWTY_INT8 ? static_cast<std::int8_t>(value) : value & 0xFF;
    case 2:
        return one.ItemType == TWTY_INT16 ? static_cast<std::int16_t>(value) : value & 0xFFFF;
    default:
        return value;
    }
}

}  // namespace

bool SourceCaps::ReadTag(std::uint16_t tag, std::int32_t& value) {
    if (m_missingTags.count(tag)) return false;
    const std::int32_t result = m_driver.GetLong(tag, value);
    if (result >= 0) return true;
    if (host::IsisHost::Code(result) == kTagNotFound) m_missingTags.insert(tag);
    return false;
}

std::int32_t SourceCaps::PixelType() {
    std::int32_t samples = 1, bits = 8;
    m_driver.GetLong(kTagSamples, samples);
    m_driver.GetLong(kTagBits, bits);
    if (samples >= 3) return TWPT_RGB;
    return bits == 1 ? TWPT_BW : TWPT_GRAY;
}

TW_UINT16 SourceCaps::Handle(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition) {
    if (msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT)
        return Get(msg, capability, condition);
    if (msg != MSG_SET || !capability.hContainer) {
        condition = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
    const auto* one = static_cast<const TW_ONEVALUE*>(::GlobalLock(capability.hContainer));
    if (!one) {
        condition = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    const std::int32_t value = one->ItemType == TWTY_FIX32
                                   ? static_cast<std::int16_t>(one->Item & 0xFFFF)
                                   : ReadItem(*one);
    const bool text = one->ItemType == TWTY_STR32;
    ::GlobalUnlock(capability.hContainer);
    if (text) return TWRC_SUCCESS;  // halftone names: the driver keeps its own
    return Set(capability, value, condition);
}

TW_UINT16 SourceCaps::Get(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition) {
    const bool list = msg == MSG_GET;
    auto answer = [&](HANDLE handle, TW_UINT16 conType) {
        capability.hContainer = handle;
        capability.ConType = conType;
        if (!handle) condition = TWCC_LOWMEMORY;
        return handle ? TWRC_SUCCESS : TWRC_FAILURE;
    };
    std::int32_t value = 0;
    switch (capability.Cap) {
    case ICAP_PIXELTYPE: {
        const std::int32_t current = PixelType();
        if (list)
            return answer(Enumeration(TWTY_UINT16, {0, 1, 2}, static_cast<std::uint32_t>(current)),
                          TWON_ENUMERATION);
        return answer(OneValue(TWTY_UINT16, current), TWON_ONEVALUE);
    }
    case ICAP_BITDEPTH: {
        std::int32_t samples = 1, bits = 8;
        m_driver.GetLong(kTagSamples, samples);
        m_driver.GetLong(kTagBits, bits);
        return answer(OneValue(TWTY_UINT16, samples * bits), TWON_ONEVALUE);
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        std::int32_t numerator = 0, denominator = 1;
        m_driver.GetRational(capability.Cap == ICAP_XRESOLUTION ? kTagXResolution : kTagYResolution,
                             numerator, denominator);
        const std::int32_t dpi = denominator ? numerator / denominator : 0;
        return answer(OneValue(TWTY_FIX32, dpi & 0xFFFF), TWON_ONEVALUE);
    }
    case CAP_FEEDERENABLED:
        return answer(list ? Enumeration(TWTY_BOOL, {1}, 0) : OneValue(TWTY_BOOL, 1),
                      list ? TWON_ENUMERATION : TWON_ONEVALUE);
    case CAP_DUPLEX:
        return answer(OneValue(TWTY_BOOL, 1), TWON_ONEVALUE);
    case CAP_DUPLEXENABLED:
        m_driver.GetLong(kTagDuplex, value);
        return answer(OneValue(TWTY_BOOL, value == 4 ? 1 : 0), TWON_ONEVALUE);
    case ICAP_SUPPORTEDSIZES:
        if (m_driver.GetLong(kTagPageSize, value) < 0) break;
        return answer(OneValue(TWTY_UINT16, value), TWON_ONEVALUE);
    case ICAP_COMPRESSION:
        return answer(list ? Enumeration(TWTY_UINT16, {0}, 0) : OneValue(TWTY_UINT16, 0),
                      list ? TWON_ENUMERATION : TWON_ONEVALUE);
    case CAP_JOBCONTROL:
        if (m_driver.GetLong(kTagJobControl, value) < 0) break;
        return answer(OneValue(TWTY_UINT16, value), TWON_ONEVALUE);
    case ICAP_HALFTONES:
        if (m_driver.GetLong(kTagHalftone, value) < 0) break;
        return answer(OneValue(TWTY_UINT16, value), TWON_ONEVALUE);
    default:
        break;
    }
    if (OnlyStored(capability.Cap)) {
        const auto it = m_stored.find(capability.Cap);
        if (it != m_stored.end()) return answer(OneValue(TWTY_INT32, it->second), TWON_ONEVALUE);
    } else if (capability.Cap >= 0x8000 && ReadTag(capability.Cap, value)) {
        // The source's own capabilities are the driver's tags of the same number.
        return answer(OneValue(TWTY_INT32, value), TWON_ONEVALUE);
    }
    condition = TWCC_CAPUNSUPPORTED;
    return TWRC_FAILURE;
}

TW_UINT16 SourceCaps::Set(TW_CAPABILITY& capability, std::int32_t value, TW_UINT16& condition) {
    std::int32_t result = 0;
    switch (capability.Cap) {
    case ICAP_PIXELTYPE:
        result = m_driver.SetLong(kTagSamples, value == TWPT_RGB ? 3 : 1);
        if (result >= 0) result = m_driver.SetLong(kTagBits, value == TWPT_BW ? 1 : 8);
        break;
    case ICAP_BITDEPTH:
        break;  // follows the pixel type
    case ICAP_XRESOLUTION:
        result = m_driver.SetRational(kTagXResolution, value, 1);
        if (result >= 0) result = m_driver.SetRational(kTagYResolution, value, 1);
        break;
    case ICAP_YRESOLUTION:
        result = m_driver.SetRational(kTagYResolution, value, 1);
        break;
    case CAP_FEEDERENABLED:
        if (!value) result = -1;
        break;
    case CAP_DUPLEXENABLED:
        result = m_driver.SetLong(kTagDuplex, value ? 4 : 3);
        break;
    case ICAP_SUPPORTEDSIZES:
        result = m_driver.SetLong(kTagPageSize, value);
        break;
    case CAP_JOBCONTROL:
        result = m_driver.SetLong(kTagJobControl, value);
        break;
    case ICAP_HALFTONES:
        break;
    case ICAP_COMPRESSION:
        // The driver offers no compression.
        if (value != TWCP_NONE) {
            condition = TWCC_BADVALUE;
            return TWRC_FAILURE;
        }
        break;
    default:
        if (OnlyStored(capability.Cap)) {
            m_stored[capability.Cap] = value;
        } else if (capability.Cap >= 0x8000) {
            result = m_driver.SetLong(capability.Cap, value);
        } else {
            condition = TWCC_CAPUNSUPPORTED;
            return TWRC_FAILURE;
        }
    }
    if (result < 0) {
        condition = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    return TWRC_SUCCESS;
}

}  // namespace velmo
