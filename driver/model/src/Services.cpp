// Small services of the driver: the status check after a command, the transfer limit, the filter
// thread's handle, the keep-alive timer, the host override file and the defaults button.

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "common/SharedFiles.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "transport/Aspi.h"
#include "transport/ScsiIoTypeSTI.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::uint32_t kSmallestTransfer = 65536;
constexpr std::uint32_t kLargestTransfer = 16777216;
constexpr DWORD kGetMaxTransferEscape = 0x8001;

/// Reads a key of the host override file, whose path the restore carries as its data.
std::int32_t __stdcall ReadOverrideFile(const char* section, const char* key, const char* def,
                                        char* buffer, std::int32_t size, void* file) {
    if (!buffer || size <= 0) return 0;
    return static_cast<std::int32_t>(::GetPrivateProfileStringA(
        section, key, def, buffer, static_cast<DWORD>(size), static_cast<const char*>(file)));
}

/// What the ASPI host adapter can carry in one command: its inquiry's maximum transfer length or,
/// from ASPI 4.50 on, its count of transfer pages. Nothing without the library or an answer.
std::optional<std::int64_t> AspiAdapterTransferBytes(std::int32_t adapter) {
    HMODULE library = qx::LoadSystemLibrary("wnaspi32.dll");
    if (!library) return std::nullopt;
    std::optional<std::int64_t> bytes;
    if (auto send = reinterpret_cast<transport::aspi::SendFn>(
            reinterpret_cast<void*>(::GetProcAddress(library, "SendASPI32Command")))) {
        transport::aspi::SRB_HAInquiry inquiry{};
        inquiry.h.command = transport::aspi::SC_HA_INQUIRY;
        inquiry.h.adapter = static_cast<std::uint8_t>(adapter);
        send(&inquiry);
        if (inquiry.h.status == transport::aspi::SS_COMP) {
            std::uint32_t length = 0, pages = 0;
            std::memcpy(&length, inquiry.unique + 4, sizeof length);
            std::memcpy(&pages, inquiry.unique + 8, sizeof pages);
            bytes = length;
            char version[64] = {};
            if (GetAspiFileVersion(version, sizeof version) && std::strcmp(version, "4.50") >= 0)
                bytes = (static_cast<std::int64_t>(pages) - 1) * 4096;
        }
    }
    ::FreeLibrary(library);
    return bytes;
}

void CALLBACK KeepAliveTimerProc(HWND, UINT, UINT_PTR timer, DWORD) {
    if (SDKDriverC* driver = DriverList::FindByTimer(timer)) driver->OnKeepAliveTimer();
}

}  // namespace

void SDKDriverC::CheckStatus(std::int32_t status, void* request) {
    CheckError(status, static_cast<const std::uint8_t*>(request));
}

std::uint32_t SDKDriverC::GetMaxTransferBytes(std::int32_t adapter) {
    // Sizes are signed 32-bit: "no limit" (all bits set) reads as none and falls back below.
    std::int64_t bytes = static_cast<std::int32_t>(GetMaxTransfer());
    if (IsStiConnection()) {
        if (transport::ScsiIoTypeSTI* io = GetIoType()) {
            // A 32-bit minidriver writes the answer into the in buffer (given with size 0), a
            // 64-bit one into the out buffer.
            DWORD value = 0;
            const int result =
                transport::IsWow64()
                    ? io->CustomEscape(kGetMaxTransferEscape, nullptr, 0, &value, sizeof value)
                    : io->CustomEscape(kGetMaxTransferEscape, &value, 0, nullptr, 0);
            if (result != 0) value = 0;
            WriteDriverLogF("CONTROL_TYPE_GET_MAXTRANSBYTES return %d", static_cast<int>(value));
            bytes = value != 0 ? value : io->IsCdb10Forced() ? kLargestTransfer : kSmallestTransfer;
            if (bytes > kLargestTransfer) bytes = kLargestTransfer;
        }
    } else if (const std::optional<std::int64_t> adapterBytes = AspiAdapterTransferBytes(adapter)) {
        bytes = *adapterBytes;
    }
    std::int32_t result = static_cast<std::int32_t>(bytes);
    if (result <= 0) result = kSmallestTransfer;
    WriteDriverLogF("GetMaxTransferBytes = %d", result);
    return static_cast<std::uint32_t>(result);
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
    if (length == 0 || length >= sizeof host) return sdk::PIX_ERR_SOFTWARE;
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
    // The framework showed the plain defaults; the host's file may have changed some of them.
    UpdateControls(1);
    return result;
}

}  // namespace model
