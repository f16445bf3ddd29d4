// The check list: rows of on/off tags named by the items of one text tag's choice.

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dialogs/CommCtrlLib.h"
#include "dialogs/Lists.h"
#include "dialogs/Text.h"
#include "sdk/Choices.h"

namespace sdk {
namespace {

constexpr int kImageWidth = 16;
constexpr COLORREF kImageMask = RGB(0, 128, 128);
constexpr int kRowTextRead = 255;

bool g_committing = false;

class SDKCheckListC : public SDKCustCtrlC {
public:
    SDKCheckListC() {
        // The check images are a resource of the ISIS run time.
        if (HMODULE runtime = ::LoadLibraryA("qd1.dll")) {
            m_hImages =
                m_Library.LoadBitmapList(runtime, "IDC_IMG_CHECKLIST", kImageWidth, 4, kImageMask);
            ::FreeLibrary(runtime);
        }
    }
    ~SDKCheckListC() override {
        if (m_hWnd && m_pfnList)
            ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnList));
        if (m_hImages) m_Library.Destroy(m_hImages);
    }

    void Refresh() override;
    void FillRows();
    SDKTagBaseC* GetRowTag(int row) const;
    int FindValueRow() const;
    void ToggleRow(int row);
    void ToggleRowAt(int x, int y);
    void SetUpColumn();
    void ShowValue();
    bool OnKeyDown(WPARAM key);
    void OnItemChanging(const NMLISTVIEW& notice);
    void OnItemChanged(const NMLISTVIEW& notice);
    void DrawRow(const DRAWITEMSTRUCT& draw);

    WNDPROC m_pfnList = nullptr;
    CommCtrlLib m_Library;
    bool m_bBusy = false;
    int m_nCurrent = -1;
    bool m_bFocus = false;
    bool m_bCommitToggle = false;
    HIMAGELIST m_hImages = nullptr;

private:
    struct RowSource {
        std::string text;
        SDKTagBaseC* tag;
    };
    std::vector<RowSource> Sources() const;
    int RowCount() const {
        return static_cast<int>(::SendMessageA(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    }
    std::string RowText(int row) const {
        char text[kRowTextRead + 1] = {};
        LVITEMA item = {};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ::SendMessageA(m_hWnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&item));
        return text;
    }
    void SetRowState(int row, UINT state, UINT mask) const {
        LVITEMA item = {};
        item.stateMask = mask;
        item.state = state;
        ::SendMessageA(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&item));
    }
    int StateIndex(SDKTagBaseC& tag) const {
        const SDKChoicePtrC choice = tag.GetChoice();
        return 1 + (tag.IsEnabled() ? 0 : 2) + (choice && choice->GetCount() == 1 ? 2 : 0) +
               (tag.GetLong(0) > 0 ? 1 : 0);
    }
};

std::vector<SDKCheckListC::RowSource> SDKCheckListC::Sources() const {
    std::vector<RowSource> sources;
    const SDKChoicePtrC choice = m_pTag->GetChoice();
    const std::int32_t count = choice ? choice->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string text = choice->GetAscii(i);
        if (text.empty()) continue;
        std::int32_t extra = 0;
        choice->FindAscii(text.c_str(), &extra);
        const char* name = reinterpret_cast<const char*>(static_cast<INT_PTR>(extra));
        SDKTagBaseC* tag = name ? m_pDriver->FindTagByName(name) : nullptr;
        if (tag && tag->IsVisible()) sources.push_back({text, tag});
    }
    return sources;
}

SDKTagBaseC* SDKCheckListC::GetRowTag(int row) const {
    if (row < 0 || row >= RowCount()) return nullptr;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageA(m_hWnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<SDKTagBaseC*>(item.lParam);
}

int SDKCheckListC::FindValueRow() const {
    const std::string value = m_pTag->GetAscii();
    LVFINDINFOA find = {};
    find.flags = LVFI_STRING;
    find.psz = value.c_str();
    return static_cast<int>(::SendMessageA(m_hWnd, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(&find)));
}

void SDKCheckListC::FillRows() {
    const std::vector<RowSource> sources = Sources();
    for (int row = RowCount() - 1; row >= 0; --row) {
        SDKTagBaseC* tag = GetRowTag(row);
        bool named = false;
        for (const RowSource& source : sources) named = named || source.tag == tag;
        if (!tag || !tag->IsVisible() || !named)
            ::SendMessageA(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    }
    const std::string current = m_pTag->GetAscii();
    int valueRow = -1;
    int k = 0;
    for (const RowSource& source : sources) {
        if (GetRowTag(k) != source.tag) {
            const std::string shown = SDKLocalizeText(*m_pDriver, source.text);
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
            item.iItem = k;
            item.pszText = const_cast<char*>(shown.c_str());
            item.lParam = reinterpret_cast<LPARAM>(source.tag);
            item.stateMask = LVIS_STATEIMAGEMASK;
            item.state = INDEXTOSTATEIMAGEMASK(source.tag->GetLong(0) > 0 ? 2 : 1);
            m_bBusy = true;
            ::SendMessageA(m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            m_bBusy = false;
        }
        if (source.text == current) valueRow = k;
        ++k;
    }
    if (m_nCurrent == -1 && valueRow >= 0) {
        m_bBusy = true;
        SetRowState(valueRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_bBusy = false;
    }
}

void SDKCheckListC::Refresh() {
    if (!m_pTag || m_bBusy) return;
    try {
        FillRows();
        if (!m_pTag->IsVisible()) {
            if (::IsWindowVisible(m_hWnd)) {
                EnableWindows(false);
                ShowWindows(false);
            }
            ShowLinkedControls(false);
            return;
        }
        m_bBusy = true;
        for (int row = 0; row < RowCount(); ++row)
            if (SDKTagBaseC* tag = GetRowTag(row))
                SetRowState(row, INDEXTOSTATEIMAGEMASK(StateIndex(*tag)), LVIS_STATEIMAGEMASK);
        m_bBusy = false;
        EnableWindows(MayEnable(true));
        if (const int row = FindValueRow(); row >= 0) {
            m_bBusy = true;
            SetRowState(row, LVIS_SELECTED, LVIS_SELECTED);
            m_bBusy = false;
        }
        ShowLinkedControls(true);
    } catch (int code) {
        m_bBusy = false;
        ShowError(code);
    }
}

void SDKCheckListC::ToggleRow(int row) {
    SDKTagBaseC* tag = row < 0 ? nullptr : GetRowTag(row);
    if (!tag || tag->GetType() != kTypeLong || !tag->IsEnabled()) return;
    const SDKChoicePtrC choice = tag->GetChoice();
    if (!choice || choice->GetCount() <= 1) return;
    const std::int32_t value = tag->GetLong(0) <= 0 ? 1 : 0;
    tag->SetLong(0, value);
    m_bBusy = true;
    SetRowState(row, INDEXTOSTATEIMAGEMASK(value + 1), LVIS_STATEIMAGEMASK);
    m_bBusy = false;
    m_pDriver->UpdateControls(1);
}

bool SDKCheckListC::OnKeyDown(WPARAM key) {
    const int n = RowCount();
    if (m_nCurrent < 0)
        m_nCurrent = static_cast<int>(::SendMessageA(m_hWnd, LVM_GETSELECTIONMARK, 0, 0));
    auto enabled = [&](int row) {
        SDKTagBaseC* tag = GetRowTag(row);
        return tag && tag->IsEnabled();
    };
    int found = m_nCurrent;
    switch (key) {
    case VK_SPACE:
        ToggleRow(static_cast<int>(::SendMessageA(m_hWnd, LVM_GETSELECTIONMARK, 0, 0)));
        return false;
    case VK_HOME:
    case VK_PRIOR:
        for (int row = 0; row < n; ++row)
            if (enabled(row)) {
                found = row;
                break;
            }
        break;
    case VK_END:
    case VK_NEXT:
        for (int row = n - 1; row >= 0; --row)
            if (enabled(row)) {
                found = row;
                break;
            }
        break;
    case VK_UP:
        for (int row = m_nCurrent - 1; row >= 0; --row)
            if (enabled(row)) {
                found = row;
                break;
            }
        break;
    case VK_DOWN:
        for (int row = m_nCurrent + 1; row < n; ++row)
            if (enabled(row)) {
                found = row;
                break;
            }
        break;
    default:
        return false;
    }
    if (found == m_nCurrent || found < 0 || found >= n) return false;
    if (m_nCurrent >= 0) SetRowState(m_nCurrent, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetRowState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageA(m_hWnd, LVM_SETSELECTIONMARK, 0, found);
    return true;
}

void SDKCheckListC::OnItemChanging(const NMLISTVIEW& notice) {
    if (g_committing) return;
    if (notice.uNewState != 0 || notice.uOldState != LVIS_SELECTED) {
        m_bCommitToggle = false;
        return;
    }
    if (m_bCommitToggle) {
        m_bCommitToggle = false;
        return;
    }
    m_bCommitToggle = true;
    HWND focus = ::GetFocus();
    if (!focus || focus == m_hWnd || !EqualsNoCase(GetClassNameString(focus), "Edit")) return;
    HWND owner = ::GetParent(focus);
    if (owner && EqualsNoCase(GetClassNameString(owner), "ComboBox")) owner = ::GetParent(owner);
    if (!owner) return;
    const std::string kind = GetClassNameString(owner);
    if (!EqualsNoCase(kind, "SDKEdit") && !EqualsNoCase(kind, "SDKComboBox")) return;
    SDKCustCtrlC* control = SDKCustCtrlC::FromWindow(owner);
    if (!control || !control->m_pTag) return;
    g_committing = true;
    try {
        control->m_pTag->SetValueString(GetWindowTextString(focus, kRowTextRead).c_str(), 0);
    } catch (...) {
        g_committing = false;
        throw;
    }
    g_committing = false;
}

void SDKCheckListC::OnItemChanged(const NMLISTVIEW& notice) {
    // Only a row that becomes selected counts; a new state image of the selected row does not.
    if (m_bBusy || notice.hdr.code != LVN_ITEMCHANGED || !(notice.uChanged & LVIF_STATE) ||
        !(notice.uNewState & LVIS_SELECTED) || (notice.uOldState & LVIS_SELECTED))
        return;
    const std::string text = RowText(notice.iItem);
    auto* tag = reinterpret_cast<SDKTagBaseC*>(notice.lParam);
    if (tag && tag->IsEnabled()) {
        m_pTag->SetAscii(SDKLocalizeText(*m_pDriver, text).c_str());
        m_nCurrent = notice.iItem;
        m_pDriver->UpdateControls(1);
        return;
    }
    // A disabled row cannot be chosen: the previous row is selected again.
    m_bBusy = true;
    if (m_nCurrent >= 0)
        SetRowState(m_nCurrent, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_bBusy = false;
}

void SDKCheckListC::DrawRow(const DRAWITEMSTRUCT& draw) {
    if (!(draw.itemAction & ODA_DRAWENTIRE)) return;
    const int row = static_cast<int>(draw.itemID);
    const std::string text = RowText(row).substr(0, 127);
    SDKTagBaseC* tag = GetRowTag(row);
    RECT item = draw.rcItem;
    item.left += 2;
    RECT textRect = item;
    textRect.left += kImageWidth;
    int image = 0;
    const bool enabled = tag && tag->IsEnabled();
    if (tag && enabled) {
        const SDKChoicePtrC choice = tag->GetChoice();
        image = (choice && choice->GetCount() == 1 ? 4 : 0) + (tag->GetLong(0) > 0 ? 1 : 0);
    } else if (tag) {
        image = 2 + (tag->GetDisabledLong() > 0 ? 1 : 0);
    }
    if (m_hImages) m_Library.Draw(m_hImages, image, draw.hDC, item.left, item.top, ILD_NORMAL);
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    ::FillRect(draw.hDC, &textRect, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(draw.hDC,
                   ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT
                                          : (enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
    ::SetBkMode(draw.hDC, TRANSPARENT);
    RECT writeAt = textRect;
    writeAt.left += 2;
    ::DrawTextA(draw.hDC, text.c_str(), -1, &writeAt, DT_SINGLELINE | DT_VCENTER);
    if ((draw.itemState & ODS_FOCUS) && m_bFocus) ::DrawFocusRect(draw.hDC, &textRect);
    ::SetTextColor(draw.hDC, ::GetSysColor(COLOR_WINDOWTEXT));
}

LRESULT CALLBACK CheckListViewProc(HWND list, UINT message, WPARAM w, LPARAM l) {
    HWND host = ::GetParent(list);
    auto* check = static_cast<SDKCheckListC*>(SDKCustCtrlC::FromWindow(host));
    if (message == WM_DESTROY || message == WM_NCDESTROY)
        return ::DefWindowProcA(list, message, w, l);
    if (!check || !check->m_pfnList) return ::DefWindowProcA(list, message, w, l);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        check->m_bFocus = message == WM_SETFOCUS;
        break;
    case WM_KEYDOWN:
        if (w == VK_SPACE || w == VK_PRIOR || w == VK_NEXT || w == VK_END || w == VK_HOME ||
            w == VK_UP || w == VK_DOWN) {
            ::SendMessageA(host, message, w, l);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        LVHITTESTINFO hit = {};
        hit.pt = {static_cast<std::int16_t>(LOWORD(l)), static_cast<std::int16_t>(HIWORD(l))};
        const int row =
            static_cast<int>(::SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        SDKTagBaseC* tag = row >= 0 ? check->GetRowTag(row) : nullptr;
        if (tag && !tag->IsEnabled()) return 0;
        RECT rect = {};
        rect.left = LVIR_BOUNDS;
        if (row >= 0 &&
            ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&rect)) &&
            hit.pt.x < rect.left + 2 + kImageWidth) {
            ::SendMessageA(host, message, w, l);
            ::InvalidateRect(host, nullptr, FALSE);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return ::CallWindowProcA(check->m_pfnList, list, message, w, l);
}

void SDKCheckListC::ToggleRowAt(int x, int y) {
    LVHITTESTINFO hit = {};
    hit.pt = {x, y};
    ToggleRow(
        static_cast<int>(::SendMessageA(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))));
}

/// One full-width column without a header; the check images are the rows' state images.
void SDKCheckListC::SetUpColumn() {
    ::SendMessageA(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    if (m_hImages)
        ::SendMessageA(m_hWnd, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(m_hImages));
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = client.right;
    ::SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

void SDKCheckListC::ShowValue() {
    if (!m_pTag) return;
    ShowCreatedText(WithTagInfo(m_pTag->GetValueString(0, m_dwFlags)));
    Refresh();
}

LRESULT CreateCheckList(HWND window, LPARAM l) {
    auto* created = new (std::nothrow) SDKCheckListC;
    if (!created) return -1;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    const DWORD style = static_cast<DWORD>(create->style) | WS_CHILD | WS_VSCROLL | LVS_REPORT |
                        LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED |
                        LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER;
    if (SDKCreateControl(
            window, l, created, WC_LISTVIEWA, style, false,
            static_cast<DWORD>(create->dwExStyle) | WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT, 0) < 0)
        return -1;
    created->SetUpColumn();
    created->ShowValue();
    created->m_pfnList = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        created->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CheckListViewProc)));
    return 0;
}

LRESULT CALLBACK SDKCheckListWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* check = static_cast<SDKCheckListC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE:
            return CreateCheckList(window, l);
        case WM_NOTIFY: {
            if (!check || !check->m_pTag || !check->m_pTag->IsEnabled()) return -1;
            const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(l);
            if (notice.hdr.code == LVN_ITEMCHANGING) check->OnItemChanging(notice);
            const LRESULT answer = SDKCustCtrlWndProc(window, message, w, l);
            if (answer == 0 && notice.hdr.code == LVN_ITEMCHANGED) check->OnItemChanged(notice);
            return answer;
        }
        case WM_DRAWITEM:
            if (check) check->DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
            return 0;
        case WM_KEYDOWN:
            if (check && check->OnKeyDown(w)) check->m_pDriver->UpdateControls(1);
            break;
        case WM_LBUTTONDOWN:
            if (check)
                check->ToggleRowAt(static_cast<std::int16_t>(LOWORD(l)),
                                   static_cast<std::int16_t>(HIWORD(l)));
            return 0;
        case WM_COMMAND:
            return check && check->m_pTag ? 0 : -1;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(check ? check->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kCheckListClass = {"SDKCheckList", SDKCheckListWndProc, 5};

}  // namespace sdk
