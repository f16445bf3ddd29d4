// Small services of the driver: the status check after a command, the transfer limit, the filter
// thread's handle, the keep-alive timer and the host override file.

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

void SDKDriverC::StartKeepAliveTimer(UINT period, std::int32_t) {
    StopKeepAliveTimer();
    pM->m_uKeepAliveTimer = ::SetTimer(nullptr, 0, period, &KeepAliveTimerProc);
}

void SDKDriverC::StopKeepAliveTimer() {
    if (pM->m_uKeepAliveTimer) ::KillTimer(nullptr, pM->m_uKeepAliveTimer);
    pM->m_uKeepAliveTimer = 0;
}

void SDKDriverC::RestartKeepAliveTimer() { StartKeepAliveTimer(300000, 0); }

void SDKDriverC::OnKeepAliveTimer() {
    if (m_Scan.m_iScanState == sdk::kScanIdle) return;
    TestUnitReady();
}

void SDKDriverC::ApplyHostOverrideFile() {
    const char* host = pM->m_AppInfo.record.szPath;
    if (host[0] == 0) return;
    const std::string file = std::string(host) + "." + GetModuleBaseName() + ".ini";
    if (file.size() >= MAX_PATH) return;  // a path that does not fit names no file
    if (::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    TagRestoreFile(GetSettingsSection().c_str(), file.c_str());
}

}  // namespace model
