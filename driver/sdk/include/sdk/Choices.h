#pragma once
// Choice objects: what values a tag accepts and its default. A tag makes a new one for every use
// and hands it over in an SDKChoicePtrC. Queries of an item outside a list, of a kind that the
// choice does not hold, or of a range's step on a list throw PIX_ERR_PARAM.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdk/Values.h"

namespace sdk {

class SDKTagBaseC;

/// Kind flags that GetFlags answers.
inline constexpr std::int32_t kChoiceAny = 0x80000;
inline constexpr std::int32_t kChoiceList = 0x40000;  // also one value
inline constexpr std::int32_t kChoiceRange = 0x20000;

/// Special item numbers, each also accepted in its 32-bit form (-1, -2, -3).
inline constexpr std::int32_t kItemFirst = 0xFFFF;
inline constexpr std::int32_t kItemLast = 0xFFFE;
inline constexpr std::int32_t kItemStep = 0xFFFD;

class SDKChoiceBaseC {
public:
    virtual ~SDKChoiceBaseC() = default;
    /// A choice is made and dropped around nearly every validated tag read: small ones take their
    /// memory from a few freed blocks kept for the next one, not from the heap each time. Safe on
    /// any thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    virtual std::int32_t GetCount() const = 0;
    virtual std::int32_t GetFlags() const = 0;
    virtual std::string GetAscii(std::int32_t item) const;
    virtual std::int32_t GetAsciiLen(std::int32_t item) const;
    virtual SDKLongC GetLong(std::int32_t item) const;
    virtual SDKRatC GetRational(std::int32_t item) const;
    virtual std::string GetAsciiDefault() const;
    virtual SDKLongC GetLongDefault(std::int32_t element) const;
    virtual SDKRatC GetRationalDefault(std::int32_t element) const;
    /// Number of default values; a text's length + 1.
    virtual std::int32_t GetLengthDefault() const { return 1; }
    /// The value of the first item whose text equals `text`, and its extra; 0 and 0 when none.
    virtual std::int32_t FindAscii(const char* text, std::int32_t* extra) const;
};

/// Owns one choice, or none.
class SDKChoicePtrC {
public:
    SDKChoicePtrC() = default;
    explicit SDKChoicePtrC(SDKChoiceBaseC* choice) : m_choice(choice) {}
    SDKChoicePtrC(std::unique_ptr<SDKChoiceBaseC> choice)
        : m_choice(std::move(choice)) {}  // NOLINT
    SDKChoiceBaseC* operator->() const { return m_choice.get(); }
    SDKChoiceBaseC& operator*() const { return *m_choice; }
    SDKChoiceBaseC* Get() const { return m_choice.get(); }
    explicit operator bool() const { return m_choice != nullptr; }

private:
    std::unique_ptr<SDKChoiceBaseC> m_choice;
};

/// Maps the first, last and plain item numbers of a list of `count` items; -4501 for the step and
/// for a number outside the list.
std::int32_t ListItemIndex(std::int32_t item, std::int32_t count);

// ---- any value: every value goes; item queries read the tag's current value ----

class SDKChoiceAnyC : public SDKChoiceBaseC {
public:
    SDKChoiceAnyC(const SDKTagBaseC* tag, std::int32_t defaultLength)
        : m_tag(tag), m_defaultLength(defaultLength) {}
    std::int32_t GetCount() const override { return 1; }
    std::int32_t GetFlags() const override { return kChoiceAny; }
    std::string GetAscii(std::int32_t item) const override;
    std::int32_t GetAsciiLen(std::int32_t item) const override;
    SDKLongC GetLong(std::int32_t item) const override;
    SDKRatC GetRational(std::int32_t item) const override;
    std::string GetAsciiDefault() const override;
    SDKLongC GetLongDefault(std::int32_t element) const override;
    SDKRatC GetRationalDefault(std::int32_t element) const override;
    std::int32_t GetLengthDefault() const override { return m_defaultLength; }

protected:
    const SDKTagBaseC* m_tag;
    std::int32_t m_defaultLength;
};

class SDKChoiceAnyLongC : public SDKChoiceAnyC {
public:
    SDKChoiceAnyLongC(const SDKTagBaseC* tag, SDKLongC def, std::int32_t defaultLength = 1)
        : SDKChoiceAnyC(tag, defaultLength), m_default(def) {}
    SDKLongC GetLong(std::int32_t item) const override;
    SDKLongC GetLongDefault(std::int32_t) const override { return m_default; }

private:
    SDKLongC m_default;
};

class SDKChoiceAnyRatC : public SDKChoiceAnyC {
public:
    SDKChoiceAnyRatC(const SDKTagBaseC* tag, SDKRatC def, std::int32_t defaultLength = 1)
        : SDKChoiceAnyC(tag, defaultLength), m_default(def) {}
    SDKRatC GetRational(std::int32_t item) const override;
    SDKRatC GetRationalDefault(std::int32_t) const override { return m_default; }

private:
    SDKRatC m_default;
};

class SDKChoiceAnyAsciiC : public SDKChoiceAnyC {
public:
    SDKChoiceAnyAsciiC(const SDKTagBaseC* tag, SDKAsciiC def, std::int32_t defaultLength = 1)
        : SDKChoiceAnyC(tag, defaultLength), m_default(std::move(def)) {}
    std::string GetAscii(std::int32_t item) const override;
    std::int32_t GetAsciiLen(std::int32_t item) const override;
    std::string GetAsciiDefault() const override { return m_default.ToString(); }

private:
    SDKAsciiC m_default;
};

// ---- lists: the items are borrowed (constant tables of a tag class), owned (computed lists) or
// shared (a list that a tag or a driver start replaces now and then) ----

/// One item of a text list: its text, its value and one more number.
struct SDKAsciiChoiceItemC {
    SDKAsciiChoiceItemC() = default;
    SDKAsciiChoiceItemC(const char* text, std::int32_t value = 0, std::int32_t extra = 0)  // NOLINT
        : text(text), value(value), extra(extra) {}
    SDKAsciiC text;
    std::int32_t value = 0;
    std::int32_t extra = 0;
};

/// A list as its choices share it: never changed in place. Its holder (a tag, or the driver's
/// capabilities at a start) makes a new one when the list changes, and a choice made before keeps
/// the items it was made with.
template <typename T>
using SDKSharedItemsC = std::shared_ptr<const std::vector<T>>;

/// A new shared list that holds `items`.
template <typename T>
SDKSharedItemsC<T> ShareItems(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

template <typename T>
class SDKChoiceListC : public SDKChoiceBaseC {
public:
    /// Borrows `items`, which must outlive the choice: a constant table, never a list that can be
    /// replaced while a choice is held.
    SDKChoiceListC(std::span<const T> items) : m_items(items) {}  // NOLINT
    /// Owns the items.
    SDKChoiceListC(std::vector<T> items) : m_owned(std::move(items)), m_items(m_owned) {}  // NOLINT
    /// Shares the items; none is an empty list.
    SDKChoiceListC(SDKSharedItemsC<T> items)  // NOLINT
        : m_shared(std::move(items)) {
        if (m_shared) m_items = *m_shared;
    }
    std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_items.size()); }
    std::int32_t GetFlags() const override { return kChoiceList; }

protected:
    const T& Item(std::int32_t item) const {
        return m_items[static_cast<std::size_t>(ListItemIndex(item, GetCount()))];
    }
    std::vector<T> m_owned;
    SDKSharedItemsC<T> m_shared;
    std::span<const T> m_items;
};

class SDKChoiceListLongC : public SDKChoiceListC<SDKLongC> {
public:
    SDKChoiceListLongC(std::span<const SDKLongC> items, SDKLongC def)
        : SDKChoiceListC(items), m_default(def) {}
    SDKChoiceListLongC(std::vector<SDKLongC> items, SDKLongC def)
        : SDKChoiceListC(std::move(items)), m_default(def) {}
    SDKChoiceListLongC(SDKSharedItemsC<SDKLongC> items, SDKLongC def)
        : SDKChoiceListC(std::move(items)), m_default(def) {}
    SDKLongC GetLong(std::int32_t item) const override { return Item(item); }
    SDKLongC GetLongDefault(std::int32_t) const override { return m_default; }

private:
    SDKLongC m_default;
};

class SDKChoiceListRatC : public SDKChoiceListC<SDKRatC> {
public:
    SDKChoiceListRatC(std::span<const SDKRatC> items, SDKRatC def)
        : SDKChoiceListC(items), m_default(def) {}
    SDKChoiceListRatC(std::vector<SDKRatC> items, SDKRatC def)
        : SDKChoiceListC(std::move(items)), m_default(def) {}
    SDKRatC GetRational(std::int32_t item) const override { return Item(item); }
    SDKRatC GetRationalDefault(std::int32_t) const override { return m_default; }

private:
    SDKRatC m_default;
};

class SDKChoiceListAsciiC final : public SDKChoiceListC<SDKAsciiChoiceItemC> {
public:
    SDKChoiceListAsciiC(std::span<const SDKAsciiChoiceItemC> items, SDKAsciiChoiceItemC def)
        : SDKChoiceListC(items), m_default(std::move(def)) {}
    SDKChoiceListAsciiC(std::vector<SDKAsciiChoiceItemC> items, SDKAsciiChoiceItemC def)
        : SDKChoiceListC(std::move(items)), m_default(std::move(def)) {}
    /// Shares the items; the default is the item at `defaultItem`, which must be one of them.
    SDKChoiceListAsciiC(SDKSharedItemsC<SDKAsciiChoiceItemC> items, std::size_t defaultItem)
        : SDKChoiceListC(std::move(items)), m_pDefault(&m_items[defaultItem]) {}
    std::string GetAscii(std::int32_t item) const override { return Item(item).text.ToString(); }
    std::int32_t GetAsciiLen(std::int32_t item) const override;
    std::string GetAsciiDefault() const override { return Default().text.ToString(); }
    std::int32_t GetLengthDefault() const override;
    std::int32_t FindAscii(const char* text, std::int32_t* extra) const override;
    /// Whether an item's text is `text` exactly: GetAscii compared, without a copy of each text.
    bool HoldsText(const std::string& text) const;

private:
    const SDKAsciiChoiceItemC& Default() const { return m_pDefault ? *m_pDefault : m_default; }

    SDKAsciiChoiceItemC m_default;
    const SDKAsciiChoiceItemC* m_pDefault = nullptr;  // one of the shared items, or m_default
};

// ---- a range with a step; a step of 0 stands for 1201 evenly spread items ----

class SDKChoiceRangeC : public SDKChoiceBaseC {
public:
    SDKChoiceRangeC(SDKRatC minimum, SDKRatC maximum, SDKRatC step, SDKRatC def,
                    std::int32_t defaultLength = 1)
        : m_min(minimum),
          m_max(maximum),
          m_step(step),
          m_default(def),
          m_defaultLength(defaultLength) {}
    /// Saturates at INT32_MAX for spans that do not fit.
    std::int32_t GetCount() const override;
    std::int32_t GetFlags() const override { return kChoiceRange; }
    SDKLongC GetLong(std::int32_t item) const override { return GetRational(item).ToLong(); }
    SDKRatC GetRational(std::int32_t item) const override;
    SDKLongC GetLongDefault(std::int32_t) const override { return m_default.ToLong(); }
    SDKRatC GetRationalDefault(std::int32_t) const override { return m_default; }
    std::int32_t GetLengthDefault() const override { return m_defaultLength; }

private:
    SDKRatC m_min, m_max, m_step, m_default;
    std::int32_t m_defaultLength;
};

// ---- exactly one value ----

class SDKChoiceOneBaseC : public SDKChoiceBaseC {
public:
    std::int32_t GetCount() const override { return 1; }
    std::int32_t GetFlags() const override { return kChoiceList; }
};

class SDKChoiceOneLongC : public SDKChoiceOneBaseC {
public:
    explicit SDKChoiceOneLongC(SDKLongC value) : m_value(value) {}
    SDKLongC GetLong(std::int32_t) const override { return m_value; }
    SDKLongC GetLongDefault(std::int32_t) const override { return m_value; }

private:
    SDKLongC m_value;
};

class SDKChoiceOneRatC : public SDKChoiceOneBaseC {
public:
    explicit SDKChoiceOneRatC(SDKRatC value) : m_value(value) {}
    SDKRatC GetRational(std::int32_t) const override { return m_value; }
    SDKRatC GetRationalDefault(std::int32_t) const override { return m_value; }

private:
    SDKRatC m_value;
};

class SDKChoiceOneAsciiC : public SDKChoiceOneBaseC {
public:
    /// Keeps its own copy: the text a tag hands over may be a temporary.
    explicit SDKChoiceOneAsciiC(std::string text) : m_text(std::move(text)) {}
    std::string GetAscii(std::int32_t) const override { return m_text; }
    std::string GetAsciiDefault() const override { return m_text; }
    std::int32_t GetLengthDefault() const override {
        return static_cast<std::int32_t>(m_text.size()) + 1;
    }

private:
    std::string m_text;
};

}  // namespace sdk
