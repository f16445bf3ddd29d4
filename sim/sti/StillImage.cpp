// STI.DLL of the simulated scanner: the still-image object with one device, and the device's
// minidriver escapes. Written against the compiler's sti.h; every method checks what the caller
// hands in and answers an error rather than touch memory it does not own.

#include <initguid.h>
#include <sti.h>

#include <atomic>
#include <cstring>
#include <cwchar>

#include "common/Boundary.h"
#include "sim/Fronts.h"

namespace {

// Escape codes of the minidriver.
constexpr STI_RAW_CONTROL_CODE kPassThrough = 1;
constexpr STI_RAW_CONTROL_CODE kQueryCdb10 = 2;
constexpr STI_RAW_CONTROL_CODE kOpenNotice = 3;
constexpr STI_RAW_CONTROL_CODE kSetTimeout = 0x8000;
constexpr STI_RAW_CONTROL_CODE kGetMaxTransfer = 0x8001;

constexpr HRESULT kNotConnected = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
constexpr wchar_t kLockName[] = L"Local\\QX410SimStillImageLock";

#ifdef _WIN64
constexpr std::uint8_t kFront = 's';
#else
constexpr std::uint8_t kFront = 'S';
#endif

/// Reference counting shared by both objects.
template <typename Interface>
class ComObject : public Interface {
public:
    virtual ~ComObject() = default;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP QueryInterface(REFIID riid, LPVOID* object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == Iid()) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    virtual const IID& Iid() const = 0;

private:
    std::atomic<ULONG> m_references{1};
};

/// Writes a 32-bit answer to the out buffer when there is one, else through the in pointer (the
/// driver hands its answer variable there, also with an in size of 0).
HRESULT AnswerValue(std::uint32_t value, LPVOID in, LPVOID out, DWORD outSize, LPDWORD returned) {
    void* target = out && outSize >= sizeof value ? out : in;
    if (!sim::IsWritable(target, sizeof value)) return E_INVALIDARG;
    std::memcpy(target, &value, sizeof value);
    if (returned && sim::IsWritable(returned, sizeof *returned))
        *returned = target == out ? sizeof value : 0;
    return S_OK;
}

HRESULT PassThrough(LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) {
    const bool canCount = returned && sim::IsWritable(returned, sizeof *returned);
    if (out && outSize > 0) {
        // Packed: the reply is the status block and the incoming data. The whole out size is the
        // count, also after an error, or the host copies nothing.
        if (!sim::IsWritable(out, outSize) || !sim::IsReadable(in, inSize)) return E_INVALIDARG;
        const auto result = simcore::RunPacked({static_cast<const std::uint8_t*>(in), inSize},
                                               {static_cast<std::uint8_t*>(out), outSize},
                                               sim::DeviceSink(), kFront);
        if (canCount) *returned = result == simcore::WireResult::Lost ? 0 : outSize;
        switch (result) {
        case simcore::WireResult::Ran:
            return S_OK;
        case simcore::WireResult::NoDevice:
            return kNotConnected;
        case simcore::WireResult::Lost:
            return HRESULT_FROM_WIN32(ERROR_SEM_TIMEOUT);
        default:
            return E_INVALIDARG;
        }
    }
#ifdef _WIN64
    return E_INVALIDARG;  // the native block carries 32-bit addresses
#else
    simcore::NativeRequest32 request{};
    if (inSize < sizeof request || !sim::IsReadable(in, sizeof request)) return E_INVALIDARG;
    std::memcpy(&request, in, sizeof request);
    auto* status =
        reinterpret_cast<simcore::StatusBlock*>(static_cast<std::uintptr_t>(request.statusAddress));
    if (!sim::IsWritable(status, sizeof *status)) return E_INVALIDARG;
    auto* data = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(request.dataAddress));
    std::size_t usable = request.direction == 0 ? 0 : request.dataLength;
    const bool fits = request.direction == 2
                          ? sim::IsReadable(data, usable)
                          : (request.direction != 1 || sim::IsWritable(data, usable));
    if (!fits) usable = 0;  // refused below as a length error, nothing touched
    simcore::StatusBlock answer{};
    std::memcpy(&answer, status, sizeof answer);
    const auto result =
        simcore::RunNative(request, {data, usable}, answer, sim::DeviceSink(), kFront);
    if (canCount) *returned = 0;
    if (result == simcore::WireResult::Lost) return HRESULT_FROM_WIN32(ERROR_SEM_TIMEOUT);
    std::memcpy(status, &answer, sizeof answer);
    return result == simcore::WireResult::NoDevice ? kNotConnected : S_OK;
#endif
}

class StillImageDevice final : public ComObject<IStiDevice> {
public:
    StillImageDevice() : m_lock(::CreateSemaphoreW(nullptr, 1, 1, kLockName)) {}
    ~StillImageDevice() override {
        UnLockDevice();
        if (m_lock) ::CloseHandle(m_lock);
    }

    STDMETHODIMP Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) override { return S_OK; }
    STDMETHODIMP GetCapabilities(PSTI_DEV_CAPS caps) override {
        if (!sim::IsWritable(caps, sizeof *caps)) return E_INVALIDARG;
        caps->dwGeneric = STI_GENCAP_NOTIFICATIONS | STI_GENCAP_POLLING_NEEDED;
        return S_OK;
    }
    STDMETHODIMP GetStatus(PSTI_DEVICE_STATUS status) override {
        if (!sim::IsWritable(status, sizeof *status)) return E_INVALIDARG;
        const bool present = sim::DevicePresent();
        status->dwOnlineState = present ? STI_ONLINESTATE_OPERATIONAL : STI_ONLINESTATE_OFFLINE;
        status->dwHardwareStatusCode = 0;
        return present ? S_OK : kNotConnected;
    }
    STDMETHODIMP DeviceReset() override { return S_OK; }
    STDMETHODIMP Diagnostic(LPSTI_DIAG) override { return STIERR_UNSUPPORTED; }
    STDMETHODIMP Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out,
                        DWORD outSize, LPDWORD returned) override {
        return qx::AtBoundary<HRESULT>(
            E_FAIL,
            [&]() -> HRESULT {
                switch (code) {
                case kPassThrough:
                    return PassThrough(in, inSize, out, outSize, returned);
                case kQueryCdb10:
                    return AnswerValue(0, in, out, outSize, returned);
                case kOpenNotice:
                    return S_OK;  // its in pointer is the value 1: never read
                case kSetTimeout:
                    if (inSize >= sizeof(DWORD) && sim::IsReadable(in, sizeof(DWORD))) {
                        std::memcpy(&m_timeout, in, sizeof m_timeout);
                    }
                    return S_OK;
                case kGetMaxTransfer:
                    return AnswerValue(sim::DeviceMaxTransfer(), in, out, outSize, returned);
                default:
                    return STIERR_UNSUPPORTED;
                }
            },
            E_OUTOFMEMORY);
    }
    STDMETHODIMP GetLastError(LPDWORD error) override {
        if (!sim::IsWritable(error, sizeof *error)) return E_INVALIDARG;
        *error = 0;
        return S_OK;
    }
    STDMETHODIMP LockDevice(DWORD timeout) override {
        if (m_locked) return S_OK;
        if (!m_lock || ::WaitForSingleObject(m_lock, timeout) != WAIT_OBJECT_0)
            return STIERR_DEVICE_LOCKED;
        m_locked = true;
        return S_OK;
    }
    STDMETHODIMP UnLockDevice() override {
        if (m_locked.exchange(false)) ::ReleaseSemaphore(m_lock, 1, nullptr);
        return S_OK;
    }
    STDMETHODIMP RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override { return STIERR_UNSUPPORTED; }
    STDMETHODIMP RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override { return STIERR_UNSUPPORTED; }
    STDMETHODIMP RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override {
        return STIERR_UNSUPPORTED;
    }
    STDMETHODIMP RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override {
        return STIERR_UNSUPPORTED;
    }
    STDMETHODIMP Subscribe(LPSTISUBSCRIBE) override { return STIERR_UNSUPPORTED; }
    STDMETHODIMP GetLastNotificationData(LPSTINOTIFY) override { return STIERR_NOEVENTS; }
    STDMETHODIMP UnSubscribe() override { return S_OK; }
    STDMETHODIMP GetLastErrorInfo(STI_ERROR_INFO* info) override {
        if (!sim::IsWritable(info, sizeof *info)) return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        return S_OK;
    }

protected:
    const IID& Iid() const override { return IID_IStiDevice; }

private:
    HANDLE m_lock;
    std::atomic<bool> m_locked{false};
    DWORD m_timeout = 0;
};

bool IsOurName(LPCWSTR name) {
    return name && sim::IsReadable(name, sizeof(wchar_t)) &&
           ::_wcsicmp(name, sim::kInternalName) == 0;
}

class StillImage final : public ComObject<IStillImageW> {
public:
    STDMETHODIMP Initialize(HINSTANCE, DWORD) override { return S_OK; }

    STDMETHODIMP GetDeviceList(DWORD, DWORD, DWORD* count, LPVOID* buffer) override {
        if (!sim::IsWritable(count, sizeof *count) || !sim::IsWritable(buffer, sizeof *buffer)) {
            return E_INVALIDARG;
        }
        *count = 0;
        *buffer = nullptr;
        const bool present = qx::AtBoundary(false, [] { return sim::DevicePresent(); });
        // One record and its texts in one block, which the caller frees with LocalFree.
        const std::size_t texts =
            sizeof sim::kVendor + sizeof sim::kDescription + sizeof sim::kPortName;
        auto* block =
            static_cast<std::uint8_t*>(::LocalAlloc(LPTR, sizeof(STI_DEVICE_INFORMATIONW) + texts));
        if (!block) return E_OUTOFMEMORY;
        if (present) {
            auto* info = reinterpret_cast<STI_DEVICE_INFORMATIONW*>(block);
            auto* text = reinterpret_cast<wchar_t*>(block + sizeof *info);
            const auto place = [&](const wchar_t* value, std::size_t bytes) {
                std::memcpy(text, value, bytes);
                wchar_t* at = text;
                text += bytes / sizeof(wchar_t);
                return at;
            };
            info->dwSize = sizeof *info;
            info->DeviceType = StiDeviceTypeScanner;
            std::wcsncpy(info->szDeviceInternalName, sim::kInternalName,
                         STI_MAX_INTERNAL_NAME_LENGTH - 1);
            info->DeviceCapabilities.dwGeneric =
                STI_GENCAP_NOTIFICATIONS | STI_GENCAP_POLLING_NEEDED;
            info->dwHardwareConfiguration = STI_HW_CONFIG_USB;
            info->pszVendorDescription = place(sim::kVendor, sizeof sim::kVendor);
            info->pszDeviceDescription = place(sim::kDescription, sizeof sim::kDescription);
            info->pszPortName = place(sim::kPortName, sizeof sim::kPortName);
            info->pszPropProvider = nullptr;
            info->pszLocalName = info->pszDeviceDescription;
            *count = 1;
        }
        *buffer = block;
        return S_OK;
    }
    STDMETHODIMP GetDeviceInfo(LPWSTR, LPVOID*) override { return STIERR_UNSUPPORTED; }
    STDMETHODIMP CreateDevice(LPWSTR name, DWORD, PSTIDEVICE* device, LPUNKNOWN outer) override {
        if (!sim::IsWritable(device, sizeof *device)) return E_INVALIDARG;
        *device = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!IsOurName(name)) return STIERR_INVALID_DEVICE_NAME;
        if (!qx::AtBoundary(false, [] { return sim::DevicePresent(); })) return kNotConnected;
        *device = new (std::nothrow) StillImageDevice();
        return *device ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetDeviceValue(LPWSTR, LPWSTR, LPDWORD, LPBYTE, LPDWORD) override {
        return STIERR_UNSUPPORTED;
    }
    STDMETHODIMP SetDeviceValue(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD) override {
        return STIERR_UNSUPPORTED;
    }
    /// Nothing launched this process for a device event.
    STDMETHODIMP GetSTILaunchInformation(LPWSTR, DWORD*, LPWSTR) override {
        return STIERR_NOEVENTS;
    }
    STDMETHODIMP RegisterLaunchApplication(LPWSTR, LPWSTR) override { return S_OK; }
    STDMETHODIMP UnregisterLaunchApplication(LPWSTR) override { return S_OK; }
    STDMETHODIMP EnableHwNotifications(LPCWSTR, WINBOOL) override { return S_OK; }
    STDMETHODIMP GetHwNotificationState(LPCWSTR, WINBOOL* state) override {
        if (!sim::IsWritable(state, sizeof *state)) return E_INVALIDARG;
        *state = TRUE;
        return S_OK;
    }
    STDMETHODIMP RefreshDeviceBus(LPCWSTR) override { return S_OK; }
    STDMETHODIMP LaunchApplicationForDevice(LPWSTR, LPWSTR, LPSTINOTIFY) override {
        return STIERR_UNSUPPORTED;
    }
    STDMETHODIMP SetupDeviceParameters(PSTI_DEVICE_INFORMATIONW) override {
        return STIERR_UNSUPPORTED;
    }
    STDMETHODIMP WriteToErrorLog(DWORD, LPCWSTR) override { return S_OK; }

protected:
    const IID& Iid() const override { return IID_IStillImageW; }
};

}  // namespace

extern "C" HRESULT __stdcall StiCreateInstanceW(HINSTANCE, DWORD, IStillImageW** object,
                                                LPUNKNOWN outer) {
    if (!sim::IsWritable(object, sizeof *object)) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    *object = new (std::nothrow) StillImage();
    return *object ? S_OK : E_OUTOFMEMORY;
}
