#pragma once
// Operation panel tags: the scan panel's variant and when it shows, the prescan, the device's
// product text, the keys of the scanner's panel, the driver's icons, the start button's colour and
// the panel status text.

#include <windows.h>

#include <string>
#include <vector>

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr std::uint16_t kPanelPreScan = 1807;

/// A list that the panel capabilities decide, built once: items with their offer flags, the
/// default the first offered item that has one.
struct OfferedItem {
    std::int32_t value;
    bool model::ModelCapabilities::*offered;
    bool isDefault;
};

/// PanelType and PanelMode: what the model's panel offers, in a list built on first use.
template <TagId kId, const auto& kItems, const auto& kTexts>
class PanelListTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override {
        if (mask != 0) return sdk::SDKTagLongC::GetChoiceString(item, mask);
        return ListItemText(*this, kTexts, this->GetChoice()->GetLong(item));
    }
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override {
        sdk::SDKTagLongC::RestoreValue();
        Apply();
    }
    /// Puts the value into effect; the driver also calls it after a settings file is restored.
    virtual void Apply() {}

private:
    mutable std::vector<sdk::SDKLongC> m_Values;
    mutable std::int32_t m_lDefault = 0;
};

inline constexpr OfferedItem kPanelTypes[] = {
    {1, &model::ModelCapabilities::m_bPanelTypeNormal, true},
    {2, &model::ModelCapabilities::m_bPanelTypeSimple, true}};
inline constexpr LongItem kPanelTypeTexts[] = {{0, "None"}, {1, "Normal"}, {2, "Simple"}};
inline constexpr OfferedItem kPanelModes[] = {
    {0, &model::ModelCapabilities::m_bPanelModeNever, false},
    {1, &model::ModelCapabilities::m_bPanelModeAuto, true},
    {2, &model::ModelCapabilities::m_bPanelModeAlways, true}};
inline constexpr LongItem kPanelModeTexts[] = {{0, "Never show"}, {1, "Auto"}, {2, "Always show"}};

/// PanelType: the variant of the scan panel.
class PanelTypeC : public PanelListTagC<TagId::PanelType, kPanelTypes, kPanelTypeTexts> {
public:
    using PanelListTagC::PanelListTagC;
    void ApplyPanelType() { Apply(); }
};

/// PanelMode: whether the scan panel is never, automatically or always shown.
class PanelModeC : public PanelListTagC<TagId::PanelMode, kPanelModes, kPanelModeTexts> {
public:
    using PanelListTagC::PanelListTagC;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void Apply() override;
    void ApplyPanelMode() { Apply(); }
};

inline constexpr LongItem kPrescanModes[] = {{0, "Off"}, {1, "Auto"}, {2, "Manual"}, {3, "All"}};

/// PrescanMode: whether and how a prescan runs before the batch; every set tells the panel of
/// TagPreScan.
class PrescanModeC : public ListTagC<TagId::PrescanMode, kPrescanModes, 1, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return (Caps().m_dwPanelFlags & 0x4) == 0; }
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
};

/// TagPreScan: the request to prescan the batch, as PrescanMode permits it.
class TagPreScanC : public ModelTagC<sdk::SDKTagLongC, TagId::TagPreScan> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
    /// The panel shows the request only while it waits for the user or its start key.
    bool IsAvailableOnPanel() const;

private:
    bool m_bPreScanRequested = false;
};

/// ScannerProductInfo: vendor and product of the attached device; computed at every read.
class ScannerProductInfoC : public ModelTagC<sdk::SDKTagAsciiC, TagId::ScannerProductInfo> {
public:
    using ModelTagC::ModelTagC;
    std::string GetAscii() const override;
    std::string GetDisabledValue() const override { return ""; }
    /// Any text; the default walk asks no device for it.
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyAsciiC(this, sdk::SDKAsciiC(""), 1));
    }
};

inline constexpr LongItem kScannerButtons[] = {{0}, {1}, {2}, {3}};

/// ScannerButton: the start (1) and stop (2) keys pressed since the last read. Every read reaches
/// the device.
class ScannerButtonC : public ListTagC<TagId::ScannerButton, kScannerButtons, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Caps().m_bHasScannerButtons; }
    std::int32_t GetLong(std::int32_t element) const override;
};

/// DriverIcon16 and DriverIcon32: the driver's icon for the attached device, loaded once.
template <TagId kId, int kPixels>
class DriverIconTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    ~DriverIconTagC() override {
        if (m_hIcon) ::DestroyIcon(m_hIcon);
    }
    sdk::SDKChoicePtrC GetChoice() const override;

private:
    mutable HICON m_hIcon = nullptr;
};

using DriverIcon16C = DriverIconTagC<TagId::DriverIcon16, 16>;
using DriverIcon32C = DriverIconTagC<TagId::DriverIcon32, 32>;

inline constexpr LongItem kStartButtonColors[] = {{1}, {2}};

/// StartButtonColor: 2 while the panel waits for its start key, else 1; a set moves the panel.
class StartButtonColorC : public ListTagC<TagId::StartButtonColor, kStartButtonColors, 1, 0> {
public:
    using ListTagC::ListTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// PanelStatusText: the driver's panel status text, which this driver never fills.
class PanelStatusTextC : public ModelTagC<sdk::SDKTagAsciiC, TagId::PanelStatusText> {
public:
    using ModelTagC::ModelTagC;
    std::string GetAscii() const override { return ""; }
    void SetAscii(const char*) override {}
    std::string GetDisabledValue() const override { return ""; }
};

}  // namespace tags
