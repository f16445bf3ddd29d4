// The combo box and the list box: one value of the tag picked from the tag's choice.

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "dialogs/Lists.h"
#include "dialogs/Text.h"
#include "sdk/Choices.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr int kDroppedHeight = 150;
constexpr int kListTextRead = 99;

bool g_edited = false;  // an edit changed a combo box's text since it got the focus
bool g_comboResizing = false;

bool IsIntegerType(std::int32_t type) { return type == 1 || type == 3 || type == 4; }

/// The list controls' shared part: the filters, the item texts and the references.
class SDKListCtrlBaseC : public SDKCustCtrlC {
public:
    SDKListCtrlBaseC() { m_crBack = ::GetSysColor(COLOR_WINDOW); }

    /// The value behind the tag-information bracket of a picked text.
    std::string Picked(const std::string& text) const {
        if (!m_pDriver->m_Dialog.m_bShowTagInfo) return text;
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return text;
        std::size_t from = close + 1;
        if (from < text.size() && text[from] == ' ') ++from;
        return text.substr(from);
    }
    bool IsListed(const SDKChoiceBaseC& choice, std::int32_t item, std::int32_t count) const {
        if (item == 0 || item == count - 1) return true;
        if (m_nWindow == -1 && m_nIndex == -1) return true;
        const std::int32_t type = m_pTag->GetType();
        if (type == kTypeAscii) return true;
        std::int64_t value = 0;
        if (IsIntegerType(type))
            value = choice.GetLong(item);
        else if (type == kTypeRational)
            value = choice.GetRational(item).ToLong();
        else
            return false;
        if (m_nWindow != -1 && value != 0 && m_nWindow % value == 0) return true;
        if (m_nIndex != -1 && m_nIndex != 0 && value % m_nIndex == 0) return true;
        return false;
    }
    /// Rebuilds the list with `reset`/`add` and answers the index of the value's item, or -1.
    int Fill(UINT reset, UINT add, UINT find) {
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        ::SendMessageA(m_hWnd, reset, 0, 0);
        const std::int32_t count = choice ? choice->GetCount() : 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!IsListed(*choice, i, count)) continue;
            const std::string text = WithTagInfo(m_pTag->GetChoiceString(i, m_dwFlags));
            ::SendMessageA(m_hWnd, add, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        const std::string value = WithTagInfo(m_pTag->GetValueString(0, m_dwFlags));
        return static_cast<int>(::SendMessageA(m_hWnd, find, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(value.c_str())));
    }
    /// Compares the choice's first and last values with the references; answers whether they
    /// changed and keeps the new ones.
    bool ReferencesChanged(const SDKChoiceBaseC& choice) {
        const std::int32_t type = m_pTag->GetType();
        const std::int32_t count = choice.GetCount();
        if (count <= 0) return false;
        std::int32_t first = 0, last = 0;
        if (IsIntegerType(type)) {
            first = choice.GetLong(0);
            last = choice.GetLong(count - 1);
        } else if (type == kTypeRational) {
            first = choice.GetRational(0).ToLong();
            last = choice.GetRational(count - 1).ToLong();
        } else {
            return false;
        }
        const bool changed = first != m_lFirst || last != m_lLast;
        m_lFirst = first;
        m_lLast = last;
        return changed;
    }
    virtual void FillList() = 0;
    /// Fills a new list and shows the value in the tag's own language; an invisible tag hides
    /// the control.
    void ShowCreated() {
        FillList();
        SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
        ShowCreatedText(WithTagInfo(m_pTag->GetValueString(0, m_dwFlags)));
    }
    /// The text of a list item, read with the list's own length and text messages.
    std::string ItemText(int item, UINT lengthMessage, UINT textMessage) const {
        const int length =
            static_cast<int>(::SendMessageA(m_hWnd, lengthMessage, static_cast<WPARAM>(item), 0));
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        ::SendMessageA(m_hWnd, textMessage, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    bool m_bUpdate = true;
    std::int32_t m_lFirst = -1;
    std::int32_t m_lLast = -1;
};

// ---- the combo box ----

class SDKComboBoxC : public SDKListCtrlBaseC {
public:
    void Refresh() override;
    void FillList() override;

    bool m_bDropList = true;
};

void SDKComboBoxC::FillList() {
    if (!m_pTag) return;
    try {
        const int found = Fill(CB_RESETCONTENT, CB_ADDSTRING, CB_FINDSTRINGEXACT);
        if (found >= 0) {
            ::SendMessageA(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        } else {
            const std::string value = m_pTag->GetValueString(0, m_dwFlags);
            ::SetWindowTextA(m_hWnd, value.c_str());
        }
    } catch (int code) {
        ShowError(code);
    }
}

void SDKComboBoxC::Refresh() {
    if (!m_bUpdate || !m_pTag) return;
    bool shown = true;
    try {
        m_pTag->NotifyDialog(Dialog());
        if (!m_pTag->IsVisible()) {
            if (::IsWindowVisible(m_hWnd) || m_bRefresh) {
                EnableWindows(false);
                ShowWindows(false);
            }
            ShowLinkedControls(false);
            m_bRefresh = false;
            return;
        }
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        const std::int32_t count = choice ? choice->GetCount() : 0;
        const int listed = static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
        HWND focus = ::GetFocus();
        bool refill = false;
        if (!::IsWindowVisible(m_hWnd)) {
            ShowWindows(true);
            if (listed != count) refill = true;
        }
        if (!m_pDriver->m_Dialog.m_bUpdatingControls &&
            (focus == m_hWnd || (focus && ::IsChild(m_hWnd, focus))))
            return;  // the user is typing here
        if ((::IsWindowEnabled(m_hWnd) != 0) != m_pTag->IsEnabled()) refill = true;
        if (choice && ReferencesChanged(*choice)) refill = true;
        const std::string value = WithTagInfo(m_pTag->GetValueString(0, m_dwFlags));
        int found =
            static_cast<int>(::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(value.c_str())));
        const int current = static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0));
        if (found < 0 || refill) {
            const bool keepTyped =
                GetWindowTextString(m_hWnd, 255) == value && !refill &&
                static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)) == count;
            if (!keepTyped) {
                FillList();
                found = static_cast<int>(::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT,
                                                        static_cast<WPARAM>(-1),
                                                        reinterpret_cast<LPARAM>(value.c_str())));
            }
        } else if (found != current) {
            ::SendMessageA(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        }
        bool enable = MayEnable(true);
        if (enable && m_bDropList && m_pszText1 && !m_pszText1->empty() &&
            (*m_pszText1)[0] == '1' && ::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0) < 2)
            enable = false;
        EnableWindows(enable);
        if (found >= 0) ::SendMessageA(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    } catch (int code) {
        ShowError(code);
    }
    ShowLinkedControls(shown);
    m_bRefresh = false;
}

void FitControlToChild(HWND window, HWND child) {
    RECT rect = {};
    ::GetWindowRect(child, &rect);
    ::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnComboCommand(SDKComboBoxC& combo, HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (HIWORD(w)) {
    case CBN_SETFOCUS:
        g_edited = false;
        break;
    case CBN_EDITCHANGE:
        g_edited = true;
        break;
    case CBN_KILLFOCUS:
        if (g_edited && (combo.m_nWindow != -1 || combo.m_nIndex != -1)) {
            const std::string text = GetWindowTextString(combo.m_hWnd, 1023);
            combo.m_pTag->SetValueString(text.c_str(), 0);
            combo.m_bUpdate = true;
            combo.m_pDriver->UpdateControls(0);
        }
        break;
    case CBN_DROPDOWN:
        combo.FillList();
        combo.m_bUpdate = false;
        return 0;
    case CBN_CLOSEUP:
    case CBN_SELENDOK: {
        combo.m_bUpdate = true;
        const int selected = static_cast<int>(::SendMessageA(combo.m_hWnd, CB_GETCURSEL, 0, 0));
        if (selected >= 0) {
            const std::string text = combo.ItemText(selected, CB_GETLBTEXTLEN, CB_GETLBTEXT);
            // A refused value is shown by the window procedure; the refresh then puts the
            // tag's real value back on display.
            try {
                combo.m_pTag->SetValueString(combo.Picked(text).c_str(), combo.m_dwFlags);
            } catch (...) {
                combo.m_pDriver->UpdateControls(0);
                throw;
            }
        }
        combo.m_pDriver->UpdateControls(0);
        return 0;
    }
    default:
        break;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

/// Fits the host to the combo box, first giving the box `width` and its dropped height; the
/// resizes that this causes come back as messages and are let pass.
void FitComboBox(HWND host, HWND box, std::optional<int> width) {
    if (g_comboResizing) return;
    g_comboResizing = true;
    if (width)
        ::SetWindowPos(box, nullptr, 0, 0, *width, kDroppedHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    FitControlToChild(host, box);
    g_comboResizing = false;
}

LRESULT CreateComboBox(HWND window, LPARAM l) {
    auto* created = new (std::nothrow) SDKComboBoxC;
    if (!created) return -1;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    const std::string text = create->lpszName ? create->lpszName : "";
    // A text with a window prefix gets a box that takes typing; any other a drop list.
    created->m_bDropList = text.find('%') == std::string::npos;
    const DWORD style = static_cast<DWORD>(create->style) | WS_CHILD | WS_VISIBLE | WS_VSCROLL |
                        WS_TABSTOP | (created->m_bDropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    if (SDKCreateControl(window, l, created, "COMBOBOX", style, true, 0, 0, 3) < 0) return -1;
    if (!created->m_pTag) return 0;
    created->ShowCreated();
    created->m_bRefresh = true;
    return 0;
}

LRESULT CALLBACK SDKComboBoxWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* combo = static_cast<SDKComboBoxC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE:
            return CreateComboBox(window, l);
        case WM_COMMAND:
            if (!combo || !combo->m_pTag) return -1;
            return OnComboCommand(*combo, window, message, w, l);
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            if (combo) {
                return combo->PaintColors(reinterpret_cast<HDC>(w));
            }
            break;
        case WM_WINDOWPOSCHANGED:
            if (combo && (combo->m_nWindow != -1 || combo->m_nIndex != -1))
                ::SendMessageA(combo->m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
            break;
        case WM_SIZE:
            if (!combo || !combo->m_hWnd) break;
            if (w != SIZE_RESTORED) return ::DefWindowProcA(window, message, w, l);
            FitComboBox(window, combo->m_hWnd, LOWORD(l));
            return 0;
        case WM_SETFONT: {
            const LRESULT answer = SDKCustCtrlWndProc(window, message, w, l);
            if (combo && combo->m_hWnd) FitComboBox(window, combo->m_hWnd, std::nullopt);
            return answer;
        }
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(combo ? combo->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

// ---- the list box ----

class SDKListBoxC : public SDKListCtrlBaseC {
public:
    void Refresh() override;
    void FillList() override {
        if (!m_pTag) return;
        try {
            const int found = Fill(LB_RESETCONTENT, LB_ADDSTRING, LB_FINDSTRINGEXACT);
            if (found >= 0) ::SendMessageA(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        } catch (int code) {
            ShowError(code);
        }
    }
    /// The sum of the character codes of every choice text: a new list of the same count
    /// shows in it.
    std::int32_t TextChecksum(const SDKChoiceBaseC& choice) const {
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < choice.GetCount(); ++i)
            for (unsigned char c : choice.GetAscii(i)) sum += c;
        return sum;
    }

    void OnSelectionChange();

    bool m_bRefreshPending = false;
};

void SDKListBoxC::Refresh() {
    if (!m_pTag || !m_pDriver) return;
    bool shown = false;
    try {
        RefreshColors();
        m_pTag->NotifyDialog(Dialog());
        if (m_pTag->IsVisible()) {
            shown = true;
            ShowWindows(true);
            const SDKChoicePtrC choice = m_pTag->GetChoice();
            const std::int32_t count = choice ? choice->GetCount() : 0;
            bool refill = static_cast<int>(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)) != count;
            if (m_bRefreshPending) refill = true;
            m_bRefreshPending = false;
            if ((::IsWindowEnabled(m_hWnd) != 0) != m_pTag->IsEnabled()) refill = true;
            if (choice && m_pTag->GetType() == kTypeAscii) {
                const std::int32_t sum = TextChecksum(*choice);
                if (sum != m_lFirst) refill = true;
                m_lFirst = sum;
            } else if (choice && ReferencesChanged(*choice)) {
                refill = true;
            }
            const std::string value = WithTagInfo(m_pTag->GetValueString(0, m_dwFlags));
            int found =
                static_cast<int>(::SendMessageA(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(value.c_str())));
            if (found < 0 || refill) {
                if (GetWindowTextString(m_hWnd, kListTextRead) != value || refill) {
                    FillList();
                    found = static_cast<int>(
                        ::SendMessageA(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(value.c_str())));
                }
            }
            if (found >= 0 && found != static_cast<int>(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0)))
                ::SendMessageA(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            FitControlToChild(m_hControl, m_hWnd);
            EnableWindows(MayEnable(true));
        } else {
            EnableWindows(false);
            ShowWindows(false);
        }
    } catch (int code) {
        ShowError(code);
    }
    ShowLinkedControls(shown);
}

void SDKListBoxC::OnSelectionChange() {
    const int selected = static_cast<int>(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0));
    const SDKChoicePtrC choice = m_pTag->GetChoice();
    if (selected < 0 || !choice || selected >= choice->GetCount()) return;
    const std::string text = ItemText(selected, LB_GETTEXTLEN, LB_GETTEXT);
    if (text.empty()) return;
    m_pTag->SetValueString(Picked(text).c_str(), m_dwFlags);
    m_pDriver->UpdateControls(0);
}

LRESULT CreateListBox(HWND window, LPARAM l) {
    auto* created = new (std::nothrow) SDKListBoxC;
    if (!created) return -1;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    const DWORD style = static_cast<DWORD>(create->style) | WS_CHILD | WS_VSCROLL |
                        LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    if (SDKCreateControl(window, l, created, "LISTBOX", style, true,
                         static_cast<DWORD>(create->dwExStyle) | WS_EX_CLIENTEDGE, 0) < 0)
        return -1;
    if (!created->m_pTag) return 0;
    created->ShowCreated();
    created->m_bRefreshPending = true;
    return 0;
}

LRESULT CALLBACK SDKListBoxWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* list = static_cast<SDKListBoxC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE:
            return CreateListBox(window, l);
        case WM_COMMAND:
            if (!list || !list->m_pTag) return -1;
            if (HIWORD(w) == LBN_SELCHANGE) list->OnSelectionChange();
            break;
        case WM_PAINT:
            if (list && list->m_bRefreshPending) list->Refresh();
            break;
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            if (list) {
                return list->PaintColors(reinterpret_cast<HDC>(w));
            }
            break;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(list ? list->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kComboBoxClass = {"SDKComboBox", SDKComboBoxWndProc, 6};
const SDKControlClass kListBoxClass = {"SDKListBox", SDKListBoxWndProc, 16};

}  // namespace sdk
