/*
 * Stores the values of driver tags and answers reads and writes of them. A template keeps one
 * value vector per combination of index tag values, in a live set and an optional frozen copy; the
 * base class mostly holds fallbacks that just trace. Initialize has to run first, since it binds
 * the index tags and creates the set that Vector looks into. The Check reads pick the driver's,
 * the disabled or the user's value and fit a user value to the tag's choice. The Window tag is
 * shared state, moved for a moment while a window-indexed tag is handled at Window 0.
 */
#include "sdk/Tags.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "sdk/Errors.h"
#include "sdk/TagRef.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

/// Moves the Window tag to `value` for a scope and back to 0 on every way out.
class WindowAt {
public:
    // With `active` false, or without a Window tag, m_window stays null and the object does
    // nothing, so callers can create it unconditionally.
    WindowAt(const SDKTagBaseC& tag, bool active, std::int32_t value)
        : m_window(active ? tag.GetDriver()->WindowTag() : nullptr) {
        if (m_window) m_window->SetLong(0, value);
    }
    void Move(std::int32_t value) {
        if (m_window) m_window->SetLong(0, value);
    }
    // Window goes back to 0, not to the value it had before, so an active object belongs only
    // where Window was 0 at the start. The callers make sure of that through IsAllWindows.
    ~WindowAt() {
        if (m_window) m_window->SetLong(0, 0);
    }
    WindowAt(const WindowAt&) = delete;
    WindowAt& operator=(const WindowAt&) = delete;

private:
    SDKTagBaseC* m_window;
};

/// Runs a write through windows 1 and -1 when the tag applies to all windows, then passes on the
/// first error.
template <typename F>
void WriteAllWindows(const SDKTagBaseC& tag, F write) {
    WindowAt window(tag, true, 1);
    int firstError = 0;
    // The error code is held back so that Window can be moved on before it is thrown again. A
    // failure in window 1 skips the write for window -1. Exceptions of other types are not caught
    // here, and for them the destructor of `window` resets the tag.
    try {
        write();
    } catch (int code) {
        firstError = code;
    }
    window.Move(-1);
    if (firstError == 0) {
        try {
            write();
        } catch (int code) {
            firstError = code;
        }
    }
    window.Move(0);
    if (firstError != 0) throw firstError;
}

}  // namespace

// SDKTagBaseC

SDKTagBaseC::SDKTagBaseC(SDKTagModelC& driver) : m_pDriver(&driver) { driver.AddTag(this); }

// The fallbacks from here on trace the call and return a fixed value instead of throwing, so using
// an accessor of the wrong kind on a tag leaves a trace line and the caller carries on.
void SDKTagBaseC::Initialize() { SDK_TRACE(kTraceDefault, "bad; called SDKTagC Initialize"); }

std::int32_t SDKTagBaseC::GetType() const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC GetType");
    return kTypeLong;
}

// A tag that is not indexed by Window has one value for all windows, so it counts as locked while
// a single window is selected. This and IsAllWindows need opposite states of m_bWindowIndexed,
// which BindIndexTags sets, so they are never both true.
bool SDKTagBaseC::IsWindowLocked() const {
    SDKTagBaseC* window = m_pDriver->WindowTag();
    return !m_bWindowIndexed && window && window->GetLong(0) != 0;
}

bool SDKTagBaseC::IsAllWindows() const {
    SDKTagBaseC* window = m_pDriver->WindowTag();
    return m_bWindowIndexed && window && window->GetLong(0) == 0;
}

SDKChoicePtrC SDKTagBaseC::GetChoice() const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC::GetChoice");
    return {};
}

SDKChoicePtrC SDKTagBaseC::GetDisabledChoice() const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBAaseC::GetDisabledChoice");
    return {};
}

std::int32_t SDKTagBaseC::GetLong(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC GetLong");
    return 1;
}
void SDKTagBaseC::SetLong(std::int32_t, std::int32_t) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC SetLong");
}
std::int32_t SDKTagBaseC::GetLongCheck(std::int32_t, bool) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC GetLongCheck");
    return 1;
}
void SDKTagBaseC::SetLongCheck(std::int32_t, std::int32_t) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC SetLongCheck");
}
// Only the low 16 bits of the element reach the choice: 0x10002 asks for element 2, and -1 asks
// for 65535.
std::int32_t SDKTagBaseC::GetLongDefault(std::int32_t element) const {
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return 0;
    return choice->GetLongDefault(element & 0xFFFF);
}
std::int32_t SDKTagBaseC::DriverGetLong(std::int32_t) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC::DriverGetLong");
    return 0;
}

std::string SDKTagBaseC::GetAscii() const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC GetAscii");
    return "bad";
}
void SDKTagBaseC::SetAscii(const char*) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBase SetAscii");
}
std::string SDKTagBaseC::GetAsciiCheck(bool) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC GetAsciiCheck");
    return "bad";
}
void SDKTagBaseC::SetAsciiCheck(const char*) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBase SetAsciiCheck");
}

// `length` counts the terminator: with length 4 the default "ABCDE" arrives as "ABC". The buffer
// is made empty first, so a tag without a choice still hands back a valid string. A null buffer or
// a length below 1 writes nothing.
void SDKTagBaseC::GetAsciiDefault(std::int32_t length, char* buffer) const {
    if (length <= 0 || !buffer) return;
    buffer[0] = '\0';
    if (length < 2) return;
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return;
    const std::string text = choice->GetAsciiDefault();
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

SDKRatC SDKTagBaseC::GetRational(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC GetRational");
    return SDKRatC(1);
}
void SDKTagBaseC::SetRational(std::int32_t, SDKRatC) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC SetRational");
}
SDKRatC SDKTagBaseC::GetRationalCheck(std::int32_t, bool) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC GetRational");
    return SDKRatC(1);
}
void SDKTagBaseC::SetRationalCheck(std::int32_t, SDKRatC) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC SetRational");
}
SDKRatC SDKTagBaseC::GetRationalDefault(std::int32_t element) const {
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return {};
    return choice->GetRationalDefault(element & 0xFFFF);
}
void SDKTagBaseC::UserSetRational(std::int32_t, SDKRatC) {
    SDK_TRACE(kTraceDefault, "bad; called SKDTagBase::UserSetRational");
}
SDKRatC SDKTagBaseC::UserGetRational(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC::UserGetRational");
    return {};
}
SDKRatC SDKTagBaseC::DriverGetRational(std::int32_t) {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC::DriverGetRational");
    return {};
}

void SDKTagBaseC::SetDefaultOne() { SDK_TRACE(kTraceDefault, "bad; called SDKTagC SetDefaultOne"); }

// SetDefaultOne touches just the version that the index tags select at that moment, which is why
// it is run through ForEachCombination. An int error ends here as a trace line, so the caller does
// not learn of it.
void SDKTagBaseC::SetDefault() {
    SDKTagModelC::AllTagsScope bulk(*m_pDriver);
    try {
        SDKTagRefC(*this, -1).ForEachCombination([this] { SetDefaultOne(); });
    } catch (int) {
        SDK_TRACE(kTraceDefault, "save failed");
    }
}

std::int32_t SDKTagBaseC::GetLengthDefault() const {
    SDKChoicePtrC choice = GetChoice();
    return choice ? choice->GetLengthDefault() : 1;
}

void SDKTagBaseC::SaveValue() { SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC"); }
void SDKTagBaseC::RestoreValue() { SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC"); }
void SDKTagBaseC::FlushValue() { SDK_TRACE(kTraceDefault, "bad; called SDKTagBaseC"); }

std::int32_t SDKTagBaseC::GetLength() const {
    SDK_TRACE(kTraceDefault, "bad; called SDKTagC GetLength");
    return 1;
}
void SDKTagBaseC::SetLength(std::int32_t) {
    SDK_TRACE(kTraceDefault, "bad: called SDKTagC SetLength");
}

// Turns the current values of the index tags into one position, with the first tag in the list
// varying fastest. With ranges -1..1 (span 3) and 0..1 (span 2), the values 1 and 1 give offsets 2
// and 1, hence 2 * 1 + 1 * 3 = 5, the last of six versions. A tag without index tags gets 0.
std::int32_t SDKTagBaseC::GetVersionIndex() const {
    std::int64_t index = 0;
    std::int64_t scale = 1;
    for (const IndexTag& entry : m_IndexList) {
        const std::int64_t offset = std::int64_t{entry.tag->GetLong(0)} - entry.first;
        // Without this test an index value outside its range could land on the slot of another
        // combination. The offset is taken in 64 bits, so the subtraction cannot overflow.
        if (offset < 0 || offset >= entry.span) throw PIX_ERR_PARAM;
        index += offset * scale;
        scale *= entry.span;
    }
    return static_cast<std::int32_t>(index);
}

std::string SDKTagBaseC::StoredValueText() const { return {}; }
void SDKTagBaseC::StoreValueText(const char*, std::int32_t) {}

// Writes through SetLong rather than SetLongCheck, so a disabled tag is filled too and Window is
// not moved.
void SDKTagBaseC::SetLongAll(std::int32_t value) {
    const std::int32_t n = GetLength();
    for (std::int32_t i = 0; i < n; ++i) SetLong(i, value);
}

void SDKTagBaseC::SetRationalAll(SDKRatC value) {
    const std::int32_t n = GetLength();
    for (std::int32_t i = 0; i < n; ++i) SetRational(i, value);
}

// Rebuilds the index list that GetVersionIndex walks and the number of versions that Initialize
// allocates. The order of GetIndexTags fixes the weight of each tag, so both must see the same
// list. Without index tags m_iIndexMax stays 1, which means a single version.
void SDKTagBaseC::BindIndexTags() {
    m_IndexList.clear();
    m_iIndexMax = 1;
    m_bWindowIndexed = false;
    for (const char* name : GetIndexTags()) {
        SDKTagBaseC& index = m_pDriver->GetTagByName(name);
        SDKChoicePtrC choice = index.GetChoice();
        if (!choice) throw PIX_ERR_PARAM;
        const std::int32_t first = choice->GetLong(kItemFirst);
        const std::int32_t last = choice->GetLong(kItemLast);
        // The span counts each integer from first to last, so values that a choice leaves out in
        // between still take up a version. The 64-bit type keeps the full 32-bit range from
        // overflowing here and in the product checked below.
        const std::int64_t span = std::int64_t{last} - first + 1;
        if (span < 1 || span * m_iIndexMax > kMaxTagLength) throw PIX_ERR_PARAM;
        m_IndexList.push_back({&index, static_cast<std::int32_t>(span), first, choice->GetCount()});
        m_iIndexMax *= static_cast<std::int32_t>(span);
        if ((index.GetTagID() & 0xFFFF) == kTagWindow) m_bWindowIndexed = true;
    }
}

// SDKTagC<T>

template <typename T>
void SDKTagC<T>::Initialize() {
    // A second start begins anew: old sets and saved sets go.
    m_pVersions[0].reset();
    m_pVersions[1].reset();
    m_Saved[0].clear();
    m_Saved[1].clear();
    // Binding comes before the allocation because it computes m_iIndexMax. If it throws, both sets
    // are still null and Vector answers with PIX_ERR_NOTAG.
    BindIndexTags();
    m_pVersions[0] = std::make_unique<ValueSet>(static_cast<std::size_t>(m_iIndexMax));
    SDK_TRACE(kTraceDefault,
              "SDKTagC<T>::Initialize for %s setting m_pVersions(m_iIndexMax=%d)=0x%x", GetName(),
              m_iIndexMax, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_pVersions)));
}

// Copies all versions of set 0 into set 1, so later writes to one do not show in the other. The
// saves of set 1 are dropped because they belong to the copy being replaced, and a restore would
// bring its values back.
template <typename T>
void SDKTagC<T>::CopyValues() {
    if (!m_pVersions[0]) return;  // a tag without values has nothing to freeze
    m_pVersions[1] = std::make_unique<ValueSet>(*m_pVersions[0]);
    m_Saved[1].clear();
}

// Afterwards, access while Selected() is 1 throws PIX_ERR_NOTAG until CopyValues has run again.
template <typename T>
void SDKTagC<T>::FreeCopy() {
    m_pVersions[1].reset();
    m_Saved[1].clear();
}

// Element access comes through here: Selected() picks the set and GetVersionIndex the vector in
// it. The reference is good only until the set is replaced, which Initialize, CopyValues, FreeCopy
// and RestoreValue can do, so it should not be kept across them.
template <typename T>
SDKValueVectorC<T>& SDKTagC<T>::Vector() {
    ValueSet* set = m_pVersions[Selected()].get();
    if (!set) throw PIX_ERR_NOTAG;
    const std::int32_t index = GetVersionIndex();
    if (index < 0 || index >= static_cast<std::int32_t>(set->size())) throw PIX_ERR_PARAM;
    return (*set)[static_cast<std::size_t>(index)];
}

template <typename T>
const SDKValueVectorC<T>& SDKTagC<T>::Vector() const {
    // The cast just lets both forms share one lookup; the result goes out const again.
    return const_cast<SDKTagC<T>*>(this)->Vector();
}

template <typename T>
T& SDKTagC<T>::Element(std::int32_t element) {
    SDKValueVectorC<T>& vector = Vector();
    // The test must come before the indexing, so that an element the vector lacks becomes an error
    // code.
    if (!vector.Has(element)) throw PIX_ERR_PARAM;
    return vector[element];
}

template <typename T>
const T& SDKTagC<T>::Element(std::int32_t element) const {
    return const_cast<SDKTagC<T>*>(this)->Element(element);
}

// Pushes a copy of the whole set, not just the current version. Each set has its own stack, so a
// save and its matching restore or flush need the same Selected().
template <typename T>
void SDKTagC<T>::SaveValue() {
    const int s = Selected();
    if (!m_pVersions[s]) throw PIX_ERR_NOTAG;
    m_Saved[s].push_back(std::make_unique<ValueSet>(*m_pVersions[s]));
}

// Takes back the newest save and uses it up. The cache is invalidated because it may hold a number
// read before the set was swapped. With nothing saved it throws and leaves the values alone.
template <typename T>
void SDKTagC<T>::RestoreValue() {
    const int s = Selected();
    if (m_Saved[s].empty()) throw PIX_ERR_PARAM;
    m_pVersions[s] = std::move(m_Saved[s].back());
    m_Saved[s].pop_back();
    InvalidateCache();
}

// Drops the newest save and keeps the current values. Save 5, change to 7, save, change to 9: a
// flush followed by a restore gives 5, not 7.
template <typename T>
void SDKTagC<T>::FlushValue() {
    const int s = Selected();
    if (m_Saved[s].empty()) throw PIX_ERR_PARAM;
    m_Saved[s].pop_back();
}

// Resizes only the version that the index tags select now; the other versions keep their lengths.
template <typename T>
void SDKTagC<T>::SetLength(std::int32_t length) {
    if (length < 0 || length > kMaxTagLength) throw PIX_ERR_PARAM;
    Vector().Resize(length);
}

// A text tag is addressed as element 0 whatever element the caller names. The other reference
// makers below do the same for text and pass -1 for numbers.
template <typename T>
SDKTagRefC SDKTagC<T>::At(std::int32_t element) {
    if constexpr (std::is_same_v<T, SDKAsciiC>) return SDKTagRefC(*this, 0);
    return SDKTagRefC(*this, element);
}

template <typename T>
SDKTagRefC SDKTagC<T>::AllElements() {
    if constexpr (std::is_same_v<T, SDKAsciiC>) return SDKTagRefC(*this, 0);
    return SDKTagRefC(*this, -1);
}

template <typename T>
SDKTagRefC SDKTagC<T>::operator()(std::int32_t a) {
    if constexpr (std::is_same_v<T, SDKAsciiC>) return SDKTagRefC(*this, 0, {a});
    return SDKTagRefC(*this, -1, {a}, true);
}

template <typename T>
SDKTagRefC SDKTagC<T>::operator()(std::int32_t a, std::int32_t b) {
    if constexpr (std::is_same_v<T, SDKAsciiC>) return SDKTagRefC(*this, 0, {a, b});
    return SDKTagRefC(*this, -1, {a, b}, true);
}

// The template's members are defined in this source file, so other sources can link only to the
// types instantiated here. A new value type needs a line of its own.
template class SDKTagC<SDKLongC>;
template class SDKTagC<SDKRatC>;
template class SDKTagC<SDKAsciiC>;

// SDKTagLongC

SDKChoicePtrC SDKTagLongC::GetChoice() const {
    // Element 0 is read through UserGetLong each time a choice is built, so the choice reflects
    // the value at the time of the call.
    return SDKChoicePtrC(new SDKChoiceAnyLongC(this, UserGetLong(0), 1));
}

SDKChoicePtrC SDKTagLongC::GetDisabledChoice() const {
    return SDKChoicePtrC(new SDKChoiceOneLongC(GetDisabledLong()));
}

// Stores without the enabled test or any fitting to the choice. The cache has to go, or a later
// read on the scan thread could return the old number.
void SDKTagLongC::SetLong(std::int32_t element, std::int32_t value) {
    Element(element) = value;
    InvalidateCache();
}

// The order of the cases matters. The scan thread gets the driver's value as it is, unless
// driverRead is set; next, a disabled tag gives its disabled value, except while AllTags() holds;
// only then is the user's value read and fitted to the choice. The stored value is not changed by
// the fitting.
std::int32_t SDKTagLongC::GetLongCheck(std::int32_t element, bool driverRead) {
    if (m_pDriver->InScanThread() && !driverRead) {
        // One number serves the whole tag: the first read fills it, and later reads return it
        // without looking at the element until m_bCacheValid is cleared.
        if (IsCacheable() && m_bCacheOn) {
            if (!m_bCacheValid) {
                m_lCache = DriverGetLong(element);
                m_bCacheValid = true;
            }
            return m_lCache;
        }
        return DriverGetLong(element);
    }
    if (!m_pDriver->AllTags() && !IsEnabled()) return GetDisabledLong();
    std::int32_t v;
    {
        // At Window 0 a window-indexed tag is read as window 1. The inner braces end the scope
        // early, so Window is back at 0 before GetChoice runs.
        WindowAt window(*this, IsAllWindows(), 1);
        v = UserGetLong(element);
    }
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return v;
    const std::int32_t flags = choice->GetFlags();
    if (flags == kChoiceRange) {
        const std::int64_t min = choice->GetLong(kItemFirst);
        const std::int64_t max = choice->GetLong(kItemLast);
        const std::int64_t step = choice->GetLong(kItemStep);
        if (v <= min) return static_cast<std::int32_t>(min);
        if (v >= max) return static_cast<std::int32_t>(max);
        // A step of 1 needs no rounding, and a step of 0 would divide by zero below.
        if (step == 1 || step == 0) return v;
        // Adding half a step before the division rounds to the nearest step counted from min. With
        // min 50 and step 100, 199 gives (149 + 50) / 100 = 1 and so 150, while 200 gives 2 and so
        // 250: a tie goes up.
        return static_cast<std::int32_t>(((v - min) + step / 2) / step * step + min);
    }
    if (flags != kChoiceList) return v;
    // A value that the list does not hold is replaced by the default for this element.
    for (std::int32_t i = choice->GetCount() - 1; i >= 0; --i) {
        if (choice->GetLong(i) == v) return v;
    }
    return choice->GetLongDefault(element);
}

// On a disabled tag the write is dropped without an error, except while AllTags() holds. The value
// is not compared with the choice here; GetLongCheck does the fitting when it is read.
void SDKTagLongC::SetLongCheck(std::int32_t element, std::int32_t value) {
    if (!m_pDriver->AllTags() && !IsEnabled()) return;
    if (!IsAllWindows()) {
        UserSetLong(element, value);
        return;
    }
    WriteAllWindows(*this, [&] { UserSetLong(element, value); });
}

void SDKTagLongC::SetDefaultOne() {
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return;
    const std::int32_t n = choice->GetLengthDefault();
    // The length comes first because SetLong goes through Element, which throws for an element the
    // vector does not have yet.
    SetLength(n);
    for (std::int32_t i = 0; i < n; ++i) SetLong(i, choice->GetLongDefault(i));
}

std::string SDKTagLongC::StoredValueText() const {
    const SDKValueVectorC<SDKLongC>& values = Vector();
    std::string text;
    for (std::int32_t i = 0; i < values.Count(); ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(static_cast<std::int32_t>(values[i]));
    }
    return text;
}

namespace {

/// Calls `store` with each blank-separated token of `text` and its position, below `count`.
template <typename F>
void ForEachToken(const char* text, std::int32_t count, F store) {
    // Each single blank ends a token, so "7  9" with two blanks yields "7", "" and "9" at
    // positions 0, 1 and 2. A trailing blank adds no token. `text` must not be null.
    std::int32_t position = 0;
    const char* p = text;
    while (*p && position < count) {
        const char* end = std::strchr(p, ' ');
        const std::string token = end ? std::string(p, end) : std::string(p);
        store(position++, token.c_str());
        if (!end) break;
        p = end + 1;
    }
}

}  // namespace

// Never changes the length: surplus tokens are ignored, and elements without a token keep their
// value, so the length must be set beforehand. Tokens that are not numbers become 0. The writes
// bypass SetLong, hence the separate cache invalidation.
void SDKTagLongC::StoreValueText(const char* text, std::int32_t count) {
    SDKValueVectorC<SDKLongC>& values = Vector();
    ForEachToken(text, std::min(count, values.Count()), [&](std::int32_t i, const char* token) {
        values[i] = static_cast<std::int32_t>(std::atol(token));
    });
    InvalidateCache();
}

// SDKTagRatC

SDKChoicePtrC SDKTagRatC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceAnyRatC(this, UserGetRational(0), 1));
}

SDKChoicePtrC SDKTagRatC::GetDisabledChoice() const {
    return SDKChoicePtrC(new SDKChoiceOneRatC(GetDisabledValue()));
}

// Decides in the same order as SDKTagLongC::GetLongCheck, but without a cache: the scan thread
// asks the driver each time.
SDKRatC SDKTagRatC::GetRationalCheck(std::int32_t element, bool driverRead) {
    if (m_pDriver->InScanThread() && !driverRead) return DriverGetRational(element);
    if (!m_pDriver->AllTags() && !IsEnabled()) return GetDisabledRational();
    SDKRatC v;
    {
        WindowAt window(*this, IsAllWindows(), 1);
        v = UserGetRational(element);
    }
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return v;
    const std::int32_t flags = choice->GetFlags();
    if (flags == kChoiceRange) {
        const SDKRatC min = choice->GetRational(kItemFirst);
        const SDKRatC max = choice->GetRational(kItemLast);
        const SDKRatC step = choice->GetRational(kItemStep);
        if (v <= min) return min;
        if (v >= max) return max;
        // Unlike for whole numbers, a step of 1 still has to round here, since 5/2 may lie between
        // two steps.
        if (step.Numerator() == 0) return v;
        // ToLong cuts off the fraction, so the added half step makes this round to the nearest.
        // With min 1, step 1/2 and v 17/10: 7/10 + 1/4 = 19/20, divided by 1/2 is 19/10, cut to 1,
        // which gives 3/2.
        return min + SDKRatC((((v - min) + step * SDKRatC(1, 2)) / step).ToLong()) * step;
    }
    if (flags != kChoiceList) return v;
    for (std::int32_t i = choice->GetCount() - 1; i >= 0; --i) {
        if (choice->GetRational(i) == v) return v;
    }
    return choice->GetRationalDefault(element);
}

void SDKTagRatC::SetRationalCheck(std::int32_t element, SDKRatC value) {
    if (!m_pDriver->AllTags() && !IsEnabled()) return;
    // While AllTags() holds, the value is written once at the current Window instead of once per
    // window.
    if (!IsAllWindows() || m_pDriver->AllTags()) {
        UserSetRational(element, value);
        return;
    }
    WriteAllWindows(*this, [&] { UserSetRational(element, value); });
}

void SDKTagRatC::SetDefaultOne() {
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return;
    const std::int32_t n = choice->GetLengthDefault();
    SetLength(n);
    for (std::int32_t i = 0; i < n; ++i) SetRational(i, choice->GetRationalDefault(i));
}

// Leaves out a denominator of 1, so 3 and 5/2 become "3 5/2", a form that SDKRatC::Parse reads
// back.
std::string SDKTagRatC::StoredValueText() const {
    const SDKValueVectorC<SDKRatC>& values = Vector();
    std::string text;
    for (std::int32_t i = 0; i < values.Count(); ++i) {
        if (i > 0) text += ' ';
        const SDKRatC& v = values[i];
        text += std::to_string(v.Numerator());
        if (v.Denominator() != 1) text += "/" + std::to_string(v.Denominator());
    }
    return text;
}

// Fills existing elements only, as for whole numbers. No cache is invalidated because
// GetRationalCheck keeps none.
void SDKTagRatC::StoreValueText(const char* text, std::int32_t count) {
    SDKValueVectorC<SDKRatC>& values = Vector();
    ForEachToken(text, std::min(count, values.Count()),
                 [&](std::int32_t i, const char* token) { values[i] = SDKRatC::Parse(token); });
}

// SDKTagAsciiC

SDKChoicePtrC SDKTagAsciiC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceAnyAsciiC(this, UserGetAscii().c_str(), 1));
}

SDKChoicePtrC SDKTagAsciiC::GetDisabledChoice() const {
    return SDKChoicePtrC(new SDKChoiceOneAsciiC(GetDisabledAscii()));
}

std::string SDKTagAsciiC::GetAsciiCheck(bool driverRead) {
    if (m_pDriver->InScanThread() && !driverRead) return DriverGetAscii();
    if (!m_pDriver->AllTags() && !IsEnabled()) return GetDisabledAscii();
    std::string text;
    if (IsAllWindows()) {
        WindowAt window(*this, true, 1);
        // The qualified name switches off virtual dispatch, so this class's own GetAscii runs
        // here, not UserGetAscii as in the other branch.
        text = SDKTagAsciiC::GetAscii();
    } else {
        text = UserGetAscii();
    }
    SDKChoicePtrC choice = GetChoice();
    if (!choice || choice->GetFlags() != kChoiceList) return text;
    // A text list is searched in place: its texts are not copied out one by one.
    if (const auto* list = dynamic_cast<const SDKChoiceListAsciiC*>(choice.Get())) {
        if (list->HoldsText(text)) return text;
        return choice->GetAsciiDefault();
    }
    // Handles list choices of other classes, which can be asked only through GetAscii, entry by
    // entry.
    for (std::int32_t i = choice->GetCount() - 1; i >= 0; --i) {
        if (choice->GetAscii(i) == text) return text;
    }
    return choice->GetAsciiDefault();
}

void SDKTagAsciiC::SetAsciiCheck(const char* text) {
    if (!m_pDriver->AllTags() && !IsEnabled()) return;
    if (!IsAllWindows()) {
        UserSetAscii(text);
        return;
    }
    WriteAllWindows(*this, [&] { UserSetAscii(text); });
}

void SDKTagAsciiC::SetDefaultOne() {
    SDKChoicePtrC choice = GetChoice();
    if (!choice) return;
    SetAscii(choice->GetAsciiDefault().c_str());
}

}  // namespace sdk
