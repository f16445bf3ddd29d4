// The control base: binding, the driver's list of live controls, the messages that every control
// window handles alike, linked controls, colours, properties and the module version check.

#include "dialogs/CustCtrl.h"

#include <new>
#include <cstdio>
#include <vector>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "sdk/Errors.h"
#include "dialogs/Text.h"

namespace sdk {
namespace {

constexpr int kMaxWindowText = 255;
constexpr UINT kFirstButtonMessage = 0xF0;  // BM_GETCHECK ...
constexpr UINT kLastButtonMessage = 0xF7;   // ... BM_SETIMAGE

SDKDriverBaseC* g_pDialogDriver = nullptr;

struct FileVersion {
    bool read = false;
    int major = 0;
    int minor = 0;
};
FileVersion g_fileVersion;

struct ReferenceColors {
    bool taken = false;
    COLORREF text = 0;
    COLORREF back = 0;
};
ReferenceColors g_referenceColors;

// The controls that a running refresh still has to visit; a control destroyed meanwhile leaves it.
std::vector<SDKCustCtrlC*>* g_pRefreshing = nullptr;

void Link(SDKDriverBaseC& driver, SDKCustCtrlC* control) {
    SDKCustCtrlC* newest = driver.m_pControls;
    if (!newest) {
        control->m_pNext = control->m_pPrev = control;
    } else {
        SDKCustCtrlC* oldest = newest->m_pNext;
        control->m_pPrev = newest;
        control->m_pNext = oldest;
        newest->m_pNext = control;
        oldest->m_pPrev = control;
    }
    driver.m_pControls = control;
}

void Unlink(SDKCustCtrlC* control) {
    if (g_pRefreshing) {
        for (SDKCustCtrlC*& pending : *g_pRefreshing) {
            if (pending == control) pending = nullptr;
        }
    }
    SDKDriverBaseC* driver = control->m_pDriver;
    if (!driver || !control->m_pNext) return;
    if (control->m_pNext == control) {
        driver->m_pControls = nullptr;
    } else {
        control->m_pPrev->m_pNext = control->m_pNext;
        control->m_pNext->m_pPrev = control->m_pPrev;
        if (driver->m_pControls == control) driver->m_pControls = control->m_pPrev;
    }
    control->m_pNext = control->m_pPrev = nullptr;
}

std::string WindowTextA(HWND window, int limit) { return GetWindowTextString(window, limit); }

void ShowMissingTag(const std::string& tag) {
    const std::string text = "Can't find tag (" + tag + ")";
    qx::ShowMessageBox(nullptr, qx::Widen(text).c_str(), L"RIRAZ Create Control",
                       MB_OK | MB_ICONINFORMATION);
}

LRESULT OnCreate(HWND window, UINT message, WPARAM w, LPARAM l, SDKCustCtrlC* object) {
    SDKDriverBaseC* driver = SDKCurrentDialogDriver();
    const LRESULT answer = ::DefWindowProcA(window, message, w, l);
    if (!object) return answer;
    object->m_hControl = window;
    object->m_pDriver = driver;
    if (object->m_hWnd && object->m_hWnd != window)
        ::SendMessageA(object->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(object->m_hFont), TRUE);
    std::string text = WindowTextA(window, kMaxWindowText);
    if (const std::size_t xml = FindXmlBlock(text); xml != std::string::npos) text.resize(xml);
    object->ParseText(text.c_str());
    if (object->m_pszTag && !object->m_pszTag->empty()) {
        if (!driver) throw PIX_ERR_NOTAG;
        object->m_pTag = &driver->GetTagByName(object->m_pszTag->c_str());
    }
    if (driver) Link(*driver, object);
    object->Refresh();
    return answer;
}

}  // namespace

SDKDriverBaseC* SDKCurrentDialogDriver() { return g_pDialogDriver; }
void SDKSetCurrentDialogDriver(SDKDriverBaseC* driver) { g_pDialogDriver = driver; }

HINSTANCE SDKDialogModule() { return g_hModule ? g_hModule : ::GetModuleHandleA(nullptr); }

std::string SDKLocalizeText(SDKDriverBaseC& driver, const std::string& text) {
    return driver.Localize(text);
}

void SDKRefreshControls(SDKDriverBaseC& driver) {
    // Newest first; a control that goes away during the refresh is skipped.
    std::vector<SDKCustCtrlC*> pending;
    if (SDKCustCtrlC* newest = driver.m_pControls) {
        SDKCustCtrlC* control = newest;
        do {
            pending.push_back(control);
            control = control->m_pPrev;
        } while (control && control != newest);
    }
    std::vector<SDKCustCtrlC*>* outer = g_pRefreshing;
    g_pRefreshing = &pending;
    struct Restore {
        std::vector<SDKCustCtrlC*>* outer;
        ~Restore() { g_pRefreshing = outer; }
    } restore{outer};
    for (SDKCustCtrlC*& control : pending) {
        if (control) control->Refresh();
    }
}

// ---- SDKCustCtrlC ----

SDKCustCtrlC::SDKCustCtrlC()
    : m_crText(::GetSysColor(COLOR_BTNTEXT)), m_crBack(::GetSysColor(COLOR_BTNFACE)) {}

SDKCustCtrlC::~SDKCustCtrlC() {
    Unlink(this);
    if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
}

LRESULT SDKCustCtrlC::PaintColors(HDC dc) {
    const COLORREF back = GetBackColor();
    ::SetTextColor(dc, GetTextColor());
    ::SetBkColor(dc, back);
    if (!m_hBackBrush || m_crBrush != back) {
        if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
        m_hBackBrush = ::CreateSolidBrush(back);
        m_crBrush = back;
    }
    return reinterpret_cast<LRESULT>(m_hBackBrush);
}

SDKCustCtrlC* SDKCustCtrlC::FromWindow(HWND window) {
    return window ? reinterpret_cast<SDKCustCtrlC*>(::GetWindowLongPtrA(window, GWLP_USERDATA))
                  : nullptr;
}

void SDKCustCtrlC::ParseText(const char* text) {
    SDKControlTextParts parts = SplitControlText(text ? text : "");
    m_pszTag = std::move(parts.tag);
    m_pszText1 = std::move(parts.text1);
    m_pszText2 = std::move(parts.text2);
    m_dwFlags = parts.flags;
    m_nWindow = parts.window;
    m_nIndex = parts.index;
}

bool SDKCustCtrlC::Create(const char* text) {
    return m_pTag && IsAllowedValueText(*m_pTag, m_dwFlags, text);
}

bool SDKCustCtrlC::GetFileVersion(const char* file, int& major, int& minor) {
    if (!g_fileVersion.read) {
        g_fileVersion.read = true;
        DWORD handle = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(file, &handle);
        std::vector<char> data(size);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (size && ::GetFileVersionInfoA(file, 0, size, data.data()) &&
            ::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) && info &&
            length >= sizeof(VS_FIXEDFILEINFO)) {
            g_fileVersion.major = HIWORD(info->dwFileVersionMS);
            g_fileVersion.minor = LOWORD(info->dwFileVersionMS);
        }
    }
    major = g_fileVersion.major;
    minor = g_fileVersion.minor;
    return major != 0 || minor != 0;
}

bool SDKCustCtrlC::IsFileVersionAtLeast(const char* file, int major, int minor) {
    int haveMajor = 0, haveMinor = 0;
    if (!GetFileVersion(file, haveMajor, haveMinor)) return false;
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

std::optional<std::string> SDKCustCtrlC::FindPropertyBlock(const char* text, int count,
                                                           char separator) {
    const auto found = FindPropertyBlockIn(text ? text : "", count, separator);
    if (!found) return std::nullopt;
    return std::string(*found);
}

std::optional<std::string> SDKCustCtrlC::FindKeyword(const char* text, const char* name, int count,
                                                     char separator) {
    return FindKeywordIn(text ? text : "", name ? name : "", count, separator);
}

void SDKCustCtrlC::ShowLinkedControls(bool show) {
    if (!m_pTag) return;
    HWND dialog = Dialog();
    const bool enabled = m_hWnd && ::IsWindowEnabled(m_hWnd);
    for (std::int32_t i = 0;; ++i) {
        const std::int32_t id = m_pTag->GetLinkedControlID(i);
        if (id == 0) break;
        HWND linked = dialog ? ::GetDlgItem(dialog, id) : nullptr;
        if (!linked) continue;
        ::EnableWindow(linked, enabled);
        ::ShowWindow(linked, show ? SW_SHOW : SW_HIDE);
    }
}

COLORREF SDKCustCtrlC::GetTextColor() {
    if (m_pTag) {
        const std::uint32_t color = m_pTag->GetTextColor();
        if (color != kNoTagColor) return color;
    }
    return m_crText;
}

COLORREF SDKCustCtrlC::GetBackColor() {
    if (m_pTag) {
        const std::uint32_t color = m_pTag->GetBackColor();
        if (color != kNoTagColor) return color;
    }
    return m_crBack;
}

void SDKCustCtrlC::RefreshColors() {
    const COLORREF text = GetTextColor();
    const COLORREF back = GetBackColor();
    if (!g_referenceColors.taken) g_referenceColors = {true, text, back};
    if ((text != g_referenceColors.text || back != g_referenceColors.back) && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool SDKCustCtrlC::ApplyProperties(const char* text) {
    if (!m_Properties.Parse(text ? text : "")) return false;
    if (const char* color = GetProperty("textcolor")) m_crText = ParseColor(color);
    if (const char* color = GetProperty("backcolor")) m_crBack = ParseColor(color);
    return true;
}

const char* SDKCustCtrlC::GetProperty(const char* name) const {
    const SDKControlProperty* property = m_Properties.Find(name ? name : "");
    return property && property->Value() ? property->Value()->c_str() : nullptr;
}

COLORREF SDKCustCtrlC::ParseColor(const char* text) {
    const std::string_view value = text ? text : "";
    if (const auto named = FindColorName(value)) return *named;
    if (const auto system = FindSystemColorName(value)) return ::GetSysColor(*system);
    return ParseColorNumber(value);
}

std::string SDKCustCtrlC::Localized(const std::optional<std::string>& text) const {
    if (!text) return {};
    return m_pDriver ? SDKLocalizeText(*m_pDriver, *text) : *text;
}

bool SDKCustCtrlC::MayEnable(bool classCondition) const {
    if (!classCondition || !m_pTag || !m_pDriver) return false;
    if (!m_pTag->IsEnabled()) return false;
    if (m_pDriver->IsScanActive()) return false;
    if (m_pTag->IsWindowLocked()) return false;
    if (m_pDriver->m_Dialog.m_bProfileMode && m_pTag->IsAdvancedSetting()) {
        SDKTagBaseC* gate = m_pDriver->FindTagByName("ProfileUseAdvancedConfig");
        if (gate && gate->GetLong(0) == 0) return false;
    }
    return true;
}

void SDKCustCtrlC::EnableWindows(bool enable) {
    if (m_hWnd) ::EnableWindow(m_hWnd, enable);
    if (m_hControl) ::EnableWindow(m_hControl, enable);
}

void SDKCustCtrlC::ShowWindows(bool show) {
    if (m_hWnd) ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
    if (m_hControl) ::ShowWindow(m_hControl, show ? SW_SHOW : SW_HIDE);
}

void SDKCustCtrlC::ShowCreatedText(const std::string& text) {
    ::SetWindowTextA(m_hWnd, text.c_str());
    ::SetWindowTextA(m_hControl, text.c_str());
    if (!m_pTag->IsVisible()) {
        EnableWindows(false);
        ShowWindows(false);
    }
}

std::string SDKCustCtrlC::TagInfoCaption(const char* nameKind) const {
    char text[160];
    if (m_pTag->GetTagID() != 0)
        std::snprintf(text, sizeof text, "Tag#%d", m_pTag->GetTagID());
    else
        std::snprintf(text, sizeof text, "%s[%s]", nameKind, m_pTag->GetName());
    return text;
}

std::string SDKCustCtrlC::WithTagInfo(const std::string& text) const {
    if (!m_pDriver || !m_pTag || !m_pDriver->m_Dialog.m_bShowTagInfo) return text;
    char shown[400];
    if (m_pTag->GetTagID() != 0)
        std::snprintf(shown, sizeof shown, "[tag#%d] %s", m_pTag->GetTagID(), text.c_str());
    else
        std::snprintf(shown, sizeof shown, "[tag<%s>] %s", m_pTag->GetName(), text.c_str());
    return shown;
}

void SDKCustCtrlC::ShowError(std::int32_t code) const { SDKShowError(m_pDriver, code); }

std::int32_t SDKCustCtrlC::PackedError(std::int32_t code) const {
    if (code < -65536 || code > -1 || !m_pDriver) return code;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) << 16) |
                                     m_pDriver->m_wSetError);
}

// ---- the window procedure ----

namespace {

/// The control keeps the font for WM_GETFONT and hands it to its child.
void SetControlFont(SDKCustCtrlC& object, HWND child, HFONT font) {
    object.m_hFont = font;
    if (!child) return;
    ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::InvalidateRect(child, nullptr, FALSE);
}

/// The child takes the control window's new size at its top left corner; showing and hiding
/// stay the control window's own.
void FitChildToPosition(HWND child, const WINDOWPOS* position) {
    if (!position) return;
    ::SetWindowPos(
        child, position->hwndInsertAfter, 0, 0, position->cx, position->cy,
        (position->flags & ~(SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW | SWP_HIDEWINDOW)) |
            SWP_NOZORDER | SWP_NOOWNERZORDER);
}

}  // namespace

LRESULT CALLBACK SDKCustCtrlWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    SDKCustCtrlC* object = SDKCustCtrlC::FromWindow(window);
    // A control that is its own window (a panel) has no child to hand messages to.
    const HWND child = object && object->m_hWnd != window ? object->m_hWnd : nullptr;
    try {
        switch (message) {
        case WM_CREATE:
            return OnCreate(window, message, w, l, object);
        case WM_DESTROY:
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete object;
            return ::DefWindowProcA(window, message, w, l);
        case WM_SETFONT:
            if (!object) break;
            SetControlFont(*object, child, reinterpret_cast<HFONT>(w));
            return 0;
        case WM_GETFONT:
            return object ? reinterpret_cast<LRESULT>(object->m_hFont) : 0;
        case WM_SETFOCUS:
            if (child) {
                ::SetFocus(child);
                return 0;
            }
            break;
        case WM_ENABLE:
            if (child) ::EnableWindow(child, w != 0);
            break;
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_WINDOWPOSCHANGED:
            ::DefWindowProcA(window, message, w, l);
            if (child) FitChildToPosition(child, reinterpret_cast<const WINDOWPOS*>(l));
            return 0;
        case WM_GETDLGCODE:
        case CB_GETDROPPEDCONTROLRECT:
            if (child) return ::SendMessageA(child, message, w, l);
            break;
        default:
            if (message >= kFirstButtonMessage && message <= kLastButtonMessage && object && child)
                return ::SendMessageA(child, message, w, l);
            break;
        }
    } catch (int code) {
        if ((code == PIX_ERR_NOTAG || code == PIX_ERR_PARAM) && object && object->m_pszTag &&
            !object->m_pszTag->empty()) {
            ShowMissingTag(*object->m_pszTag);
            return -1;
        }
        SDKShowError(object ? object->m_pDriver : nullptr, code);
    } catch (const std::bad_alloc&) {
        SDKShowError(object ? object->m_pDriver : nullptr, PIX_ERR_NOMEM);
        if (message == WM_CREATE) return -1;
    }
    return ::DefWindowProcA(window, message, w, l);
}

LRESULT SDKCreateControl(HWND window, LPARAM createStruct, SDKCustCtrlC* object,
                         const char* childClass, DWORD childStyle, bool applyProperties,
                         DWORD childExStyle, int childId, int extraWidth) {
    if (!object) return -1;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(createStruct);
    if (applyProperties && create->lpszName) object->ApplyProperties(create->lpszName);
    object->m_hControl = window;
    if (childClass) {
        object->m_hWnd = ::CreateWindowExA(childExStyle, childClass, "", childStyle, 0, 0,
                                           create->cx + extraWidth, create->cy, window,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(
                                               childId >= 0 ? childId : ::GetDlgCtrlID(window))),
                                           create->hInstance, nullptr);
    }
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    const LRESULT answer = SDKCustCtrlWndProc(window, WM_CREATE, 0, createStruct);
    if (answer < 0) {
        // The base refused the control: its window is not made, so the object goes now.
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete object;
    }
    return answer;
}

namespace {

void DrawFocusAround(HWND window) {
    HWND parent = ::GetParent(window);
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    ::InflateRect(&rect, 1, 1);
    HDC dc = ::GetDC(parent);
    ::DrawFocusRect(dc, &rect);
    ::ReleaseDC(parent, dc);
}

}  // namespace

std::optional<LRESULT> SDKPictureButtonMessage(SDKCustCtrlC* control, HWND window, UINT message,
                                               WPARAM w, WORD click, WORD secondClick) {
    switch (message) {
    case WM_KEYDOWN:
        if (w == VK_SPACE && control && control->m_pTag) control->OnCommand();
        return 0;
    case WM_COMMAND:
        if (!control || !control->m_pTag) return -1;
        if (HIWORD(w) == click || HIWORD(w) == secondClick) {
            control->OnCommand();
            return 0;
        }
        return std::nullopt;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        DrawFocusAround(window);
        return 0;
    default:
        return std::nullopt;
    }
}

}  // namespace sdk
