// A stand-in of the panel library for the wrapper's tests: a panel without a window of its own
// (the test's window stands in), scripted answers and a record of the calls.

#include "PanelStub.h"

#include "vlmpanel/vlmpanel.h"

namespace {
PanelStubState g_state;
HWND g_window = nullptr;
}  // namespace

extern "C" {

PanelStubState* PanelStubStateOf() { return &g_state; }

DWORD WINAPI SetLogMaxSize(DWORD bytes) { return bytes; }
int WINAPI SetLogFileA(const char*) { return 0; }
int WINAPI WriteLogA(const char*) { return ++g_state.writes; }
int WINAPI GetConstantStringA(int id, char* buffer, int size, int category, int extra) {
    g_state.constantArguments[0] = id;
    g_state.constantArguments[1] = size;
    g_state.constantArguments[2] = category;
    g_state.constantArguments[3] = extra;
    if (buffer && size > 1) buffer[0] = 'K', buffer[1] = 0;
    return 1;
}

int WINAPI CreatePanelExA(const char*, DWORD) {
    ++g_state.created;
    if (!g_window) {
        g_window = ::CreateWindowExA(0, "STATIC", "panel", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
    }
    return 7;
}
int WINAPI DestroyPanel(int) { return 1; }
HWND WINAPI GetWindowHandle(int panel, int) { return panel ? g_window : nullptr; }
int WINAPI SetPanelState(HWND, int) { return 1; }
int WINAPI GetPanelState(HWND, int) { return static_cast<int>(g_state.panelState); }
int WINAPI SetScannerInfoW(int, const PanelScannerInfo* info) {
    g_state.notifyProc = reinterpret_cast<void*>(info->notifyCallback);
    g_state.driver = info->driver;
    ++g_state.scannerInfos;
    for (int i = 0; i < 3; ++i) g_state.connection[i] = info->settings[i];
    g_state.connectionWord = info->setting;
    g_state.noDevice = info->noDevice;
    return 0;
}
int WINAPI DeleteScannerInfo(int) { return 0; }

int WINAPI NotifyPanel(int, void*, int code, int, void*) {
    if (g_state.notifyCount < 256) g_state.notifyCodes[g_state.notifyCount++] = code;
    if (code == vlmpanel::kReceiveSettings && g_state.answered < g_state.answerCount) {
        return g_state.notifyAnswers[g_state.answered++];
    }
    return code == vlmpanel::kReceiveSettings ? vlmpanel::kNoMoreSettings : 0;
}

}  // extern "C"
