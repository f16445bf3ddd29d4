// The value buttons: a check box, a radio button and a push button, each standing for one value of
// its tag (text1, as the tag's value text shows it).

#include "dialogs/ValueButtons.h"

#include <cstdio>

#include "dialogs/Text.h"

namespace sdk {
namespace {

enum class ButtonKind { Check, Radio, Push };

constexpr UINT kCheckCommand = WM_USER + 5;
constexpr DWORD kRadioTemplateBits = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_LEFTTEXT |
                                     BS_LEFT | BS_RIGHT | BS_TOP | BS_BOTTOM | BS_PUSHLIKE |
                                     BS_MULTILINE | BS_FLAT;

class SDKValueButtonC : public SDKCustCtrlC {
public:
    explicit SDKValueButtonC(ButtonKind kind) : m_kind(kind) {}

    void Refresh() override;
    void OnCommand() override;
    bool QueryCommand() override { return m_kind == ButtonKind::Push; }

    void SetCaptions();
    void CheckAtCreation();

private:
    bool IsChecked() const { return ::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetCheck(bool checked);
    /// Only the checked radio of a group is a tab stop.
    void UpdateTabStop();
    void WriteValue(const std::string& text);

    ButtonKind m_kind;
};

void SDKValueButtonC::SetCaptions() {
    SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
    std::string caption;
    if (m_pTag && m_pDriver->m_Dialog.m_bShowTagInfo) {
        char text[300];
        const std::string value = m_pszText1.value_or("");
        if (m_pTag->GetTagID() != 0)
            std::snprintf(text, sizeof text, "Tag#%d  Val=%s", m_pTag->GetTagID(), value.c_str());
        else
            std::snprintf(text, sizeof text, "[%s]  Val=%s", m_pszTag->c_str(), value.c_str());
        caption = text;
    } else {
        caption = Localized(m_pszText2 ? m_pszText2 : m_pszText1);
    }
    ::SetWindowTextA(m_hWnd, caption.c_str());
    ::SetWindowTextA(m_hControl, caption.c_str());
}

void SDKValueButtonC::CheckAtCreation() {
    if (!m_pTag) return;
    if (m_kind != ButtonKind::Radio) {
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        if (!choice || choice->GetCount() < 2) EnableWindows(false);
    }
    if (!Create(Localized(m_pszText1).c_str())) EnableWindows(false);
}

void SDKValueButtonC::SetCheck(bool checked) {
    if (m_kind == ButtonKind::Push) return;
    if (checked == IsChecked()) return;
    const WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
    ::SendMessageA(m_hWnd, BM_SETCHECK, state, 0);
    if (m_kind == ButtonKind::Radio) ::SendMessageA(m_hControl, BM_SETCHECK, state, 0);
}

void SDKValueButtonC::UpdateTabStop() {
    LONG_PTR style = ::GetWindowLongPtrA(m_hControl, GWL_STYLE);
    style = IsChecked() ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    ::SetWindowLongPtrA(m_hControl, GWL_STYLE, style);
}

void SDKValueButtonC::Refresh() {
    if (!m_pTag) return;
    try {
        if (m_kind != ButtonKind::Push) {
            RefreshColors();
            m_pTag->NotifyDialog(Dialog());
        }
        if (!m_pTag->IsVisible()) {
            EnableWindows(false);
            ShowWindows(false);
            ShowLinkedControls(false);
            return;
        }
        SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
        ShowWindows(true);
        const std::string value = Localized(m_pszText1);
        SetCheck(m_pTag->GetValueString(0, m_dwFlags) == value);
        EnableWindows(MayEnable(Create(value.c_str())));
        if (m_kind == ButtonKind::Radio) UpdateTabStop();
        ShowLinkedControls(true);
    } catch (int code) {
        ShowError(code);
    }
}

void SDKValueButtonC::WriteValue(const std::string& text) {
    try {
        m_pTag->SetValueString(text.c_str(), m_dwFlags);
    } catch (int code) {
        ShowError(PackedError(code));
    }
    m_pDriver->UpdateControls(0);
}

void SDKValueButtonC::OnCommand() {
    if (!m_pTag) return;
    SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
    const std::string value = Localized(m_pszText1);
    if (m_kind != ButtonKind::Check) {
        ::SetFocus(m_hWnd);
        WriteValue(value);
        return;
    }
    if (IsChecked()) {
        // Unchecking writes the first other value of the choice; a tag that has no other keeps it.
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        const std::int32_t count = choice ? choice->GetCount() : 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string other = m_pTag->GetChoiceString(i, m_dwFlags);
            if (other == value) continue;
            m_pTag->SetValueString(other.c_str(), m_dwFlags);
            m_pDriver->UpdateControls(0);
            return;
        }
        return;
    }
    m_pTag->SetValueString(value.c_str(), m_dwFlags);
    m_pDriver->UpdateControls(0);
}

class SDKCheckBoxC : public SDKValueButtonC {
public:
    SDKCheckBoxC() : SDKValueButtonC(ButtonKind::Check) {}
};

class SDKRadioC : public SDKValueButtonC {
public:
    SDKRadioC() : SDKValueButtonC(ButtonKind::Radio) {}
};

class SDKPushButtonC : public SDKValueButtonC {
public:
    SDKPushButtonC() : SDKValueButtonC(ButtonKind::Push) {}
};

SDKValueButtonC* NewButton(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::Check:
        return new (std::nothrow) SDKCheckBoxC;
    case ButtonKind::Radio:
        return new (std::nothrow) SDKRadioC;
    case ButtonKind::Push:
        return new (std::nothrow) SDKPushButtonC;
    }
    return nullptr;
}

LRESULT CreateButton(HWND window, LPARAM l, ButtonKind kind) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    const DWORD style = static_cast<DWORD>(create->style);
    DWORD childStyle = 0;
    switch (kind) {
    case ButtonKind::Check:
        childStyle = style | WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX;
        break;
    case ButtonKind::Radio:
        childStyle = (style & kRadioTemplateBits) | WS_CHILD | BS_AUTORADIOBUTTON;
        break;
    case ButtonKind::Push:
        childStyle = WS_CHILD | (style & (WS_VISIBLE | WS_GROUP | WS_TABSTOP)) | BS_PUSHBUTTON;
        break;
    }
    SDKValueButtonC* object = NewButton(kind);
    const LRESULT answer =
        SDKCreateControl(window, l, object, "BUTTON", childStyle, kind != ButtonKind::Push);
    if (answer < 0) return -1;
    try {
        if (object->m_pDriver) object->SetCaptions();
        object->CheckAtCreation();
    } catch (int code) {
        object->ShowError(code);
    }
    return 0;
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM w, LPARAM l, ButtonKind kind) {
    if (message == WM_CREATE) return CreateButton(window, l, kind);
    auto* object = static_cast<SDKValueButtonC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_COMMAND:
            if (!object || !object->IsBound()) return -1;
            if (HIWORD(w) == BN_CLICKED) object->OnCommand();
            if (kind == ButtonKind::Radio) return 0;
            break;
        case kCheckCommand:
            if (kind != ButtonKind::Check) break;
            if (!object || !object->IsBound()) return -1;
            object->OnCommand();
            return 1;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            if (kind == ButtonKind::Push || !object) break;
            { return object->PaintColors(reinterpret_cast<HDC>(w)); }
        default:
            break;
        }
    } catch (int code) {
        object->ShowError(code);
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

LRESULT CALLBACK SDKCheckBoxWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return ButtonProc(window, message, w, l, ButtonKind::Check);
}
LRESULT CALLBACK SDKRadioWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return ButtonProc(window, message, w, l, ButtonKind::Radio);
}
LRESULT CALLBACK SDKPushButtonWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return ButtonProc(window, message, w, l, ButtonKind::Push);
}

}  // namespace

const SDKControlClass kCheckBoxClass = {"SDKCheckBox", SDKCheckBoxWndProc, 5};
const SDKControlClass kRadioClass = {"SDKRadio", SDKRadioWndProc, 5};
const SDKControlClass kPushButtonClass = {"SDKPushButton", SDKPushButtonWndProc, 6};

}  // namespace sdk
