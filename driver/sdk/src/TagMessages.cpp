// The ISIS tag messages: each finds the tag and calls one operation of the tag or of its choice.
// Queries of an unknown id are -4502; sets of one change nothing.

#include <cstring>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

// Serves the host's get, set, default, save and choice requests by tag id, and applies tag values
// that arrive as messages. A typical host request looks the tag up, refuses it if it has no values
// and then delegates to the tag or its choice; value sets are repeated where the tag is also
// indexed by window -1. For messages, ApplyTagMessage picks a handler by type, and the handler
// takes ownership, passes the value down with CallNext when asked, then updates the driver's own
// sticky tag. Id 0 addresses the whole tag list in some requests.
constexpr std::uint16_t kTagColorMap = 320;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagCompression = 259;
constexpr std::uint16_t kTagPhotoMetric = 262;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagScanBitsPerPixel = 5412;

/// The tags whose choices a set of a format tag changes, as the host reads them after the set.
struct Affects {
    std::uint16_t id;
    std::uint16_t count;
    std::uint16_t affected[3];
};
constexpr Affects kAffects[] = {
    {kTagBitsPerSample, 2, {kTagCompression, kTagPhotoMetric}},
    {kTagCompression, 1, {kTagPhotoMetric}},
    {kTagSamplesPerPixel, 3, {kTagBitsPerSample, kTagCompression, kTagPhotoMetric}},
};

const Affects* AffectsOf(std::uint16_t id) {
    for (const Affects& a : kAffects)
        if (a.id == id) return &a;
    return nullptr;
}
// The position in this list is also the slot in m_Counters.values, so the order matters: 1771 goes
// to values[2].
constexpr std::uint16_t kCounterTags[] = {1763, 1770, 1771, 1772};

/// Copies a text that fits whole; otherwise its first `length` - 1 characters. A length below 2
/// gives an empty text, a length of 0 writes nothing.
void BoundedCopy(const std::string& text, std::uint16_t length, char* buffer) {
    // Zero has to leave here, because length - 1 would be -1 and turn into a huge size_t.
    if (length == 0 || !buffer) return;
    // One byte is kept for the terminator: six characters fit whole in a length of 7, while a
    // length of 4 keeps three.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

/// A tag that a message may reach: it must have values by now.
SDKTagBaseC& Usable(SDKTagBaseC& tag) {
    if (!tag.HasValues()) throw PIX_ERR_NOTAG;
    return tag;
}

}  // namespace

/// The Config_1 tag lists the attached devices once the host asks it anything.
static void ListConfigurations(SDKTagBaseC& tag) {
    // Does nothing for other ids, so callers need no check of their own. They call it before they
    // read the text, length or choice, so that the answer reflects the listing.
    if (tag.GetTagID() == kTagConfig1) tag.OnHostQuery();
}

std::int32_t SDKDriverBaseC::TagGetLong(std::uint16_t id, std::uint16_t index) {
    SDK_TRACE(kTraceIsisMsg, "TagGetLong(wTagID=%d, wIndex=%d)\n", id, index);
    // Id 0 turns the call into an enumeration: the index counts only entries that have a nonzero
    // id and values. With ids 258, 259 and 262, of which 259 has no values, index 1 gives 262.
    // TagGetLength(0) uses the same filter, so valid indexes run from 0 to its result minus 1.
    if (id == 0) {
        std::uint16_t n = 0;
        for (const TagEntry& entry : m_Tags) {
            if (entry.id == 0 || !entry.tag->HasValues()) continue;
            if (n++ == index) return entry.id;
        }
        throw PIX_ERR_PARAM;
    }
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    const std::int32_t value = tag.GetLong(index);
    SDK_TRACE(kTraceIsisMsg, "TagGetLong(   %s Return=%ld (0x%08lx)\n", tag.GetName(),
              static_cast<long>(value), static_cast<unsigned long>(value));
    return value;
}

// Missing tags and tags without values give `def` instead of an error, and nothing is traced.
// HandleTagLongMsg relies on this for tags that the driver may lack.
std::int32_t SDKDriverBaseC::TagGetLongNE(std::uint16_t id, std::uint16_t index, std::int32_t def) {
    SDKTagBaseC* tag = FindTagByID(id);
    return tag && tag->HasValues() ? tag->GetLong(index) : def;
}

RATIONAL SDKDriverBaseC::TagGetRational(std::uint16_t id, std::uint16_t index) {
    SDK_TRACE(kTraceIsisMsg, "TagGetRational(wTagID=%d, wIndex=%d)\n", id, index);
    return Usable(GetTagByID(id)).GetRational(index).ToRational();
}

void SDKDriverBaseC::TagGetAscii(std::uint16_t id, std::uint16_t length, char* buffer) {
    SDK_TRACE(kTraceIsisMsg, "TagGetAscii(wTagID=%d, wLength=%d)\n", id, length);
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    BoundedCopy(tag.GetValueString(0, 0), length, buffer);
}

std::int32_t SDKDriverBaseC::TagGetLength(std::uint16_t id) {
    SDK_TRACE(kTraceIsisMsg, "TagGetLength(wTagID=%d)\n", id);
    if (id == 0) {
        std::int32_t n = 0;
        for (const TagEntry& entry : m_Tags) {
            if (entry.id != 0 && entry.tag->HasValues()) ++n;
        }
        return n;
    }
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    // A text's length counts its terminator, so a buffer of this size holds the whole text from
    // TagGetAscii.
    if (tag.GetType() == kTypeAscii)
        return static_cast<std::int32_t>(tag.GetValueString(0, 0).size()) + 1;
    return tag.GetLength();
}

std::int32_t SDKDriverBaseC::TagGetTwainInfo(std::uint16_t id) {
    return Usable(GetTagByID(id)).GetTwainInfo();
}

// Switches the Window tag from 1 to -1 and returns true when `tag` has an index entry on that tag
// with a negative `first`. Any other case leaves the Window tag alone and returns false. After
// true, the caller must call EndWindowMirror, or later accesses would run with window -1.
bool SDKDriverBaseC::BeginWindowMirror(const SDKTagBaseC& tag) {
    SDKTagBaseC* window = WindowTag();
    if (!window || !window->HasValues() || window->GetLong(0) != 1) return false;
    for (const auto& index : tag.IndexList()) {
        if (index.tag == window && index.first < 0) {
            window->SetLong(0, -1);
            return true;
        }
    }
    return false;
}

// Valid only after BeginWindowMirror returned true: that proves that the Window tag exists and
// that its value was 1, so no old value needs keeping.
void SDKDriverBaseC::EndWindowMirror() { WindowTag()->SetLong(0, 1); }

namespace {

/// Stores a host's value, and again for window -1 where it is mirrored; the Window tag goes back
/// to 1 on every way out.
template <typename F>
void WithWindowMirror(SDKDriverBaseC& driver, SDKTagBaseC& tag, F store) {
    // The first store runs under the current window; if it throws, the mirror has not yet touched
    // the Window tag.
    store();
    if (!driver.BeginWindowMirror(tag)) return;
    struct Back {
        SDKDriverBaseC& driver;
        ~Back() { driver.EndWindowMirror(); }
    } back{driver};
    store();
}

}  // namespace

void SDKDriverBaseC::TagSetAscii(std::uint16_t id, const char* text) {
    SDKTagBaseC* tag = FindTagByID(id);
    if (!tag) {
        SDK_TRACE(kTraceIsisMsg, "TagSetAscii(Can't find tag wTagID=0x%0x)\n", id);
        return;
    }
    Usable(*tag);
    ListConfigurations(*tag);
    SDK_TRACE(kTraceIsisMsg, "TagSetAscii(%s wTagID=0x%0x, lpszValue=\"%s\")\n", tag->GetName(), id,
              text ? text : "");
    WithWindowMirror(*this, *tag, [&] { tag->SetValueString(text ? text : "", 0); });
}

void SDKDriverBaseC::TagSetLong(std::uint16_t id, std::uint16_t index, std::int32_t value) {
    SDKTagBaseC* tag = FindTagByID(id);
    if (!tag) {
        SDK_TRACE(kTraceIsisMsg, "TagSetLong(Can't find tag wTagID=0x%0x)\n", id);
        return;
    }
    SDK_TRACE(kTraceIsisMsg, "TagSetLong(%s wTagID=0x%0x, wIndex=%d, lValue=%ld (0x%x))\n",
              tag->GetName(), id, index, static_cast<long>(value), static_cast<unsigned>(value));
    Usable(*tag);
    WithWindowMirror(*this, *tag, [&] { tag->SetLong(index, value); });
}

void SDKDriverBaseC::TagSetRational(std::uint16_t id, std::uint16_t index, std::int32_t numerator,
                                    std::int32_t denominator) {
    SDKTagBaseC* tag = FindTagByID(id);
    if (!tag) {
        SDK_TRACE(kTraceIsisMsg, "TagSetRational(Can't find tag wTagID=0x%0x)\n", id);
        return;
    }
    SDK_TRACE(kTraceIsisMsg, "TagSetRational(%s wTagID=0x%0x, wIndex=%d, %ld/%ld)\n",
              tag->GetName(), id, index, static_cast<long>(numerator),
              static_cast<long>(denominator));
    Usable(*tag);
    const SDKRatC value(numerator, denominator);
    WithWindowMirror(*this, *tag, [&] { tag->SetRational(index, value); });
}

void SDKDriverBaseC::TagSetLength(std::uint16_t id, std::int32_t length) {
    SDKTagBaseC* tag = FindTagByID(id);
    if (!tag) {
        SDK_TRACE(kTraceIsisMsg, "TagSetLength(Can't find tag wTagID=0x%0x)\n", id);
        return;
    }
    Usable(*tag).SetLength(length);
}

std::int32_t SDKDriverBaseC::TagGetLongDefault(std::uint16_t id, std::uint16_t index) {
    return Usable(GetTagByID(id)).GetLongDefault(index);
}

RATIONAL SDKDriverBaseC::TagGetRationalDefault(std::uint16_t id, std::uint16_t index) {
    return Usable(GetTagByID(id)).GetRationalDefault(index).ToRational();
}

namespace {

/// The default text as the host sees it: the display text of the list item that stands for it.
std::string DefaultText(SDKTagBaseC& tag, bool ignoreCase) {
    // The choice's stored default is looked up among the raw item texts, and the first match is
    // turned into its display text by GetChoiceString. With no choice the result is empty; with no
    // list or no match it is the stored default itself.
    SDKChoicePtrC choice = tag.GetChoice();
    if (!choice) return {};
    const std::string def = choice->GetAsciiDefault();
    if (choice->GetFlags() & kChoiceList) {
        for (std::int32_t i = 0; i < choice->GetCount(); ++i) {
            const std::string item = choice->GetAscii(i);
            if (ignoreCase ? EqualNoCase(item.c_str(), def.c_str()) : item == def) {
                return tag.GetChoiceString(i, 0);
            }
        }
    }
    return def;
}

}  // namespace

void SDKDriverBaseC::TagGetAsciiDefault(std::uint16_t id, std::uint16_t length, char* buffer) {
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    BoundedCopy(DefaultText(tag, false), length, buffer);
}

std::int32_t SDKDriverBaseC::TagGetLengthDefault(std::uint16_t id) {
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    if (tag.GetType() != kTypeAscii) return tag.GetLengthDefault();
    return static_cast<std::int32_t>(DefaultText(tag, true).size()) + 1;
}

void SDKDriverBaseC::TagSetDefault(std::uint16_t id) {
    SDK_TRACE(kTraceIsisMsg, "TagSetDefault(wTagID=%d)\n", id);
    if (id == 0) {
        // Lives until the return below, so it spans the whole loop of resets. An error from one
        // tag leaves the loop and the remaining tags are not reset, unlike in OnTagOrAll.
        AllTagsScope bulk(*this);
        for (TagEntry& entry : m_Tags) {
            if (entry.tag->HasValues()) entry.tag->SetDefault();
        }
        return;
    }
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    tag.SetDefault();
}

std::uint16_t SDKDriverBaseC::GetType(std::uint16_t id) {
    return static_cast<std::uint16_t>(Usable(GetTagByID(id)).GetType());
}

namespace {

/// The position and window tags, which the dialogs save and restore around every change: their
/// save-stack lines name no tag.
bool IsNamedInSaveTrace(std::uint16_t id) {
    constexpr std::uint16_t kUnnamed[] = {286, 287, kTagWindow, 1709};
    for (std::uint16_t unnamed : kUnnamed)
        if (id == unnamed) return false;
    return true;
}

/// Runs one of the save-stack operations (traced as `name`) on one tag, or on every tag with
/// values (id 0), where an error of one tag does not stop the others.
template <typename F>
void OnTagOrAll(SDKDriverBaseC& driver, const char* name, std::uint16_t id, F operation) {
    if (id != 0) {
        SDK_TRACE(kTraceIsisMsg, "%s(wTagID=%d)\n", name, id);
        SDKTagBaseC& tag = Usable(driver.GetTagByID(id));
        if (IsNamedInSaveTrace(id)) SDK_TRACE(kTraceIsisMsg, "%s(   %s)\n", name, tag.GetName());
        operation(tag);
        return;
    }
    SDK_TRACE(kTraceIsisMsg, "%s (ALL)\n", name);
    for (auto& entry : driver.Tags()) {
        if (!entry.tag->HasValues()) continue;
        // Only thrown int codes are swallowed here; other exception types still end the loop. The
        // single-tag branch above has no such catch, so its errors reach the caller.
        try {
            operation(*entry.tag);
        } catch (int) {
        }
    }
}

}  // namespace

void SDKDriverBaseC::TagSaveValue(std::uint16_t id) {
    OnTagOrAll(*this, "TagSaveValue", id, [](SDKTagBaseC& tag) { tag.SaveValue(); });
}

void SDKDriverBaseC::TagRestoreValue(std::uint16_t id) {
    OnTagOrAll(*this, "TagRestoreValue", id, [](SDKTagBaseC& tag) { tag.RestoreValue(); });
}

void SDKDriverBaseC::TagFlushValue(std::uint16_t id) {
    OnTagOrAll(*this, "TagFlushValue", id, [](SDKTagBaseC& tag) { tag.FlushValue(); });
}

std::uint16_t SDKDriverBaseC::TagGetAffectCount(std::uint16_t id) {
    const Affects* affects = AffectsOf(id);
    return affects ? affects->count : 0;
}

std::uint16_t SDKDriverBaseC::TagGetAffect(std::uint16_t id, std::uint16_t index) {
    const Affects* affects = AffectsOf(id);
    if (!affects) return 0;
    // For id 258, index 1 gives 262 and index 5 falls back to 259.
    return affects->affected[index < affects->count ? index : 0];  // past the end: the first
}

std::uint16_t SDKDriverBaseC::GetChoiceCount(std::uint16_t id) {
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    SDKChoicePtrC choice = tag.GetChoice();
    // A tag without a choice counts as having no items; GetChoiceLong and GetChoiceRational throw
    // for it instead.
    return choice ? static_cast<std::uint16_t>(choice->GetCount()) : 0;
}

std::int32_t SDKDriverBaseC::GetChoiceFlags(std::uint16_t id) {
    SDKChoicePtrC choice = Usable(GetTagByID(id)).GetChoice();
    const std::int32_t flags = choice ? choice->GetFlags() : 0;
    SDK_TRACE(kTraceIsisMsg, "GetChoiceFlags (   %s Return Flags=0x%08lx)\n",
              GetTagByID(id).GetName(), static_cast<unsigned long>(flags));
    return flags;
}

std::int32_t SDKDriverBaseC::GetChoiceLong(std::uint16_t id, std::uint16_t item) {
    SDKChoicePtrC choice = Usable(GetTagByID(id)).GetChoice();
    if (!choice) throw PIX_ERR_PARAM;
    return choice->GetLong(item);
}

RATIONAL SDKDriverBaseC::GetChoiceRational(std::uint16_t id, std::uint16_t item) {
    SDKChoicePtrC choice = Usable(GetTagByID(id)).GetChoice();
    if (!choice) throw PIX_ERR_PARAM;
    return choice->GetRational(item).ToRational();
}

std::string SDKDriverBaseC::GetChoiceAscii(std::uint16_t id, std::uint16_t item) {
    SDKTagBaseC& tag = Usable(GetTagByID(id));
    ListConfigurations(tag);
    return tag.GetChoiceString(item, 0);
}

// Builds the item's text to measure it, plus one for the terminator, so it fails in the same cases
// as GetChoiceAscii.
std::uint16_t SDKDriverBaseC::GetChoiceAsciiLen(std::uint16_t id, std::uint16_t item) {
    return static_cast<std::uint16_t>(GetChoiceAscii(id, item).size() + 1);
}

// values posted by the scan thread

namespace {

/// The palette that a ColorMap value stands for: all red entries, then green, then blue, each
/// channel one entry per palette index (16 of a 4-bit palette, 256 of an 8-bit one). A 4-bit
/// palette holds the eight colours of 1-bit colour; an 8-bit one the 64 colours of 6-bit colour
/// scanning or the 216 of six levels a channel.
std::vector<std::uint16_t> BuildColorMap(std::int32_t bitsPerSample, std::int32_t scanBits) {
    constexpr std::uint16_t kFull = 65535;
    // Anything but 8 bits, including the 0 that a missing bits-per-sample tag yields, takes the
    // 16-entry layout: 48 values in all, against 768 for 8 bits.
    const int entries = bitsPerSample == 8 ? 256 : 16;
    // The zero fill matters: indexes that no colour is assigned to stay black, such as 8 to 15 of
    // a 4-bit palette.
    std::vector<std::uint16_t> map(static_cast<std::size_t>(3 * entries), 0);
    // Spreads one colour over the three planes: with 16 entries, index 5 lands at 5, 21 and 37.
    const auto set = [&](int i, std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
        map[static_cast<std::size_t>(i)] = red;
        map[static_cast<std::size_t>(entries + i)] = green;
        map[static_cast<std::size_t>(2 * entries + i)] = blue;
    };
    if (bitsPerSample != 8) {
        // The index bits are the colour: 4 is red, 2 green, 1 blue, so index 5 is full red and
        // full blue.
        const auto on = [](int i, int bit) { return (i & bit) ? kFull : std::uint16_t{0}; };
        for (int i = 0; i < 8; ++i) set(i, on(i, 4), on(i, 2), on(i, 1));
        return map;
    }
    if (scanBits == 6) {
        static const std::uint16_t kLevels[] = {0, 21845, 43690, kFull};
        // The index is read as three base-4 digits: 27 is 1, 2, 3, giving 21845, 43690 and 65535.
        for (int i = 0; i < 64; ++i) set(i, kLevels[i / 16], kLevels[(i % 16) / 4], kLevels[i % 4]);
        return map;
    }
    // Steps are 13107 wide, and the product is taken in int, so 5 * 65535 is not cut to 16 bits.
    // Index 100 has the base-6 digits 2, 4, 4 and becomes 26214, 52428, 52428.
    const auto level = [](int x) { return static_cast<std::uint16_t>(x * kFull / 5); };
    for (int i = 0; i < 216; ++i) set(i, level(i / 36), level((i % 36) / 6), level(i % 6));
    return map;
}

}  // namespace

void SDKDriverBaseC::HandleTagLongMsg(SDKMsgTagLongC* message, bool forward) {
    // Owns the message from here, so each exit frees it, throws included; the caller must not
    // touch it afterwards.
    std::unique_ptr<SDKMsgTagLongC> owned(message);
    const std::uint16_t id = message->wTag;
    const std::int32_t value = message->lValue;
    SDK_TRACE(kTraceScanApp, "Got SDK_MSG_TAG_LONG (wTag=%d, lValue=%ld)", id,
              static_cast<long>(value));
    for (int i = 0; i < 4; ++i) {
        if (id == kCounterTags[i]) m_Counters.values[i] = value;
    }
    // The message's own value plays no part in the colours: the palette follows from the two tags
    // read here. This branch ends in its own return, so the sticky update further down is not
    // reached.
    if (id == kTagColorMap) {
        const std::vector<std::uint16_t> map = BuildColorMap(
            TagGetLongNE(kTagBitsPerSample, 0, 0), TagGetLongNE(kTagScanBitsPerPixel, 0, 0));
        const auto count = static_cast<std::int32_t>(map.size());
        auto* shared =
            static_cast<std::uint16_t*>(QdAlloc(static_cast<std::uint32_t>(count * 2), 0));
        if (!shared) throw PIX_ERR_NOMEM;
        std::memcpy(shared, map.data(), map.size() * 2);
        CallNext(PIX_DRV_SET_LENGTH, kTagColorMap, count);
        // The parameter packs the tag id in the low 16 bits and the count above them: 48 values
        // give 0x00300140.
        CallNext(PIX_DRV_SET_COLORMAP, kTagColorMap | (count << 16),
                 static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(shared)));
        // The pointer handed to CallNext is valid only up to here.
        QdFree(shared);
        return;
    }
    // The result is held rather than thrown at once, so that the driver's own tag is updated even
    // when the next driver answers with an error.
    const std::int32_t answer = forward ? CallNext(PIX_DRV_SET_LONG, id, value) : 0;
    SDKTagBaseC* tag = FindTagByID(id);
    if (tag) {
        SDK_TRACE(kTraceScanApp, "In SDK_MSG_TAG_LONG (wTag=%d, Name=%s, Sticky=%d, lValue=%ld)",
                  id, tag->GetName(), tag->IsSticky() ? 1 : 0, static_cast<long>(value));
        // Only a sticky tag with values takes the posted value, at index 0; other tags of the
        // driver stay as they are.
        if (tag->HasValues() && tag->IsSticky()) tag->SetLong(0, value);
    } else {
        SDK_TRACE(
            kTraceScanApp,
            "In SDK_MSG_TAG_LONG (wTag=%d, lValue=%ld).  tag forwards only, not created in driver",
            id, static_cast<long>(value));
    }
    if (answer != 0) throw static_cast<int>(answer);
}

void SDKDriverBaseC::HandleTagRatMsg(SDKMsgTagRatC* message, bool forward) {
    std::unique_ptr<SDKMsgTagRatC> owned(message);
    SDK_TRACE(kTraceScanApp, "Got SDK_MSG_TAG_RAT with wTag=%d, ratValue=%ld/%d", message->wTag,
              static_cast<long>(message->lNumerator), static_cast<int>(message->lDenominator));
    // Lives on the stack, so the address passed to CallNext is good only during that call.
    RATIONAL pair{message->lNumerator, message->lDenominator};
    const std::int32_t answer =
        forward ? CallNext(PIX_DRV_SET_RATIONAL, message->wTag,
                           static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&pair)))
                : 0;
    if (SDKTagBaseC* tag = FindTagByID(message->wTag); tag && tag->HasValues() && tag->IsSticky()) {
        tag->SetRational(0, SDKRatC(message->lNumerator, message->lDenominator));
    }
    if (answer != 0) throw static_cast<int>(answer);
}

void SDKDriverBaseC::HandleTagAsciiMsg(SDKMsgTagAsciiC* message, bool forward) {
    std::unique_ptr<SDKMsgTagAsciiC> owned(message);
    SDK_TRACE(kTraceScanApp, "Got SDK_MSG_TAG_ASCII (wTag=%d, lpszValue=\"%s\")", message->wTag,
              message->lpcValue.c_str());
    const std::int32_t answer =
        forward ? CallNext(PIX_DRV_SET_ASCII, message->wTag,
                           static_cast<std::int32_t>(
                               reinterpret_cast<std::intptr_t>(message->lpcValue.c_str())))
                : 0;
    if (SDKTagBaseC* tag = FindTagByID(message->wTag); tag && tag->HasValues() && tag->IsSticky()) {
        tag->SetAscii(message->lpcValue.c_str());
    }
    if (answer != 0) throw static_cast<int>(answer);
}

// True means that the message was handled and freed; false leaves it untouched and still the
// caller's to free. A handler that throws has freed it too, so an exception must not be followed
// by a delete.
bool SDKDriverBaseC::ApplyTagMessage(SDKMsgC* message, bool forward) {
    switch (message->GetType()) {
    case SDK_MSG_TAG_LONG:
        HandleTagLongMsg(static_cast<SDKMsgTagLongC*>(message), forward);
        return true;
    case SDK_MSG_TAG_RAT:
        HandleTagRatMsg(static_cast<SDKMsgTagRatC*>(message), forward);
        return true;
    case SDK_MSG_TAG_ASCII:
        HandleTagAsciiMsg(static_cast<SDKMsgTagAsciiC*>(message), forward);
        return true;
    default:
        return false;
    }
}

}  // namespace sdk
