/*
 * Answers the scripted source's capability requests from a table copied out of the script. Load
 * fills the table; Handle then sends a get to Get, which builds a new container, and passes a set
 * through ReadSetValue to Set, which changes the entry. An entry's current field is an index for
 * an enumeration and the value itself for other containers, and Current, Get and Set all rely on
 * that. Halftone names are text, which the integer table can't hold, so they have their own list
 * and index.
 */
#include <algorithm>
#include <cstring>

#include "ScriptedSource.h"

namespace scripted {
namespace {

// GHND gives movable memory filled with zeros. It must be locked before use, and the string copies
// below rely on the zeros for their terminators. Nothing here frees a container; it passes to the
// caller.
HANDLE NewContainer(std::size_t bytes) { return ::GlobalAlloc(GHND, bytes); }

// Copies the low bytes of the value in little-endian order: 300 as TWTY_UINT16 is written as 2C
// 01. The limit of 4 stops wider item types from reading past the value, and an unknown type
// writes nothing.
void PutItem(std::uint8_t* at, TW_UINT16 type, std::int32_t value) {
    std::memcpy(at, &value, std::min<std::uint32_t>(TwainItemSize(type), 4));
}

}  // namespace

// Drops the previous table with any values set since. Both counts are limited before use, so an
// oversized count in the script can't run past the arrays.
void CapStore::Load(const ScriptedScript& script) {
    m_caps.assign(script.caps,
                  script.caps + std::min<std::uint32_t>(script.capCount, kScriptedMostCaps));
    m_halftones.clear();
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(script.halftoneCount, 4); ++i)
        m_halftones.emplace_back(script.halftones[i], strnlen(script.halftones[i], 34));
    m_halftoneCurrent = script.halftoneCurrent;
}

// The first entry wins if a capability is listed twice. The pointer leads into m_caps and is
// invalid after the next Load.
ScriptedCap* CapStore::Find(TW_UINT16 cap) {
    for (ScriptedCap& entry : m_caps)
        if (entry.cap == cap) return &entry;
    return nullptr;
}

const ScriptedCap* CapStore::Find(TW_UINT16 cap) const {
    for (const ScriptedCap& entry : m_caps)
        if (entry.cap == cap) return &entry;
    return nullptr;
}

// With the items 200, 300 and 600 and current 1, an enumeration yields 300; a one-value entry with
// current 300 yields 300 directly. A missing capability or an index past the items gives the
// fallback.
std::int32_t CapStore::Current(TW_UINT16 cap, std::int32_t fallback) const {
    const ScriptedCap* entry = Find(cap);
    if (!entry) return fallback;
    if (entry->conType == TWON_ENUMERATION)
        return entry->current < entry->count ? entry->items[entry->current] : fallback;
    return static_cast<std::int32_t>(entry->current);
}

// MSG_GETCURRENT reduces any entry to a single value, whatever container it has for MSG_GET.
TW_UINT16 CapStore::Get(const ScriptedCap& entry, TW_UINT16 msg, TW_CAPABILITY& capability) {
    if (msg == MSG_GETCURRENT || entry.conType == TWON_ONEVALUE) {
        capability.ConType = TWON_ONEVALUE;
        capability.hContainer = NewContainer(sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(::GlobalLock(capability.hContainer));
        one->ItemType = entry.itemType;
        one->Item = 0;
        PutItem(reinterpret_cast<std::uint8_t*>(&one->Item), entry.itemType, Current(entry.cap, 0));
        ::GlobalUnlock(capability.hContainer);
        return TWRC_SUCCESS;
    }
    if (entry.conType == TWON_RANGE) {
        capability.ConType = TWON_RANGE;
        capability.hContainer = NewContainer(sizeof(TW_RANGE));
        auto* range = static_cast<TW_RANGE*>(::GlobalLock(capability.hContainer));
        range->ItemType = entry.itemType;
        // For a range, the entry's first three items are minimum, maximum and step, not a list of
        // choices.
        range->MinValue = static_cast<TW_UINT32>(entry.items[0]);
        range->MaxValue = static_cast<TW_UINT32>(entry.items[1]);
        range->StepSize = static_cast<TW_UINT32>(entry.items[2]);
        range->DefaultValue = range->CurrentValue = entry.current;
        ::GlobalUnlock(capability.hContainer);
        return TWRC_SUCCESS;
    }
    // Three 2-byte items take 14 + 6 + 2 = 22 bytes, the last two being spare.
    const std::uint32_t size = TwainItemSize(entry.itemType);
    capability.ConType = TWON_ENUMERATION;
    capability.hContainer =
        NewContainer(offsetof(TW_ENUMERATION, ItemList) + size * entry.count + 2);
    auto* list = static_cast<TW_ENUMERATION*>(::GlobalLock(capability.hContainer));
    list->ItemType = entry.itemType;
    list->NumItems = entry.count;
    list->CurrentIndex = entry.current;
    list->DefaultIndex = 0;
    for (std::uint32_t i = 0; i < entry.count; ++i)
        PutItem(list->ItemList + i * size, entry.itemType, entry.items[i]);
    ::GlobalUnlock(capability.hContainer);
    return TWRC_SUCCESS;
}

TW_UINT16 CapStore::GetHalftones(TW_UINT16 msg, TW_CAPABILITY& capability) {
    const std::uint32_t size = TwainItemSize(TWTY_STR32);
    if (msg == MSG_GETCURRENT) {
        capability.ConType = TWON_ONEVALUE;
        // TW_ONEVALUE has room for four bytes only, so the 36 bytes are laid out by hand: the type
        // at 0 and the 34-byte name at 2.
        capability.hContainer = NewContainer(2 + size);
        auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(capability.hContainer));
        const TW_UINT16 type = TWTY_STR32;
        std::memcpy(bytes, &type, 2);
        // An index past the list leaves the zeroed name as an empty string.
        if (m_halftoneCurrent < m_halftones.size())
            std::strncpy(reinterpret_cast<char*>(bytes + 2), m_halftones[m_halftoneCurrent].c_str(),
                         33);
        ::GlobalUnlock(capability.hContainer);
        return TWRC_SUCCESS;
    }
    capability.ConType = TWON_ENUMERATION;
    capability.hContainer =
        NewContainer(offsetof(TW_ENUMERATION, ItemList) + size * m_halftones.size() + 2);
    auto* list = static_cast<TW_ENUMERATION*>(::GlobalLock(capability.hContainer));
    list->ItemType = TWTY_STR32;
    list->NumItems = static_cast<TW_UINT32>(m_halftones.size());
    list->CurrentIndex = m_halftoneCurrent;
    // Copying at most 33 characters into each 34-byte slot leaves its last byte zero.
    for (std::size_t i = 0; i < m_halftones.size(); ++i)
        std::strncpy(reinterpret_cast<char*>(list->ItemList + i * size), m_halftones[i].c_str(),
                     33);
    ::GlobalUnlock(capability.hContainer);
    return TWRC_SUCCESS;
}

namespace {

/// The one value a MSG_SET container holds: text for a string item, else an integer.
struct SetValue {
    std::int32_t value = 0;
    std::string text;
};

// Expects the TW_ONEVALUE layout, with the type in the first two bytes and the item right after.
// The container is unlocked but not freed, as it belongs to the caller.
SetValue ReadSetValue(HGLOBAL container) {
    const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(container));
    TW_UINT16 type = 0;
    std::memcpy(&type, bytes, sizeof type);
    const std::uint8_t* item = bytes + sizeof type;
    SetValue set;
    if (type == TWTY_STR32) {
        set.text.assign(reinterpret_cast<const char*>(item),
                        strnlen(reinterpret_cast<const char*>(item), 34));
    } else {
        // Four bytes are read whatever the type, so a 2-byte item is narrowed afterwards: FFFF
        // becomes -1 as TWTY_INT16 and 65535 as TWTY_UINT16.
        std::memcpy(&set.value, item, sizeof set.value);
        // Any integer item type: sign- or zero-extend what its size holds.
        if (TwainItemSize(type) == 2)
            set.value = type == TWTY_INT16 ? static_cast<std::int16_t>(set.value)
                                           : static_cast<std::uint16_t>(set.value);
    }
    ::GlobalUnlock(container);
    return set;
}

TW_UINT16 Fail(TW_UINT16& condition, TW_UINT16 code) {
    condition = code;
    return TWRC_FAILURE;
}

}  // namespace

TW_UINT16 CapStore::Handle(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition,
                           std::int32_t& valueSet) {
    // Without scripted names, ICAP_HALFTONES is looked up in the table like any other capability.
    const bool halftones = capability.Cap == ICAP_HALFTONES && !m_halftones.empty();
    if (msg == MSG_GET || msg == MSG_GETCURRENT) {
        if (halftones) return GetHalftones(msg, capability);
        const ScriptedCap* entry = Find(capability.Cap);
        if (!entry) return Fail(condition, TWCC_CAPUNSUPPORTED);
        return Get(*entry, msg, capability);
    }
    if (msg != MSG_SET || !capability.hContainer) return Fail(condition, TWCC_BADPROTOCOL);
    const SetValue set = ReadSetValue(capability.hContainer);
    // Stored before any check, so the event log also shows values that are then refused.
    valueSet = set.value;
    if (halftones) return SetHalftone(set.text, condition, valueSet);
    ScriptedCap* entry = Find(capability.Cap);
    if (!entry) return Fail(condition, TWCC_CAPUNSUPPORTED);
    return Set(*entry, set.value, condition);
}

// The name must match exactly, including case. On a match the index replaces the logged value,
// since text has no number of its own.
TW_UINT16 CapStore::SetHalftone(const std::string& name, TW_UINT16& condition,
                                std::int32_t& valueSet) {
    const auto hit = std::find(m_halftones.begin(), m_halftones.end(), name);
    if (hit == m_halftones.end()) return Fail(condition, TWCC_BADVALUE);
    m_halftoneCurrent = static_cast<std::uint32_t>(hit - m_halftones.begin());
    valueSet = static_cast<std::int32_t>(m_halftoneCurrent);
    return TWRC_SUCCESS;
}

TW_UINT16 CapStore::Set(ScriptedCap& entry, std::int32_t value, TW_UINT16& condition) {
    // refuseSet 1 refuses every value and 2 just refusedValue. The current value stays as it was.
    if (entry.refuseSet == 1 || (entry.refuseSet == 2 && value == entry.refusedValue))
        return Fail(condition, TWCC_BADVALUE);
    if (entry.conType != TWON_ENUMERATION) {
        // The bits are kept as they are: -1 is stored as 0xFFFFFFFF, and Current casts it back to
        // -1.
        entry.current = static_cast<std::uint32_t>(value);
        return TWRC_SUCCESS;
    }
    const auto* end = entry.items + entry.count;
    const std::int32_t* hit = std::find(static_cast<const std::int32_t*>(entry.items), end, value);
    if (hit == end) return Fail(condition, TWCC_BADVALUE);
    // An enumeration stores the position: setting 600 among 200, 300 and 600 makes current 2.
    entry.current = static_cast<std::uint32_t>(hit - entry.items);
    return TWRC_SUCCESS;
}

}  // namespace scripted
