// The push-dialog button: a click runs another template as a modal sub-dialog, between a save and
// a commit or restore of every tag value.

#include <cstdio>
#include <new>

#include "common/Interaction.h"
#include "dialogs/Buttons.h"
#include "dialogs/Engine.h"
#include "dialogs/Text.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr std::uint32_t kFlagKeepValues = 0x20;
constexpr std::uint32_t kFlagModeTwo = 0x2;

class SDKPushDlgC : public SDKCustCtrlC {
public:
    void Refresh() override;
    void ParseText(const char* text) override;
    void OnCommand() override;
    bool QueryCommand() override { return true; }

    void SetUp();

    bool m_bModeTwoOnly = false;
    std::string m_szTemplate;
    bool m_bHasFocus = false;
    bool m_bSecond = false;
    bool m_bHidden = false;

private:
    bool ProfileAllows() const;
    void ShowBoth(bool show, bool enable);
};

void SDKPushDlgC::ParseText(const char* text) {
    m_bModeTwoOnly = false;
    const std::string whole = text ? text : "";
    const std::size_t first = whole.find(',');
    m_szTemplate = whole.substr(0, first);
    if (first == std::string::npos) return;
    const std::size_t second = whole.find(',', first + 1);
    m_pszText2 = whole.substr(first + 1,
                              second == std::string::npos ? std::string::npos : second - first - 1);
    if (second == std::string::npos) return;
    const std::size_t third = whole.find(',', second + 1);
    // "1" sets the flag only when it ends the text; a fourth field keeps it clear.
    if (whole.substr(second + 1) == "1") m_bModeTwoOnly = true;
    if (third != std::string::npos) m_pszTag = whole.substr(third + 1);
}

bool SDKPushDlgC::ProfileAllows() const {
    if (!m_pDriver->m_Dialog.m_bProfileMode) return true;
    if (m_pTag && !m_pTag->IsAdvancedSetting()) return true;
    SDKTagBaseC* gate = m_pDriver->FindTagByName("ProfileUseAdvancedConfig");
    return !gate || gate->GetLong(0) != 0;
}

void SDKPushDlgC::ShowBoth(bool show, bool enable) {
    ShowWindows(show);
    EnableWindows(enable);
}

void SDKPushDlgC::SetUp() {
    SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
    std::string caption;
    if (m_pDriver->m_Dialog.m_bShowTagInfo && m_pTag) {
        caption = TagInfoCaption("tag");
    } else {
        caption = SDKLocalizeText(*m_pDriver, m_pszText2 ? *m_pszText2 : m_szTemplate);
    }
    ::SetWindowTextA(m_hWnd, caption.c_str());
    ::SetWindowTextA(m_hControl, caption.c_str());
    const bool allowed = ProfileAllows();
    if (m_szTemplate.empty()) {
        EnableWindows(false);
    } else if (m_bModeTwoOnly && !(m_pDriver->m_Dialog.m_dwDialogFlags & kFlagModeTwo)) {
        ShowBoth(false, false);
        m_bHidden = true;
    } else {
        ShowBoth(true, allowed);
    }
}

void SDKPushDlgC::Refresh() {
    if (!m_pDriver) return;
    if (m_bHidden) {
        ShowBoth(false, false);
        if (m_pTag) ShowLinkedControls(false);
        return;
    }
    if (!m_pTag) {
        if (!m_szTemplate.empty() &&
            (!m_bModeTwoOnly || (m_pDriver->m_Dialog.m_dwDialogFlags & kFlagModeTwo)))
            ShowBoth(true, ProfileAllows());
        return;
    }
    try {
        if (!m_pTag->IsVisible()) {
            ShowBoth(false, false);
            ShowLinkedControls(false);
            return;
        }
        ShowBoth(true, ProfileAllows() && m_pTag->IsEnabled() && !m_pDriver->IsScanActive() &&
                           !m_pTag->IsWindowLocked());
        ShowLinkedControls(true);
    } catch (int code) {
        ShowError(code);
    }
}

void SDKPushDlgC::OnCommand() {
    SDKDriverBaseC& driver = *m_pDriver;
    SDKDlgParamsC record;
    if (m_szTemplate == "ABOUTDIALOG" && qx::KeyState(VK_SHIFT) < 0 && qx::KeyState(VK_CONTROL) < 0)
        driver.m_Dialog.m_bShowTagInfo = true;
    ::SetFocus(m_hWnd);
    record.m_pDriver = &driver;
    record.m_szTemplate = m_szTemplate;
    const bool keep = (driver.m_Dialog.m_dwDialogFlags & kFlagKeepValues) != 0;
    if (!keep) driver.TagSaveValue(0);
    const HWND savedDialog = driver.m_Dialog.m_hDialogWnd;
    SDKDriverBaseC* savedDriver = SDKCurrentDialogDriver();
    SDKSetCurrentDialogDriver(&driver);
    const std::string numbered = m_szTemplate + "_" + std::to_string(driver.m_iModel);
    INT_PTR result = ::DialogBoxParamA(SDKDialogModule(), numbered.c_str(), m_hControl,
                                       SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    std::string ran = numbered;
    if (result == -1) {
        ran = m_szTemplate;
        result = ::DialogBoxParamA(SDKDialogModule(), m_szTemplate.c_str(), m_hControl,
                                   SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    }
    SDKSetCurrentDialogDriver(savedDriver);
    driver.m_Dialog.m_hDialogWnd = savedDialog;
    if (result == 0) {
        if (!keep) driver.TagFlushValue(0);
        return;
    }
    if (!keep) driver.TagRestoreValue(0);
    if (result == PIX_ERR_CANCEL) {
        driver.CallExitCancel(ran.c_str());
    } else {
        driver.ShowDialogError(nullptr, ::GetLastError());
    }
    driver.UpdateControls(1);
}

LRESULT CALLBACK SDKPushDlgWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* object = static_cast<SDKPushDlgC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKPushDlgC;
            const LRESULT answer = SDKCreatePushButton(window, l, created);
            if (answer < 0) return -1;
            if (created->m_pDriver) created->SetUp();
            return answer;
        }
        case WM_COMMAND:
            if (!object) break;
            if (HIWORD(w) == BN_CLICKED) object->OnCommand();
            if (HIWORD(w) == BN_SETFOCUS) object->m_bHasFocus = true;
            if (HIWORD(w) == BN_KILLFOCUS) object->m_bHasFocus = object->m_bSecond = false;
            break;
        case BM_SETSTATE:
            if (object && w && GetClassNameString(::GetParent(window)) == "SDKDialogPanel")
                object->OnCommand();
            break;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(object ? object->m_pDriver : nullptr, code);
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kPushDlgClass = {"SDKPushDlg", SDKPushDlgWndProc, 6};

LRESULT SDKCreatePushButton(HWND window, LPARAM createStruct, SDKCustCtrlC* object, bool notify) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(createStruct);
    const DWORD style = WS_CHILD | (notify ? BS_NOTIFY : 0) |
                        (static_cast<DWORD>(create->style) & (WS_VISIBLE | WS_GROUP | WS_TABSTOP));
    return SDKCreateControl(window, createStruct, object, "BUTTON", style, false);
}

}  // namespace sdk
