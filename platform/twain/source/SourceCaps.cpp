/*
 * Answers a TWAIN client's capability requests by turning them into reads and writes of the
 * driver's tags. Requests enter at Handle, which passes reads through Get to Answer and writes to
 * Set or, for halftone names, to SetHalftone. Answer picks a source for each capability, and the
 * free functions at the top pack the result into global memory that goes back in the client's
 * TW_CAPABILITY. Capabilities without a tag live in m_stored, while the source's own ones go
 * through the map that the constructor fills before the first request. A negative driver result
 * counts as failure throughout.
 */
#include "SourceCaps.h"

#include "DriverTags.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmo {
namespace {

// The one driver code that ReadTag takes as proof that a tag does not exist; other errors may
// pass.
constexpr std::int32_t kTagNotFound = -4502;
constexpr std::uint32_t kMsgGetLength = 788, kMsgGetTwainInfo = 789;
constexpr std::uint32_t kMsgChoiceCount = 1040, kMsgChoiceLong = 1041, kMsgChoiceRational = 1042;
constexpr std::uint32_t kMsgChoiceText = 1043, kMsgChoiceTextLength = 1044, kMsgChoiceFlags = 1045;
constexpr std::int32_t kChoiceRange = 0x20000;
// Sent in place of a list position to ask for a range's minimum, maximum and step. They cannot
// collide with real positions, because lists stop at kMostChoices items and so use 0 to 511.
constexpr std::uint16_t kItemFirst = 0xFFFF, kItemLast = 0xFFFE, kItemStep = 0xFFFD;
constexpr std::size_t kMostChoices = 512;
constexpr TW_UINT16 kFirstCustom = 0x8000;
constexpr double kMillimetresPerInch = 25.4;

// Driver messages carry addresses in a 32-bit parameter, so the address survives whole only where
// pointers are 32 bits wide.
std::int32_t Ptr(void* p) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p)); }

// Packs the tag into the low word and the item index into the high word: tag 282 with index 2
// gives 0x0002011A.
std::int32_t Param(std::uint16_t tag, std::uint16_t index) {
    return static_cast<std::int32_t>(tag | static_cast<std::uint32_t>(index) << 16);
}

/// A whole number of dots or inches as the 32 bits of a FIX32.
std::int32_t Fix32Bits(double value) {
    // Rounds to the nearest 1/65536, away from zero on a tie, then swaps the halves, since a FIX32
    // has its whole part first in memory. For 8.5, scaled is 0x00088000, whole is 8, frac is
    // 0x8000 and the result is 0x80000008. The value must fit a signed 16-bit whole part.
    const auto scaled = static_cast<std::int32_t>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    const auto whole = static_cast<std::int16_t>(scaled >> 16);
    const auto frac = static_cast<std::uint16_t>(scaled & 0xFFFF);
    return static_cast<std::int32_t>(static_cast<std::uint16_t>(whole) |
                                     static_cast<std::uint32_t>(frac) << 16);
}

/// Capabilities that are only kept: the driver has no tag for them.
bool OnlyStored(TW_UINT16 cap) {
    // Answer and Set both consult this list, so a capability added here becomes readable and
    // writable together. Until the client sets one, Answer reports it as unsupported.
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
    // GHND gives movable, zeroed memory, hence the lock before writing and the unlock before the
    // handle is passed on.
    HANDLE handle = ::GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!handle) return nullptr;
    auto* one = static_cast<TW_ONEVALUE*>(::GlobalLock(handle));
    one->ItemType = type;
    std::memcpy(&one->Item, &value, 4);  // all four bytes: the client mixes item types
    ::GlobalUnlock(handle);
    return handle;
}

// Builds a list container from 32-bit values, or returns null when memory runs out. FIX32 items
// must arrive already converted by Fix32Bits, because the bytes are copied as they are.
HANDLE Enumeration(TW_UINT16 type, const std::vector<std::int32_t>& items, std::uint32_t current) {
    // Allocates at least four bytes per item, though the items are written at their true size
    // further down.
    const std::uint32_t size = std::max<std::uint32_t>(TwainItemSize(type), 4);
    HANDLE handle =
        ::GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + size * items.size() + 4);
    if (!handle) return nullptr;
    auto* list = static_cast<TW_ENUMERATION*>(::GlobalLock(handle));
    list->ItemType = type;
    list->NumItems = static_cast<TW_UINT32>(items.size());
    // CurrentIndex must point into the list, so a position beyond the end becomes 0.
    list->CurrentIndex = current < items.size() ? current : 0;
    // Items lie packed at their type's own size. With TWTY_UINT16 the third item starts at byte 4
    // and takes the low two bytes of its 32-bit value.
    const std::uint32_t itemSize = TwainItemSize(type);
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memcpy(list->ItemList + i * itemSize, &items[i], std::min<std::uint32_t>(itemSize, 4));
    ::GlobalUnlock(handle);
    return handle;
}

// Like Enumeration, but with fixed-size text slots. At most kItem - 1 bytes are copied into each,
// so the zeroed memory leaves every name terminated.
HANDLE TextEnumeration(const std::vector<std::string>& names, std::uint32_t current) {
    constexpr std::uint32_t kItem = sizeof(TW_STR32);
    HANDLE handle =
        ::GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + kItem * names.size() + 4);
    if (!handle) return nullptr;
    auto* list = static_cast<TW_ENUMERATION*>(::GlobalLock(handle));
    list->ItemType = TWTY_STR32;
    list->NumItems = static_cast<TW_UINT32>(names.size());
    list->CurrentIndex = current < names.size() ? current : 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        std::memcpy(list->ItemList + i * kItem, names[i].c_str(),
                    std::min<std::size_t>(names[i].size(), kItem - 1));
    ::GlobalUnlock(handle);
    return handle;
}

// Packs a range whose numbers are already in the form of `type`: plain integers, or Fix32Bits
// results for TWTY_FIX32. The current value also serves as the default.
HANDLE Range(TW_UINT16 type, std::int32_t low, std::int32_t high, std::int32_t step,
             std::int32_t current) {
    HANDLE handle = ::GlobalAlloc(GHND, sizeof(TW_RANGE));
    if (!handle) return nullptr;
    auto* range = static_cast<TW_RANGE*>(::GlobalLock(handle));
    range->ItemType = type;
    range->MinValue = static_cast<TW_UINT32>(low);
    range->MaxValue = static_cast<TW_UINT32>(high);
    range->StepSize = static_cast<TW_UINT32>(step);
    range->DefaultValue = static_cast<TW_UINT32>(current);
    range->CurrentValue = static_cast<TW_UINT32>(current);
    ::GlobalUnlock(handle);
    return handle;
}

// A value that is not in the list gives 0, the same as the first item, so the client then sees the
// first choice as current.
std::uint32_t PositionOf(const std::vector<std::int32_t>& items, std::int32_t value) {
    const auto it = std::find(items.begin(), items.end(), value);
    return it == items.end() ? 0 : static_cast<std::uint32_t>(it - items.begin());
}

// Copies four bytes and keeps those that belong to the item type, so leftovers in the upper bytes
// do no harm. An item of 0xFFFF reads as -1 for TWTY_INT16 and as 65535 for TWTY_UINT16.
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

// The driver is held by reference, so it must outlive this object, and it must be able to answer
// messages already during construction.
SourceCaps::SourceCaps(host::IsisHost& driver) : m_driver(driver) { MapCustomTags(); }

void SourceCaps::MapCustomTags() {
    std::int32_t count = 0;
    // Without a tag count the map stays empty, and TagOf then falls back to the capability's own
    // number.
    if (m_driver.Send(kMsgGetLength, 0, Ptr(&count)) < 0) return;
    // The index passed to GetLong has 16 bits, which bounds the loop whatever count the driver
    // reports.
    for (std::int32_t i = 0; i < count && i < 0xFFFF; ++i) {
        std::int32_t tag = 0;
        // Reading tag 0 at index i yields the number of the i-th tag. One unreadable entry is
        // skipped without ending the scan.
        if (m_driver.GetLong(0, tag, static_cast<std::uint16_t>(i)) < 0 || tag <= 0) continue;
        std::int32_t info = 0;
        if (m_driver.Send(kMsgGetTwainInfo, tag & 0xFFFF, Ptr(&info)) < 0) continue;
        const auto capability = static_cast<TW_UINT16>(info & 0xFFFF);
        // The low word of the information is the capability number. Standard capabilities are left
        // out, as Answer handles them by name; if two tags name the same capability, the later one
        // wins.
        if (capability >= kFirstCustom) m_customTags[capability] = static_cast<std::uint16_t>(tag);
    }
}

std::uint16_t SourceCaps::TagOf(TW_UINT16 capability) const {
    const auto it = m_customTags.find(capability);
    return it != m_customTags.end() ? it->second : capability;
}

// Fills `choices` from the driver's description of a tag. On false the contents may be half
// filled, so callers use them only after true, which promises three items for a range and at least
// one for a list.
bool SourceCaps::ReadChoices(std::uint16_t tag, bool rational, Choices& choices) {
    choices = {};
    std::int32_t flags = 0;
    if (m_driver.Send(kMsgChoiceFlags, tag, Ptr(&flags)) < 0) return false;
    auto item = [&](std::uint16_t index, std::int32_t& value) {
        if (!rational) return m_driver.Send(kMsgChoiceLong, Param(tag, index), Ptr(&value)) >= 0;
        std::int32_t pair[2] = {};
        if (m_driver.Send(kMsgChoiceRational, Param(tag, index), Ptr(pair)) < 0 || !pair[1])
            return false;
        // Whole-number division drops any fraction: 600/2 gives 300, and 25/2 gives 12. A zero
        // denominator has already been refused above.
        value = pair[0] / pair[1];
        return true;
    };
    if (flags & kChoiceRange) {
        choices.range = true;
        choices.items.resize(3);
        return item(kItemFirst, choices.items[0]) && item(kItemLast, choices.items[1]) &&
               item(kItemStep, choices.items[2]);
    }
    std::uint16_t count = 0;
    if (m_driver.Send(kMsgChoiceCount, tag, Ptr(&count)) < 0) return false;
    for (std::uint16_t i = 0; i < count && choices.items.size() < kMostChoices; ++i) {
        std::int32_t value = 0;
        // One unreadable item rejects the whole list, so positions in `items` stay equal to the
        // driver's own indexes. HalftoneNames relies on that when it asks for texts by position.
        if (!item(i, value)) return false;
        choices.items.push_back(value);
    }
    return !choices.items.empty();
}

// Returns exactly one name per item in the same order, so that a name's position leads back to its
// value in choices.items.
std::vector<std::string> SourceCaps::HalftoneNames(const Choices& choices) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < choices.items.size(); ++i) {
        // The driver writes the whole item text: ask its length first.
        const std::int32_t param = Param(kTagHalftone, static_cast<std::uint16_t>(i));
        std::uint16_t length = 0;
        std::string name;
        if (m_driver.Send(kMsgChoiceTextLength, param, Ptr(&length)) >= 0 && length > 0) {
            // The extra zero bytes keep the text terminated even if the driver writes only
            // `length` characters.
            std::vector<char> text(length + 2u, '\0');
            if (m_driver.Send(kMsgChoiceText, param, Ptr(text.data())) >= 0) name = text.data();
        }
        // An item without text is shown by its number, so 5 becomes "5" and can still be chosen.
        if (name.empty()) name = std::to_string(choices.items[i]);
        // Cut to what a TW_STR32 slot holds. SetHalftone compares against the same cut names, so a
        // long name that the client sends back still matches.
        if (name.size() >= sizeof(TW_STR32)) name.resize(sizeof(TW_STR32) - 1);
        names.push_back(std::move(name));
    }
    return names;
}

// Reads the choices afresh, rebuilds the names and sets the value at the matching position. If the
// driver refuses one match, a later item of the same name is tried; with none left, or with a
// range, the answer is TWCC_BADVALUE.
TW_UINT16 SourceCaps::SetHalftone(const char* name, TW_UINT16& condition) {
    Choices choices;
    if (ReadChoices(kTagHalftone, false, choices) && !choices.range) {
        const auto names = HalftoneNames(choices);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name && m_driver.SetLong(kTagHalftone, choices.items[i]) >= 0)
                return TWRC_SUCCESS;
    }
    condition = TWCC_BADVALUE;
    return TWRC_FAILURE;
}

bool SourceCaps::ReadTag(std::uint16_t tag, std::int32_t& value) {
    if (m_missingTags.count(tag)) return false;
    const std::int32_t result = m_driver.GetLong(tag, value);
    if (result >= 0) return true;
    // Only a missing tag is remembered. Other failures may be temporary, so the next call asks the
    // driver again.
    if (host::IsisHost::Code(result) == kTagNotFound) m_missingTags.insert(tag);
    return false;
}

// Derives the pixel type from two tags: three or more samples mean colour, otherwise 1 bit means
// black and white and other depths mean gray. Set writes the same two tags for ICAP_PIXELTYPE.
std::int32_t SourceCaps::PixelType() {
    std::int32_t samples = 1, bits = 8;
    m_driver.GetLong(kTagSamples, samples);
    m_driver.GetLong(kTagBits, bits);
    if (samples >= 3) return TWPT_RGB;
    return bits == 1 ? TWPT_BW : TWPT_GRAY;
}

TW_UINT16 SourceCaps::Handle(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition) {
    // MSG_GETDEFAULT gets the same answer as MSG_GETCURRENT, since Get offers choices for MSG_GET
    // alone.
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
    // Only the whole part of a FIX32 is used, and it sits in the low word: 300.0 arrives as
    // 0x0000012C and gives 300, while 8.5 gives 8.
    const std::int32_t value = one->ItemType == TWTY_FIX32
                                   ? static_cast<std::int16_t>(one->Item & 0xFFFF)
                                   : ReadItem(*one);
    const bool text = one->ItemType == TWTY_STR32;
    ::GlobalUnlock(capability.hContainer);
    if (!text) return Set(capability, value, condition);
    char name[sizeof(TW_STR32)] = {};
    if (const auto* one = static_cast<const TW_ONEVALUE*>(::GlobalLock(capability.hContainer))) {
        // Copies one byte less than the zeroed array holds, which leaves a terminator for the
        // comparison in SetHalftone.
        std::memcpy(name, &one->Item, sizeof name - 1);
        ::GlobalUnlock(capability.hContainer);
    }
    return capability.Cap == ICAP_HALFTONES ? SetHalftone(name, condition) : TWRC_SUCCESS;
}

// Keeps two failures apart: an empty answer means the capability is unsupported, whereas a
// container with a null handle means the allocation failed.
TW_UINT16 SourceCaps::Get(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition) {
    const std::optional<Container> container = Answer(capability.Cap, msg == MSG_GET);
    if (!container) {
        condition = TWCC_CAPUNSUPPORTED;
        return TWRC_FAILURE;
    }
    capability.hContainer = container->handle;
    capability.ConType = container->type;
    if (container->handle) return TWRC_SUCCESS;
    condition = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
}

std::optional<SourceCaps::Container> SourceCaps::Answer(TW_UINT16 cap, bool list) {
    switch (cap) {
    case ICAP_PIXELTYPE: {
        const std::int32_t current = PixelType();
        return list ? List(TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, current)
                    : One(TWTY_UINT16, current);
    }
    case ICAP_BITDEPTH: {
        std::int32_t samples = 1, bits = 8;
        m_driver.GetLong(kTagSamples, samples);
        m_driver.GetLong(kTagBits, bits);
        // Bits per pixel over all samples: 3 samples of 8 bits give 24.
        return One(TWTY_UINT16, samples * bits);
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        return Resolution(cap == ICAP_XRESOLUTION ? kTagXResolution : kTagYResolution, list);
    case CAP_FEEDERENABLED:
        return list ? List(TWTY_BOOL, {1}, 1) : One(TWTY_BOOL, 1);
    case CAP_DUPLEX:
        return One(TWTY_BOOL, 1);
    case CAP_DUPLEXENABLED: {
        std::int32_t scanType = 0;
        m_driver.GetLong(kTagScanType, scanType);
        return One(TWTY_BOOL, scanType == kScanTypeDuplex ? 1 : 0);
    }
    case ICAP_SUPPORTEDSIZES: {
        std::int32_t size = 0;
        if (m_driver.GetLong(kTagPageSize, size) < 0) return std::nullopt;
        return One(TWTY_UINT16, size);
    }
    case ICAP_COMPRESSION:
        return list ? List(TWTY_UINT16, {TWCP_NONE}, TWCP_NONE) : One(TWTY_UINT16, TWCP_NONE);
    case CAP_JOBCONTROL:
        return TagChoices(kTagJobControl, TWTY_UINT16, list);
    case ICAP_HALFTONES:
        return Halftones(list);
    case ICAP_PHYSICALWIDTH:
        return PhysicalSize(vlmcap::kFeederMaxWidth);
    case ICAP_PHYSICALHEIGHT:
        return PhysicalSize(vlmcap::kFeederMaxLength);
    default:
        break;
    }
    // Tested before the custom range, here and in Set, so that a stored capability numbered 0x8000
    // or above is not sent to the driver.
    if (OnlyStored(cap)) {
        const auto it = m_stored.find(cap);
        if (it == m_stored.end()) return std::nullopt;
        return One(TWTY_INT32, it->second);
    }
    if (cap >= kFirstCustom) return OwnCapability(cap, list);
    return std::nullopt;
}

SourceCaps::Container SourceCaps::One(TW_UINT16 type, std::int32_t value) {
    return {OneValue(type, value), TWON_ONEVALUE};
}

SourceCaps::Container SourceCaps::List(TW_UINT16 type, const std::vector<std::int32_t>& items,
                                       std::int32_t current) {
    return {Enumeration(type, items, PositionOf(items, current)), TWON_ENUMERATION};
}

SourceCaps::Container SourceCaps::Resolution(std::uint16_t tag, bool list) {
    std::int32_t numerator = 0, denominator = 1;
    m_driver.GetRational(tag, numerator, denominator);
    // Whole dots per inch; a zero denominator gives 0 instead of a division fault.
    const std::int32_t dpi = denominator ? numerator / denominator : 0;
    // Both directions offer the choices of the horizontal resolution.
    Choices choices;
    if (!list || !ReadChoices(kTagXResolution, true, choices))
        return One(TWTY_FIX32, Fix32Bits(dpi));
    if (choices.range)
        return {Range(TWTY_FIX32, Fix32Bits(choices.items[0]), Fix32Bits(choices.items[1]),
                      Fix32Bits(choices.items[2]), Fix32Bits(dpi)),
                TWON_RANGE};
    std::vector<std::int32_t> bits;
    for (const std::int32_t value : choices.items) bits.push_back(Fix32Bits(value));
    // The position is sought among the plain dpi values, not the converted bits; both lists have
    // the same order. With 200, 300 and 600 and a current 300, the index is 1.
    return {Enumeration(TWTY_FIX32, bits, PositionOf(choices.items, dpi)), TWON_ENUMERATION};
}

std::optional<SourceCaps::Container> SourceCaps::TagChoices(std::uint16_t tag, TW_UINT16 type,
                                                            bool list) {
    std::int32_t value = 0;
    if (m_driver.GetLong(tag, value) < 0) return std::nullopt;
    Choices choices;
    // A range, or choices that cannot be read, falls through to the single current value.
    if (list && ReadChoices(tag, false, choices) && !choices.range)
        return List(type, choices.items, value);
    return One(type, value);
}

std::optional<SourceCaps::Container> SourceCaps::Halftones(bool list) {
    std::int32_t value = 0;
    if (m_driver.GetLong(kTagHalftone, value) < 0) return std::nullopt;
    Choices choices;
    // The driver's value is sought among the numbers, and its position then marks the matching
    // name. The single answer below gives the number itself.
    if (list && ReadChoices(kTagHalftone, false, choices) && !choices.range)
        return Container{TextEnumeration(HalftoneNames(choices), PositionOf(choices.items, value)),
                         TWON_ENUMERATION};
    return One(TWTY_UINT16, value);
}

std::optional<SourceCaps::Container> SourceCaps::PhysicalSize(TW_UINT16 limit) {
    // The feeder's largest sheet, which the driver gives in millimetres.
    std::int32_t millimetres = 0;
    if (!ReadTag(TagOf(limit), millimetres)) return std::nullopt;
    // 254 millimetres become 10.0 inches, which is 0x0000000A as a FIX32; fractions of an inch are
    // kept.
    return One(TWTY_FIX32, Fix32Bits(millimetres / kMillimetresPerInch));
}

std::optional<SourceCaps::Container> SourceCaps::OwnCapability(TW_UINT16 cap, bool list) {
    const std::uint16_t tag = TagOf(cap);
    std::int32_t value = 0;
    // Goes through ReadTag, so a capability without a tag costs the driver one request, not one
    // per query.
    if (!ReadTag(tag, value)) return std::nullopt;
    Choices choices;
    if (!list || !ReadChoices(tag, false, choices)) return One(TWTY_INT32, value);
    if (choices.range)
        return Container{
            Range(TWTY_INT32, choices.items[0], choices.items[1], choices.items[2], value),
            TWON_RANGE};
    return List(TWTY_INT32, choices.items, value);
}

TW_UINT16 SourceCaps::Set(TW_CAPABILITY& capability, std::int32_t value, TW_UINT16& condition) {
    // Stays 0 in cases that need nothing from the driver; a negative value ends as TWCC_BADVALUE
    // below.
    std::int32_t result = 0;
    switch (capability.Cap) {
    case ICAP_PIXELTYPE:
        // Colour becomes 3 samples of 8 bits, gray 1 of 8, black and white 1 of 1. The depth is
        // written only once the sample count is accepted; if the depth then fails, the new sample
        // count stays.
        result = m_driver.SetLong(kTagSamples, value == TWPT_RGB ? 3 : 1);
        if (result >= 0) result = m_driver.SetLong(kTagBits, value == TWPT_BW ? 1 : 8);
        break;
    case ICAP_BITDEPTH:
        break;  // follows the pixel type
    case ICAP_XRESOLUTION:
        // Sets both directions, so a client that wants a different vertical resolution must set
        // ICAP_YRESOLUTION after this one.
        result = m_driver.SetRational(kTagXResolution, value, 1);
        if (result >= 0) result = m_driver.SetRational(kTagYResolution, value, 1);
        break;
    case ICAP_YRESOLUTION:
        result = m_driver.SetRational(kTagYResolution, value, 1);
        break;
    case CAP_FEEDERENABLED:
        // The feeder cannot be switched off, in keeping with Answer, which offers 1 as the sole
        // choice.
        if (!value) result = -1;
        break;
    case CAP_DUPLEXENABLED:
        result = m_driver.SetLong(kTagScanType, value ? kScanTypeDuplex : kScanTypeFeeder);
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
            // Kept as given, without a range check, and returned by Answer as a TWTY_INT32
            // whatever type the client sent.
            m_stored[capability.Cap] = value;
        } else if (capability.Cap >= kFirstCustom) {
            result = m_driver.SetLong(TagOf(capability.Cap), value);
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
