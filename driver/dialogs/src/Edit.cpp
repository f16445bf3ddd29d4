// The edit control (plain, spin, drop-down and multi-line forms) and its drop button.

#include <cstdio>
#include <cstring>
#include <new>

#include <commctrl.h>

#include "common/Interaction.h"
#include "dialogs/Numeric.h"
#include "dialogs/Text.h"
#include "sdk/Choices.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

// Hosts an EDIT control in a window of its own and keeps its text in step with the bound tag, with
// an optional up-down or drop button beside it. Messages enter through SDKEditWndProc: creation
// goes to CreateEdit, edit notifications lead to Commit, up-down steps lead to Spin, and Refresh
// brings the tag's value back to the screen. The edits share two flags, one for uncommitted text
// and one for a held Alt key. Errors travel as thrown ints and are shown by Refresh or the window
// procedures. The drop button opens a slider popup under the host.
constexpr int kEditTextRead = 256;
constexpr int kSpinTextRead = 31;
constexpr std::int32_t kDefaultLimit = 80;
constexpr std::int32_t kDefaultThumb = 16;

// Raised by EN_CHANGE and EN_UPDATE, lowered by Commit; losing the focus commits only while it is
// up. There is one flag for all edits, not one per control.
bool g_textChanged = false;
// Follows the Alt key between WM_SYSKEYDOWN and WM_KEYUP, so that EditSubclassProc knows Alt+Down
// even when the Down message itself lacks the Alt bit.
bool g_editAltDown = false;

int ThumbWidth() { return ::GetSystemMetrics(SM_CXHTHUMB); }
int EdgeWidth() { return ::GetSystemMetrics(SM_CXEDGE); }

/// The inner edit's place in its host: a drop-down form leaves room for its button and the frame
/// that the host draws.
struct EditPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    int hostWidth = 0;  // where the drop button starts
};

// Two windows belong to one object: `m_hControl` is the host that receives the notifications,
// `m_hWnd` the inner EDIT inside it. The up-down and the drop button are further children of the
// host.
class SDKEditC : public SDKCustCtrlC {
public:
    SDKEditC() { m_crBack = ::GetSysColor(COLOR_WINDOW); }
    ~SDKEditC() override {
        // The edit window can outlive this object. Without its own procedure back in place,
        // EditSubclassProc would go on reading the freed object through GWLP_USERDATA.
        if (m_hWnd && m_pfnPrevious)
            ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevious));
        m_pfnPrevious = nullptr;
    }
    void Refresh() override;
    bool ApplyProperties(const char* text) override;
    virtual void ApplyTextLimit();

    /// Hands the typed text to the tag; `whileTyping` quietly keeps a text the tag would refuse.
    void Commit(bool whileTyping = false);
    void Spin(const NMUPDOWN& change);
    void SetEnabled(bool enable);
    /// The position of the value among the items, as the edit reads it.
    std::int32_t ValuePosition();
    void Subclass();

    // Creation, in this order; the host window is `m_hControl`.
    void CreateInnerEdit(const CREATESTRUCTA& create, const EditPlacement& place);
    /// The drop-down form's host draws the sunken frame around the edit and its button.
    void FrameDropDownHost();
    void CreateSpinButton(const CREATESTRUCTA& create);
    void CreateDropButton(const CREATESTRUCTA& create, int left);
    void ShowValue();

    /// Answers true when the notification is taken here and goes no further.
    bool OnEditNotification(WORD code);
    bool OnUpDownNotification(const NMHDR& header);
    void OnSize(int width, int height);
    LRESULT OnColour(UINT message, WPARAM w, LPARAM l);

    // While this is false, ApplyTextLimit sends nothing and the EDIT keeps its built-in limit.
    bool m_bLimitGiven = false;
    bool m_bSpin = false;
    bool m_bDropDown = false;
    // A negative limit means "work it out from the last choice"; see ApplyTextLimit.
    std::int32_t m_lLimit = -1;
    HWND m_hUpDown = nullptr;
    HWND m_hDropButton = nullptr;
    // Set at the end of a successful Spin and cleared by Refresh. It lets Refresh replace the text
    // although the edit has the focus, and keeps it from moving the up-down that Spin has already
    // placed.
    bool m_bChangedBySpin = false;
    // Zero until the first WM_SIZE that finds the drop button; that first width is only recorded.
    int m_nLastWidth = 0;
    bool m_bMultiLine = false;
    // Non-null exactly while the edit is subclassed; EditSubclassProc passes messages on to it.
    WNDPROC m_pfnPrevious = nullptr;
};

bool SDKEditC::ApplyProperties(const char* text) {
    // True from the base selects the property form, false the keyword form handled below; the same
    // answer goes back to the caller. In the property form a limit of 0 counts as no limit at all.
    if (SDKCustCtrlC::ApplyProperties(text)) {
        if (const char* spin = GetProperty("spin")) m_bSpin = spin[0] == '1';
        if (const char* limit = GetProperty("limit")) {
            m_lLimit = LeadingInteger(limit);
            m_bLimitGiven = m_lLimit != 0;
        }
        if (GetProperty("combo")) m_bDropDown = true;
        return true;
    }
    // The keyword form: the templates write "Limit", so both spellings are asked for.
    if (FindKeyword(text, "spin", 2, ',')) m_bSpin = true;
    // A found "limit:12" gives 12. Without a colon the limit counts as given but `m_lLimit` keeps
    // its -1, so the length is derived from the choices. If both spellings are found, the number
    // of the second one stands.
    for (const char* name : {"limit", "Limit"}) {
        if (const auto limit = FindKeyword(text, name, 2, ',')) {
            m_bLimitGiven = true;
            if (const std::size_t colon = limit->find(':'); colon != std::string::npos)
                m_lLimit = LeadingInteger(limit->substr(colon + 1));
        }
    }
    if (FindKeyword(text, "combo", 2, ',')) m_bDropDown = true;
    return false;
}

// Runs at creation and again on each EN_SETFOCUS, so a derived limit follows a choice list that
// has changed in between.
void SDKEditC::ApplyTextLimit() {
    if (!m_pTag || !m_bLimitGiven) return;
    std::int32_t limit = m_lLimit;
    // The derived limit is the length of the last choice as text: 1200 in a long tag gives "1200"
    // and 4 characters, a rational numerator of 300 gives "300.000" and 7. Tags of other types, or
    // without a choice, leave the buffer empty and get `kDefaultLimit`.
    if (limit < 0) {
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        char text[64] = {};
        switch (m_pTag->GetType()) {
        case kTypeByte:
        case kTypeLong:
            if (choice)
                std::snprintf(text, sizeof text, "%d",
                              static_cast<int>(choice->GetLong(kItemLast)));
            break;
        case kTypeRational:
            if (choice)
                std::snprintf(text, sizeof text, "%d.000",
                              choice->GetRational(kItemLast).Numerator());
            break;
        default:
            break;
        }
        // A limit of 0 from the keyword form also gets this far; EM_LIMITTEXT reads 0 as the
        // largest length the control allows.
        limit = text[0] ? static_cast<std::int32_t>(std::strlen(text)) : kDefaultLimit;
    }
    ::SendMessageA(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// Needs a bound tag. The result may lie outside the list, because a choice with a single item
// yields the value itself read as a number; Spin therefore checks the range before it uses the
// position. Where ChoicePosition has no answer, the position is 0.
std::int32_t SDKEditC::ValuePosition() {
    const SDKChoicePtrC choice = m_pTag->GetChoice();
    if (choice && choice->GetCount() == 1)
        return LeadingInteger(m_pTag->GetValueString(0, m_dwFlags));
    return ChoicePosition(*m_pTag, m_dwFlags).value_or(0);
}

void SDKEditC::SetEnabled(bool enable) {
    // Read before the EnableWindow calls below, otherwise the change of state could no longer be
    // seen and the edit would never be moved.
    const bool before = ::IsWindowEnabled(m_hWnd) != 0;
    ::EnableWindow(m_hControl, enable);
    ::EnableWindow(m_hWnd, enable);
    if (m_hUpDown) ::EnableWindow(m_hUpDown, enable);
    if (!m_bDropDown || before == enable) return;
    // The mapping gives the host's outer rectangle in its own client coordinates, so left and top
    // are negative by the width of the frame. A host of 120 by 24 with an edge of 2 maps to -2,
    // -2, 118, 22.
    RECT host = {};
    ::GetWindowRect(m_hControl, &host);
    ::MapWindowPoints(nullptr, m_hControl, reinterpret_cast<POINT*>(&host), 2);
    const int t = ThumbWidth(), e = EdgeWidth();
    // With that host and a thumb width of 17, a disabled edit fills 0, 0 with 99 by 20. An enabled
    // one starts at 1, 1 with 98 by 19, which is the place PlaceEdit gave it; the right and bottom
    // sides stay where they are.
    int x = host.left + e, y = host.top + e, width = host.right - t - e, height = host.bottom - e;
    if (enable) ++x, ++y, --width, --height;
    ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Does nothing without a tag. Otherwise it brings visibility, spin range, text and enabling up to
// date, in that order, and gives the visibility on to the linked controls.
void SDKEditC::Refresh() {
    if (!m_pTag) return;
    RefreshColors();
    m_pTag->NotifyDialog(Dialog());
    try {
        const bool visible = m_pTag->IsVisible();
        if (visible) {
            ::ShowWindow(m_hWnd, SW_SHOW);
            ::ShowWindow(m_hControl, SW_SHOW);
            if (m_bSpin && m_hUpDown) {
                const SDKChoicePtrC choice = m_pTag->GetChoice();
                const std::int32_t n = choice ? choice->GetCount() : 0;
                // UDM_SETRANGE32 came with version 4.71 of the common controls. The older message
                // packs both ends into 16-bit halves, with the upper end in the low word; five
                // choices give 0 to 4 either way.
                if (IsFileVersionAtLeast("comctl32.dll", 4, 71))
                    ::SendMessageA(m_hUpDown, UDM_SETRANGE32, 0, n - 1);
                else
                    ::SendMessageA(m_hUpDown, UDM_SETRANGE, 0, MAKELPARAM(n - 1, 0));
                if (!m_bChangedBySpin) ::SendMessageA(m_hUpDown, UDM_SETPOS32, 0, ValuePosition());
            }
            // The text is written only when it differs, and not under a user who is typing in the
            // edit. A step of the up-down is the exception: the edit may have the focus then and
            // must still show the new item.
            const std::string value = m_pTag->GetValueString(0, m_dwFlags);
            if (GetWindowTextString(m_hWnd, kEditTextRead) != value &&
                (::GetFocus() != m_hWnd || m_bChangedBySpin))
                ::SetWindowTextA(m_hWnd, value.c_str());
            m_bChangedBySpin = false;
            SetEnabled(MayEnable(true));
        } else {
            SetEnabled(false);
            ::ShowWindow(m_hWnd, SW_HIDE);
            ::ShowWindow(m_hControl, SW_HIDE);
        }
        ShowLinkedControls(visible);
    } catch (int code) {
        // Caught here so that a tag's error is told to the user and does not leave Refresh.
        ShowError(code);
    }
}

// Relies on its callers for a bound tag; SDKEditWndProc turns WM_COMMAND away without one.
void SDKEditC::Commit(bool whileTyping) {
    const std::string text = GetWindowTextString(m_hWnd, kEditTextRead);
    // A text that is no number, or lies outside the range, never reaches a numeric tag; it stays
    // in the edit until the next refresh shows the tag's value again. While the user is still
    // typing, such a text may be the start of a good number ("1" on the way to "150"): it waits,
    // and leaving the edit commits it or tells the user.
    if (!IsTypedNumberAcceptable(*m_pTag, text.c_str())) {
        // The changed flag stays up here, and that is what makes the later loss of focus commit
        // the waiting text.
        if (whileTyping) return;
        // Lowered before the throw, so that the next loss of focus does not complain about the
        // same text again.
        g_textChanged = false;
        throw PIX_ERR_PARAM;
    }
    // Lowered before the tag is touched: if SetValueString throws, the attempt is not repeated
    // until the text changes again.
    g_textChanged = false;
    m_pTag->SetValueString(text.c_str(), m_dwFlags);
    m_pDriver->UpdateControls(0);
}

// Steps the tag by `iDelta` items through its choice list. The work is done on list positions, not
// on numbers, so uneven lists step correctly from item to item. Errors are thrown to the window
// procedure.
void SDKEditC::Spin(const NMUPDOWN& change) {
    const SDKChoicePtrC choice = m_pTag->GetChoice();
    const std::int32_t n = choice ? choice->GetCount() : 0;
    std::int32_t p = ValuePosition();
    const std::string typed = GetWindowTextString(m_hWnd, kSpinTextRead);
    // A text that differs from the current item's string was typed by hand. Positions outside the
    // list have no item to compare with and skip this part.
    if (p >= 0 && p < n && typed != m_pTag->GetChoiceString(p, m_dwFlags)) {
        // A typed text that was not committed yet is stored first, and the step starts from it.
        // It passes the same check as a commit: a refused text is told and nothing steps.
        if (!IsTypedNumberAcceptable(*m_pTag, typed.c_str())) throw PIX_ERR_PARAM;
        switch (m_pTag->GetType()) {
        case kTypeAscii:
            m_pTag->SetAscii(typed.c_str());
            break;
        case kTypeLong:
            m_pTag->SetLong(0, LeadingInteger(typed));
            break;
        case kTypeRational:
            m_pTag->SetRational(0, SDKRatC(LeadingInteger(typed), 1));
            break;
        default:
            break;
        }
        // The stored text may belong to another item, so its position is looked up again before
        // the step.
        p = ValuePosition();
    }
    const std::int32_t q = p + change.iDelta;
    // With five items, position 4 and a step of +1 give 5, which only beeps. Without a choice `n`
    // is 0 and each `q` is turned away here, so the uses of `choice` below never meet a null
    // pointer.
    if (q < 0 || q >= n) {
        ::MessageBeep(0);
        return;
    }
    // For the types listed here the item is stored as a value first; for the others the
    // SetValueString call below is the only one that stores it.
    switch (m_pTag->GetType()) {
    case kTypeAscii:
        m_pTag->SetAscii(choice->GetAscii(q).c_str());
        break;
    case kTypeLong:
        m_pTag->SetLong(0, choice->GetLong(q));
        break;
    case kTypeRational:
        m_pTag->SetRational(0, choice->GetRational(q));
        break;
    default:
        break;
    }
    ::SendMessageA(m_hUpDown, UDM_SETPOS32, 0, change.iPos + change.iDelta);
    m_pTag->SetValueString(m_pTag->GetChoiceString(q, m_dwFlags).c_str(), m_dwFlags);
    // Set last, so a refused step or an error leaves the normal refresh rules in force.
    m_bChangedBySpin = true;
}

LRESULT CALLBACK EditSubclassProc(HWND edit, UINT message, WPARAM w, LPARAM l) {
    // Subclass stores the object in the inner edit's own user data; the host's user data is a
    // separate slot.
    auto* object = reinterpret_cast<SDKEditC*>(::GetWindowLongPtrA(edit, GWLP_USERDATA));
    switch (message) {
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_RENDERFORMAT:
    case WM_RENDERALLFORMATS:
        // The host's object may be gone already: these never reach it.
        return ::DefWindowProcA(edit, message, w, l);
    default:
        break;
    }
    // Subclass can fill `m_pfnPrevious` only after the procedure has been exchanged; until then
    // there is nothing to pass messages on to.
    if (!object || !object->m_pfnPrevious) return ::DefWindowProcA(edit, message, w, l);
    switch (message) {
    case WM_CHAR:
        // Shift+Tab sends 1, which WM_NEXTDLGCTL takes as "previous control"; 0 means the next
        // one. The message goes to the host's parent, since the dialog and not the host moves the
        // focus.
        if (w == VK_TAB && object->m_bMultiLine) {
            // Tab moves on to the next control. The edit that was left never sees the key: it
            // would type a tab over its text, which is all selected while it has the focus.
            ::SendMessageA(::GetParent(object->m_hControl), WM_NEXTDLGCTL,
                           qx::KeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        if (w == VK_MENU) g_editAltDown = (l & kAltHeld) != 0;
        // Alt+Down works like a click on the drop button. The zero WPARAM has a zero high word,
        // which SDKEditSliderWndProc takes as a click and answers by opening the popup.
        if (w == VK_DOWN && (g_editAltDown || (l & kAltHeld)) && !object->m_bMultiLine &&
            object->m_hDropButton)
            ::SendMessageA(object->m_hDropButton, WM_COMMAND, 0, 0);
        break;
    case WM_KEYUP:
        if (w == VK_MENU) g_editAltDown = false;
        break;
    default:
        break;
    }
    return ::CallWindowProcA(object->m_pfnPrevious, edit, message, w, l);
}

// Called for multi-line edits and again when a drop button is made. Without the test, the second
// call would record EditSubclassProc as its own predecessor and each message would recurse without
// end.
void SDKEditC::Subclass() {
    if (m_pfnPrevious) return;
    ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclassProc)));
}

EditPlacement PlaceEdit(const CREATESTRUCTA& create, bool dropDown) {
    EditPlacement place{0, 0, create.cx, create.cy, create.cx};
    if (dropDown) {
        const int t = ThumbWidth(), e = EdgeWidth();
        // For a create size of 120 by 24, a thumb of 17 and an edge of 2, the button starts at 120
        // - 17 - 4 = 99, and the edit gets 1, 1 with 98 by 19. Spin forms need no such room here,
        // because the up-down narrows its buddy itself.
        place.hostWidth -= t + 2 * e;
        place.x = place.y = 1;
        place.width = place.hostWidth - 1;
        place.height = create.cy - 2 * e - 1;
    }
    return place;
}

// Needs `m_hControl` and `m_bDropDown` to be set already.
void SDKEditC::CreateInnerEdit(const CREATESTRUCTA& create, const EditPlacement& place) {
    m_bMultiLine = (create.style & ES_MULTILINE) != 0;
    // The host's style bits are handed on, so the ES_ flags from the dialog template reach the
    // real edit. WS_POPUP is taken out below because it cannot be combined with WS_CHILD.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                        (m_bMultiLine ? WS_VSCROLL : ES_AUTOHSCROLL) |
                        static_cast<DWORD>(create.style);
    // The edit takes over the host's control ID through `hMenu`. In the drop-down form it has no
    // edge of its own, since the host's frame encloses both edit and button.
    m_hWnd = ::CreateWindowExA(m_bDropDown ? 0 : WS_EX_CLIENTEDGE, "EDIT", "",
                               style & ~static_cast<DWORD>(WS_POPUP), place.x, place.y, place.width,
                               place.height, m_hControl, create.hMenu, create.hInstance, nullptr);
    // Only the multi-line form needs its Tab key caught, so a plain edit keeps its own procedure.
    if (m_bMultiLine) Subclass();
}

// Adds the edge to a window that already exists. SWP_FRAMECHANGED makes Windows recompute the
// client area, which otherwise would not take the new frame into account.
void SDKEditC::FrameDropDownHost() {
    RECT own = {}, host = {};
    ::GetWindowRect(m_hWnd, &own);
    ::GetWindowRect(m_hControl, &host);
    SDK_TRACE(kTraceDefault, "SDKEdit.Create(0x%x, %ld, %ld, %ld, %ld)",
              static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_hWnd)), own.left, own.top,
              own.right, own.bottom);
    SDK_TRACE(kTraceDefault, "SDKEdit.Parent(0x%x, %ld, %ld, %ld, %ld)",
              static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_hControl)), host.left, host.top,
              host.right, host.bottom);
    ::SetWindowLongPtrA(m_hControl, GWL_EXSTYLE,
                        ::GetWindowLongPtrA(m_hControl, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    ::SetWindowPos(m_hControl, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void SDKEditC::CreateSpinButton(const CREATESTRUCTA& create) {
    // UDS_AUTOBUDDY pairs the up-down with the window before it in z-order. That has to be the
    // inner edit, so CreateEdit calls this after the edit exists and before the drop button does.
    m_hUpDown = ::CreateWindowExA(
        0, UPDOWN_CLASSA, "",
        WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
        0, 0, create.cy, m_hControl, create.hMenu, create.hInstance, nullptr);
}

void SDKEditC::CreateDropButton(const CREATESTRUCTA& create, int left) {
    const int t = ThumbWidth(), e = EdgeWidth();
    // The button gets the same creation text as the edit and reads its own settings from it. Its
    // parent is the host, which it later uses to place the popup.
    m_hDropButton =
        ::CreateWindowExA(0, "SDKEditSlider", create.lpszName, WS_CHILD | WS_VISIBLE, left, 0,
                          t + e, create.cy, m_hControl, nullptr, create.hInstance, nullptr);
    // Alt+Down has to be caught in the edit, as that is the window with the focus.
    Subclass();
}

void SDKEditC::ShowValue() {
    if (!m_pTag) return;
    ::SetWindowTextA(m_hWnd, m_pTag->GetValueString(0, m_dwFlags).c_str());
    if (m_bSpin) ::SendMessageA(m_hUpDown, UDM_SETPOS32, 0, ValuePosition());
}

// The order matters: the properties decide the placement, the host handle must be stored before
// children are made, and the user data must be set before the base handles WM_CREATE. Limit and
// value come last, because both depend on the tag and do nothing without one.
LRESULT CreateEdit(HWND window, LPARAM l) {
    auto* edit = new (std::nothrow) SDKEditC;
    if (!edit) return -1;
    const auto& create = *reinterpret_cast<const CREATESTRUCTA*>(l);
    if (create.lpszName) edit->ApplyProperties(create.lpszName);
    const EditPlacement place = PlaceEdit(create, edit->m_bDropDown);
    edit->m_hControl = window;
    edit->CreateInnerEdit(create, place);
    if (edit->m_bDropDown) edit->FrameDropDownHost();
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(edit));
    if (edit->m_bSpin) edit->CreateSpinButton(create);
    // A result of -1 makes CreateWindowEx fail and destroy the window. The user data is cleared
    // before the delete, so messages sent during that destruction find no object.
    if (SDKCustCtrlWndProc(window, WM_CREATE, 0, l) < 0) {
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete edit;
        return -1;
    }
    if (edit->m_bDropDown) edit->CreateDropButton(create, place.hostWidth);
    if (edit->m_bLimitGiven) edit->ApplyTextLimit();
    edit->ShowValue();
    return 0;
}

bool SDKEditC::OnEditNotification(WORD code) {
    switch (code) {
    case EN_CHANGE:
        g_textChanged = true;
        break;
    // Selecting everything lets the first key replace the old value. True tells the window
    // procedure to stop here.
    case EN_SETFOCUS:
        ::SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
        ApplyTextLimit();
        return true;
    case EN_KILLFOCUS:
        if (g_textChanged) Commit();
        break;
    case EN_UPDATE:
        // The "commit while typing" form hands every keystroke to the tag.
        if (m_pszText1 == std::string("1") && ::GetFocus() == m_hWnd) {
            // EN_UPDATE comes before EN_CHANGE, so the flag is raised by hand; if Commit lets the
            // text wait, the loss of focus will still find it. The focus test above keeps text
            // that Refresh writes into an unfocused edit from being committed back.
            g_textChanged = true;
            Commit(true);
        }
        break;
    default:
        break;
    }
    return false;
}

// Takes only position changes of its own up-down; other notifications go on to the base procedure.
bool SDKEditC::OnUpDownNotification(const NMHDR& header) {
    if (!m_pTag || header.hwndFrom != m_hUpDown || header.code != UDN_DELTAPOS) return false;
    Spin(reinterpret_cast<const NMUPDOWN&>(header));
    m_pDriver->UpdateControls(1);
    return true;
}

void SDKEditC::OnSize(int width, int height) {
    // The two windows overlap by 2 pixels. At a width of 100 and an up-down of 16, the edit covers
    // 0 to 86 and the up-down starts at 84.
    if (m_bSpin && m_hUpDown) {
        RECT spin = {};
        ::GetClientRect(m_hUpDown, &spin);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width - spin.right + 2, height, SWP_NOZORDER);
        ::SetWindowPos(m_hUpDown, nullptr, width - spin.right, 0, spin.right, height, SWP_NOZORDER);
    }
    if (m_bDropDown && m_hDropButton) {
        // The button moves only when the width has really changed since the last message.
        if (m_nLastWidth != 0 && m_nLastWidth != width) {
            SDK_TRACE(kTraceDefault, "SDKEdit.WM_SIZE(0x%x, %d, %d",
                      static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_hControl)), width, height);
            RECT button = {};
            ::GetWindowRect(m_hDropButton, &button);
            // A client width of 116 and a button of 19 give 116 + 2 - 19 = 99, the same left edge
            // that PlaceEdit worked out at creation.
            const int buttonWidth = button.right - button.left;
            ::SetWindowPos(m_hDropButton, nullptr, width + 2 - buttonWidth, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER);
        }
        m_nLastWidth = width;
    }
}

LRESULT SDKEditC::OnColour(UINT message, WPARAM w, LPARAM l) {
    // The base runs first and supplies the brush, so the colours set below are the last to go into
    // the device context.
    const LRESULT brush = SDKCustCtrlWndProc(m_hControl, message, w, l);
    // A read-only or disabled edit keeps the system's colours.
    if (!(::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & ES_READONLY) && ::IsWindowEnabled(m_hControl)) {
        ::SetTextColor(reinterpret_cast<HDC>(w), GetTextColor());
        ::SetBkColor(reinterpret_cast<HDC>(w), GetBackColor());
    }
    return brush;
}

LRESULT CALLBACK SDKEditWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Null until CreateEdit has stored the object, so the handlers below test it.
    auto* edit = static_cast<SDKEditC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE:
            return CreateEdit(window, l);
        case WM_COMMAND:
            if (!edit || !edit->m_pTag) return -1;
            if (reinterpret_cast<HWND>(l) == edit->m_hWnd && edit->OnEditNotification(HIWORD(w)))
                return 0;
            break;
        case WM_NOTIFY:
            if (edit && edit->OnUpDownNotification(*reinterpret_cast<const NMHDR*>(l))) return 0;
            break;
        case WM_SIZE:
            if (edit) edit->OnSize(LOWORD(l), HIWORD(l));
            break;
        case WM_CTLCOLOREDIT:
        // Windows sends this one in place of WM_CTLCOLOREDIT when an edit is read-only or
        // disabled.
        case WM_CTLCOLORSTATIC:
            if (edit) return edit->OnColour(message, w, l);
            break;
        // A multi-line edit sends WM_CLOSE to its parent when Escape is pressed, and the default
        // answer would destroy the host.
        case WM_CLOSE:
            return 0;
        default:
            break;
        }
    } catch (int code) {
        // A C++ exception must not pass through the system's call into a window procedure, so
        // thrown codes end here.
        SDKShowError(edit ? edit->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

// ---- the drop button ----

class SDKEditSliderC : public SDKCustCtrlC {
public:
    void Refresh() override {
        if (!m_pTag) return;
        try {
            if (!m_pTag->IsVisible()) {
                ::EnableWindow(m_hWnd, FALSE);
                ::ShowWindow(m_hWnd, SW_HIDE);
                ShowLinkedControls(false);
                return;
            }
            ::ShowWindow(m_hWnd, SW_SHOW);
            // The inner button and its host are switched together, since a disabled host would
            // keep the mouse from the button.
            const bool enable = MayEnable(true);
            ::EnableWindow(m_hWnd, enable);
            ::EnableWindow(m_hControl, enable);
            ShowLinkedControls(true);
        } catch (int code) {
            ShowError(code);
        }
    }
    bool ApplyProperties(const char* text) override {
        if (SDKCustCtrlC::ApplyProperties(text)) {
            if (const char* thumb = GetProperty("thumb")) m_lThumb = LeadingInteger(thumb);
            return true;
        }
        // A found "combo:20" sets a thumb of 20; "combo" without a colon keeps `kDefaultThumb`.
        if (const auto combo = FindKeyword(text, "combo", 0, ','))
            if (const std::size_t colon = combo->find(':'); colon != std::string::npos)
                m_lThumb = LeadingInteger(combo->substr(colon + 1));
        return false;
    }
    // Opens the popup directly below the edit's host and as wide as it. With a thumb of 16 and an
    // edge of 2 its height is 16 + 8 + 1 = 25. The button's creation text is passed on as the
    // popup's window text.
    void OnCommand() override {
        RECT host = {};
        ::GetWindowRect(m_hEditHost, &host);
        const int e = EdgeWidth();
        m_hPopup =
            ::CreateWindowExA(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, "SDKHSlider", m_szText.c_str(),
                              WS_POPUP | WS_VISIBLE | TBS_BOTH | TBS_NOTICKS, host.left,
                              host.bottom, host.right - host.left, m_lThumb + 4 * e + 1, m_hControl,
                              nullptr, m_hInstance, nullptr);
        // The popup's first child is taken to be the trackbar; without a popup or a child nothing
        // is sent.
        if (HWND trackbar = m_hPopup ? ::GetWindow(m_hPopup, GW_CHILD) : nullptr)
            ::SendMessageA(trackbar, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(m_lThumb), 0);
    }

    HINSTANCE m_hInstance = nullptr;
    HWND m_hPopup = nullptr;
    HWND m_hEditHost = nullptr;
    std::int32_t m_lThumb = kDefaultThumb;
    std::string m_szText;
};

void DrawDropButton(const DRAWITEMSTRUCT& item) {
    // The left side is left out of the edge, so the button joins the edit without a line between
    // them.
    RECT rect = item.rcItem;
    ::DrawEdge(item.hDC, &rect, EDGE_SUNKEN, BF_BOTTOM | BF_TOP | BF_RIGHT);
    const int e = EdgeWidth();
    // Leaves room for the sunken edge: an item of 19 by 24 with an edge of 2 gives an arrow of 17
    // by 20, which is the thumb width again.
    RECT arrow = {rect.left, rect.top, rect.right - e, rect.bottom - 2 * e};
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED | DFCS_FLAT;
    if (item.itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
    ::DrawFrameControl(item.hDC, &arrow, DFC_SCROLL, state);
}

LRESULT CALLBACK SDKEditSliderWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* button = static_cast<SDKEditSliderC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKEditSliderC;
            if (!created) return -1;
            const auto& create = *reinterpret_cast<const CREATESTRUCTA*>(l);
            created->m_hInstance = create.hInstance;
            created->m_hEditHost = create.hwndParent;
            created->m_szText = std::string(create.lpszName ? create.lpszName : "").substr(0, 127);
            if (SDKCreateControl(window, l, created, "BUTTON", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                 true, 0, 0) < 0)
                return -1;
            return 0;
        }
        case WM_COMMAND:
            // A zero high word is BN_CLICKED, and also what EditSubclassProc sends for Alt+Down.
            if (button && HIWORD(w) == 0) button->OnCommand();
            break;
        case WM_DRAWITEM:
            DrawDropButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
            return TRUE;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(button ? button->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kEditClass = {"SDKEdit", SDKEditWndProc, 6};
// CreateDropButton creates its window by this name, so the two strings must stay equal.
const SDKControlClass kEditSliderClass = {"SDKEditSlider", SDKEditSliderWndProc, 16};

}  // namespace sdk
