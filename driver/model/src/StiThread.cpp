// The still-image thread, which makes every lock and unlock of the device, and the lock client of
// the other threads: a request travels to it as a thread message and is answered by an event.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "sdk/Trace.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr DWORD kLockWait = 60000;
constexpr DWORD kStiReadyWait = 5000;
constexpr int kLockFailed = -4630;

/// Whether `bytes` bytes from `address` can be written here: a thread message can come from
/// anywhere, so its record is checked before the thread touches it.
bool Writable(const void* address, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(address);
    const std::uint8_t* end = p + bytes;
    constexpr DWORD kWritable =
        PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    while (p < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (!::VirtualQuery(p, &info, sizeof info) || info.State != MEM_COMMIT ||
            !(info.Protect & kWritable) || (info.Protect & PAGE_GUARD))
            return false;
        p = static_cast<const std::uint8_t*>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

}  // namespace

/// One lock or unlock request. The requester and the still-image thread each hold a reference: a
/// requester that gave up waiting leaves the request to the thread, which frees it when done.
struct SDKDriverC::StiRequest {
    std::int32_t lock = 0;
    HANDLE event = nullptr;
    std::int32_t result = 0;
    std::atomic<int> references{2};

    void Release() {
        if (--references > 0) return;
        ::CloseHandle(event);
        delete this;
    }
};

/// What a new still-image thread is handed: its driver and its own handle of the ready event.
struct SDKDriverC::StiStart {
    SDKDriverC* driver = nullptr;
    HANDLE ready = nullptr;
};

DWORD WINAPI SDKDriverC::StiThread(void* start) {
    SDKDriverC* self = nullptr;
    HANDLE ready = nullptr;
    {
        std::unique_ptr<StiStart> owned(static_cast<StiStart*>(start));
        self = owned->driver;
        ready = owned->ready;
    }
    SetThreadLogName("STITHRD ");
    WriteDriverLog("StiThread start");
    MSG message;
    ::PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    WriteDriverLog("StiThread ready");
    // The handle is this thread's own: the starter may have stopped waiting and closed its one.
    ::SetEvent(ready);
    ::CloseHandle(ready);
    DWORD exitCode = 0;
    for (;;) {
        const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (got == 0) exitCode = static_cast<DWORD>(message.wParam);
            break;
        }
        WriteDriverLogF("StiThread process message %08x", message.message);
        if (message.message == VLM_WM_QUITSTI) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            continue;
        }
        if (message.message != VLM_WM_LOCKDEVICE) continue;
        auto* request = reinterpret_cast<StiRequest*>(message.lParam);
        if (!request || !Writable(request, sizeof *request)) {
            WriteDriverLog("VLM_WM_LOCKDEVICE  bad pointer");
            continue;
        }
        request->result = 0;
        try {
            if (request->lock != 0)
                self->transport::SDKSTIPassthroughC::LockDevice();
            else
                self->transport::SDKSTIPassthroughC::UnlockDevice();
        } catch (int code) {
            request->result = code;
        }
        ::SetEvent(request->event);
        request->Release();
    }
    WriteDriverLog("StiThread end");
    ClearThreadLogName();
    return exitCode;
}

void SDKDriverC::StartStiThread() {
    m_hStiReady = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_hStiReady) return;
    auto start = std::make_unique<StiStart>();
    start->driver = this;
    HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, m_hStiReady, process, &start->ready, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        start->ready = nullptr;
    WriteDriverLog("Create STI thread and wait...");
    m_hStiThread = start->ready ? ::CreateThread(nullptr, 0, &SDKDriverC::StiThread, start.get(), 0,
                                                 &m_dwStiThreadId)
                                : nullptr;
    if (m_hStiThread) {
        start.release();  // the thread's now
        ::WaitForSingleObject(m_hStiReady, kStiReadyWait);
        WriteDriverLog("STI thread ready");
    } else {
        if (start->ready) ::CloseHandle(start->ready);
        m_dwStiThreadId = 0;
        WriteDriverLog("Fail to create STI thread");
    }
    ::CloseHandle(m_hStiReady);
    m_hStiReady = nullptr;
}

void SDKDriverC::PostStiRequest(bool lock) {
    const char* name = lock ? "DoLockDeviceThrow" : "DoUnlockDeviceThrow";
    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        WriteDriverLogF("DoLockDeviceThrow Error Code = %lu", ::GetLastError());
        MODEL_THROW(lock ? kLockFailed : sdk::PIX_ERR_NOMEM);
    }
    auto* request = new StiRequest;
    request->lock = lock ? 1 : 0;
    request->event = event;
    std::int32_t result;
    if (!::PostThreadMessageA(m_dwStiThreadId, VLM_WM_LOCKDEVICE, 0,
                              reinterpret_cast<LPARAM>(request))) {
        request->references = 1;
        result = kLockFailed;
    } else {
        result = ::WaitForSingleObject(event, kLockWait) == WAIT_OBJECT_0 ? request->result
                                                                          : kLockFailed;
    }
    request->Release();
    WriteDriverLogF("%s end %d", name, result);
    if (result != 0) MODEL_THROW(result);
}

void SDKDriverC::DoLockDeviceThrow() {
    WriteDriverLog("DoLockDeviceThrow");
    if (m_dwStiThreadId == 0) {
        if (LockCount() == 1) m_bThreadLocked = false;
        transport::SDKSTIPassthroughC::LockDevice();
        return;
    }
    PostStiRequest(true);
    if (LockCount() == 1) m_bThreadLocked = true;
}

void SDKDriverC::DoUnlockDeviceThrow() {
    WriteDriverLog("DoUnlockDeviceThrow");
    if (m_dwStiThreadId == 0 || !m_bThreadLocked) {
        transport::SDKSTIPassthroughC::UnlockDevice();
        return;
    }
    if (LockCount() == 0) m_bThreadLocked = false;
    PostStiRequest(false);
}

void SDKDriverC::VlmDeviceLock() {
    if (!m_bStarted || !m_bDeviceInit) return;
    auto guard = pM->m_DeviceLockSection.Lock();
    if (m_bDeviceLocked) return;
    WriteDriverLog("VlmDeviceLock");
    m_bDeviceLocked = true;
    LockDeviceThrow();
}

void SDKDriverC::VlmDeviceUnlock() {
    if (!m_bStarted || !m_bDeviceInit) return;
    auto guard = pM->m_DeviceLockSection.Lock();
    if (!m_bDeviceLocked) return;
    WriteDriverLog("VlmDeviceUnlock");
    UnlockDeviceThrow();
    m_bDeviceLocked = false;
}

}  // namespace model
