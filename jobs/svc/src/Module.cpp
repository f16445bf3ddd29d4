// The exports of QX41SVC.dll: the still-image event host's entries and the library runner's entries
// of the roller-replacement reminder. Loading the library only keeps its handle.

#include <windows.h>

#include "DeviceEvents.h"
#include "UserMessage.h"
#include "common/Boundary.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        svc::SetResourceModule(instance);
        ::DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        svc::ReleaseDeviceState();
    }
    return TRUE;
}

extern "C" int WINAPI Initialize(void*, HKEY deviceKey) {
    return qx::AtBoundary(1, [&] { return svc::InitializeDevice(deviceKey); });
}

extern "C" int WINAPI DeviceArrival(IStiDevice* device) {
    return qx::AtBoundary(1, [&] { return svc::OnDeviceArrival(device); });
}

extern "C" GUID WINAPI GetNotification(IStiDevice* device) {
    return qx::AtBoundary(GUID_NULL, [&] { return svc::GetNotificationForSaltren(device); });
}

extern "C" int WINAPI EntryPointInst(HWND, HINSTANCE, LPSTR, int) {
    return qx::AtBoundary(0, [] { return svc::StartReminderProcess(); });
}

extern "C" int WINAPI EntryPointUserMessage(HWND owner, HINSTANCE, LPSTR, int) {
    return qx::AtBoundary(0, [&] { return svc::RunResidentReminder(owner); });
}

extern "C" int WINAPI EntryPointUserMessageDisplay(HWND owner, HINSTANCE, LPSTR, int) {
    return qx::AtBoundary(0, [&] { return svc::RunDisplayOnce(owner); });
}

extern "C" int WINAPI EntryPointUserMessageShutDown(HWND, HINSTANCE, LPSTR, int) {
    svc::RequestShutDown();
    return 1;
}
