/*
 * Gives devices a counted lock and the plain behaviour of a driver with no hardware: one device
 * called "None", reads that return zeros, and a match for every name. LockDeviceThrow and
 * UnlockDeviceThrow must be called in pairs, since the destructor reports a count that is not 0.
 */
#include "sdk/Device.h"

#include <cstring>

#include "common/Interaction.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {

SDKDevC::SDKDevC() { ::InitializeCriticalSection(&m_lock); }

SDKDevC::~SDKDevC() {
    if (m_lLockCount != 0) {
        SDK_TRACE(kTraceScsiCmd, "Error in SDKDevC::~SDKDevC, Lock count not 0.");
        qx::ShowMessageBox(nullptr, L"Error in SDKDevC::~SDKDevC, Lock count not 0.", L"Error",
                           MB_OK);
    }
    ::DeleteCriticalSection(&m_lock);
}

void SDKDevC::Init(std::int32_t) {}

void SDKDevC::Open(const char* connection) {
    // The base knows no transport; only "None" means something to it.
    m_bNoDevice = connection && std::strcmp(connection, "None") == 0;
}

bool SDKDevC::IterateNext(std::string& name, std::string& description) {
    // The single entry is handed out once per object; later calls return false and leave both
    // strings alone.
    if (m_bIterated) return false;
    m_bIterated = true;
    name = "None";
    description = "n/a";
    return true;
}

bool SDKDevC::Match(const char*, const char*, std::int32_t) { return true; }

std::int32_t SDKDevC::ReadData(void* buffer, std::int32_t count) {
    if (buffer && count > 0) std::memset(buffer, 0, static_cast<std::size_t>(count));
    return 0;
}

void SDKDevC::CheckStatus(std::int32_t status, void*) {
    // Negative codes are thrown as int; zero and positive ones pass.
    if (status < 0) throw static_cast<int>(status);
}

void SDKDevC::LockDeviceThrow() {
    ::EnterCriticalSection(&m_lock);
    const LONG count = ::InterlockedIncrement(&m_lLockCount);
    SDK_TRACE(kTraceScsiCmd, "Locking, new count = %ld\n", static_cast<long>(count));
    try {
        // LockDevice runs on every call, nested ones included, while UnlockDevice runs only when
        // the count is back at 0. The critical section covers just the count and this call, so it
        // is not held between lock and unlock.
        LockDevice();
    } catch (...) {
        ::LeaveCriticalSection(&m_lock);
        throw;
    }
    ::LeaveCriticalSection(&m_lock);
}

std::int32_t SDKDevC::UnlockDeviceThrow() {
    ::EnterCriticalSection(&m_lock);
    // The test comes before the decrement, so the count cannot fall below 0.
    if (m_lLockCount <= 0) {
        ::LeaveCriticalSection(&m_lock);
        throw PIX_ERR_UNLOCK;
    }
    const LONG count = ::InterlockedDecrement(&m_lLockCount);
    SDK_TRACE(kTraceScsiCmd, "Unlocking, new count = %ld\n", static_cast<long>(count));
    // After two locks, the first unlock leaves 1 and returns here; the second reaches 0 and
    // releases the device.
    if (count != 0) {
        ::LeaveCriticalSection(&m_lock);
        return 0;
    }
    try {
        UnlockDevice();
    } catch (...) {
        ::LeaveCriticalSection(&m_lock);
        throw;
    }
    ::LeaveCriticalSection(&m_lock);
    return 0;
}

}  // namespace sdk
