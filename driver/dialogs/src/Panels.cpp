// Panels around a sheet's tab control: strips filled from a dialog template of the driver module,
// shown while their tag asks for it.

#include <new>

#include <commctrl.h>

#include "common/CodePage.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Localize.h"
#include "dialogs/Panels.h"
#include "dialogs/SheetLayout.h"
#include "dialogs/Template.h"
#include "dialogs/Text.h"
#include "dialogs/Sheet.h"

namespace sdk {
namespace {

// Both are byte offsets into the window's extra memory, not indexes. The second follows the first,
// so it is 8 in a 64-bit process and 4 in a 32-bit one, and kDialogPanelClass has to reserve room
// for both.
constexpr int kLayoutWord = 0;
constexpr int kNameWord = sizeof(LONG_PTR);
constexpr DWORD kPanelExtraStyle = 0x400;
constexpr char kRightAlign[] = "SDK_RIGHTALIGN";

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

/// A template text up to its first zero, in the code page.
std::string Narrow(const std::u16string& text) {
    const std::wstring wide = Wide(text);
    return qx::Narrow(wide.c_str());
}

// Gives an empty span if the resource is not found or does not load. The bytes belong to the
// loaded module: nobody frees them, and the span is valid only as long as the module stays loaded.
std::span<const std::uint8_t> TemplateBytes(const std::string& name) {
    HINSTANCE module = SDKDialogModule();
    HRSRC resource = ::FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(kDialogResource));
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::uint8_t*>(bytes), ::SizeofResource(module, resource)};
}

// MapDialogRect scales by the sheet's own font, so a panel grows with the sheet's text. With x and
// y at 0, right and bottom of the result are simply the size in pixels, which is how AddPanels and
// CreatePanel use it.
RECT DialogUnitsToPixels(HWND sheet, int x, int y, int cx, int cy) {
    RECT rect = {x, y, x + cx, y + cy};
    ::MapDialogRect(sheet, &rect);
    return rect;
}

/// An item of a panel: a template control, the caption frame or the separator line.
struct PanelItem {
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD helpId = 0;
    RECT pixels = {};
    // Stays -1 for the caption frame and the separator line, which have no control id in the
    // template.
    int id = -1;
    // Set on the control titled kRightAlign. It splits the items: those before it keep their
    // template place, those behind it move to the right end.
    bool marker = false;
    bool separator = false;  // the line under a top or bottom panel, not a template control
};

// The order of the result counts: frame first, template controls in their own order, separator
// last. AlignRight depends on the template order, and AlignPanelRow looks for the separator as the
// last child.
std::vector<PanelItem> PanelItems(SDKDriverBaseC& driver, HWND sheet, const SDKPanelRecord& record,
                                  const SDKDlgTemplateReaderC& dialog, int panelWidth) {
    std::vector<PanelItem> items;
    HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    RECT tabClient = {};
    if (tab) ::GetClientRect(tab, &tabClient);
    if (record.caption[0]) {
        PanelItem frame;
        frame.className = "BUTTON";
        frame.title = driver.Localize(record.caption);
        frame.style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
        frame.pixels = DialogUnitsToPixels(sheet, 4, 0, 80, 32);
        // Only left and top of the mapped rectangle survive. The frame becomes 8 pixels narrower
        // than the panel, so 192 for a panel of 200, and as high as the tab control's client area,
        // or zero if there is no tab control.
        frame.pixels.right = frame.pixels.left + panelWidth - 8;
        frame.pixels.bottom = frame.pixels.top + tabClient.bottom;
        items.push_back(frame);
    }
    for (const SDKDlgItemC& control : dialog.items) {
        PanelItem item;
        item.className = Narrow(control.className);
        item.title = Narrow(control.title);
        item.style = control.style;
        item.helpId = control.helpId;
        item.id = static_cast<int>(control.id);
        item.pixels = DialogUnitsToPixels(sheet, control.x, control.y, control.cx, control.cy);
        if (::lstrcmpiA(item.title.c_str(), kRightAlign) == 0) item.marker = true;
        items.push_back(item);
    }
    if (record.position == 0 || record.position == 3) {
        PanelItem line;
        line.className = "STATIC";
        line.style = WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ;
        line.separator = true;
        RECT client = {};
        ::GetClientRect(sheet, &client);
        // The line starts two dialog units above the template's lower edge: for a height of 40
        // units, at unit 38. The 300 is a placeholder width, replaced at once by that of the
        // sheet's client area.
        line.pixels = DialogUnitsToPixels(sheet, 0, dialog.header.cy - 2, 300, 1);
        line.pixels.right = line.pixels.left + client.right;
        items.push_back(line);
    }
    return items;
}

/// The template controls behind the right-align marker keep their gaps and end at `right`.
void AlignRight(std::vector<PanelItem>& items, int right) {
    // If several items are markers, the last one counts.
    int marker = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].marker) marker = static_cast<int>(i);
    if (marker < 0) return;
    int end = right;
    // Walks from right to left. With right = 300 and controls at 100-150 and 160-200 behind the
    // marker, the second goes to 260-300, the gap of 10 puts end at 250, and the first goes to
    // 200-250. Each gap is read before the left neighbour moves, so it is still the template's
    // gap. The first control behind the marker has no gap to keep.
    for (int i = static_cast<int>(items.size()) - 1; i > marker; --i) {
        if (items[static_cast<std::size_t>(i)].separator) continue;
        RECT& rect = items[static_cast<std::size_t>(i)].pixels;
        const int width = rect.right - rect.left;
        const int gap =
            i > marker + 1 ? rect.left - items[static_cast<std::size_t>(i) - 1].pixels.right : 0;
        rect.right = end;
        rect.left = end - width;
        end = rect.left - gap;
    }
}

// ---- the panel control ----

class SDKDialogPanelC : public SDKCustCtrlC {
public:
    // Records the state in m_nShown before the window and the layout change, because
    // SDKPanelTakesPlace reads that field rather than the tag. A panel without a tag returns early
    // and is never hidden here.
    void Refresh() override {
        if (!m_pTag) return;
        m_nShown = IsShown() ? 1 : 0;
        ::ShowWindow(m_hControl, m_nShown ? SW_SHOW : SW_HIDE);
        ::InvalidateRect(m_hControl, nullptr, TRUE);
        if (auto* layout =
                reinterpret_cast<CSheetLayout*>(::GetWindowLongPtrA(m_hControl, kLayoutWord)))
            layout->RecalcLayout();
    }
    bool IsShown() const {
        if (!m_pTag) return true;
        // Element 0 decides for the whole-number types: 0 hides the panel, any other value shows
        // it. An empty text hides it too, and a type without a case leaves it visible.
        switch (m_pTag->GetType()) {
        case kTypeByte:
        case kTypeShort:
        case kTypeLong:
            return m_pTag->GetLong(0) != 0;
        case kTypeRational:
            return m_pTag->GetRational(0) == SDKRatC(0);
        case kTypeAscii:
            return !m_pTag->GetAscii().empty();
        default:
            return true;
        }
    }

    // 1 or 0 after a refresh with a tag, -1 before the first one. SDKPanelTakesPlace counts -1 as
    // shown, so a new panel gets its place at once.
    std::int32_t m_nShown = -1;
};

LRESULT CALLBACK SDKDialogPanelWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_CREATE: {
        // The object is attached to the window before the common procedure handles WM_CREATE.
        // Returning -1 makes CreateWindowExA fail, and CreatePanel then leaves this panel out.
        auto* panel = new (std::nothrow) SDKDialogPanelC;
        if (!panel) return -1;
        panel->m_hWnd = window;  // the panel is its own child window
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel));
        const LRESULT answer = SDKCustCtrlWndProc(window, message, w, l);
        if (answer < 0) {
            // A refused panel may get no WM_DESTROY: its object goes now, as any control's does.
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete panel;
        }
        return answer;
    }
    case WM_DESTROY:
        // Frees the template name that CreatePanel allocated with new[]. If creation ended before
        // that, the word is still zero and delete[] does nothing.
        delete[] reinterpret_cast<char*>(::GetWindowLongPtrA(window, kNameWord));
        ::SetWindowLongPtrA(window, kNameWord, 0);
        break;
    case WM_SIZE: {
        const LRESULT answer = SDKCustCtrlWndProc(window, message, w, l);
        auto* layout = reinterpret_cast<CSheetLayout*>(::GetWindowLongPtrA(window, kLayoutWord));
        // The layout word is still zero while CreateWindowExA runs, so sizes reported during
        // creation cause no layout pass.
        if (layout && layout->IsReady()) layout->RecalcLayout();
        return answer;
    }
    // DefWindowProcA turns this message into WM_SIZE and WM_MOVE, so the WM_SIZE case above still
    // runs after a resize.
    case WM_WINDOWPOSCHANGED:
        // The panel is its own child: only the default handling applies.
        return ::DefWindowProcA(window, message, w, l);
    default:
        break;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kDialogPanelClass = {"SDKDialogPanel", SDKDialogPanelWndProc,
                                           COLOR_BTNFACE + 1, CS_PARENTDC | CS_DBLCLKS,
                                           2 * sizeof(LONG_PTR)};

// Works in two passes: the first adds up the template sizes, so that the sheet is enlarged and the
// tab control shifted before the second creates the panels. CreatePanel reads the tab control's
// position, so it must be final by then.
void CSheetLayout::AddPanels(SDKDriverBaseC& driver, const SDKPanelListC& list) {
    if (list.Count() == 0 || !m_hSheet) return;
    m_nPanels = static_cast<int>(list.Count());
    RECT sheet = {};
    ::GetWindowRect(m_hSheet, &sheet);
    int width = sheet.right - sheet.left, height = sheet.bottom - sheet.top;
    int downward = 0, rightward = 0;
    bool anyHeader = false;
    for (const SDKPanelRecord& record : list.Panels()) {
        const std::string name = SDKFindTemplate(record.templateName, driver.m_iModel);
        const auto header = name.empty() ? std::nullopt : ReadTemplateHeader(TemplateBytes(name));
        if (!header) continue;
        anyHeader = true;
        const RECT size = DialogUnitsToPixels(m_hSheet, 0, 0, header->cx, header->cy);
        // Positions 0 and 3 add height, the others width; only 0 and 1 also push the tab control
        // away. A 400 x 300 sheet with a panel 40 high at position 0 and one 60 wide at position 1
        // becomes 460 x 340, its tab control moving 60 right and 40 down.
        if (record.position == 0 || record.position == 3)
            height += size.bottom;
        else
            width += size.right;
        if (record.position == 0) downward = size.bottom;
        if (record.position == 1) rightward = size.right;
    }
    if (anyHeader) {
        RECT work = {};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        int left = sheet.left, top = sheet.top;
        // Pulls the enlarged sheet back into the work area: with left 1500, width 460 and a right
        // edge of 1920, left becomes 1460. The clamp to 0 comes last, so a sheet too big for the
        // screen keeps its upper left corner visible.
        if (left + width > work.right) left -= left + width - work.right;
        if (top + height > work.bottom) top -= top + height - work.bottom;
        if (left < 0) left = 0;
        if (top < 0) top = 0;
        ::SetWindowPos(m_hSheet, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (HWND tab = TabControl()) {
            RECT rect = {};
            ::GetWindowRect(tab, &rect);
            ::MapWindowPoints(nullptr, m_hSheet, reinterpret_cast<POINT*>(&rect), 2);
            ::SetWindowPos(tab, nullptr, rect.left + rightward, rect.top + downward, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    for (const SDKPanelRecord& record : list.Panels()) CreatePanel(driver, record);
}

void CSheetLayout::CreatePanel(SDKDriverBaseC& driver, const SDKPanelRecord& record) {
    const std::string name = SDKFindTemplate(record.templateName, driver.m_iModel);
    auto dialog = name.empty() ? std::nullopt : ReadTemplate(TemplateBytes(name));
    // A panel is a strip inside the sheet, so a template with a menu, a window class or a caption
    // of its own is refused.
    if (!dialog || dialog->header.hasMenu || dialog->header.hasClass ||
        !dialog->header.caption.empty())
        return;
    const RECT size = DialogUnitsToPixels(m_hSheet, 0, 0, dialog->header.cx, dialog->header.cy);
    // The record travels as the creation parameter and its tag name as the window text. The
    // position 0, 0 is provisional; PlacePanels sets the real one.
    HWND panel = ::CreateWindowExA(0, "SDKDialogPanel", record.tag,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | kPanelExtraStyle, 0, 0,
                                   size.right, size.bottom, m_hSheet,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(record.id)),
                                   SDKDialogModule(), const_cast<SDKPanelRecord*>(&record));
    // WS_EX_CONTROLPARENT, added next, lets the dialog manager's Tab key reach the controls inside
    // the panel.
    if (!panel) return;
    ::SetWindowLongPtrA(panel, GWL_EXSTYLE,
                        ::GetWindowLongPtrA(panel, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    ::SetWindowLongPtrA(panel, kLayoutWord, reinterpret_cast<LONG_PTR>(this));
    // The window owns this copy through its name word. It must come from new[], since WM_DESTROY
    // releases it with delete[].
    auto* copy = new char[name.size() + 1];
    std::memcpy(copy, name.c_str(), name.size() + 1);
    ::SetWindowLongPtrA(panel, kNameWord, reinterpret_cast<LONG_PTR>(copy));
    std::vector<PanelItem> items = PanelItems(driver, m_hSheet, record, *dialog, size.right);
    if (HWND tab = TabControl()) {
        RECT rect = {};
        ::GetWindowRect(tab, &rect);
        ::MapWindowPoints(nullptr, m_hSheet, reinterpret_cast<POINT*>(&rect), 2);
        AlignRight(items, rect.right);
    }
    const WPARAM font = ::SendMessageA(m_hSheet, WM_GETFONT, 0, 0);
    for (const PanelItem& item : items) {
        DWORD style = item.style;
        // The marker is still created, because AlignPanelRow later finds it by its text. Without
        // these styles it is unseen, takes no focus and does not split a group of controls.
        if (item.marker) style &= ~static_cast<DWORD>(WS_GROUP | WS_TABSTOP | WS_VISIBLE);
        HWND child = ::CreateWindowExA(
            0, item.className.c_str(), item.title.c_str(), style, item.pixels.left, item.pixels.top,
            item.pixels.right - item.pixels.left, item.pixels.bottom - item.pixels.top, panel,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), SDKDialogModule(), nullptr);
        if (!child) continue;
        if (item.helpId) ::SetWindowContextHelpId(child, item.helpId);
        ::SendMessageA(child, WM_SETFONT, font, FALSE);
    }
}

// Answers true for a window without a panel object and for a panel without a tag.
bool SDKPanelTakesPlace(HWND panel) {
    // As the panel's last refresh left it: a tag that changed since then has not hidden or shown
    // the window yet, so the layout must not give its place away or take one for it.
    auto* object = static_cast<SDKDialogPanelC*>(SDKCustCtrlC::FromWindow(panel));
    return !object || !object->m_pTag || object->m_nShown != 0;
}

// Returns the first free coordinate after the row. Horizontal panels 30 and 20 high starting at y
// = 5 go to 5 and 36, and the result is 57. Hidden panels use no space, and the first id without a
// window ends the search, so the ids of a side must be consecutive.
int CSheetLayout::PlacePanels(int firstId, int x, int y, bool horizontal, int tabHeight) {
    for (int id = firstId; id < firstId + 10; ++id) {
        HWND panel = ::GetDlgItem(m_hSheet, id);
        if (!panel) break;
        if (!SDKPanelTakesPlace(panel)) continue;
        RECT client = {};
        ::GetClientRect(panel, &client);
        if (horizontal) {
            ::SetWindowPos(panel, nullptr, 0, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            y += client.bottom + 1;
        } else {
            ::SetWindowPos(panel, nullptr, x, y, client.right, tabHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            x += client.right + 1;
        }
    }
    return horizontal ? y : x;
}

// Does for live windows what AlignRight does before creation, so that the row follows a new sheet
// width.
void CSheetLayout::AlignPanelRow(HWND panel, int width) {
    RECT client = {};
    ::GetClientRect(panel, &client);
    ::SetWindowPos(panel, nullptr, 0, 0, width, client.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<HWND> children;
    HWND marker = nullptr;
    for (HWND child = ::GetWindow(panel, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowTextString(child, 31) == kRightAlign) marker = child;
        children.push_back(child);
    }
    // Without this return, size() - 1 below would wrap around to a huge index.
    if (children.empty()) return;
    std::size_t last = children.size() - 1;
    if ((::GetWindowLongPtrA(children[last], GWL_STYLE) & SS_ETCHEDHORZ) == SS_ETCHEDHORZ) {
        RECT line = {};
        ::GetWindowRect(children[last], &line);
        ::SetWindowPos(children[last], nullptr, 0, 0, width, line.bottom - line.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The separator was the only child, so there is nothing to align.
        if (last == 0) return;
        --last;
    }
    if (!marker || children[last] == marker) return;
    std::size_t markerAt = 0;
    while (children[markerAt] != marker) ++markerAt;
    int end = width - m_nTabLeft - 3;
    // As gaps are read from the windows before they move, repeated passes do not change them. With
    // width 400 and m_nTabLeft 7, end is 390: controls at 100-150 and 160-200 go to 290-340 and
    // 350-390.
    for (std::size_t i = last; i > markerAt; --i) {
        RECT rect = {};
        ::GetWindowRect(children[i], &rect);
        ::MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&rect), 2);
        int gap = 0;
        if (i > markerAt + 1) {
            RECT before = {};
            ::GetWindowRect(children[i - 1], &before);
            ::MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&before), 2);
            gap = rect.left - before.right;
        }
        const int widthOf = rect.right - rect.left;
        ::SetWindowPos(children[i], nullptr, end - widthOf, rect.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        end = end - widthOf - gap;
    }
}

void SDKLocalizePanelFonts(SDKDriverBaseC& driver, HWND sheet, HWND page) {
    const HFONT current = reinterpret_cast<HFONT>(::SendMessageA(page, WM_GETFONT, 0, 0));
    const std::string key = SDKFontKey(current);
    if (key.empty()) return;
    const std::string translated = driver.Localize(key);
    // An unchanged key means the language asks for no other font, so the panels keep theirs.
    if (translated == key) return;
    HFONT font = SDKFontFromKey(translated);
    if (!font) return;
    // Each number is the first id of a block of panels; a block ends at the first id that has no
    // window.
    for (int first : {11, 21, 31, 41}) {
        for (int id = first;; ++id) {
            HWND panel = ::GetDlgItem(sheet, id);
            if (!panel) break;
            SDKScaleToFont(panel, font);
        }
    }
}

}  // namespace sdk
