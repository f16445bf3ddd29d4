/*
 * Implements the choices that describe which values a tag accepts: any value, a list of texts, or
 * a numeric range. The base class answers queries with an error, and each kind overrides those
 * that make sense for it. Ranges compute their items from minimum, maximum and step instead of
 * storing them. Because choices are created and dropped at each question, their small memory
 * blocks are recycled through one module-wide free list guarded by a spin lock.
 */
#include "sdk/Choices.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "common/SpinLock.h"
#include "sdk/Errors.h"
#include "sdk/Tags.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;  // the sanitizer is to see every use of a dropped choice
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested #if because a compiler without __has_feature could not parse
// the call, even behind a defined() check on the same line.
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

/// Freed blocks of choices, handed to the next choice that fits one. Every block is the same
/// size; larger choices come from the heap. At most kMostKept blocks wait, and they go back to
/// the heap when the module ends.
class ChoiceBlocks {
public:
    // Requests up to this size get a whole block, so any kept block fits any of them and Take
    // never has to search.
    static constexpr std::size_t kBlockBytes = 64;
    static constexpr int kMostKept = 32;

    // Setting m_closed under the lock makes Give send later blocks to the heap instead of putting
    // them on a list that has already been emptied.
    ~ChoiceBlocks() {
        qx::SpinLock lock(m_busy);
        m_closed = true;
        while (m_free) {
            // The link lies inside the block itself, so it must be read before the block is freed.
            Block* next = m_free->next;
            ::operator delete(m_free);
            m_free = next;
        }
        m_count = 0;
    }

    void* Take() {
        {
            qx::SpinLock lock(m_busy);
            if (Block* block = m_free) {
                m_free = block->next;
                --m_count;
                return block;
            }
        }
        // Reached only after the inner scope has released the lock, so other threads do not spin
        // while the heap works.
        return ::operator new(kBlockBytes);
    }

    void Give(void* memory) noexcept {
        {
            qx::SpinLock lock(m_busy);
            if (!m_closed && m_count < kMostKept) {
                Block* block = static_cast<Block*>(memory);
                block->next = m_free;
                m_free = block;
                ++m_count;
                return;
            }
        }
        ::operator delete(memory);
    }

private:
    // Laid over the first bytes of a freed block, so the list needs no memory of its own. Whatever
    // the choice kept there is overwritten.
    struct Block {
        Block* next;
    };

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    Block* m_free = nullptr;
    int m_count = 0;
    bool m_closed = false;
};

// Constant initialisation makes the list usable by constructors of other static objects, whatever
// order they run in.
constinit ChoiceBlocks g_choiceBlocks;

}  // namespace

void* SDKChoiceBaseC::operator new(std::size_t size) {
    if (kKeepBlocks && size <= ChoiceBlocks::kBlockBytes) return g_choiceBlocks.Take();
    return ::operator new(size);
}

// The test must match the one in operator new, or a smaller heap block could enter the list. The
// size is that of the complete object only if a choice deleted through a base pointer has a
// virtual destructor.
void SDKChoiceBaseC::operator delete(void* block, std::size_t size) noexcept {
    if (kKeepBlocks && size <= ChoiceBlocks::kBlockBytes) {
        g_choiceBlocks.Give(block);
        return;
    }
    ::operator delete(block);
}

// The defaults for queries a kind of choice does not support: they raise a parameter error instead
// of returning an invented value.
std::string SDKChoiceBaseC::GetAscii(std::int32_t) const { throw PIX_ERR_PARAM; }
std::int32_t SDKChoiceBaseC::GetAsciiLen(std::int32_t) const { throw PIX_ERR_PARAM; }
SDKLongC SDKChoiceBaseC::GetLong(std::int32_t) const { throw PIX_ERR_PARAM; }
SDKRatC SDKChoiceBaseC::GetRational(std::int32_t) const { throw PIX_ERR_PARAM; }
std::string SDKChoiceBaseC::GetAsciiDefault() const { throw PIX_ERR_PARAM; }
SDKLongC SDKChoiceBaseC::GetLongDefault(std::int32_t) const { throw PIX_ERR_PARAM; }
SDKRatC SDKChoiceBaseC::GetRationalDefault(std::int32_t) const { throw PIX_ERR_PARAM; }
std::int32_t SDKChoiceBaseC::FindAscii(const char*, std::int32_t*) const { throw PIX_ERR_PARAM; }

// Turns a named item or its negative alias into a plain index: with 4 items, -1 gives 0 and -2
// gives 3. A list has no step, so asking for one is an error. An empty list rejects everything,
// since its last item would be -1 and its first is not below the count.
std::int32_t ListItemIndex(std::int32_t item, std::int32_t count) {
    if (item == kItemStep || item == -3) throw PIX_ERR_PARAM;
    if (item == kItemFirst || item == -1) item = 0;
    if (item == kItemLast || item == -2) item = count - 1;
    if (item < 0 || item >= count) throw PIX_ERR_PARAM;
    return item;
}

// ---- any value ----

std::string SDKChoiceAnyC::GetAscii(std::int32_t) const {
    // Unlike the base class, this kind traces the call and returns a placeholder, so a caller that
    // asks for an item gets no exception.
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetAscii");
    return "bad";
}
std::int32_t SDKChoiceAnyC::GetAsciiLen(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetAsciiLen");
    return 0;
}
SDKLongC SDKChoiceAnyC::GetLong(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetLong");
    return 0;
}
SDKRatC SDKChoiceAnyC::GetRational(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetRational");
    return {};
}
std::string SDKChoiceAnyC::GetAsciiDefault() const {
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetAsciiDefault");
    return "bad";
}
SDKLongC SDKChoiceAnyC::GetLongDefault(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetLongDefault");
    return 0;
}
SDKRatC SDKChoiceAnyC::GetRationalDefault(std::int32_t) const {
    SDK_TRACE(kTraceDefault, "bad; called SDKChoiceAnyC::GetRationalDefault");
    return {};
}

// The item number is ignored: the answer is the tag's value at the time of the call, not at the
// time the choice was made.
SDKLongC SDKChoiceAnyLongC::GetLong(std::int32_t) const { return m_tag->GetLong(0); }
SDKRatC SDKChoiceAnyRatC::GetRational(std::int32_t) const { return m_tag->GetRational(0); }
std::string SDKChoiceAnyAsciiC::GetAscii(std::int32_t) const { return m_tag->GetAscii(); }
std::int32_t SDKChoiceAnyAsciiC::GetAsciiLen(std::int32_t) const {
    // Counts the terminating null, so the text "A4" gives 3.
    return static_cast<std::int32_t>(m_tag->GetAscii().size()) + 1;
}

// ---- text list ----

std::int32_t SDKChoiceListAsciiC::GetAsciiLen(std::int32_t item) const {
    // Takes plain indexes only; the named items and negative aliases of ListItemIndex are
    // rejected.
    if (item < 0 || item >= GetCount()) throw PIX_ERR_PARAM;
    return static_cast<std::int32_t>(
        std::strlen(m_items[static_cast<std::size_t>(item)].text.ToString()));
}

std::int32_t SDKChoiceListAsciiC::GetLengthDefault() const {
    return static_cast<std::int32_t>(std::strlen(Default().text.ToString())) + 1;
}

bool SDKChoiceListAsciiC::HoldsText(const std::string& text) const {
    for (const SDKAsciiChoiceItemC& item : m_items) {
        if (text == item.text.ToString()) return true;
    }
    return false;
}

// The comparison is exact, including case, and the first match wins; null is looked up as an empty
// text. A miss returns 0 and sets extra to 0, so the caller cannot tell it from an item whose
// value is 0.
std::int32_t SDKChoiceListAsciiC::FindAscii(const char* text, std::int32_t* extra) const {
    for (const SDKAsciiChoiceItemC& item : m_items) {
        if (std::strcmp(item.text.ToString(), text ? text : "") == 0) {
            if (extra) *extra = item.extra;
            return item.value;
        }
    }
    if (extra) *extra = 0;
    return 0;
}

// ---- range ----

std::int32_t SDKChoiceRangeC::GetCount() const {
    // A continuous range is presented as 1200 equal parts, hence 1201 items with both ends.
    // GetRational divides by the same 1200, so the two numbers must change together.
    if (m_step.Numerator() == 0) return 1201;
    const SDKRatC steps = (m_max - m_min) / m_step;
    // From 1 to 8.5 in steps of 1/16 there are 120 steps and so 121 items. The sum is made in 64
    // bits because adding 1 to the largest 32-bit value would overflow.
    const std::int64_t count = std::int64_t{steps.ToLong()} + 1;
    return count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
}

SDKRatC SDKChoiceRangeC::GetRational(std::int32_t item) const {
    if (item == kItemStep || item == -3) return m_step;
    if (item == kItemFirst || item == -1) item = 0;
    if ((item == kItemLast || item == -2) && m_step.Numerator() != 0) {
        // The exact last item, also when the count itself had to saturate.
        const std::int64_t last = ((m_max - m_min) / m_step).ToLong();
        // The last item lies on a step and need not equal the maximum: from 0 to 10 in steps of 3
        // it is 9.
        return m_min + m_step * SDKRatC::FromInt64(last, 1);
    }
    if (item == kItemLast || item == -2) item = GetCount() - 1;
    if (m_step.Numerator() != 0) return m_min + m_step * SDKRatC(item);
    // Item 600 of a continuous range from 0 to 8.5 is 4.25, and item 1200 is the maximum itself.
    return m_min + (m_max - m_min) * SDKRatC(item, 1200);
}

}  // namespace sdk
