/*
 * Supplies the driver-side behaviour the tags rely on: neutral answers for a driver without a
 * device, panel calls that tolerate a missing panel, and writes repeated over the scan windows.
 * Window-indexed tags read and write whichever window the window tag currently selects, so the
 * code here moves that selection, works, and puts it back through a scope guard. Front windows
 * have positive numbers and back windows negative ones. The last functions copy brightness and
 * contrast between the per-side tags and the per-window tags.
 */
#include "tags/TagDriver.h"

#include "VlmClassLib/VlmPanel.h"
#include "common/ScopeGuard.h"
#include "tags/ModelTags.h"

namespace tags {

ModelTagDriverI& ModelOf(sdk::SDKDriverBaseC* driver) {
    // The driver must not be null and must also implement ModelTagDriverI; a reference cast has no
    // null result and throws std::bad_cast instead.
    return dynamic_cast<ModelTagDriverI&>(*driver);
}

bool ModelTagDriverI::HasMultipleWindows() {
    const model::ModelCapabilities& caps = Caps();
    return caps.m_nWindowCountFrontMax > 1 || caps.m_nWindowCountBackMax > 1;
}

std::optional<std::uint32_t> ModelTagDriverI::PanelState() {
    vlm::VlmPanelC* panel = Members().m_pVlmPanel;
    // No panel is reported as nullopt rather than a state of 0, so that PanelAllows can leave the
    // enabled flag alone.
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

sdk::SDKChoicePtrC ModelTagDriverI::GetResolutionChoice() {
    // The qualified call goes straight to the SDK class's list and bypasses any override in the
    // tag's own class.
    return ModelTags().m_XResolution.SDKTagXResolutionC::GetChoice();
}

void ModelTagDriverI::GetMaxPageWidth(sdk::SDKRatC* width) {
    *width = TagBase().m_Caps.m_Geometry.m_MaxWidth;
}

void ModelTagDriverI::GetMaxPageLength(sdk::SDKRatC* length) {
    *length = TagBase().m_Caps.m_Geometry.m_MaxLength;
}

bool ModelTagDriverI::IsPanelPrescan() { return false; }

namespace {

// Swaps 2 and 4 and keeps 3; anything else becomes 1. Applied twice it returns codes 1 to 4
// unchanged, which lets the setter and getter below share it: setting 2 stores 4 and reads back as
// 2.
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

std::int32_t ModelTagDriverI::SetDataOrientationCode(std::int32_t code) {
    const std::int32_t value = OppositeTurn(code);
    ModelTags().m_DataOrientation.SetLongAll(value);
    // Returns the stored, turned value and not the code passed in.
    return value;
}

std::int32_t ModelTagDriverI::GetDataOrientationCode() {
    return OppositeTurn(ModelTags().m_DataOrientation.GetLong(0));
}

std::int32_t ModelTagDriverI::GetDuplexOrientation(std::int32_t code) {
    // Only back pages are turned, and only when DuplexOrientation is 1. The side comes from
    // m_bVlm_Front, which FrontBackC::GetLong refreshes, so it must match the page at hand. Unlike
    // OppositeTurn, other codes pass through unchanged.
    if (Members().m_bVlm_Front || ModelTags().m_DuplexOrientation.GetLong(0) != 1) return code;
    if (code == 2) return 4;
    if (code == 4) return 2;
    return code;
}

bool ModelTagDriverI::IsMoreDialogOpen() {
    constexpr std::int32_t kMoreDialogMode = 2, kMoreDialog = 7, kSecondBasicPage = 34;
    return Members().m_lDialogMode == kMoreDialogMode || IsDialogKindOpen(kMoreDialog) ||
           IsDialogKindOpen(kSecondBasicPage);
}

template <typename F>
void ModelTagDriverI::ForAllWindows(sdk::SDKTagBaseC& tag, std::int32_t mode, F set) {
    sdk::SDKTagBaseC* window = TagBase().WindowTag();
    // One write is enough if there is no window tag, the tag is not kept per window, or the caller
    // has already selected a window; that selection is then respected.
    if (!window || !tag.IsWindowIndexed() || window->GetLong(0) != 0) {
        set();
        return;
    }
    if (mode == 0) set();  // at 0 the tag writes windows 1 and -1 itself
    // Resetting to 0 restores the caller's state, since any other selection has returned above.
    auto back = qx::ScopeExit([window] { window->SetLong(0, 0); });
    const model::ModelCapabilities& caps = Caps();
    // With two back and three front windows, mode 1 covers 1 to 3, mode 2 covers -2 to -1, and
    // mode 0 runs -2 to 3 after its write at window 0. A side with no windows makes its range
    // empty.
    const std::int32_t first = mode == 1 ? 1 : -caps.m_nWindowCountBackMax;
    const std::int32_t last = mode == 2 ? -1 : caps.m_nWindowCountFrontMax;
    for (std::int32_t w = first; w <= last; ++w) {
        if (w == 0) continue;
        window->SetLong(0, w);
        set();
    }
}

void ModelTagDriverI::SetLongCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                             std::int32_t value, std::int32_t mode) {
    ForAllWindows(tag, mode, [&] { tag.SetLongCheck(element, value); });
}

void ModelTagDriverI::SetAsciiCheckAllWindows(sdk::SDKTagBaseC& tag, const char* text,
                                              std::int32_t mode) {
    ForAllWindows(tag, mode, [&] { tag.SetAsciiCheck(text); });
}

void ModelTagDriverI::SetRationalCheckAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                                 sdk::SDKRatC value, std::int32_t mode) {
    ForAllWindows(tag, mode, [&] { tag.SetRationalCheck(element, value); });
}

void ModelTagDriverI::UserSetLongAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                            std::int32_t value, std::int32_t mode) {
    ForAllWindows(tag, mode, [&] { tag.UserSetLong(element, value); });
}

void ModelTagDriverI::UserSetAsciiAllWindows(sdk::SDKTagBaseC& tag, const char* text,
                                             std::int32_t mode) {
    ForAllWindows(tag, mode, [&] { tag.UserSetAscii(text); });
}

void ModelTagDriverI::UserSetRationalAllWindows(sdk::SDKTagBaseC& tag, std::int32_t element,
                                                sdk::SDKRatC value, std::int32_t mode) {
    ForAllWindows(tag, mode, [&] { tag.UserSetRational(element, value); });
}

std::int32_t ModelTagDriverI::GetWindowIndexedTagList(std::vector<sdk::SDKTagBaseC*>* out,
                                                      bool onlyWithId) {
    std::int32_t count = 0;
    for (const auto& entry : TagBase().Tags()) {
        if (onlyWithId && entry.id == 0) continue;
        if (!entry.tag->IsWindowIndexed()) continue;
        // Entries are appended and the vector is not cleared first; with a null vector the call
        // only counts.
        if (out) out->push_back(entry.tag);
        ++count;
    }
    return count;
}

void SettingChanged(ModelTagDriverI& driver, std::uint16_t panelId) {
    driver.ModelTags().m_UserPreference.OnSettingChanged();
    // Panel id 0 means that no panel message is sent; the user preference is notified either way.
    if (panelId != 0) driver.SendSettingsToPanel(panelId, kPanelSettingChanged);
}

// Can only narrow the enabled flag, never switch a disabled tag on. Without a panel the flag
// passes through; while the panel scans or adjusts nothing is allowed, and while it waits for the
// start only Panel::B tags are. Only the low four bits of the state are compared.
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

namespace tags {

std::int32_t ModelTagDriverI::GetPanelModeState() { return 0; }

void ModelTagDriverI::SetPanelStateForType(std::int32_t) {}

std::int32_t ModelTagDriverI::ShowScanPanel(std::int32_t mode, std::int32_t) {
    vlm::VlmPanelC* panel = Members().m_pVlmPanel;
    return panel ? panel->Show(mode) : 0;
}

void ModelTagDriverI::NotifyPanel(std::int32_t code, std::int32_t value) {
    if (vlm::VlmPanelC* panel = Members().m_pVlmPanel)
        panel->NotifyPanel(nullptr, code, value, nullptr);
}

HWND ModelTagDriverI::ScanPanelWindow() {
    constexpr int kPanelWindow = 1;
    vlm::VlmPanelC* panel = Members().m_pVlmPanel;
    return panel ? panel->GetWindowHandle(kPanelWindow) : nullptr;
}

void ModelTagDriverI::GetInquiryStrings(char* vendor, char* product, char* revision) {
    // Each pointer may be null; a buffer that is given needs room for at least the terminator.
    for (char* text : {vendor, product, revision})
        if (text) *text = '\0';
}

std::int32_t ModelTagDriverI::GetCardNumber() { return 0; }

}  // namespace tags

namespace tags {

void ModelTagDriverI::SyncBrightnessSettings() {
    DriverTags& t = ModelTags();
    // All side values are read before the window selection moves, so the loop works from one fixed
    // set. If the back has no settings of its own, it takes the front values.
    const std::int32_t frontManual = t.m_BrightnessManualFront.UserGetLong(0);
    const std::int32_t frontAuto = t.m_BrightnessAutoFront.UserGetLong(0);
    const bool back = t.m_BrightnessBackEnabled.UserGetLong(0) != 0;
    const std::int32_t backManual = back ? t.m_BrightnessManualBack.UserGetLong(0) : frontManual;
    const std::int32_t backAuto = back ? t.m_BrightnessAutoBack.UserGetLong(0) : frontAuto;
    const std::int32_t contrastManual = t.m_ContrastManualUser.UserGetLong(0);
    const std::int32_t contrastAuto = t.m_ContrastAutoUser.UserGetLong(0);
    sdk::SDKTagBaseC& window = t.m_Window;
    const std::int32_t old = window.GetLong(0);
    auto restore = qx::ScopeExit([&] { window.SetLong(0, old); });
    const sdk::SDKChoicePtrC backs = t.m_WindowCountBack.GetChoice();
    const sdk::SDKChoicePtrC fronts = t.m_WindowCountFront.GetChoice();
    // The last item of each list is taken as the largest window count, so both lists need at least
    // one item. Last items of 2 and 3 give windows -2 to 3.
    const std::int32_t first = -backs->GetLong(backs->GetCount() - 1);
    const std::int32_t last = fronts->GetLong(fronts->GetCount() - 1);
    // Only a model whose automatic brightness is its own setting keeps it per window; elsewhere
    // BrightnessAuto carries the text enhancement, which the side views do not hold.
    const bool autoBrightness = Caps().m_bAEAdjustment;
    // Window 0 is included here, unlike in the ForAllWindows loop, and takes the front values
    // because only negative windows count as back.
    for (std::int32_t w = first; w <= last; ++w) {
        window.SetLong(0, w);
        t.m_BrightnessManual.UserSetLong(0, w < 0 ? backManual : frontManual);
        if (autoBrightness) t.m_BrightnessAuto.UserSetLong(0, w < 0 ? backAuto : frontAuto);
        t.m_ContrastManual.UserSetLong(0, contrastManual);
        t.m_ContrastAuto.UserSetLong(0, contrastAuto);
    }
}

void ModelTagDriverI::PullFrontBrightnessContrast() {
    DriverTags& t = ModelTags();
    sdk::SDKTagBaseC& window = t.m_Window;
    const std::int32_t old = window.GetLong(0);
    auto restore = qx::ScopeExit([&] { window.SetLong(0, old); });
    window.SetLong(0, 1);
    const std::int32_t brightness = t.m_BrightnessManual.UserGetLong(0);
    const std::int32_t contrast = t.m_ContrastManual.UserGetLong(0);
    // The selection is put back before the writes so that they happen under the caller's window.
    // The guard alone would do it only after them; it remains for an early exit by exception.
    window.SetLong(0, old);
    t.m_BrightnessManualFront.UserSetLong(0, brightness);
    t.m_ContrastManualUser.UserSetLong(0, contrast);
}

}  // namespace tags
