#include "tags/PanelTags.h"

#include <cstring>

#include "common/Format.h"
#include "model/DriverLog.h"
#include "sdk/Errors.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr int kFirstIconId = 150;
constexpr std::uint32_t kStartKey = 0x10000, kStopKey = 0x20000;
constexpr std::int32_t kHidePanel = 0, kShowPanel = 8;  // the scan panel's show types

bool HasPanelWindow(ModelTagDriverI& driver) { return driver.ScanPanelWindow() != nullptr; }

}  // namespace

// PanelType, PanelMode

template <TagId kId, const auto& kItems, const auto& kTexts>
sdk::SDKChoicePtrC PanelListTagC<kId, kItems, kTexts>::GetChoice() const {
    if (m_Values.empty()) {
        const model::ModelCapabilities& caps = this->Caps();
        bool haveDefault = false;
        if (!caps.m_bPanelNone) {
            for (const OfferedItem& item : kItems) {
                if (!(caps.*item.offered)) continue;
                m_Values.emplace_back(item.value);
                if (item.isDefault && !haveDefault) {
                    m_lDefault = item.value;
                    haveDefault = true;
                }
            }
        }
        if (m_Values.empty()) {
            m_Values.emplace_back(0);
            m_lDefault = 0;
        }
    }
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(std::span<const sdk::SDKLongC>(m_Values), m_lDefault));
}

template <TagId kId, const auto& kItems, const auto& kTexts>
void PanelListTagC<kId, kItems, kTexts>::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = this->GetLong(element);
    sdk::SDKTagLongC::SetLong(element, value);
    if (this->GetLong(element) != old) Apply();
}

template class PanelListTagC<TagId::PanelType, kPanelTypes, kPanelTypeTexts>;
template class PanelListTagC<TagId::PanelMode, kPanelModes, kPanelModeTexts>;

void PanelModeC::SetLong(std::int32_t element, std::int32_t value) {
    PanelListTagC::SetLong(element, value);
    // The panel hears the mode on every set, also when it did not change.
    Model().NotifyPanel(kPanelSettingChanged, GetLong(element));
}

void PanelModeC::Apply() {
    switch (GetLong(0)) {
    case 0:
        Model().ShowScanPanel(kHidePanel, 0);
        break;
    case 2:
        if (HWND panel = Model().ScanPanelWindow(); !panel || !::IsWindowVisible(panel))
            Model().ShowScanPanel(kShowPanel, 0);
        break;
    default:
        break;
    }
}

// prescan

void PrescanModeC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    Model().SendSettingsToPanel(kPanelPreScan, kPanelSettingChanged);
}

void PrescanModeC::RestoreValue() {
    SDKTagLongC::RestoreValue();
    Model().SendSettingsToPanel(kPanelPreScan, kPanelSettingChanged);
}

bool TagPreScanC::IsEnabled() const {
    const model::DriverMembersC& m = Members();
    if ((m.m_bInPageLoaded || Driver().IsScanActive()) && !m.m_bDuplexSameSetting) return false;
    if (Tag(TagId::DetectPageType).GetLong(0) != 0) return false;
    return HasPanelWindow(Model());
}

sdk::SDKChoicePtrC TagPreScanC::GetChoice() const {
    static const sdk::SDKLongC both[] = {0, 1}, one[] = {1}, zero[] = {0};
    switch (Tag(TagId::PrescanMode).GetLong(0)) {
    case 1:
    case 2:
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(both, 0));
    case 3:
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(one, 1));
    default:
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(zero, 0));
    }
}

std::int32_t TagPreScanC::GetLong(std::int32_t) const {
    if (!HasPanelWindow(Model())) return 0;
    switch (Tag(TagId::PrescanMode).GetLong(0)) {
    case 0:
        return 0;
    case 3:
        return 1;
    default:
        return m_bPreScanRequested ? 1 : 0;
    }
}

void TagPreScanC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t mode = Tag(TagId::PrescanMode).GetLong(0);
    if (mode == 0) value = 0;
    if (mode == 3) value = 1;
    const std::int32_t old = GetLong(element);
    if (Driver().UseScanCopy()) {
        // The scan thread turns the request off once its prescan ran: the current values take
        // the set as well (the tag has one value vector), and the scan copy is then taken from
        // them again.
        if (!m_pVersions[0]) throw sdk::PIX_ERR_NOTAG;
        sdk::SDKValueVectorC<sdk::SDKLongC>& current = (*m_pVersions[0])[0];
        if (!current.Has(element)) throw sdk::PIX_ERR_PARAM;
        current[element] = value;
        CopyValues();
        InvalidateCache();
    } else {
        SDKTagLongC::SetLong(element, value);
    }
    m_bPreScanRequested = value != 0;
    if (GetLong(element) != old) SettingChanged(Model(), kPanelPreScan);
}

void TagPreScanC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    m_bPreScanRequested = SDKTagLongC::GetLong(0) != 0;
    if (GetLong(0) != old) SettingChanged(Model(), kPanelPreScan);
}

bool TagPreScanC::IsAvailableOnPanel() const {
    const bool enabled = IsEnabled();
    const std::optional<std::uint32_t> state = Model().PanelState();
    if (!state) return enabled;
    switch (*state & 0xF) {
    case kPanelScanRuns:
    case kPanelAdjusting:
        return false;
    default:
        return enabled;
    }
}

// device texts and keys

std::string ScannerProductInfoC::GetAscii() const {
    if (!Driver().m_bStarted) return "";
    char vendor[32] = {}, product[32] = {}, revision[32] = {};
    Model().GetInquiryStrings(vendor, product, revision);
    return qx::Format("%s %s", vendor, product).substr(0, 63);
}

std::int32_t ScannerButtonC::GetLong(std::int32_t) const {
    model::DriverMembersC& m = Members();
    std::int32_t result = 0;
    try {
        Model().SwapPanelCounter(1);
        if (m.m_bStartKey) {
            result |= 1;
            m.m_bStartKey = false;
        }
        if (m.m_bStopKey) {
            result |= 2;
            m.m_bStopKey = false;
        } else if (m.m_bStopKeyPending) {
            result |= 2;
            m.m_bStopKeyPending = false;
        }
        if (result == 0) {
            const std::uint32_t keys = Model().ReadPanelKeys(0);
            model::WriteDriverLogF("CheckButton return %08x", keys);
            if (keys & kStartKey) result |= 1;
            if (keys & kStopKey) result |= 2;
        }
    } catch (int) {
        // The keys found before the device failed.
    }
    model::WriteDriverLogF("ScannerButtonC::GetLong return %08x", static_cast<unsigned>(result));
    return result;
}

template <TagId kId, int kPixels>
sdk::SDKChoicePtrC DriverIconTagC<kId, kPixels>::GetChoice() const {
    if (!m_hIcon) {  // a module without the icon is asked again next time
        // Without a device the driver shows its first icon.
        const int card = this->Driver().IsNoDevice() ? 0 : this->Model().GetCardNumber();
        const int id = kFirstIconId + card;
        m_hIcon = static_cast<HICON>(::LoadImageA(sdk::g_hModule, MAKEINTRESOURCEA(id), IMAGE_ICON,
                                                  kPixels, kPixels, LR_DEFAULTCOLOR));
    }
    const auto handle = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m_hIcon));
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(std::vector<sdk::SDKLongC>{handle}, handle));
}

template class DriverIconTagC<TagId::DriverIcon16, 16>;
template class DriverIconTagC<TagId::DriverIcon32, 32>;

std::int32_t StartButtonColorC::GetLong(std::int32_t) const {
    try {
        return Model().GetPanelModeState();
    } catch (int) {
        return 0;
    }
}

void StartButtonColorC::SetLong(std::int32_t, std::int32_t value) {
    try {
        Model().SetPanelStateForType(value);
    } catch (int) {
        // The panel keeps its state.
    }
}

}  // namespace tags
