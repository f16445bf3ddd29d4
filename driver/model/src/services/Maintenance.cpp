// The maintenance button: it starts the maker's scanner adjustment program with the device closed,
// keeps the driver's dialog locked while the program runs, and gives the device and the dialog
// back when it ends. A timer on the host thread watches the program; only one program per process
// is watched at a time.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr UINT kWatchPeriod = 500;
constexpr int kLockedControl = 1098;

/// The driver whose adjustment program is being watched.
SDKDriverC* g_pWatched = nullptr;

/// The text's translation in the driver's context, or the text itself.
std::string Translated(const char* text) {
    std::int32_t size = 0;
    void* handle = QdFindTranslation(text, &size);
    if (!handle || size <= 0) return text;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    QdCopyTranslation(handle, buffer.data(), size);
    return buffer.data();
}

void Warn(HWND owner, const char* text) {
    qx::ShowMessageBox(owner, qx::Widen(Translated(text)).c_str(),
                       qx::Widen(Translated("Scanner Adjustment")).c_str(), MB_OK | MB_ICONWARNING);
}

/// OK, Cancel and the maintenance button of the driver's current dialog.
void EnableDialogButtons(SDKDriverC& driver, bool enable) {
    HWND dialog = driver.m_Dialog.m_hDialogWnd;
    if (!dialog) return;
    for (int id : {IDOK, IDCANCEL, kLockedControl})
        if (HWND control = ::GetDlgItem(dialog, id)) ::EnableWindow(control, enable ? TRUE : FALSE);
}

void CALLBACK CheckMaintenanceAppProc(HWND, UINT, UINT_PTR timer, DWORD) {
    WriteDriverLog("CheckMaintenanceAppProc");
    SDKDriverC* driver = g_pWatched;
    if (!driver || !driver->pM->m_MaintenanceProcess.hProcess) {
        ::KillTimer(nullptr, timer);
        if (driver) {
            driver->pM->m_uMaintenanceTimer = 0;
            page::SetEvery(*driver, "DisableTimer", 0);
        }
        return;
    }
    DWORD code = 0;
    if (::GetExitCodeProcess(driver->pM->m_MaintenanceProcess.hProcess, &code) &&
        code == STILL_ACTIVE)
        return;
    driver->FinishMaintenance(true);
}

}  // namespace

bool SDKDriverC::GetMaintenanceCommand(char* path, char* arguments) {
    if (path) path[0] = 0;
    if (arguments) arguments[0] = 0;
    return false;
}

std::int32_t SDKDriverC::StartMaintenance(HWND window) {
    SDKLocaleScopeC scope(*this);
    // The running flag is the scan-in-progress flag: not while a scan runs (closing the device
    // would pull it from under the scan), nor twice.
    if (IsScanActive()) return sdk::PIX_ERR_SOFTWARE;
    char program[260] = {};
    char arguments[64] = {};
    if (!GetMaintenanceCommand(program, arguments)) {
        Warn(window, "No scanner adjustment available.");
        return sdk::PIX_ERR_SOFTWARE;
    }
    pM->m_hMaintenanceFocus = ::GetFocus();
    std::string folder = program;
    const std::size_t slash = folder.rfind('\\');
    folder.resize(slash == std::string::npos ? 0 : slash);
    std::string command = "\"" + std::string(program) + "\" " + arguments;

    StiCloseDevice();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                          nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        StiReopenDevice();
        Warn(window, "Could not execute scanner adjustment.");
        return sdk::PIX_ERR_SOFTWARE;
    }
    pM->m_MaintenanceProcess = process;
    g_pWatched = this;
    pM->m_uMaintenanceTimer = ::SetTimer(nullptr, 0, kWatchPeriod, &CheckMaintenanceAppProc);
    // Without a watcher the program runs on and the device stays closed until the driver ends;
    // its handles are of no more use.
    if (!pM->m_uMaintenanceTimer) {
        FinishMaintenance(false);
        return sdk::PIX_ERR_SOFTWARE;
    }
    if (DriverLogOn()) {
        WriteDriverLogF("SDKMaintenanceFunc: timer id = %d",
                        static_cast<int>(pM->m_uMaintenanceTimer));
        WriteDriverLogF(
            "hProcess = %#08x, hThread = %#08x, dwProcessId = %#08x, dwThreadId = %#08x",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(process.hProcess)),
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(process.hThread)),
            static_cast<unsigned>(process.dwProcessId), static_cast<unsigned>(process.dwThreadId));
    }
    page::SetEvery(*this, "DisableTimer", 1);
    // While it is set the dialogs' controls are disabled and the keep-alive tick wakes the device.
    m_bScanActive = true;
    EnableDialogButtons(*this, false);
    UpdateControls(1);
    if (pM->m_pVlmPanel) SetPanelState(8, true);
    return 0;
}

void SDKDriverC::FinishMaintenance(bool reopenDevice) {
    if (pM->m_uMaintenanceTimer) ::KillTimer(nullptr, pM->m_uMaintenanceTimer);
    pM->m_uMaintenanceTimer = 0;
    if (g_pWatched == this) g_pWatched = nullptr;
    PROCESS_INFORMATION& process = pM->m_MaintenanceProcess;
    const bool wasRunning = process.hProcess != nullptr;
    if (process.hThread) ::CloseHandle(process.hThread);
    if (process.hProcess) ::CloseHandle(process.hProcess);
    process = PROCESS_INFORMATION{};
    if (!wasRunning) return;
    m_bScanActive = false;
    if (!reopenDevice) return;
    StiReopenDevice();
    EnableDialogButtons(*this, true);
    UpdateControls(1);
    if (pM->m_pVlmPanel) SetPanelState(1, true);
    if (pM->m_hMaintenanceFocus && ::IsWindow(pM->m_hMaintenanceFocus))
        ::SetFocus(pM->m_hMaintenanceFocus);
    page::SetEvery(*this, "DisableTimer", 0);
}

}  // namespace model

extern "C" std::int32_t __stdcall SDKMaintenanceFunc(sdk::SDKDriverBaseC* base, HWND window) {
    auto* driver = dynamic_cast<model::SDKDriverC*>(base);
    if (!driver) return -4433;
    try {
        return driver->StartMaintenance(window);
    } catch (int code) {
        return code;
    }
}
