// The static text (a caption, a string-table text or a tag's value) and the panel timer.

#include <cstdio>
#include <cstdlib>
#include <new>

#include "dialogs/Displays.h"
#include "dialogs/Ratio.h"
#include "dialogs/Text.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr int kTimerId = 1;
constexpr UINT kSlowPeriod = 10000;
constexpr std::uint16_t kTagDisableTimer = 5632;
constexpr int kChildTextRead = 99;

class SDKStaticC : public SDKCustCtrlC {
public:
    void ParseText(const char* text) override {
        const std::string whole = text ? text : "";
        if (!whole.empty() && whole[0] == '#') {
            const int number = std::abs(std::atoi(whole.c_str() + 1));
            m_pszTag = std::string();
            m_pszText2 = number == 0 ? std::string(GetToolkitVersion()) : StringText(number);
            return;
        }
        const std::size_t question = whole.find('?');
        m_pszTag = whole.substr(0, question);
        if (question != std::string::npos) m_pszText2 = whole.substr(question + 1);
    }

    void Refresh() override {
        if (!m_pDriver) return;
        try {
            RefreshColors();
            SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
            if (m_pDriver->m_Dialog.m_bShowTagInfo && m_pTag) {
                SetBoth(TagInfoCaption("Tag"));
                // The control keeps its own visibility here; its linked controls go with it.
                ShowLinkedControls((::GetWindowLongA(m_hControl, GWL_STYLE) & WS_VISIBLE) != 0);
                return;
            }
            if (!m_pTag) {
                // A caption alone; an unbound value text stays empty.
                if (m_pszText2) SetBoth(SDKLocalizeText(*m_pDriver, *m_pszText2));
                return;
            }
            const bool visible = m_pTag->IsVisible();
            if (visible) {
                const std::string wanted = m_pszText2 ? SDKLocalizeText(*m_pDriver, *m_pszText2)
                                                      : m_pTag->GetValueString(0, 0);
                if (GetWindowTextString(m_hWnd, kChildTextRead) != wanted) SetBoth(wanted);
                EnableWindows(MayEnable(true));
                ShowWindows(true);
            } else {
                EnableWindows(false);
                ShowWindows(false);
            }
            ShowLinkedControls(visible);
        } catch (int code) {
            ShowError(code);
        }
    }

private:
    std::string StringText(int number) const {
        char text[400] = {};
        SDKDriverBaseC* driver = SDKCurrentDialogDriver();
        if (driver && driver->GetString(-number, text)) return std::string(text).substr(0, 127);
        return {};
    }
    void SetBoth(const std::string& text) {
        ::SetWindowTextA(m_hWnd, text.c_str());
        ::SetWindowTextA(m_hControl, text.c_str());
    }
};

LRESULT CALLBACK SDKStaticWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* object = SDKCustCtrlC::FromWindow(window);
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
        return SDKCreateControl(
            window, l, new (std::nothrow) SDKStaticC, "STATIC",
            static_cast<DWORD>(create->style) | WS_CHILD | WS_VISIBLE | WS_TABSTOP, true);
    }
    case WM_CTLCOLORSTATIC:
        if (object) {
            return object->PaintColors(reinterpret_cast<HDC>(w));
        }
        break;
    default:
        break;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

// ---- the panel timer ----

struct TimerFlags {
    bool busy = false;
    bool slow = false;
    bool errorBoxOpen = false;
};
TimerFlags g_timer;

class SDKTimerC : public SDKCustCtrlC {
public:
    void Refresh() override {}
    void ParseText(const char* text) override { m_lPeriod = std::atoi(text ? text : "0"); }

    void Tick() {
        if (g_timer.busy || !m_pDriver) return;
        SDKDriverBaseC& driver = *m_pDriver;
        SDKTagBaseC* disable = driver.FindTagByID(kTagDisableTimer);
        if (driver.IsScanActive() || (disable && disable->GetLong(0) != 0)) {
            if (!g_timer.slow) {
                ::SetTimer(m_hControl, kTimerId, kSlowPeriod, nullptr);
                g_timer.slow = true;
            }
            return;
        }
        if (g_timer.slow) {
            ::SetTimer(m_hControl, kTimerId, Period(), nullptr);
            g_timer.slow = false;
            return;
        }
        if (g_timer.errorBoxOpen) return;
        g_timer.busy = true;
        ::KillTimer(m_hControl, kTimerId);
        const std::uint32_t scanThread = driver.ExchangeScanThreadId(::GetCurrentThreadId());
        try {
            driver.ScanReadPanel();
            driver.ExchangeScanThreadId(scanThread);
            driver.UpdateControls(1);
            g_timer.busy = false;
            ::SetTimer(m_hControl, kTimerId, Period(), nullptr);
        } catch (int code) {
            g_timer.busy = false;
            driver.ExchangeScanThreadId(scanThread);
            ::SetTimer(m_hControl, kTimerId, Period(), nullptr);
            g_timer.errorBoxOpen = true;
            SDKShowError(&driver, code);
            g_timer.errorBoxOpen = false;
        }
    }

    UINT Period() const {
        return m_lPeriod > 0 ? static_cast<UINT>(m_lPeriod) : USER_TIMER_MINIMUM;
    }

    std::int32_t m_lPeriod = 0;
};

LRESULT CALLBACK SDKTimerWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* object = static_cast<SDKTimerC*>(SDKCustCtrlC::FromWindow(window));
    switch (message) {
    case WM_CREATE: {
        auto* created = new (std::nothrow) SDKTimerC;
        if (SDKCreateControl(window, l, created, nullptr, 0, false) < 0) return -1;
        ::SetTimer(window, kTimerId, created->Period(), nullptr);
        return 0;
    }
    case WM_DESTROY:
        ::KillTimer(window, kTimerId);
        break;
    case WM_TIMER:
        if (object && w == kTimerId) object->Tick();
        return 0;
    default:
        break;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kStaticClass = {"SDKStatic", SDKStaticWndProc, 5};
const SDKControlClass kTimerClass = {"SDKTimer", SDKTimerWndProc, 16};

}  // namespace sdk
