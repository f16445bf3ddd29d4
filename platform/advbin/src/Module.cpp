// advbin32.dll's icon window: a hidden top-level window of our class and title that exists while
// the library is loaded, for its users to find.
#include <windows.h>

#include "advbin/advbin32.h"

namespace {

HWND g_window = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void CreateIconWindow(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = advbin::kWindowClass;
    RegisterClassW(&wc);
    g_window = CreateWindowExW(WS_EX_TOOLWINDOW, advbin::kWindowClass, advbin::kWindowTitle,
                               WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, instance, nullptr);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // user32 is already bound by the import table, so nothing new is loaded here.
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        CreateIconWindow(instance);
    } else if (reason == DLL_PROCESS_DETACH && g_window != nullptr) {
        DestroyWindow(g_window);
        UnregisterClassW(advbin::kWindowClass, instance);
    }
    return TRUE;
}
