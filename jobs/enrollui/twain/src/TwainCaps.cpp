// The engine's capability helpers, the driver pass-through and the driver's error text.
#include <cmath>
#include <cstring>

#include "Boxes.h"
#include "common/Format.h"
#include "enrollui/twain/Twain.h"

namespace lmr {
namespace {

constexpr int kRefused = -4523;  // the driver's "not available" error
constexpr TW_UINT16 kGetLong = 0x310;
constexpr TW_UINT16 kSetLong = 0x321;
constexpr TW_UINT16 kGetAscii = 0x312;
constexpr TW_UINT16 kSetAscii = 0x320;
constexpr TW_UINT16 kSetDefault = 0x340;
constexpr TW_UINT16 kSaveFile = 0x346;
constexpr TW_UINT16 kRestoreFile = 0x347;
constexpr TW_UINT16 kGetString = 0x220;
constexpr int kExtImageInfoTag = 1691;
constexpr std::size_t kCustomErrorBytes = 1024;
constexpr std::size_t kCustomErrorTextAt = 12;

std::uint32_t Pack(int low, int high) {
    return (static_cast<std::uint32_t>(low) & 0xFFFF) | (static_cast<std::uint32_t>(high) << 16);
}

std::uint32_t Address(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

/// Copies a container out of global memory and frees it.
std::vector<std::uint8_t> TakeContainer(TW_HANDLE handle) {
    std::vector<std::uint8_t> bytes;
    if (!handle) return bytes;
    const SIZE_T size = ::GlobalSize(handle);
    if (const void* locked = ::GlobalLock(handle)) {
        bytes.assign(static_cast<const std::uint8_t*>(locked),
                     static_cast<const std::uint8_t*>(locked) + size);
        ::GlobalUnlock(handle);
    }
    ::GlobalFree(handle);
    return bytes;
}

std::int32_t ReadItem(const std::uint8_t* at, TW_UINT16 type) {
    switch (type) {
    case TWTY_INT8:
        return static_cast<std::int8_t>(*at);
    case TWTY_UINT8:
        return *at;
    case TWTY_INT16: {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    case TWTY_UINT16:
    case TWTY_BOOL: {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

}  // namespace

double Fix32ToDouble(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

TW_FIX32 DoubleToFix32(double value) {
    const auto scaled = static_cast<std::int32_t>(std::lround(value * 65536.0));
    return TW_FIX32{static_cast<TW_INT16>(scaled >> 16), static_cast<TW_UINT16>(scaled & 0xFFFF)};
}

std::uint32_t Fix32Bits(TW_FIX32 value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TW_FIX32 Fix32FromBits(std::uint32_t bits) {
    TW_FIX32 value;
    std::memcpy(&value, &bits, 4);
    return value;
}

CapContainer::CapContainer(TW_UINT16 conType, std::vector<std::uint8_t> bytes)
    : m_conType(conType), m_bytes(std::move(bytes)) {}

bool CapContainer::Valid() const {
    switch (m_conType) {
    case TWON_ENUMERATION:
        return m_bytes.size() >= offsetof(TW_ENUMERATION, ItemList);
    case TWON_RANGE:
        return m_bytes.size() >= sizeof(TW_RANGE);
    case TWON_ONEVALUE:
        return m_bytes.size() >= sizeof(TW_ONEVALUE);
    default:
        return false;
    }
}

TW_UINT16 CapContainer::ItemType() const {
    if (!Valid()) return 0;
    TW_UINT16 type;
    std::memcpy(&type, m_bytes.data(), 2);
    return type;
}

std::uint32_t CapContainer::NumItems() const {
    if (!IsEnumeration()) return 0;
    const auto* list = reinterpret_cast<const TW_ENUMERATION*>(m_bytes.data());
    const std::uint32_t size = TwainItemSize(list->ItemType);
    if (size == 0) return 0;
    const std::size_t room = (m_bytes.size() - offsetof(TW_ENUMERATION, ItemList)) / size;
    return static_cast<std::uint32_t>(std::min<std::size_t>(list->NumItems, room));
}

std::uint32_t CapContainer::CurrentIndex() const {
    if (IsEnumeration())
        return reinterpret_cast<const TW_ENUMERATION*>(m_bytes.data())->CurrentIndex;
    return 0;
}

std::uint32_t CapContainer::DefaultIndex() const {
    if (IsEnumeration())
        return reinterpret_cast<const TW_ENUMERATION*>(m_bytes.data())->DefaultIndex;
    return 0;
}

const std::uint8_t* CapContainer::ItemAt(std::uint32_t i) const {
    if (i >= NumItems()) return nullptr;
    return m_bytes.data() + offsetof(TW_ENUMERATION, ItemList) + i * TwainItemSize(ItemType());
}

std::int32_t CapContainer::Item(std::uint32_t i) const {
    const std::uint8_t* at = ItemAt(i);
    return at ? ReadItem(at, ItemType()) : 0;
}

std::int32_t CapContainer::FixWhole(std::uint32_t i) const {
    return Fix32FromBits(static_cast<std::uint32_t>(Item(i))).Whole;
}

std::string CapContainer::Text(std::uint32_t i) const {
    const std::uint8_t* at = ItemAt(i);
    if (!at) return {};
    const auto* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, TwainItemSize(ItemType())));
}

const TW_RANGE* CapContainer::Range() const {
    return IsRange() ? reinterpret_cast<const TW_RANGE*>(m_bytes.data()) : nullptr;
}

const TW_ONEVALUE* CapContainer::OneValue() const {
    return IsOneValue() ? reinterpret_cast<const TW_ONEVALUE*>(m_bytes.data()) : nullptr;
}

HANDLE CTwain::AllocContainer(std::size_t bytes) {
    for (;;) {
        if (HANDLE handle = ::GlobalAlloc(GHND, bytes)) return handle;
        if (ShowBox(nullptr, "Internal error while preparing for TWAIN acquire.", nullptr,
                    MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
            return nullptr;
    }
}

bool CTwain::GetCapCurrent(TW_UINT16 cap, TW_UINT16 itemType, void* out) {
    if (m_state < kSourceOpen) return false;
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, nullptr};
    if (!DS(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability)) return false;
    const CapContainer container(capability.ConType, TakeContainer(capability.hContainer));
    const TW_ONEVALUE* one = container.OneValue();
    if (!one) return false;
    const std::uint32_t item = one->Item;
    std::memcpy(out, &item,
                std::min<std::uint32_t>(std::max<std::uint32_t>(TwainItemSize(itemType), 1), 4));
    return true;
}

bool CTwain::GetCapLong(TW_UINT16 cap, TW_UINT16 itemType, std::int32_t& out) {
    std::uint32_t raw = 0;
    if (!GetCapCurrent(cap, itemType, &raw)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&raw);
    out = ReadItem(bytes, itemType);
    return true;
}

int CTwain::GetCapEnum(TW_UINT16 cap, CapContainer& out) {
    out = CapContainer{};
    if (m_state < kSourceOpen) return 0;
    TW_CAPABILITY capability{cap, TWON_ENUMERATION, nullptr};
    if (!DS(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability)) return 0;
    out = CapContainer(capability.ConType, TakeContainer(capability.hContainer));
    if (out.IsEnumeration() && out.CurrentIndex() < out.NumItems()) return TWON_ENUMERATION;
    if (out.IsRange()) return TWON_RANGE;
    return 0;
}

bool CTwain::SetCapOneValue(TW_UINT16 cap, TW_UINT16 itemType, std::uint32_t value) {
    if (m_state != kSourceOpen) return false;
    HANDLE handle = AllocContainer(sizeof(TW_ONEVALUE));
    if (!handle) return false;
    auto* one = static_cast<TW_ONEVALUE*>(::GlobalLock(handle));
    one->ItemType = itemType;
    one->Item = value;
    ::GlobalUnlock(handle);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, handle};
    const bool result = DS(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    ::GlobalFree(handle);
    return result;
}

bool CTwain::SetCapFix32(TW_UINT16 cap, double value) {
    return SetCapOneValue(cap, TWTY_FIX32, Fix32Bits(DoubleToFix32(value)));
}

bool CTwain::SetCapString(TW_UINT16 cap, const char* text) {
    if (m_state != kSourceOpen) return false;
    constexpr std::size_t kBytes = 40;
    HANDLE handle = AllocContainer(kBytes);
    if (!handle) return false;
    auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(handle));
    const TW_UINT16 type = TWTY_STR32;
    std::memcpy(bytes, &type, 2);
    std::strncpy(reinterpret_cast<char*>(bytes + 2), text ? text : "", 33);
    ::GlobalUnlock(handle);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, handle};
    const bool result = DS(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    ::GlobalFree(handle);
    return result;
}

int CTwain::DriverPassThrough(TW_UINT16 message, std::uint32_t param1, std::uint32_t param2) {
    DriverPassThroughRecord record{};
    record.message = message;
    record.param1 = param1;
    record.param2 = param2;
    if (!DS(DG_CONTROL, DAT_DRIVERPASSTHROUGH, MSG_DRIVERPASSTHROUGH, &record)) return kRefused;
    return record.result;
}

int CTwain::GetTagLong(int tag, int index, std::int32_t& out) {
    out = 0;
    return DriverPassThrough(kGetLong, Pack(tag, index), Address(&out));
}

int CTwain::SetTagLong(int tag, int index, std::int32_t value) {
    return DriverPassThrough(kSetLong, Pack(tag, index), static_cast<std::uint32_t>(value));
}

int CTwain::GetTagAscii(int tag, int length, char* buffer) {
    if (buffer && length > 0) std::memset(buffer, 0, static_cast<std::size_t>(length));
    return DriverPassThrough(kGetAscii, Pack(tag, length), Address(buffer));
}

int CTwain::SetTagAscii(int tag, const char* text) {
    return DriverPassThrough(kSetAscii, static_cast<std::uint32_t>(tag), Address(text));
}

int CTwain::SetTagDefault(int tag) {
    return DriverPassThrough(kSetDefault, static_cast<std::uint32_t>(tag), 0);
}

int CTwain::SaveSettingsFile(const char* section, const char* file) {
    return DriverPassThrough(kSaveFile, Address(section), Address(file));
}

int CTwain::RestoreSettingsFile(const char* section, const char* file) {
    return DriverPassThrough(kRestoreFile, Address(section), Address(file));
}

int CTwain::GetDriverString(int id, char* buffer) {
    return DriverPassThrough(kGetString, static_cast<std::uint32_t>(id), Address(buffer));
}

bool CTwain::IsExtImageInfoWanted() {
    std::int32_t value = 0;
    return GetTagLong(kExtImageInfoTag, 0, value) >= 0 && value == 1;
}

void CTwain::FetchCustomError() {
    if (m_fetchingCustomError) return;
    m_fetchingCustomError = true;
    const TW_UINT16 savedCode = m_lastReturnCode;
    std::int32_t code = 0;
    if (DS(DG_CONTROL, DAT_DRIVERERROR, MSG_GET, &code)) {
        char text[kCustomErrorBytes] = {};
        qx::FormatInto(text, "0x%08X  ", static_cast<unsigned>(code));
        GetDriverString(code, text + kCustomErrorTextAt);
        text[kCustomErrorBytes - 1] = '\0';
        m_customErrorText = text;
        m_customErrorCode = code;
    }
    m_lastReturnCode = savedCode;
    m_fetchingCustomError = false;
}

void CTwain::GetCustomError(std::string& text, int& code) const {
    text = m_customErrorText;
    code = m_customErrorCode;
}

void CTwain::ClearCustomError() {
    m_customErrorText.clear();
    m_customErrorCode = 0;
}

}  // namespace lmr
