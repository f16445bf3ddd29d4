#pragma once
// Tags whose choice is a constant: a list of long values with their item texts, or a range. The
// constants are template arguments, so a plain tag is one line.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tags/ModelTag.h"

namespace tags {

/// One item of a constant list: its value and its text (none: the value's number).
struct LongItem {
    std::int32_t value;
    const char* text = nullptr;
};

inline constexpr LongItem kOffOn[] = {{0}, {1}};
inline constexpr LongItem kOnlyZero[] = {{0}};

/// The text of a list item, or "unknown" (localised) for a value the list does not hold; an item
/// without a text shows its number.
std::string ListItemText(const sdk::SDKTagBaseC& tag, std::span<const LongItem> items,
                         std::int32_t value);

/// A list of long values. `kDisabled` is the value read while the tag is unavailable.
template <TagId kId, const auto& kItems, std::int32_t kDefault, std::int32_t kDisabled = 0,
          typename Base = sdk::SDKTagLongC>
class ListTagC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;

    sdk::SDKChoicePtrC GetChoice() const override {
        static const std::vector<sdk::SDKLongC> values = [] {
            std::vector<sdk::SDKLongC> v;
            for (const LongItem& item : kItems) v.emplace_back(item.value);
            return v;
        }();
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceListLongC(std::span<const sdk::SDKLongC>(values), kDefault));
    }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override {
        if (mask != 0) return Base::GetChoiceString(item, mask);
        return ListItemText(*this, kItems, this->GetChoice()->GetLong(item));
    }
    std::int32_t GetDisabledValue() const override { return kDisabled; }
};

/// A list that the model offers while its capability byte `kOffered` is set; a tag saved by its
/// class is saved exactly then.
template <TagId kId, const auto& kItems, bool model::ModelCapabilities::*kOffered,
          std::int32_t kDefault = 0, std::int32_t kDisabled = 0>
class OfferedListTagC : public ListTagC<kId, kItems, kDefault, kDisabled> {
public:
    using ListTagC<kId, kItems, kDefault, kDisabled>::ListTagC;
    bool IsEnabled() const override { return this->Caps().*kOffered; }
    bool IsSaved() const override {
        if constexpr (RowOf(kId).saved == Saved::ByClass) {
            return this->Caps().*kOffered;
        } else {
            return ListTagC<kId, kItems, kDefault, kDisabled>::IsSaved();
        }
    }
};

/// The same with the default and the value while not offered taken from the model's values.
template <TagId kId, const auto& kItems, bool model::ModelCapabilities::*kOffered,
          std::int32_t model::ModelCapabilities::*kDefault,
          std::int32_t model::ModelCapabilities::*kDisabled>
class OfferedModelListTagC : public OfferedListTagC<kId, kItems, kOffered> {
public:
    using OfferedListTagC<kId, kItems, kOffered>::OfferedListTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        static const std::vector<sdk::SDKLongC> values = [] {
            std::vector<sdk::SDKLongC> v;
            for (const LongItem& item : kItems) v.emplace_back(item.value);
            return v;
        }();
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(
            std::span<const sdk::SDKLongC>(values), this->Caps().*kDefault));
    }
    std::int32_t GetDisabledValue() const override { return this->Caps().*kDisabled; }
};

/// A tag that is saved only where the model's capability values say so.
template <typename T, bool (*kSaved)(const model::ModelCapabilities&)>
class SavedWhenC : public T {
public:
    using T::T;
    bool IsSaved() const override { return kSaved(this->Caps()); }
};

/// A range of long values.
template <TagId kId, std::int32_t kMin, std::int32_t kMax, std::int32_t kStep,
          std::int32_t kDefault, std::int32_t kDisabled = 0, typename Base = sdk::SDKTagLongC>
class RangeTagC : public ModelTagC<Base, kId> {
public:
    using ModelTagC<Base, kId>::ModelTagC;

    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(kMin, kMax, kStep, kDefault));
    }
    std::int32_t GetDisabledValue() const override { return kDisabled; }
};

/// A view of another tag that stores nothing: its availability, choice and value are the viewed
/// tag's, and a set goes to the viewed tag through its member. `kMask` keeps a bit field of the
/// value in both directions. While unavailable it reads 0.
template <TagId kId, TagId kViewed, std::int32_t kMask = -1>
class TagViewC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return Viewed().IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override { return Viewed().GetChoice(); }
    std::int32_t GetLong(std::int32_t element) const override {
        return Viewed().GetLong(element) & kMask;
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        Viewed().SetLong(element, value & kMask);
    }
    std::int32_t GetDisabledValue() const override { return 0; }

protected:
    sdk::SDKTagBaseC& Viewed() const { return this->Tag(kViewed); }
};

}  // namespace tags
