// JobEnroll.exe: sets up the job store and the GUI library object, then shows the job list.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "EnrollWindow.h"
#include "Setup.h"
#include "common/Interaction.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS |
                                                        ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    if (FAILED(::CoInitialize(nullptr))) return 1;
    int result = 1;
    {
        // The objects go before COM does.
        enroll::ComPtr<IJobs> jobs;
        enroll::ComPtr<IJobEnrollGUI> gui;
        HRESULT hr = enroll::MakeJobs(jobs);
        if (SUCCEEDED(hr)) hr = enroll::MakeGui(jobs.Get(), gui);
        if (FAILED(hr)) {
            qx::ShowMessageBox(nullptr, L"The job store or the job editor could not be started.",
                               L"Error", MB_OK | MB_ICONWARNING);
        } else {
            enroll::CEnrollWindow window(jobs.Get(), gui.Get());
            if (window.Create(instance, show)) {
                MSG message;
                while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
                    if (::IsDialogMessageW(window.Window(), &message)) continue;
                    ::TranslateMessage(&message);
                    ::DispatchMessageW(&message);
                }
                result = static_cast<int>(message.wParam);
            }
        }
    }
    ::CoUninitialize();
    return result;
}
