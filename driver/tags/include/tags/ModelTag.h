#pragma once
// The shared levels of every model tag.
//
// ModelTagC<Base, Id> is the model class level over a toolkit class or a typed base: it answers
// the identity of the tag's row (identifier, saved, sticky, index tags, TWAIN word) and the panel
// rule, and holds the driver that the tag belongs to. A tag with logic derives a short class from
// it; a tag without is an alias of it.
//
// TagMember<T> is the object that the driver holds: it routes the plain accessors to the validating
// ones (through the window fan-out for the tags so marked), gates the choice by availability, and
// sends the user accessors to T's own plain accessors, so that a tag's logic runs only after the
// availability gate and the window handling.

#include <cstdint>
#include <span>

#include "sdk/Tags.h"
#include "tags/TagDriver.h"
#include "tags/TagRows.h"

namespace tags {

inline constexpr const char* kWindowIndex[] = {"Window"};

/// The panel states that the driver sets.
inline constexpr std::uint32_t kPanelWaitsForUser = 1;
inline constexpr std::uint32_t kPanelScanRuns = 2;
inline constexpr std::uint32_t kPanelWaitsForStart = 4;
inline constexpr std::uint32_t kPanelAdjusting = 8;

/// After a real change of a setting: the selected user preference no longer matches, and the scan
/// panel is told when it shows the setting (`panelId` not 0).
void SettingChanged(ModelTagDriverI& driver, std::uint16_t panelId = 0);

/// The member of a tag of the list.
sdk::SDKTagBaseC& TagAt(ModelTagDriverI& driver, TagId id);

/// The code with which the panel hears of a changed setting.
inline constexpr std::int32_t kPanelSettingChanged = 23;
/// The identifiers under which the panel shows brightness and contrast.
inline constexpr std::uint16_t kPanelBrightness = 1282;
inline constexpr std::uint16_t kPanelContrast = 1281;

/// Whether a tag of the given rule may be used on the operation panel, `enabled` being its
/// availability.
bool PanelAllows(Panel rule, bool enabled, std::optional<std::uint32_t> panelState);

template <typename Base, TagId kId>
class ModelTagC : public Base {
public:
    static constexpr const TagRow& kRow = RowOf(kId);

    explicit ModelTagC(ModelTagDriverI& driver) : Base(driver.TagBase()), m_pModel(&driver) {}

    std::uint16_t GetTagID() const override {
        if constexpr (kRow.id == kIdByClass) {
            return Base::GetTagID();
        } else {
            return static_cast<std::uint16_t>(kRow.id);
        }
    }
    bool IsSaved() const override {
        if constexpr (kRow.saved == Saved::Yes) {
            return true;
        } else if constexpr (kRow.saved == Saved::No) {
            return false;
        } else if constexpr (kRow.saved == Saved::ById) {
            return this->GetTagID() != 0;
        } else {
            return Base::IsSaved();
        }
    }
    bool IsSticky() const override { return kRow.sticky == Stickiness::Sticky; }
    std::int32_t GetTwainInfo() const override {
        if constexpr (kRow.twain != 0) {
            return static_cast<std::int32_t>(kRow.twain);
        } else {
            return Base::GetTwainInfo();
        }
    }
    std::span<const char* const> GetIndexTags() const override {
        const model::ModelCapabilities& caps = m_pModel->Caps();
        bool window = false;
        switch (kRow.index) {
        case Index::None:
            break;
        case Index::Window:
            window = true;
            break;
        case Index::MultiWindow:
            window = m_pModel->HasMultipleWindows();
            break;
        case Index::Brightness:
            window = caps.m_bBrightnessPerSide || m_pModel->HasMultipleWindows();
            break;
        case Index::Contrast:
            window = caps.m_bContrastPerSide || m_pModel->HasMultipleWindows();
            break;
        }
        if (window) return kWindowIndex;
        return {};
    }

    /// The panel offers the tag's item only in the states its rule permits.
    bool IsAvailableOnPanel() const requires(kRow.panel != Panel::None) {
        return PanelAllows(kRow.panel, this->IsEnabled(), m_pModel->PanelState());
    }

protected:
    /// Pops the saved value; when that changes what the tag reads, the setting changed.
    void RestoreWithNotice(std::uint16_t panelId = 0) {
        const std::int32_t old = this->GetLong(0);
        Base::RestoreValue();
        if (this->GetLong(0) != old) SettingChanged(*m_pModel, panelId);
    }

    /// Stores through the typed base; a change of what the tag reads is a changed setting.
    void SetWithNotice(std::int32_t element, std::int32_t value, std::uint16_t panelId = 0) {
        const std::int32_t old = this->GetLong(element);
        Base::SetLong(element, value);
        if (this->GetLong(element) != old) SettingChanged(*m_pModel, panelId);
    }
    sdk::SDKTagBaseC& Tag(TagId id) const { return TagAt(*m_pModel, id); }

    ModelTagDriverI& Model() const { return *m_pModel; }
    DriverTags& ModelTags() const { return m_pModel->ModelTags(); }
    const model::ModelCapabilities& Caps() const { return m_pModel->Caps(); }
    model::DriverMembersC& Members() const { return m_pModel->Members(); }
    sdk::SDKDriverBaseC& Driver() const { return m_pModel->TagBase(); }

private:
    ModelTagDriverI* m_pModel;
};

template <typename T>
class TagMember final : public T {
public:
    explicit TagMember(ModelTagDriverI& driver) : T(driver) {}

    sdk::SDKChoicePtrC GetChoice() const override {
        if (this->m_pDriver->AllTags() || this->IsEnabled()) return T::GetChoice();
        return this->GetDisabledChoice();
    }

    std::int32_t GetLong(std::int32_t element) const override {
        return Self().GetLongCheck(element, false);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        if constexpr (T::kRow.route == Route::Windows) {
            this->Model().SetLongCheckAllWindows(*this, element, value, 0);
        } else {
            this->SetLongCheck(element, value);
        }
    }
    std::string GetAscii() const override { return Self().GetAsciiCheck(false); }
    void SetAscii(const char* text) override {
        if constexpr (T::kRow.route == Route::Windows) {
            this->Model().SetAsciiCheckAllWindows(*this, text, 0);
        } else {
            this->SetAsciiCheck(text);
        }
    }
    sdk::SDKRatC GetRational(std::int32_t element) const override {
        return Self().GetRationalCheck(element, false);
    }
    void SetRational(std::int32_t element, sdk::SDKRatC value) override {
        if constexpr (T::kRow.route == Route::Windows) {
            this->Model().SetRationalCheckAllWindows(*this, element, value, 0);
        } else {
            this->SetRationalCheck(element, value);
        }
    }
    const char* GetName() const override { return T::kRow.name; }

    // The class's own plain accessors, reached only from the validating operations.
    void UserSetLong(std::int32_t element, std::int32_t value) override {
        T::SetLong(element, value);
    }
    std::int32_t UserGetLong(std::int32_t element) const override { return T::GetLong(element); }
    void UserSetAscii(const char* text) override { T::SetAscii(text); }
    std::string UserGetAscii() const override { return T::GetAscii(); }
    void UserSetRational(std::int32_t element, sdk::SDKRatC value) override {
        T::SetRational(element, value);
    }
    sdk::SDKRatC UserGetRational(std::int32_t element) const override {
        return T::GetRational(element);
    }

private:
    TagMember& Self() const { return const_cast<TagMember&>(*this); }
};

}  // namespace tags
