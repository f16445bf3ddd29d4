// The tooltip stack of the dialogs: a tooltip window per dialog or page, and the thread's message
// hook that hands it the mouse messages of the dialog's controls.

#include "dialogs/ToolTips.h"

#include <commctrl.h>

#include "dialogs/CustCtrl.h"
#include "dialogs/Text.h"

namespace sdk {
namespace {

// The tool record as the tooltip window knows it, up to and with its object word.
constexpr UINT kToolInfoSize = 44;
constexpr DWORD kInitStructSize = 8;
constexpr DWORD kTooltipClasses = 0x8;

using InitExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using InitFn = void(WINAPI*)();

bool IsRelayedMouseMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP && message != WM_LBUTTONDBLCLK;
}

}  // namespace

SDKToolTipManagerC& SDKToolTips() {
    static SDKToolTipManagerC manager;
    return manager;
}

SDKToolTipManagerC::~SDKToolTipManagerC() { Release(); }

void SDKToolTipManagerC::Release() {
    while (!m_Records.empty()) Pop();
    if (m_hComCtl) ::FreeLibrary(m_hComCtl);
    m_hComCtl = nullptr;
}

bool SDKToolTipManagerC::Initialise() {
    if (m_hComCtl) return true;
    HMODULE library = ::LoadLibraryA("COMCTL32.DLL");
    if (!library) return false;
    bool done = false;
    if (auto initEx = reinterpret_cast<InitExFn>(
            reinterpret_cast<void*>(::GetProcAddress(library, "InitCommonControlsEx")))) {
        INITCOMMONCONTROLSEX classes = {kInitStructSize, kTooltipClasses};
        done = initEx(&classes) != FALSE;
    }
    if (!done) {
        if (auto init = reinterpret_cast<InitFn>(
                reinterpret_cast<void*>(::GetProcAddress(library, "InitCommonControls")))) {
            init();
            done = true;
        }
    }
    if (!done) {
        ::FreeLibrary(library);
        return false;
    }
    m_hComCtl = library;
    return true;
}

bool SDKToolTipManagerC::Push() {
    // A page or dialog that went without ending its tooltips leaves its record behind.
    while (!m_Records.empty() && !::IsWindow(m_Records.back().dialog)) Pop();
    if (m_Records.size() >= kMaxRecords) return false;
    m_Records.push_back({});
    return true;
}

BOOL CALLBACK SDKToolTipManagerC::SDKToolTipAddTool(HWND child, LPARAM l) {
    const Record& record = *reinterpret_cast<const Record*>(l);
    // The windows inside a bound control are tools as well: the mouse is over them.
    if (::lstrcmpiA(GetClassNameString(child).c_str(), "STATIC") == 0) return TRUE;
    TTTOOLINFOA tool = {};
    tool.cbSize = kToolInfoSize;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = record.dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(child);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    ::SendMessageA(record.tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return TRUE;
}

bool SDKToolTipManagerC::Create(HWND dialog, SDKDriverBaseC*, bool active) {
    if (m_Records.empty() || !dialog) return false;
    Record& record = m_Records.back();
    record.active = active;
    record.dialog = dialog;
    record.tip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                   SDKDialogModule(), nullptr);
    if (!record.tip) return false;
    ::EnumChildWindows(dialog, SDKToolTipAddTool, reinterpret_cast<LPARAM>(&record));
    if (m_Records.size() == 1 && !m_hHook)
        m_hHook = ::SetWindowsHookExA(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
    return true;
}

void SDKToolTipManagerC::Pop() {
    if (m_Records.empty()) return;
    if (HWND tip = m_Records.back().tip; tip && ::IsWindow(tip)) ::DestroyWindow(tip);
    m_Records.pop_back();
    if (m_Records.empty() && m_hHook) {
        ::UnhookWindowsHookEx(m_hHook);
        m_hHook = nullptr;
    }
}

void SDKToolTipManagerC::PopFor(HWND dialog) {
    if (!m_Records.empty() && m_Records.back().dialog == dialog) Pop();
}

void SDKToolTipManagerC::Activate(bool on, HWND dialog) {
    for (Record& record : m_Records) {
        if (dialog && record.dialog != dialog) continue;
        if (record.tip) ::SendMessageA(record.tip, TTM_ACTIVATE, on, 0);
        record.active = on;
    }
}

void SDKToolTipManagerC::Relay(const MSG& message) const {
    if (m_Records.empty() || !IsRelayedMouseMessage(message.message)) return;
    const Record& top = m_Records.back();
    if (!top.active || !top.tip || !::IsChild(top.dialog, message.hwnd)) return;
    MSG relayed = message;
    ::SendMessageA(top.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT CALLBACK SDKToolTipManagerC::Hook(int code, WPARAM w, LPARAM l) {
    SDKToolTipManagerC& manager = SDKToolTips();
    if (code == HC_ACTION && w == PM_REMOVE && l) manager.Relay(*reinterpret_cast<MSG*>(l));
    return ::CallNextHookEx(manager.m_hHook, code, w, l);
}

void SDKStartToolTips(HWND dialog, SDKDriverBaseC& driver) {
    SDKToolTipManagerC& tips = SDKToolTips();
    if (!tips.IsActive() || !tips.Push()) return;
    if (!tips.Create(dialog, &driver, true)) tips.Pop();
}

void SDKEndToolTips(HWND dialog) {
    SDKToolTipManagerC& tips = SDKToolTips();
    if (tips.IsActive()) tips.PopFor(dialog);
}

}  // namespace sdk
