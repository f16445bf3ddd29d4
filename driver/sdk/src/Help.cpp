#include "sdk/Help.h"

namespace sdk {
namespace {

// Commands of the HTML-help call.
constexpr UINT kDisplayTopic = 0x0;
constexpr UINT kHelpContext = 0xF;
constexpr UINT kCloseAll = 0x12;

HtmlHelpFn g_replacement = nullptr;
bool g_shown = false;  // a help window may be open

HtmlHelpFn SystemHtmlHelp() {
    static HtmlHelpFn bound = [] {
        HMODULE library = ::LoadLibraryA("hhctrl.ocx");
        return library ? reinterpret_cast<HtmlHelpFn>(
                             reinterpret_cast<void*>(::GetProcAddress(library, "HtmlHelpA")))
                       : nullptr;
    }();
    return bound;
}

HWND Call(HWND owner, const char* path, UINT command, DWORD_PTR data) {
    if (command != kCloseAll) g_shown = true;
    const HtmlHelpFn help = g_replacement ? g_replacement : SystemHtmlHelp();
    return help ? help(owner, path, command, data) : nullptr;
}

}  // namespace

void SetHtmlHelpFn(HtmlHelpFn fn) { g_replacement = fn; }

void ShowHtmlHelpTopic(HWND owner, const std::string& path) {
    Call(owner, path.c_str(), kDisplayTopic, 0);
}

void CloseHtmlHelpWindows() {
    // Nothing to close, and no library to load, before any help was shown.
    if (!g_shown) return;
    Call(nullptr, nullptr, kCloseAll, 0);
    g_shown = false;
}

void ShowContextHelp(HWND window, const std::string& file, UINT message, WPARAM w, LPARAM l) {
    DWORD id = 0;
    if (message == WM_HELP && l) {
        id = static_cast<DWORD>(reinterpret_cast<const HELPINFO*>(l)->dwContextId);
    } else if (message == WM_CONTEXTMENU && w) {
        id = ::GetWindowContextHelpId(reinterpret_cast<HWND>(w));
    }
    if (id != 0) Call(window, file.c_str(), kHelpContext, id);
}

}  // namespace sdk
