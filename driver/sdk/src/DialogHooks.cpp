// The driver's side of the dialog engine: the operations that the sheets and dialogs call on the
// driver, forwarded to the engine that the module installed, and the lookup of the templates'
// exported callbacks.

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "sdk/DialogEngine.h"
#include "sdk/Driver.h"
#include "sdk/Entry.h"
#include "sdk/Errors.h"
#include "sdk/Help.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

// This is null until SetDialogEngine is called. The pointer is not owned: nothing here deletes the
// engine, so it must stay alive while it is installed.
SDKDialogEngineC* g_pEngine = nullptr;

// Before g_hModule is set, callbacks and strings are looked up in the process's own executable.
HMODULE CallbackModule() { return g_hModule ? g_hModule : ::GetModuleHandleA(nullptr); }

using DialogHandlerFn = std::int32_t(__stdcall*)(SDKDriverBaseC* driver, HWND window);

}  // namespace

// Unlike InstalledDialogEngine, which throws, this may return null, so callers must test the
// result.
SDKDialogEngineC* GetDialogEngine() { return g_pEngine; }

SDKDialogEngineC& InstalledDialogEngine() {
    if (!g_pEngine) {
        // A module that carries no dialog engine (the test driver) shows no dialogs.
        SDK_TRACE(kTraceDefault, "no dialog engine in this module");
        throw PIX_ERR_SOFTWARE;
    }
    return *g_pEngine;
}
void SetDialogEngine(SDKDialogEngineC* engine) { g_pEngine = engine; }

// Finds an exported function by name and calls it with the driver and the window. Prefix
// "ABOUTDIALOG" and event "exitcancel", joined, give "ABOUTDIALOG_exitcancel". A missing handler
// is no error and gives 0, the same as a handler that returns 0.
std::int32_t SDKCallDialogHandler(const char* prefix, const char* event, SDKDriverBaseC* driver,
                                  HWND window, bool joined) {
    if (!prefix || !*prefix || !event || !*event) return 0;
    std::string name = std::string(prefix) + (joined ? "_" : "") + event;
    FARPROC found = ::GetProcAddress(CallbackModule(), name.c_str());
    if (!found) {
        // The second try uses the 32-bit stdcall form of the name, a leading underscore and "@8"
        // for the 8 bytes of the two arguments: "_ABOUTDIALOG_exitcancel@8".
        name = "_" + name + "@8";
        found = ::GetProcAddress(CallbackModule(), name.c_str());
    }
    SDK_TRACE(kTraceDefault, "Calling %s when m_bDriverStarted is %s", name.c_str(),
              driver && driver->m_bStarted ? "true" : "false");
    if (!found) return 0;
    return reinterpret_cast<DialogHandlerFn>(reinterpret_cast<void*>(found))(driver, window);
}

std::int32_t SDKDriverBaseC::ShowPropertySheet(HWND owner, const char* caption, const char* pages,
                                               std::uint32_t flags, bool modeless,
                                               std::int32_t* record) {
    return InstalledDialogEngine().ShowPropertySheet(*this, owner, caption, pages, flags, modeless,
                                                     record);
}

void SDKDriverBaseC::UpdateControls(std::int32_t flag) {
    if (!m_pControls) return;
    // The flag is visible to the engine and whatever it calls during the refresh. It is cleared on
    // both ways out, so it cannot stay set after an exception.
    m_Dialog.m_bUpdatingControls = flag != 0;
    try {
        InstalledDialogEngine().RefreshControls(*this);
    } catch (...) {
        m_Dialog.m_bUpdatingControls = false;
        throw;
    }
    m_Dialog.m_bUpdatingControls = false;
}

void SDKDriverBaseC::DispatchControlCommand(WPARAM command, HWND dialog) {
    if (m_pControls) InstalledDialogEngine().DispatchControlCommand(*this, command, dialog);
}

bool SDKDriverBaseC::FindFocusedControl(int id, HWND dialog, SDKCustCtrlC** control) {
    // With no controls the caller's pointer is not written.
    if (!m_pControls) return false;
    return InstalledDialogEngine().FindFocusedControl(*this, id, dialog, control);
}

void SDKDriverBaseC::SetPageDefaults(HWND window) {
    if (m_pControls) InstalledDialogEngine().SetPageDefaults(*this, window);
}

void SDKDriverBaseC::CallExitCancel(const char* templateName) {
    SDKCallDialogHandler(templateName, "exitcancel", this, nullptr, true);
}

void SDKDriverBaseC::AcquireDialogClasses() {
    LoadRichEdit();
    // Window classes are registered on the first use and removed on the last, so nested dialogs
    // share one registration. Each call needs a matching ReleaseDialogClasses.
    if (m_Dialog.m_nDialogClassUses++ == 0) InstalledDialogEngine().RegisterClasses(true);
}

void SDKDriverBaseC::ReleaseDialogClasses() {
    // The test for a positive count makes a surplus release do nothing.
    if (m_Dialog.m_nDialogClassUses > 0 && --m_Dialog.m_nDialogClassUses == 0)
        InstalledDialogEngine().RegisterClasses(false);
}

std::int32_t SDKDriverBaseC::SetPageLayout(const char* templateName, std::int32_t position,
                                           const char* caption) {
    if (!m_bStarted) return 0;
    SDKPanelRecord record;
    // Names and captions too long for the record's fields are cut, and a null becomes an empty
    // string.
    std::snprintf(record.templateName, sizeof record.templateName, "%s",
                  templateName ? templateName : "");
    std::snprintf(record.caption, sizeof record.caption, "%s", caption ? caption : "");
    record.position = position;
    return InstalledDialogEngine().AddPanel(record);
}

std::int32_t SDKDriverBaseC::ParsePageLayout(const char* description) {
    if (!m_bStarted) return 0;
    // tag,position,template[,caption]
    std::string fields[4];
    int field = 0;
    for (const char* c = description ? description : ""; *c; ++c) {
        if (*c == ',') {
            // A fourth comma ends the parsing, so a caption cannot hold a comma:
            // "T1,Right,PANEL,Scan, fast" gives the caption "Scan".
            if (++field > 3) break;
            continue;
        }
        fields[field] += *c;
    }
    // Position and template are required; tag and caption may be empty.
    if (fields[1].empty() || fields[2].empty()) throw PIX_ERR_SOFTWARE;
    std::string word = fields[1];
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // letters outside ASCII can have.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SDKPanelRecord record;
    // The word is compared without regard to case, but spaces are not trimmed: "Right" gives 2,
    // while " right" gives 0 like any unknown word.
    record.position = word == "left" ? 1 : word == "right" ? 2 : word == "bottom" ? 3 : 0;
    std::snprintf(record.tag, sizeof record.tag, "%s", fields[0].c_str());
    std::snprintf(record.templateName, sizeof record.templateName, "%s", fields[2].c_str());
    std::snprintf(record.caption, sizeof record.caption, "%s", fields[3].c_str());
    return InstalledDialogEngine().AddPanel(record);
}

namespace {

/// The width of `text` in the font of `window`.
int TextWidthOn(HWND window, const std::string& text) {
    HDC dc = ::GetDC(window);
    if (!dc) return 0;
    // The DC must hold the window's own font for the measurement, and the old font goes back
    // before the DC is released.
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

}  // namespace

// Supplies a tooltip's text from the first source that applies: the tag attached to the tool, a
// string resource numbered like the control, or the window's own text. The result travels in the
// notification structure; the return value is 0 in every case.
std::int32_t SDKDriverBaseC::OnToolTipNeedText(NMHDR* notification) {
    if (!notification || notification->code != TTN_GETDISPINFOA) return 0;
    auto& answer = *reinterpret_cast<NMTTDISPINFOA*>(notification);
    // The answer must outlive this call: the tooltip copies it after the notification returns.
    static std::string s_text;
    // An empty text is set first, so that an early return below shows no tip.
    answer.szText[0] = '\0';
    answer.lpszText = answer.szText;
    answer.hinst = nullptr;
    TTTOOLINFOA tool = {};
    // With 4-byte pointers this is seven 4-byte fields plus a 16-byte rectangle, 28 + 16 = 44,
    // which ends the structure right after lParam.
    tool.cbSize = 44;  // up to and with the tool's object word
    ::SendMessageA(notification->hwndFrom, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // The tool's rectangle serves here as two numbers, not as an area: right is the greatest width
    // of the tip, and bottom is compared with the text's width further down.
    if (tool.rect.right > 0)
        ::SendMessageA(notification->hwndFrom, TTM_SETMAXTIPWIDTH, 0, tool.rect.right);
    // A tool's lParam, when set, must point to a live SDKTagBaseC, as it is cast without a check.
    if (tool.lParam) {
        s_text = Localize(reinterpret_cast<SDKTagBaseC*>(tool.lParam)->GetChoiceString(0, 0));
        answer.lpszText = s_text.data();
        return 0;
    }
    HWND window = (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) : nullptr;
    if (!window) return 0;
    HWND named = window;
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    // For a combo box the parent's control ID picks the string.
    if (::lstrcmpiA(className, "ComboBox") == 0 && ::GetParent(window)) named = ::GetParent(window);
    char text[1024] = {};
    if (::LoadStringA(CallbackModule(), static_cast<UINT>(::GetDlgCtrlID(named)), text,
                      sizeof text) > 0) {
        s_text = Localize(text);
    } else {
        ::GetWindowTextA(window, text, sizeof text);
        s_text = Localize(text);
        // The window's own text is worth a tip only when it does not fit. With bottom 120, a text
        // 100 wide is dropped and one 150 wide is shown; with bottom 0 or less it is shown at any
        // width.
        if (tool.rect.bottom > 0 && tool.rect.bottom >= TextWidthOn(window, s_text)) s_text.clear();
    }
    answer.lpszText = s_text.data();
    answer.hinst = CallbackModule();
    return 0;
}

std::int32_t SDKDriverBaseC::OnDefaults(HWND, const char*) {
    TagSetDefault(0);
    TagSetDefault(0);
    // The refresh comes after the tags are reset, so the controls are updated from the defaults.
    UpdateControls(1);
    return 0;
}

std::int32_t SDKDriverBaseC::OnCopy(HWND, const char*) { return 0; }

std::int32_t SDKDriverBaseC::ShowHelpTopic(HWND page, const char* topic) {
    constexpr std::int32_t kHtmlTopics = 0x20;
    if (!IsHelpAvailable() || !(m_Help.m_lFlags & kHtmlTopics)) return 0;
    // The help window belongs to the sheet's owner: the page's parent is the sheet.
    HWND sheet = page ? ::GetParent(page) : nullptr;
    HWND owner = sheet ? ::GetParent(sheet) : nullptr;
    // The topic is addressed inside the help file: "scan.chm" and topic "FEEDER" give
    // "scan.chm::FEEDER.htm". Without an owner the desktop window stands in.
    ShowHtmlHelpTopic(owner ? owner : ::GetDesktopWindow(),
                      m_Help.m_szFile + "::" + (topic ? topic : "") + ".htm");
    return 0;
}

const std::uint32_t* SDKDriverBaseC::GetSheetButtons() {
    // The list is static and ends with 0. A later call overwrites it, so callers should read it at
    // once. At most seven buttons are added, which with the closing 0 fills the array exactly;
    // another button needs a larger array.
    static std::uint32_t buttons[8];
    const std::uint32_t flags = m_Dialog.m_dwDialogFlags;
    std::size_t n = 0;
    // Bit 0x100 takes button 6 away, whereas the other bits add one. Flags 0x4100 give 0x2112,
    // IDOK, IDCANCEL, 0x3021 and the closing 0.
    if (!(flags & 0x100)) buttons[n++] = 6;
    if (flags & 0x200) buttons[n++] = 7;
    buttons[n++] = 0x2112;
    buttons[n++] = IDOK;
    buttons[n++] = IDCANCEL;
    if (IsHelpAvailable() && (flags & 0x2000) && (m_Help.m_lFlags & 0x20)) buttons[n++] = 9;
    if (flags & 0x4000) buttons[n++] = 0x3021;
    buttons[n] = 0;
    return buttons;
}

}  // namespace sdk
