#pragma once
// The driver's handle on the still-image service for one scanner: it loads STI.DLL, lists the
// still-image devices, opens, locks and closes the chosen one, and carries SCSI commands and the
// device's private escapes to its minidriver.
//
// In a 32-bit process on 64-bit Windows every call into the service runs on one worker thread and
// commands travel in the packed form, since a 64-bit minidriver cannot follow 32-bit addresses.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "transport/StiRequest.h"

namespace transport {

class StiWorker;

/// Whether this is a 32-bit process in 64-bit Windows. Replaceable, so that tests can run either
/// form of the escape in any process; an empty function puts the real query back.
using Wow64QueryFn = bool (*)();
void SetWow64Query(Wow64QueryFn query);
bool IsWow64();

class ScsiIoTypeSTI {
public:
    /// Sets the mode from IsWow64, starts the worker in 64-bit mode (-4500 when it cannot) and
    /// lists the devices.
    ScsiIoTypeSTI();
    /// Term (on the worker in 64-bit mode), then stops the worker.
    ~ScsiIoTypeSTI();
    ScsiIoTypeSTI(const ScsiIoTypeSTI&) = delete;
    ScsiIoTypeSTI& operator=(const ScsiIoTypeSTI&) = delete;

    /// Loads the library and takes the device list; without a still-image service the table
    /// stays empty and every later operation does nothing.
    void Enumerate();
    int GetDeviceCount() const;
    /// The device's description in the ANSI code page; empty for a bad index.
    std::string GetDeviceName(int index) const;
    std::wstring GetInternalName(int index) const;

    void SelectDevice(const std::wstring& internalName);
    bool HasSelection() const;
    void SetLockTimeout(DWORD milliseconds);
    DWORD GetLockTimeout() const;

    /// Opens the selected device unless it is open already under the same name. Leaves it closed
    /// when the service refuses; see IsOpen.
    void OpenDevice();
    /// Releases the device, unlocking it first when it is locked.
    void CloseDevice();
    bool IsOpen() const;
    /// True when locked (or when there is nothing to lock); false when the device refused.
    bool LockDevice(DWORD milliseconds);
    void UnlockDevice();

    /// Runs one command. The completion status in the request's status block is the outcome: it
    /// is 0 when the command was lost and 0x82 when no device is open. Always answers 0.
    int SendCommand(STI_SCSI_REQUEST& request);
    /// Whether the minidriver wants every command block sent 10 bytes long; asked once per open.
    bool IsCdb10Forced();
    /// One private escape with the caller's own buffers (plain values only). Always answers 0.
    int CustomEscape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize);
    /// Closes the device, releases the service and frees the device table.
    void Term();

    bool IsPacked() const { return m_bPacked; }
    /// How long a caller waits for the worker before it answers -4410; tests shorten it.
    void SetCallLimit(DWORD milliseconds) { m_dwCallLimit = milliseconds; }
    /// The worker's thread id, 0 outside 64-bit mode.
    DWORD WorkerThreadId() const;

    struct State;

private:
    template <typename Call>
    int OnWorker(Call call);

    std::shared_ptr<State> m_state;
    std::unique_ptr<StiWorker> m_worker;
    bool m_bPacked = false;
    DWORD m_dwCallLimit = 600000;
};

}  // namespace transport
