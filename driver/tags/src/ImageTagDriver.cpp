#include <algorithm>
#include <string>

#include "VlmClassLib/VlmPanel.h"
#include "model/Profile.h"
#include "sdk/ModelTable.h"
#include "model/WindowSelector.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr std::int32_t kSettingsDialogMode = 1;
constexpr std::int32_t kMainDialogKinds[] = {10, 4, 30, 35};

std::int32_t Whole(const sdk::SDKRatC& value) { return value.ToLong(); }

}  // namespace

bool ModelTagDriverI::IsMainDialogOpen() {
    if (Members().m_lDialogMode == kSettingsDialogMode) return true;
    return std::any_of(std::begin(kMainDialogKinds), std::end(kMainDialogKinds),
                       [this](std::int32_t kind) { return IsDialogKindOpen(kind); });
}

bool ModelTagDriverI::IsTwainHost() { return Members().m_bTwainHost; }

std::int32_t ModelTagDriverI::GetTextEnhancedMode() {
    model::DriverMembersC& m = Members();
    m.m_lTextEnhancedMode =
        model::PixProfileC::GetPixProfileInt(sdk::SDKDriverBaseC::GetModuleBaseName().c_str(),
                                             "TextEnhancedMode", m.m_lTextEnhancedMode);
    return m.m_lTextEnhancedMode;
}

bool ModelTagDriverI::CheckDuplexSameSetting() {
    DriverTags& t = ModelTags();
    bool same = true;
    if (t.m_WindowCountFront.GetLong(0) > 1 || t.m_WindowCountBack.GetLong(0) > 1) {
        same = false;
    } else if (t.m_ScanType.GetLong(0) == 4) {
        model::WindowSelector window(TagBase());
        struct Setting {
            std::int32_t mode, compression;
            sdk::SDKRatC x, y;
        } sides[2];
        for (int i = 0; i < 2; ++i) {
            window.Select(i == 0 ? 1 : -1);
            sides[i] = {t.m_ModeEx.GetLong(0), t.m_Compression.GetLong(0),
                        t.m_XResolution.GetRational(0), t.m_YResolution.GetRational(0)};
        }
        same = sides[0].mode == sides[1].mode && sides[0].compression == sides[1].compression &&
               sides[0].x == sides[1].x && sides[0].y == sides[1].y;
    }
    Members().m_bDuplexSameSetting = same;
    return same;
}

const char* ModelTagDriverI::GetModelText(std::int32_t key) {
    sdk::SDKDriverBaseC& base = TagBase();
    return sdk::SDKModelTableC(base.GetModelTable(), base.m_iModel).GetString(key, nullptr);
}

std::vector<HWND> ModelTagDriverI::OpenDialogWindows() { return {}; }

std::int32_t ModelTagDriverI::GetOpenDialogKind(HWND) { return 0; }

// The host program's record asks for dialogs without Close; the dialog start then takes it off
// the system menu as well.
bool ModelTagDriverI::IsDialogCloseBlocked() {
    return Members().m_AppInfo.record.lGammaWindowSwitch != 0;
}

bool ModelTagDriverI::IsMaintenanceRunning() {
    return Members().m_MaintenanceProcess.hProcess != nullptr;
}

std::int32_t ModelTagDriverI::ShowHelpForKind(HWND owner, std::int32_t) {
    vlm::VlmPanelC* panel = Members().m_pVlmPanel;
    const char* path = panel ? panel->GetHelpPath() : nullptr;
    if (!path || !path[0]) return 0;
    ::WinHelpA(owner, path, HELP_FINDER, 0);
    return 0;
}

std::uint32_t ModelTagDriverI::GetModelOptions() { return 0; }

std::int32_t ModelTagDriverI::ShowErrorBox(HWND parent, std::int32_t code, const char* caption,
                                           UINT type) {
    char text[512] = {};
    sdk::SDKGetErrorText(&TagBase(), code, text);
    return ShowBox(parent, text, caption ? caption : "QX-410", type);
}

bool ModelTagDriverI::IsScanLocked(std::int32_t) { return false; }

std::int32_t ModelTagDriverI::ExchangePanelNotify(std::int32_t) { return 1; }

void ModelTagDriverI::RecomputeScanLock() {}

std::pair<std::int32_t, std::int32_t> ModelTagDriverI::GetMaxWindowResolution() {
    DriverTags& t = ModelTags();
    const model::ModelCapabilities& caps = Caps();
    model::WindowSelector window(TagBase());
    std::int32_t x = 0, y = 0;
    for (std::int32_t w = -caps.m_nWindowCountBackMax; w <= caps.m_nWindowCountFrontMax; ++w) {
        window.Select(w);
        x = std::max(x, Whole(t.m_XResolution.GetRational(0)));
        y = std::max(y, Whole(t.m_YResolution.GetRational(0)));
    }
    return {x, y};
}

bool ModelTagDriverI::IsHiSpeedInAnyWindow() {
    DriverTags& t = ModelTags();
    model::WindowSelector window(TagBase());
    const std::int32_t first = Members().m_bDuplexPage ? -t.m_WindowCountBack.GetLong(0) : 1;
    const std::int32_t last = t.m_WindowCountFront.GetLong(0);
    for (std::int32_t w = first; w <= last; ++w) {
        if (w == 0) continue;
        window.Select(w);
        if (t.m_FilterTextEnhancedEx.IsHiSpeedMode()) return true;
    }
    return false;
}

}  // namespace tags
