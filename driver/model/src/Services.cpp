// Small services of the driver: the status check after a command, the transfer limit, the filter
// thread's handle, the keep-alive timer, the host override file and the defaults button.

#include <windows.h>

#include <cstring>
#include <string>

#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "transport/ScsiIoTypeSTI.h"

namespace model {
namespace {

constexpr std::uint32_t kSmallestTransfer = 65536;
constexpr std::uint32_t kLargestTransfer = 16777216;
constexpr DWORD kGetMaxTransferEscape = 0x8001;
constexpr std::int32_t kSoftwareError = -4433;

/// Reads a key of the host override file, whose path the restore carries as its data.
std::int32_t __stdcall ReadOverrideFile(const char* section, const char* key, const char* def,
                                        char* buffer, std::int32_t size, void* file) {
    if (!buffer || size <= 0) return 0;
    return static_cast<std::int32_t>(::GetPrivateProfileStringA(
        section, key, def, buffer, static_cast<DWORD>(size), static_cast<const char*>(file)));
}

void CALLBACK KeepAliveTimerProc(HWND, UINT, UINT_PTR timer, DWORD) {
    if (SDKDriverC* driver = DriverList::FindByTimer(timer)) driver->OnKeepAliveTimer();
}

}  // namespace

void SDKDriverC::CheckStatus(std::int32_t status, void* request) {
    CheckError(status, static_cast<const std::uint8_t*>(request));
}

std::uint32_t SDKDriverC::GetMaxTransferBytes(std::int32_t) {
    std::uint32_t bytes = 0;
    if (IsStiConnection()) {
        if (transport::ScsiIoTypeSTI* io = GetIoType()) {
            DWORD value = 0;
            if (io->CustomEscape(kGetMaxTransferEscape, &value, sizeof value, &value,
                                 sizeof value) == 0)
                bytes = value;
        }
    } else {
        bytes = GetMaxTransfer();
    }
    if (bytes < kSmallestTransfer) bytes = kSmallestTransfer;
    if (bytes > kLargestTransfer) bytes = kLargestTransfer;
    WriteDriverLogF("GetMaxTransferBytes = %u", bytes);
    return bytes;
}

void SDKDriverC::StartKeepAliveTimer(UINT period, std::int32_t runNow) {
    if (pM->m_uKeepAliveTimer) {
        RestartKeepAliveTimer(period, runNow);
        return;
    }
    if (runNow) OnKeepAliveTimer();
    pM->m_uKeepAliveTimer = ::SetTimer(nullptr, 0, period, &KeepAliveTimerProc);
}

void SDKDriverC::StopKeepAliveTimer() {
    if (!pM->m_uKeepAliveTimer) return;
    ::KillTimer(nullptr, pM->m_uKeepAliveTimer);
    pM->m_uKeepAliveTimer = 0;
}

void SDKDriverC::RestartKeepAliveTimer(UINT period, std::int32_t runNow) {
    StopKeepAliveTimer();
    StartKeepAliveTimer(period, runNow);
}

void SDKDriverC::OnKeepAliveTimer() {
    // A failed answer is of no interest here: the tick only keeps the device awake.
    if (m_bStarted && IsScanActive()) TestUnitReady();
}

std::int32_t SDKDriverC::ApplyHostOverrideFile() {
    char host[520] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, host, sizeof host);
    if (length == 0 || length >= sizeof host) return kSoftwareError;
    const std::string file = std::string(host) + "." + GetModuleBaseName() + ".ini";
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(file.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    ::FindClose(search);
    // Through the driver's own restore, so that its skip rules and immediate settings apply.
    try {
        TagRestoreFileEx(
            static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&ReadOverrideFile)),
            static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(file.c_str())));
    } catch (int code) {
        WriteDriverLogF("ApplyHostOverrideFile: restore from %s ended with %d", file.c_str(), code);
    }
    return 0;
}

std::int32_t SDKDriverC::OnDefaults(HWND page, const char* templateName) {
    const std::int32_t result = sdk::SDKDriverBaseC::OnDefaults(page, templateName);
    ApplyHostOverrideFile();
    return result;
}

}  // namespace model
