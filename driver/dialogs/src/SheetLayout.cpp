// Laying out a sheet: the tab control, the page, the button row and the sheet's size.

#include "dialogs/SheetLayout.h"

#include <commctrl.h>
#include <prsht.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/Panels.h"
#include "dialogs/Text.h"
#include "sdk/Driver.h"
#include "sdk/Settings.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr int kTabControlId = 0x3020;  // the sheet's tab control
constexpr char kLogHead[] = "<?xml version=\"1.0\"?>\n\t<windowlist>\n";

/// A window list that a sheet wrote: the head, with the line ends of either form.
bool IsWindowListLog(std::string_view start) {
    std::string text(start);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text.rfind(kLogHead, 0) == 0;
}

RECT ClientRectOf(HWND window, HWND relativeTo) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

std::int32_t SDKPanelListC::Add(SDKPanelRecord record) {
    const std::int32_t position = record.position & 3;
    if (m_Counts[position] >= 10) return 0;  // the next position's identifiers begin there
    record.id = position * 10 + m_Counts[position]++ + 11;
    record.position = position;
    m_Panels.push_back(record);
    return record.id;
}

void SDKPanelListC::Clear() {
    m_Panels.clear();
    std::fill(std::begin(m_Counts), std::end(m_Counts), 0);
}

SDKPanelListC& SDKPanelList() {
    static SDKPanelListC list;
    return list;
}

CSheetLayout::~CSheetLayout() {
    if (m_pLog) {
        std::fputs("\t</windowlist>\n", m_pLog);
        std::fclose(m_pLog);
    }
}

void CSheetLayout::StartLog(SDKDriverBaseC&) {
    m_bInitialised = false;
    m_bReady = false;
    const std::string file = GetSetscanFilePath("Scanner", "PropertysheetLog", 256);
    if (m_pLog) {
        std::fclose(m_pLog);
        m_pLog = nullptr;
    }
    if (file.empty()) return;
    HANDLE log = OpenLogFile(file, false, IsWindowListLog);
    if (log == INVALID_HANDLE_VALUE) return;
    // A text file with the system's line ends, as the C library writes one.
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(log), _O_TEXT);
    if (descriptor == -1) {
        ::CloseHandle(log);
        return;
    }
    m_pLog = ::_fdopen(descriptor, "w");
    if (!m_pLog) {
        ::_close(descriptor);
        return;
    }
    std::fputs(kLogHead, m_pLog);
}

HWND CSheetLayout::TabControl() const {
    HWND tab = m_hSheet ? reinterpret_cast<HWND>(::SendMessageA(m_hSheet, PSM_GETTABCONTROL, 0, 0))
                        : nullptr;
    return tab ? tab : ::GetDlgItem(m_hSheet, kTabControlId);
}

void CSheetLayout::Init(HWND sheet) {
    m_bInitialised = true;
    m_hSheet = sheet;
    HWND tab = TabControl();
    HWND ok = ::GetDlgItem(sheet, IDOK);
    HWND cancel = ::GetDlgItem(sheet, IDCANCEL);
    RECT client = {};
    ::GetClientRect(sheet, &client);
    if (tab) {
        const RECT tabRect = ClientRectOf(tab, sheet);
        m_nTabLeft = tabRect.left;
        m_nTabTop = tabRect.top;
        m_nBelowTab = client.bottom - tabRect.bottom;
    }
    if (ok) {
        const RECT okRect = ClientRectOf(ok, sheet);
        m_nButtonStrip = client.bottom - okRect.top;
        if (cancel) m_nButtonGap = ClientRectOf(cancel, sheet).left - okRect.right;
    }
    if (m_nButtonGap <= 0) m_nButtonGap = 6;
}

void CSheetLayout::SetButtonList(const std::uint32_t* list) {
    m_Buttons.clear();
    for (std::size_t i = 0; list && list[i] && i < 127; ++i) m_Buttons.push_back(list[i]);
}

void CSheetLayout::SizeLeftButtons() {
    HWND first = nullptr;
    for (int id : {6, 7}) {
        HWND button = ::GetDlgItem(m_hSheet, id);
        if (!button) continue;
        RECT rect = ClientRectOf(button, m_hSheet);
        const std::string text = GetWindowTextString(button, 127);
        HDC dc = ::GetDC(button);
        HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(button, WM_GETFONT, 0, 0)));
        SIZE size = {};
        ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(button, dc);
        const int width = std::max<int>(rect.right - rect.left, size.cx + 12);
        if (first) rect.left = ClientRectOf(first, m_hSheet).right + m_nButtonGap;
        ::SetWindowPos(button, nullptr, rect.left, rect.top, width, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        first = button;
    }
}

void CSheetLayout::FitSheetToPage(HWND page) {
    HWND tab = TabControl();
    if (tab && page) {
        RECT pageClient = {}, display = {};
        ::GetClientRect(page, &pageClient);
        ::GetClientRect(tab, &display);
        RECT inner = display;
        ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inner));
        const int needWidth = pageClient.right + (display.right - (inner.right - inner.left));
        const int needHeight = pageClient.bottom + (display.bottom - (inner.bottom - inner.top));
        if (needWidth > display.right || needHeight > display.bottom)
            ::SetWindowPos(tab, nullptr, 0, 0, std::max<int>(needWidth, display.right),
                           std::max<int>(needHeight, display.bottom),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_bReady = true;
    RecalcLayout();
}

void CSheetLayout::RecalcLayout() {
    SDK_TRACE(kTraceDefault, "RecalcLayout");
    HWND tab = TabControl();
    if (!m_bInitialised || !tab) return;
    RECT tabClient = {};
    ::GetClientRect(tab, &tabClient);
    const int top = PlacePanels(11, 0, 0, true, 0) + m_nTabTop;
    const int left = PlacePanels(21, 0, top, false, tabClient.bottom) + m_nTabLeft;
    RECT before = {};
    ::GetWindowRect(tab, &before);
    ::MapWindowPoints(nullptr, m_hSheet, reinterpret_cast<POINT*>(&before), 2);
    ::SetWindowPos(tab, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The current page moves with the tab control.
    if (HWND page =
            reinterpret_cast<HWND>(::SendMessageA(m_hSheet, PSM_GETCURRENTPAGEHWND, 0, 0))) {
        RECT rect = {};
        ::GetWindowRect(page, &rect);
        ::MapWindowPoints(nullptr, m_hSheet, reinterpret_cast<POINT*>(&rect), 2);
        if (rect.left - before.left != 0)
            ::SetWindowPos(page, nullptr, rect.left + left - before.left,
                           rect.top + top - before.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int lastX = left + tabClient.right;
    lastX = PlacePanelsRight(lastX, top, tabClient.bottom);
    const int lastY = PlacePanels(41, 0, top + tabClient.bottom, true, 0);
    // The sheet keeps its frame and the margins it had around the tab control.
    RECT sheet = {}, client = {};
    ::GetWindowRect(m_hSheet, &sheet);
    ::GetClientRect(m_hSheet, &client);
    const int frameX = (sheet.right - sheet.left) - client.right;
    const int frameY = (sheet.bottom - sheet.top) - client.bottom;
    ::SetWindowPos(m_hSheet, nullptr, 0, 0, lastX + m_nTabLeft + frameX,
                   lastY + m_nBelowTab + frameY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutButtons();
    StretchPanels();
}

int CSheetLayout::PlacePanelsRight(int x, int top, int tabHeight) {
    // Right panels keep the tab margin before each of them.
    for (int id = 31; id < 41; ++id) {
        HWND panel = ::GetDlgItem(m_hSheet, id);
        if (!panel) break;
        // The panel's own rule, as for the other sides: the first layouts run before the sheet
        // shows itself, while no child of it counts as visible yet.
        if (!SDKPanelTakesPlace(panel)) continue;
        RECT client = {};
        ::GetClientRect(panel, &client);
        x += m_nTabLeft;
        ::SetWindowPos(panel, nullptr, x, top, client.right, tabHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        x += client.right + 1;
    }
    return x;
}

void CSheetLayout::LayoutButtons() {
    if (!m_bInitialised || m_Buttons.empty()) return;
    HWND tab = TabControl();
    if (!tab) return;
    const RECT tabRect = ClientRectOf(tab, m_hSheet);
    RECT client = {};
    ::GetClientRect(m_hSheet, &client);
    const int rowTop = client.bottom - m_nButtonStrip;
    const auto separator = std::find(m_Buttons.begin(), m_Buttons.end(), kButtonSeparator);
    int x = tabRect.left;
    for (auto it = m_Buttons.begin(); it != separator; ++it) {
        HWND button = ::GetDlgItem(m_hSheet, static_cast<int>(*it));
        if (!button) continue;
        const RECT rect = ClientRectOf(button, m_hSheet);
        ::SetWindowPos(button, nullptr, x, rowTop, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += (rect.right - rect.left) + m_nButtonGap;
    }
    if (separator != m_Buttons.end()) {
        int right = tabRect.right;
        for (auto it = m_Buttons.end(); it != separator + 1;) {
            --it;
            HWND button = ::GetDlgItem(m_hSheet, static_cast<int>(*it));
            if (!button) continue;
            const RECT rect = ClientRectOf(button, m_hSheet);
            const int width = rect.right - rect.left;
            ::SetWindowPos(button, nullptr, right - width, rowTop, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            right -= width + m_nButtonGap;
        }
    }
    for (HWND child = ::GetWindow(m_hSheet, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        SDK_TRACE(kTraceDefault, "EnumPropsheet 0x%08x %s %s",
                  static_cast<unsigned>(reinterpret_cast<UINT_PTR>(child)),
                  GetClassNameString(child).c_str(), GetWindowTextString(child, 127).c_str());
    }
    // The buttons follow each other in the tab order as they stand in the list.
    HWND previous = nullptr;
    for (std::uint32_t id : m_Buttons) {
        if (id == kButtonSeparator) continue;
        HWND button = ::GetDlgItem(m_hSheet, static_cast<int>(id));
        if (!button) continue;
        if (previous)
            ::SetWindowPos(button, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = button;
    }
}

void CSheetLayout::StretchPanels() {
    RECT client = {};
    ::GetClientRect(m_hSheet, &client);
    for (int first : {11, 41}) {
        for (int id = first; id < first + 10; ++id) {
            HWND panel = ::GetDlgItem(m_hSheet, id);
            if (!panel) break;
            AlignPanelRow(panel, client.right);
        }
    }
    if (!m_pLog) return;
    std::fputs("\t\t<windows>\n", m_pLog);
    LogWindow(m_hSheet, 0);
    for (HWND child = ::GetWindow(m_hSheet, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
        LogWindow(child, 0);
    LogTree(m_hSheet, 0);
    std::fputs("\t\t</windows>\n", m_pLog);
    std::fflush(m_pLog);
}

void CSheetLayout::LogTree(HWND window, int level) {
    LogWindow(window, level);
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        LogTree(child, level + 1);
}

void CSheetLayout::LogWindow(HWND window, int level) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    const std::string kind = GetClassNameString(window);
    const std::string text = GetWindowTextString(window, 127);
    LogRecord(window, text.c_str(), kind.c_str(), level, rect);
    if (::lstrcmpiA(kind.c_str(), "SysTabControl32") != 0) return;
    // A tab control also shows its display area and where each of its tabs lies.
    RECT area = {};
    ::GetWindowRect(m_hSheet, &area);
    ::SendMessageA(window, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    LogRecord(window, "AdjustRect - TRUE", kind.c_str(), 3, area);
    const int tabs = static_cast<int>(::SendMessageA(window, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i) {
        RECT item = {};
        ::SendMessageA(window, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
        ::OffsetRect(&item, area.left, area.top);
        LogRecord(window, text.c_str(), kind.c_str(), 3, item);
    }
}

void CSheetLayout::LogRecord(HWND window, const char* title, const char* kind, int level,
                             const RECT& rect) {
    std::fprintf(
        m_pLog,
        "\t\t\t<window>\n\t\t\t\t<handle>%08x</handle>\n\t\t\t\t<title><![CDATA[%s]]></title>\n"
        "\t\t\t\t<class><![CDATA[%s]]></class>\n\t\t\t\t<level>%d</level>\n"
        "\t\t\t\t<left>%d</left>\n\t\t\t\t<top>%d</top>\n\t\t\t\t<right>%d</right>\n"
        "\t\t\t\t<bottom>%d</bottom>\n\t\t\t</window>\n",
        static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)), title, kind, level,
        static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
        static_cast<int>(rect.bottom));
}

}  // namespace sdk
