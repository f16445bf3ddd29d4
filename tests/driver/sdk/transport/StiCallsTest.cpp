// Which thread makes each call into the still-image service, and whether every pass-through
// escape lies inside the device's lock. The test watches the service's device object by taking
// over the entries of its interface table in the loaded STI.DLL, which every device shares.

#include <gtest/gtest.h>

#include "testsupport/StiSlots.h"

#include <sti.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Rig.h"
#include "sim/Control.h"

using transport::kDataIn;
using transport::kNoData;

namespace {

struct Call {
    DWORD thread;
    char what;  // 'C' device made, 'L' lock, 'U' unlock, 'E' escape, 'R' device released
    DWORD code;
};

std::mutex g_lock;
std::vector<Call> g_calls;

void Note(char what, DWORD code = 0) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back({::GetCurrentThreadId(), what, code});
}

std::vector<Call> TakeCalls() {
    const std::lock_guard<std::mutex> hold(g_lock);
    return std::exchange(g_calls, {});
}

using CreateFn = HRESULT(STDMETHODCALLTYPE*)(IStillImageW*, LPWSTR, DWORD, PSTIDEVICE*, LPUNKNOWN);
using EscapeFn = HRESULT(STDMETHODCALLTYPE*)(IStiDevice*, STI_RAW_CONTROL_CODE, LPVOID, DWORD,
                                             LPVOID, DWORD, LPDWORD);
using LockFn = HRESULT(STDMETHODCALLTYPE*)(IStiDevice*, DWORD);
using UnlockFn = HRESULT(STDMETHODCALLTYPE*)(IStiDevice*);
using ReleaseFn = ULONG(STDMETHODCALLTYPE*)(IStiDevice*);

CreateFn g_create;
EscapeFn g_escape;
LockFn g_lockDevice;
UnlockFn g_unlockDevice;
ReleaseFn g_release;
bool g_devicePatched = false;

// When set, the next pass-through escape waits for this event before it runs.
std::atomic<HANDLE> g_holdNextPassThrough{nullptr};

HRESULT STDMETHODCALLTYPE Escape(IStiDevice* self, STI_RAW_CONTROL_CODE code, LPVOID in,
                                 DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) {
    Note('E', code);
    if (code == 1) {
        if (HANDLE hold = g_holdNextPassThrough.exchange(nullptr))
            ::WaitForSingleObject(hold, 30000);
    }
    return g_escape(self, code, in, inSize, out, outSize, returned);
}
HRESULT STDMETHODCALLTYPE LockDevice(IStiDevice* self, DWORD milliseconds) {
    Note('L');
    return g_lockDevice(self, milliseconds);
}
HRESULT STDMETHODCALLTYPE UnLockDevice(IStiDevice* self) {
    Note('U');
    return g_unlockDevice(self);
}
ULONG STDMETHODCALLTYPE Release(IStiDevice* self) {
    Note('R');
    return g_release(self);
}

HRESULT STDMETHODCALLTYPE CreateDevice(IStillImageW* self, LPWSTR name, DWORD mode,
                                       PSTIDEVICE* device, LPUNKNOWN outer) {
    const HRESULT result = g_create(self, name, mode, device, outer);
    if (SUCCEEDED(result) && *device) {
        Note('C');
        if (!g_devicePatched) {
            g_devicePatched = true;
            testsupport::TakeOverSlot(*device, testsupport::sti_slot::kEscape, &Escape, g_escape);
            testsupport::TakeOverSlot(*device, testsupport::sti_slot::kLockDevice, &LockDevice,
                                      g_lockDevice);
            testsupport::TakeOverSlot(*device, testsupport::sti_slot::kUnLockDevice, &UnLockDevice,
                                      g_unlockDevice);
            testsupport::TakeOverSlot(*device, testsupport::sti_slot::kRelease, &Release,
                                      g_release);
        }
    }
    return result;
}

class StiCalls : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        // Held for the whole program, so that the transports' own loads find these tables.
        HMODULE sti = ::LoadLibraryA("STI.DLL");
        ASSERT_NE(sti, nullptr);
        using CreateInstanceFn = HRESULT(__stdcall*)(HINSTANCE, DWORD, IStillImageW**, LPUNKNOWN);
        const auto createInstance = reinterpret_cast<CreateInstanceFn>(
            reinterpret_cast<void*>(::GetProcAddress(sti, "StiCreateInstanceW")));
        ASSERT_NE(createInstance, nullptr);
        IStillImageW* service = nullptr;
        ASSERT_EQ(createInstance(::GetModuleHandleA(nullptr), 2, &service, nullptr), S_OK);
        testsupport::TakeOverSlot(service, testsupport::sti_slot::kCreateDevice, &CreateDevice,
                                  g_create);
        service->Release();
    }
    static bool s_packed;
    static bool Packed() { return s_packed; }
    void SetUp() override {
        s_packed = GetParam();
        transport::SetWow64Query(&Packed);
        rig::FreshDevice();
        TakeCalls();
    }
    void TearDown() override { transport::SetWow64Query(nullptr); }
};
bool StiCalls::s_packed = false;

INSTANTIATE_TEST_SUITE_P(Forms, StiCalls, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Packed" : "Native"; });

}  // namespace

TEST_P(StiCalls, EveryEscapeLiesInTheLockAndNothingIsHeldAfterTheEnd) {
    DWORD worker = 0;
    {
        rig::Device device;
        device.Open("STI - 0001");
        worker = device.GetIoType()->WorkerThreadId();
        const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
        const std::uint8_t testUnitReady[6] = {};
        std::uint8_t data[36] = {};
        device.ExecuteCommand(inquiry, 6, data, sizeof data, kDataIn);
        // A failed command, with its REQUEST SENSE inside the same lock.
        sim::Fault jam{simcore::FaultKind::Sense, simcore::sense::kJam};
        ASSERT_TRUE(sim::Control::FaultAtCommand(1, jam));
        EXPECT_THROW(device.ExecuteCommand(testUnitReady, 6, nullptr, 0, kNoData), int);
        device.ExecuteCommand(inquiry, 6, data, sizeof data, kDataIn);
    }
    const std::vector<Call> calls = TakeCalls();
    ASSERT_FALSE(calls.empty());
    bool locked = false;
    int made = 0, released = 0, escapes = 0;
    for (const Call& call : calls) {
        switch (call.what) {
        case 'L':
            locked = true;
            break;
        case 'U':
            locked = false;
            break;
        case 'E':
            ++escapes;
            if (call.code == 1) {
                EXPECT_TRUE(locked) << "a pass-through escape outside the lock";
            }
            break;
        case 'C':
            ++made;
            break;
        case 'R':
            ++released;
            break;
        }
    }
    EXPECT_EQ(escapes, 4);  // two inquiries, the failed command and its sense
    EXPECT_FALSE(locked);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(released, made);
    if (GetParam()) {
        // In 64-bit Windows one thread makes every call of the connection.
        ASSERT_NE(worker, 0u);
        for (const Call& call : calls) EXPECT_EQ(call.thread, worker) << call.what;
    } else {
        for (const Call& call : calls) EXPECT_EQ(call.thread, ::GetCurrentThreadId()) << call.what;
    }
}

// A caller that gave up on a command has its buffer back: the command, finished late on the
// worker, writes nothing into it.
TEST_P(StiCalls, ACommandFinishedAfterItsCallerGaveUpLeavesTheCallersBufferAlone) {
    if (!GetParam()) GTEST_SKIP() << "only the packed form hands commands to a worker";
    rig::Device device;
    device.Open("STI - 0001");
    const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    std::vector<std::uint8_t> data(36, 0);
    device.GetIoType()->SetCallLimit(100);
    g_holdNextPassThrough = release;
    EXPECT_THROW(device.ExecuteCommand(inquiry, 6, data.data(), 36, kDataIn), int);
    std::fill(data.begin(), data.end(), std::uint8_t{0xAA});  // in use for something else now
    device.GetIoType()->SetCallLimit(600000);
    ::SetEvent(release);
    // The next command waits until the worker has finished the one that was given up.
    std::vector<std::uint8_t> next(36, 0);
    device.ExecuteCommand(inquiry, 6, next.data(), 36, kDataIn);
    EXPECT_EQ(std::memcmp(next.data() + 8, "VELMO", 5), 0);
    EXPECT_EQ(std::count(data.begin(), data.end(), std::uint8_t{0xAA}), 36);
    ::CloseHandle(release);
}

// The device is asked once per open whether it needs 10-byte commands; without a device the
// answer is no, and it holds until the device is opened again.
TEST_P(StiCalls, TheTenByteQuestionIsAskedOncePerOpenDevice) {
    const auto questions = [] {
        int asked = 0;
        for (const Call& call : TakeCalls()) asked += call.what == 'E' && call.code == 2;
        return asked;
    };
    rig::Device device;
    device.Open("STI - 0001");
    transport::ScsiIoTypeSTI& io = *device.GetIoType();
    TakeCalls();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(io.IsCdb10Forced());
    EXPECT_EQ(questions(), 1);
    io.OpenDevice();  // the same device, kept open: asked again all the same
    EXPECT_FALSE(io.IsCdb10Forced());
    EXPECT_EQ(questions(), 1);
    io.CloseDevice();
    io.OpenDevice();
    EXPECT_FALSE(io.IsCdb10Forced());
    EXPECT_FALSE(io.IsCdb10Forced());
    EXPECT_EQ(questions(), 1);

    transport::ScsiIoTypeSTI unopened;
    EXPECT_FALSE(unopened.IsCdb10Forced());
    unopened.SelectDevice(io.GetInternalName(0));
    unopened.OpenDevice();
    EXPECT_FALSE(unopened.IsCdb10Forced());
    EXPECT_EQ(questions(), 1) << "without a device nothing is asked; the next open asks";
}
