#pragma once
// The driver's connection to a scanner. Every operation has a harmless default, so that a driver
// without a scanner (connection "None") keeps working; the transports and the model driver override
// them. The lock is counted: the transport's lock runs on every lock, its unlock when the count
// returns to 0.

#include <windows.h>

#include <cstdint>
#include <string>

namespace sdk {

class SDKDriverBaseC;

class SDKDevC {
public:
    SDKDevC();
    SDKDevC(const SDKDevC&) = delete;
    SDKDevC& operator=(const SDKDevC&) = delete;
    /// Complains, in the trace and a box, when the lock count is not 0.
    virtual ~SDKDevC();

    virtual void Init(std::int32_t flags);
    virtual void Term() {}
    virtual void RescanBus() {}
    virtual void Open(const char* connection);
    virtual void Close() {}
    virtual std::int32_t SetTimeout(std::int32_t milliseconds) { return milliseconds; }
    virtual void IterateBegin() { m_bIterated = false; }
    /// The next connection; the base knows only "None".
    virtual bool IterateNext(std::string& name, std::string& description);
    virtual bool Match(const char* expected, const char* mask, std::int32_t count);
    virtual bool MatchSTI(const char* /*deviceName*/) { return false; }
    /// Reads up to `count` bytes; the base fills the buffer with zeros and answers 0.
    virtual std::int32_t ReadData(void* buffer, std::int32_t count);
    virtual void SendData(const void* /*data*/, std::int32_t /*count*/) {}
    /// Throws a negative code, ignores the rest.
    virtual void CheckStatus(std::int32_t status, void* request);
    virtual void SetDriver(SDKDriverBaseC* driver) { m_pDriver = driver; }
    virtual std::uint32_t GetAspiVersion() { return 0; }
    virtual void StoreID() {}
    virtual void RestoreID() {}
    virtual std::int32_t NetworkRespond() { return 0; }
    virtual std::int32_t NetworkOpen() { return 0; }
    virtual std::int32_t NetworkOpenDialog(std::int32_t, std::int32_t) { return 0; }
    virtual std::int32_t ScanStartNotice(std::int32_t) { return 0; }
    /// Counted lock; an error of the transport's lock leaves the count raised (callers balance it).
    virtual void LockDeviceThrow();
    virtual void LockDevice() {}
    virtual void UnlockDevice() {}

    /// -4629 when there is no lock to release; the count stays at 0 then.
    std::int32_t UnlockDeviceThrow();
    bool IsNoDevice() const { return m_bNoDevice; }
    void SetConnectionKind(bool noDevice) { m_bNoDevice = noDevice; }
    std::int32_t LockCount() const { return m_lLockCount; }

protected:
    SDKDriverBaseC* m_pDriver = nullptr;
    bool m_bNoDevice = false;

private:
    volatile LONG m_lLockCount = 0;
    CRITICAL_SECTION m_lock;
    bool m_bIterated = false;
};

}  // namespace sdk
