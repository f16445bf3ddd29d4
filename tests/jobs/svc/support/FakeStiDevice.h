/*
 * Stands in for a scanner in memory, with Escape as the one call that does real work. It notes the
 * opcode, writes a status, then either copies the matching data into the reply or stores a sent
 * service page, so a later read returns what was written. Tests set the public fields to choose
 * the answers and read the opcodes back through Commands. The lock covers only that opcode list,
 * so change the public fields while no other thread is inside Escape.
 */
#pragma once
// A still-image device for the event library's tests: it answers the SCSI pass-through escape with
// the panel, INQUIRY and service data it is given, and records every command it receives.

#include <windows.h>
#include <sti.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace svctest {

class FakeStiDevice final : public IStiDevice {
public:
    std::uint8_t panelByte = 0;
    std::array<std::uint8_t, 36> inquiry{};
    std::array<std::uint8_t, 128> servicePage0{};
    std::array<std::uint8_t, 128> servicePage1{};
    // Changes only the status in the reply: Escape still returns S_OK, still copies data and still
    // stores sent pages.
    bool failCommands = false;

    FakeStiDevice() { SetProduct("QX-410          "); }

    // Copies exactly 16 bytes, so a shorter name must be padded with blanks.
    void SetProduct(const char* name) { std::memcpy(inquiry.data() + 16, name, 16); }

    /// The first byte of every command block received, in order.
    std::vector<std::uint8_t> Commands() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_commands;
    }
    void ClearCommands() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_commands.clear();
    }

    HRESULT STDMETHODCALLTYPE Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out,
                                     DWORD outSize, LPDWORD returned) override {
        // A request has 24 bytes before its data and a reply has 68, so smaller buffers are
        // refused before anything is recorded.
        if (code != 1 || inSize < 24 || outSize < 68) return E_INVALIDARG;
        const auto* request = static_cast<const std::uint8_t*>(in);
        auto* reply = static_cast<std::uint8_t*>(out);
        // The command block starts at byte 4 of the request, so request[6] and request[9] below
        // are its bytes 2 and 5.
        const std::uint8_t opcode = request[4];
        std::uint32_t dataLength = 0;
        std::memcpy(&dataLength, request + 20, 4);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_commands.push_back(opcode);
        }
        const std::uint32_t status = failCommands ? 2 : 1;
        std::memcpy(reply, &status, 4);
        const std::uint8_t* source = nullptr;
        if (opcode == 0x12) source = inquiry.data();
        if (opcode == 0x28 && request[6] == 0x84) {
            // Static storage keeps the bytes alive until the copy below, after this block has
            // ended; one buffer per thread keeps parallel calls apart.
            static thread_local std::uint8_t panel[8];
            std::memset(panel, 0, 8);
            panel[0] = panelByte;
            source = panel;
        }
        if (opcode == 0x28 && request[6] == 0x8C)
            source = request[9] == 0 ? servicePage0.data() : servicePage1.data();
        if (opcode == 0x2A && request[6] == 0x8C) {
            auto& page = request[9] == 0 ? servicePage0 : servicePage1;
            // The copy is capped at the 128 bytes of the page; a shorter transfer leaves the rest
            // of the page unchanged.
            std::memcpy(page.data(), request + 24, std::min<std::size_t>(dataLength, page.size()));
        }
        // Data is copied whole or not at all: 8 panel bytes need a reply buffer of 68 + 8 = 76. A
        // command without a source gets only its status.
        if (source && outSize >= 68 + dataLength) std::memcpy(reply + 68, source, dataLength);
        if (returned) *returned = outSize;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, LPVOID* out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants and Release deletes nothing, so the object's lifetime stays with
    // the test that created it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCapabilities(PSTI_DEV_CAPS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(PSTI_DEVICE_STATUS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeviceReset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Diagnostic(LPSTI_DIAG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLastError(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockDevice(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnLockDevice() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Subscribe(LPSTISUBSCRIBE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLastNotificationData(LPSTINOTIFY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnSubscribe() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(STI_ERROR_INFO*) override { return E_NOTIMPL; }

private:
    std::mutex m_lock;
    std::vector<std::uint8_t> m_commands;
};

}  // namespace svctest
