#include "tags/TagDriver.h"

#include "VlmClassLib/VlmPanel.h"
#include "common/ScopeGuard.h"
#include "tags/ModelTags.h"

namespace tags {

bool ModelTagDriverI::HasMultipleWindows() {
    const model::ModelCapabilities& caps = Caps();
    return caps.m_nWindowCountFrontMax > 1 || caps.m_nWindowCountBackMax > 1;
}

std::optional<std::uint32_t> ModelTagDriverI::PanelState() {
    vlm::VlmPanelC* panel = Members().m_pVlmPanel;
    if (!panel) return std::nullopt;
    return static_cast<std::uint32_t>(panel->GetPanelState(0));
}

bool ModelTagDriverI::IsDialogKindOpen(std::int32_t) { return false; }

bool ModelTagDriverI::IsModelDriver() { return false; }

// A driver without a scanner of its own has no panel, scan mode or paper to tell; the model
// driver carries the device steps.
void ModelTagDriverI::SetNotSeparateFeed(std::int32_t) {}

void ModelTagDriverI::SendManualFeedMode(std::int32_t) {}

void ModelTagDriverI::ObjectPosition(std::int32_t) {}

sdk::SDKRatC ModelTagDriverI::GetMaxPageWidth() { return TagBase().m_Caps.m_Geometry.m_MaxWidth; }

sdk::SDKRatC ModelTagDriverI::GetMaxPageLength() { return TagBase().m_Caps.m_Geometry.m_MaxLength; }

bool ModelTagDriverI::IsPanelPrescan() { return false; }

namespace {

std::int32_t OppositeTurn(std::int32_t code) {
    switch (code) {
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 2;
    default:
        return 1;
    }
}

}  // namespace

std::int32_t ModelTagDriverI::GetOrientationCode(std::int32_t code) {
    const std::int32_t value = OppositeTurn(code);
    ModelTags().m_DataOrientation.SetLongAll(value);
    return value;
}

std::int32_t ModelTagDriverI::GetDataOrientationCode() {
    return OppositeTurn(ModelTags().m_DataOrientation.GetLong(0));
}

bool ModelTagDriverI::IsMoreDialogOpen() {
    constexpr std::int32_t kMoreDialogMode = 2, kMoreDialog = 7, kSecondBasicPage = 34;
    return Members().m_lDialogMode == kMoreDialogMode || IsDialogKindOpen(kMoreDialog) ||
           IsDialogKindOpen(kSecondBasicPage);
}

template <typename F>
void ModelTagDriverI::ForAllWindows(sdk::SDKTagBaseC& tag, F set) {
    sdk::SDKTagBaseC* window = TagBase().WindowTag();
    if (!window || !tag.IsWindowIndexed() || window->GetLong(0) != 0) {
        set();
        return;
    }
    set();  // at 0 the tag writes windows 1 and -1 itself
    auto back = qx::ScopeExit([window] { window->SetLong(0, 0); });
    const model::ModelCapabilities& caps = Caps();
    for (std::int32_t w = -caps.m_nWindowCountBackMax; w <= caps.m_nWindowCountFrontMax; ++w) {
        if (w == 0) continue;
        window->SetLong(0, w);
        set();
    }
}

void ModelTagDriverI::SetLongCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                             std::int32_t value, std::int32_t) {
    ForAllWindows(tag, [&] { tag.SetLongCheck(element, value); });
}

void ModelTagDriverI::SetAsciiCheckAllWindows(sdk::SDKTagBaseC& tag, const char* text,
                                              std::int32_t) {
    ForAllWindows(tag, [&] { tag.SetAsciiCheck(text); });
}

void ModelTagDriverI::SetRationalCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                                 sdk::SDKRatC value, std::int32_t) {
    ForAllWindows(tag, [&] { tag.SetRationalCheck(element, value); });
}

void SettingChanged(ModelTagDriverI& driver, std::uint16_t panelId) {
    driver.ModelTags().m_UserPreference.ClearSelection();
    if (panelId != 0) driver.SendSettingsToPanel(panelId, kPanelSettingChanged);
}

bool PanelAllows(Panel rule, bool enabled, std::optional<std::uint32_t> panelState) {
    if (!panelState) return enabled;
    switch (*panelState & 0xF) {
    case kPanelScanRuns:
    case kPanelAdjusting:
        return false;
    case kPanelWaitsForStart:
        return rule == Panel::B && enabled;
    default:
        return enabled;
    }
}

}  // namespace tags
