#include "transport/ScsiIoTypeSTI.h"

#include <sti.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "StiWorker.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace transport {

using sdk::kTraceScsiCmd;

namespace {

using CreateInstanceFn = HRESULT(__stdcall*)(HINSTANCE, DWORD, IStillImageW**, LPUNKNOWN);

constexpr std::size_t kDescriptionRoom = 128;  // bytes, with the terminator
constexpr std::size_t kNameRoom = 128;         // wide characters, with the terminator
constexpr DWORD kStiVersion = 2;
constexpr DWORD kInitialLockTimeout = 5000;

std::atomic<Wow64QueryFn> g_wow64Query{nullptr};

bool AskWindowsForWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = ::GetModuleHandleA("kernel32");
    const auto query = kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
                                    ::GetProcAddress(kernel, "IsWow64Process")))
                              : nullptr;
    BOOL wow64 = FALSE;
    return query && query(::GetCurrentProcess(), &wow64) && wow64;
}

std::string ToAnsi(const wchar_t* text, std::size_t room) {
    if (!text) return {};
    char buffer[kDescriptionRoom] = {};
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, static_cast<int>(room) - 1, nullptr,
                          nullptr);
    return buffer;
}

std::wstring Bounded(const wchar_t* text) {
    if (!text) return {};
    return std::wstring(text, ::wcsnlen(text, kNameRoom - 1));
}

std::string SystemText(HRESULT code) {
    char text[256] = {};
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    return text;
}

}  // namespace

void SetWow64Query(Wow64QueryFn query) { g_wow64Query = query; }

bool IsWow64() {
    const Wow64QueryFn query = g_wow64Query;
    return query ? query() : AskWindowsForWow64();
}

/// A byte buffer that keeps its largest size: a short exchange between two long ones neither frees
/// it nor has it cleared again when it grows back.
class ExchangeBuffer {
public:
    /// Its first `size` bytes, left as they are; a larger size gets a fresh buffer (throws
    /// std::bad_alloc).
    std::span<std::uint8_t> Take(std::size_t size) {
        if (size > m_room) {
            m_bytes.reset();
            m_room = 0;
            m_bytes.reset(new std::uint8_t[size]);
            m_room = size;
        }
        return {m_bytes.get(), size};
    }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_room = 0;
};

/// One packed exchange, made whole on the worker: the buffers are written, sent and read there, so
/// that a block of data crosses between threads once, into the caller's own buffer. Reused from
/// command to command; a command that the worker still holds keeps its own and the next one gets
/// new ones.
struct PackedExchange {
    ExchangeBuffer request;
    ExchangeBuffer reply;
    // The worker touches the caller's data and status block only under this lock, and only while
    // the caller still waits: a caller that gives up marks the exchange abandoned under it first.
    SRWLOCK callerLock = SRWLOCK_INIT;
    bool abandoned = false;

    /// Runs `call` on the caller's memory unless the caller has given up; false when it has.
    template <typename Call>
    bool WithCaller(Call call) {
        ::AcquireSRWLockExclusive(&callerLock);
        const bool waiting = !abandoned;
        if (waiting) call();
        ::ReleaseSRWLockExclusive(&callerLock);
        return waiting;
    }
    void Abandon() {
        ::AcquireSRWLockExclusive(&callerLock);
        abandoned = true;
        ::ReleaseSRWLockExclusive(&callerLock);
    }
};

struct ScsiIoTypeSTI::State {
    struct Entry {
        std::string description;
        std::wstring internalName;
    };

    ~State() { Term(); }

    /// Finds the still-image devices: the one whose event launched this program, else all.
    void Enumerate();
    void Forget();
    bool PlatformHasStillImage();
    /// Loads the still-image library and makes its service object; false without one.
    bool ConnectService();
    bool ReadDeviceList();
    /// The record of the device whose event started this program, or null.
    const STI_DEVICE_INFORMATIONW* LaunchedDevice(const STI_DEVICE_INFORMATIONW* records);
    void AddEntry(const STI_DEVICE_INFORMATIONW& record, bool launched);
    void OpenDevice();
    void CloseDevice();
    bool LockDevice(DWORD milliseconds);
    void UnlockDevice();
    HRESULT Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);
    /// Packs `request`, sends it and unpacks the reply into the request's status and data.
    void ExchangePacked(PackedExchange& exchange, const STI_SCSI_REQUEST& request);
    bool IsCdb10Forced(bool packed);
    void Term();
    bool HasService() const { return sti && library; }

    bool opened = false;
    bool selected = false;
    std::atomic<bool> locked{false};
    IStillImageW* sti = nullptr;
    void* deviceList = nullptr;  // from GetDeviceList, freed with LocalFree
    DWORD deviceCount = 0;
    IStiDevice* device = nullptr;
    HMODULE library = nullptr;
    CreateInstanceFn createInstance = nullptr;
    std::wstring selectedName;
    bool nameChanged = false;
    std::vector<Entry> table;
    // Written on the worker, read by callers too: a known answer needs no trip to the worker.
    std::atomic<bool> cdb10{false};
    std::atomic<bool> cdb10Known{false};
    DWORD lockTimeout = kInitialLockTimeout;
    std::shared_ptr<PackedExchange> exchange = std::make_shared<PackedExchange>();
};

void ScsiIoTypeSTI::State::Enumerate() {
    Forget();
    if (!PlatformHasStillImage() || !ConnectService() || !ReadDeviceList()) return;
    const auto* records = static_cast<const STI_DEVICE_INFORMATIONW*>(deviceList);
    SDK_TRACE(kTraceScsiCmd, "STI: before dwEnableAuto check");
    // A device whose event started this program is the only one offered.
    if (const STI_DEVICE_INFORMATIONW* launched = LaunchedDevice(records)) {
        SDK_TRACE(kTraceScsiCmd, "STI: found by event!");
        AddEntry(*launched, true);
        return;
    }
    for (DWORD i = 0; i < deviceCount; ++i) AddEntry(records[i], false);
}

void ScsiIoTypeSTI::State::Forget() {
    nameChanged = locked = selected = false;
    cdb10 = cdb10Known = false;
    selectedName.clear();
    table.clear();
    opened = false;
    device = nullptr;
    sti = nullptr;
    lockTimeout = kInitialLockTimeout;
}

bool ScsiIoTypeSTI::State::PlatformHasStillImage() {
    SDK_TRACE(kTraceScsiCmd, "STI: Checking platform");
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExA(&version)) return false;
#pragma GCC diagnostic pop
    SDK_TRACE(kTraceScsiCmd, "Id: %x  Major: %x  Minor: %x",
              static_cast<unsigned>(version.dwPlatformId),
              static_cast<unsigned>(version.dwMajorVersion),
              static_cast<unsigned>(version.dwMinorVersion));
    const bool oldNt = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion <= 4;
    const bool windows95 = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
                           version.dwMajorVersion == 4 && version.dwMinorVersion == 0;
    return !(oldNt || windows95 || version.dwPlatformId == VER_PLATFORM_WIN32s);
}

bool ScsiIoTypeSTI::State::ConnectService() {
    SDK_TRACE(kTraceScsiCmd, "STI: Load STI");
    if (!library) library = ::LoadLibraryA("STI.DLL");
    if (!library) return false;
    createInstance = reinterpret_cast<CreateInstanceFn>(
        reinterpret_cast<void*>(::GetProcAddress(library, "StiCreateInstanceW")));
    if (!createInstance) return false;  // not a still-image service
    SDK_TRACE(kTraceScsiCmd, "STI: CreateInstance");
    if (FAILED(createInstance(::GetModuleHandleA(nullptr), kStiVersion, &sti, nullptr))) {
        sti = nullptr;
        return false;
    }
    return true;
}

bool ScsiIoTypeSTI::State::ReadDeviceList() {
    SDK_TRACE(kTraceScsiCmd, "STI: GetDeviceList");
    if (FAILED(sti->GetDeviceList(0, 0, &deviceCount, &deviceList)) || !deviceList) {
        SDK_TRACE(kTraceScsiCmd, "STI: GetDeviceList FAILED!!!");
        deviceList = nullptr;
        deviceCount = 0;
        return false;
    }
    SDK_TRACE(kTraceScsiCmd, "STI: GetDeviceList says %d devices", static_cast<int>(deviceCount));
    return true;
}

const STI_DEVICE_INFORMATIONW* ScsiIoTypeSTI::State::LaunchedDevice(
    const STI_DEVICE_INFORMATIONW* records) {
    wchar_t launchName[kNameRoom] = {};
    wchar_t eventName[kNameRoom] = {};
    DWORD eventCode = 0;
    if (FAILED(sti->GetSTILaunchInformation(launchName, &eventCode, eventName))) return nullptr;
    for (DWORD i = 0; i < deviceCount; ++i) {
        if (::wcsncmp(records[i].szDeviceInternalName, launchName, kNameRoom) == 0) {
            SDK_TRACE(kTraceScsiCmd, "STI: found");
            return &records[i];
        }
    }
    return nullptr;
}

void ScsiIoTypeSTI::State::AddEntry(const STI_DEVICE_INFORMATIONW& record, bool launched) {
    Entry entry{ToAnsi(record.pszDeviceDescription, kDescriptionRoom),
                Bounded(record.szDeviceInternalName)};
    SDK_TRACE(kTraceScsiCmd, "STI: Device[%d]", static_cast<int>(table.size()));
    SDK_TRACE(kTraceScsiCmd, "STI:   Name         = %s", entry.description.c_str());
    SDK_TRACE(kTraceScsiCmd, "STI:   InternalName = %s",
              ToAnsi(entry.internalName.c_str(), kDescriptionRoom).c_str());
    if (!launched) {
        SDK_TRACE(kTraceScsiCmd, "STI:   PortName = %s",
                  ToAnsi(record.pszPortName, kDescriptionRoom).c_str());
    }
    table.push_back(std::move(entry));
}

void ScsiIoTypeSTI::State::OpenDevice() {
    cdb10Known = false;
    if (!HasService()) return;
    if (opened) {
        if (!nameChanged) return;
        CloseDevice();
    }
    nameChanged = false;
    SDK_TRACE(kTraceScsiCmd, "STI: calling CreateDevice in open");
    if (selectedName.empty()) return;
    IStiDevice* created = nullptr;
    const HRESULT hr = sti->CreateDevice(const_cast<LPWSTR>(selectedName.c_str()),
                                         STI_DEVICE_CREATE_BOTH, &created, nullptr);
    if (FAILED(hr) || !created) {
        SDK_TRACE(kTraceScsiCmd, "STI: CreateDevice() failed. hResult==0x%08x",
                  static_cast<unsigned>(hr));
        SDK_TRACE(kTraceScsiCmd, "Error means: %s", SystemText(hr).c_str());
        return;
    }
    device = created;
    opened = true;
    SDK_TRACE(kTraceScsiCmd, "STI: done with open");
}

void ScsiIoTypeSTI::State::CloseDevice() {
    if (!HasService() || !opened || !device) return;
    // A lock must not outlive its device: a reopened device would count as locked without it.
    UnlockDevice();
    device->Release();
    device = nullptr;
    opened = false;
}

bool ScsiIoTypeSTI::State::LockDevice(DWORD milliseconds) {
    if (!HasService() || !opened || !device) return true;
    if (locked) return true;
    locked = SUCCEEDED(device->LockDevice(milliseconds));
    return locked;
}

void ScsiIoTypeSTI::State::UnlockDevice() {
    if (!HasService() || !opened || !device || !locked) return;
    device->UnLockDevice();
    locked = false;
}

HRESULT ScsiIoTypeSTI::State::Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                     DWORD* returned) {
    if (!opened || !device) return E_HANDLE;
    return device->Escape(code, in, inSize, out, outSize, returned);
}

void ScsiIoTypeSTI::State::ExchangePacked(PackedExchange& ex, const STI_SCSI_REQUEST& request) {
    auto* status =
        reinterpret_cast<STI_SCSI_STATUS*>(static_cast<std::uintptr_t>(request.statusAddress));
    auto* data = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(request.dataAddress));
    const bool in = request.direction == STI_CMD_IN;
    const bool out = request.direction == STI_CMD_OUT;
    const std::uint32_t length = request.direction == STI_CMD_NONE ? 0 : request.dataLength;
    const std::span<std::uint8_t> sent =
        ex.request.Take(PackedRequestSize(request.direction, length));
    const std::span<std::uint8_t> reply = ex.reply.Take(PackedReplySize(request.direction, length));
    MarkBuffer(sent);
    MarkBuffer(reply);
    if (!ex.WithCaller([&] {
            PackRequest(request, {data, out && data ? length : std::uint32_t{0}}, sent);
        })) {
        return;
    }
    DWORD returned = 0;
    const HRESULT result =
        Escape(STI_ESCAPE_PASSTHROUGH, sent.data(), static_cast<DWORD>(sent.size()), reply.data(),
               static_cast<DWORD>(reply.size()), &returned);
    SDK_TRACE(kTraceScsiCmd, "%s",
              in ? (result < 0 ? "64BIT Custom - FAILED 588\n" : "64BIT Custom - GOOD 590\n")
                 : (result < 0 ? "64BIT Custom - FAILED 678\n" : "64BIT Custom - GOOD 690\n"));
    bool copied = false;
    ex.WithCaller([&] {
        copied = UnpackReply(request.direction, reply, returned, *status,
                             {data, in && data ? length : std::uint32_t{0}});
    });
    if (!copied && !in) SDK_TRACE(kTraceScsiCmd, "64BIT Custom - 567\n");
}

bool ScsiIoTypeSTI::State::IsCdb10Forced(bool packed) {
    if (cdb10Known) return cdb10;
    DWORD answer = 0;
    DWORD returned = 0;
    if (opened && device) {  // without a device the answer is no until the next open
        if (packed) {
            device->Escape(STI_ESCAPE_QUERY_CDB10, nullptr, 0, &answer, sizeof answer, &returned);
        } else {
            device->Escape(STI_ESCAPE_QUERY_CDB10, &answer, sizeof answer, nullptr, 0, &returned);
        }
    }
    cdb10 = answer == 1;
    cdb10Known = true;  // after the answer, for callers that read it without the worker
    return cdb10;
}

void ScsiIoTypeSTI::State::Term() {
    CloseDevice();
    if (sti) sti->Release();
    sti = nullptr;
    if (deviceList) ::LocalFree(deviceList);
    deviceList = nullptr;
    deviceCount = 0;
    if (library) ::FreeLibrary(library);
    library = nullptr;
    createInstance = nullptr;
    table.clear();
}

template <typename Call>
int ScsiIoTypeSTI::OnWorker(Call call) {
    if (!m_worker) return call();
    return m_worker->Run(std::move(call), m_dwCallLimit);
}

ScsiIoTypeSTI::ScsiIoTypeSTI() : m_state(std::make_shared<State>()), m_bPacked(IsWow64()) {
    if (m_bPacked) m_worker = std::make_unique<StiWorker>();
    Enumerate();
}

ScsiIoTypeSTI::~ScsiIoTypeSTI() {
    if (m_worker) {
        // Term on the worker, where the device was made; a hung worker gets 5000 ms and then
        // releases the state itself when it ends.
        m_dwCallLimit = std::min<DWORD>(m_dwCallLimit, 5000);
        Term();
        m_worker.reset();
    }
    // Outside 64-bit mode the state's destructor runs Term.
}

void ScsiIoTypeSTI::Enumerate() {
    OnWorker([s = m_state] {
        s->Enumerate();
        return 0;
    });
}

int ScsiIoTypeSTI::GetDeviceCount() const { return static_cast<int>(m_state->table.size()); }

std::string ScsiIoTypeSTI::GetDeviceName(int index) const {
    if (index < 0 || index >= GetDeviceCount()) return {};
    return m_state->table[static_cast<std::size_t>(index)].description;
}

std::wstring ScsiIoTypeSTI::GetInternalName(int index) const {
    if (index < 0 || index >= GetDeviceCount()) return {};
    return m_state->table[static_cast<std::size_t>(index)].internalName;
}

void ScsiIoTypeSTI::SelectDevice(const std::wstring& internalName) {
    const std::wstring name = internalName.substr(0, kNameRoom - 1);
    if (name != m_state->selectedName) m_state->nameChanged = true;
    m_state->selectedName = name;
    m_state->selected = true;
}

bool ScsiIoTypeSTI::HasSelection() const { return m_state->selected; }
void ScsiIoTypeSTI::SetLockTimeout(DWORD milliseconds) { m_state->lockTimeout = milliseconds; }
DWORD ScsiIoTypeSTI::GetLockTimeout() const { return m_state->lockTimeout; }
bool ScsiIoTypeSTI::IsOpen() const { return m_state->opened; }
DWORD ScsiIoTypeSTI::WorkerThreadId() const { return m_worker ? m_worker->ThreadId() : 0; }

void ScsiIoTypeSTI::OpenDevice() {
    OnWorker([s = m_state] {
        s->OpenDevice();
        return 0;
    });
}

void ScsiIoTypeSTI::CloseDevice() {
    OnWorker([s = m_state] {
        s->CloseDevice();
        return 0;
    });
}

bool ScsiIoTypeSTI::LockDevice(DWORD milliseconds) {
    if (m_state->locked) return true;  // nothing to ask the service
    return OnWorker([s = m_state, milliseconds] { return s->LockDevice(milliseconds) ? 1 : 0; }) ==
           1;
}

void ScsiIoTypeSTI::UnlockDevice() {
    OnWorker([s = m_state] {
        s->UnlockDevice();
        return 0;
    });
}

int ScsiIoTypeSTI::SendCommand(STI_SCSI_REQUEST& request) try {
    auto* status =
        reinterpret_cast<STI_SCSI_STATUS*>(static_cast<std::uintptr_t>(request.statusAddress));
    if (!status) return 0;
    // A command that is lost on the way must not find the previous command's status.
    status->completion = kStatusPending;
    if (!m_state->opened) {
        SDK_TRACE(kTraceScsiCmd, "64BIT Custom - NOT OPEN 523\n");
        status->completion = kStatusNoDevice;
        return 0;
    }
    if (!m_bPacked) {
        SDK_TRACE(kTraceScsiCmd, "64BIT Custom - NOT 64BIT 545\n");
        m_state->Escape(STI_ESCAPE_PASSTHROUGH, &request, sizeof request, nullptr, 0, nullptr);
        return 0;
    }

    SDK_TRACE(kTraceScsiCmd, "64BIT Custom - PackingTypeNormal\n");
    SDK_TRACE(kTraceScsiCmd, "64BIT Custom - 501\n");
    SDK_TRACE(kTraceScsiCmd, request.direction == STI_CMD_IN ? "64BIT Custom - STI_CMD_IN\n"
                                                             : "64BIT Custom - STI_CMD_OUT\n");
    std::shared_ptr<PackedExchange> ex = m_state->exchange;
    const int result = OnWorker([s = m_state, ex, request] {
        s->ExchangePacked(*ex, request);
        return 0;
    });
    if (result == sdk::PIX_ERR_TIMEOUT) {
        ex->Abandon();  // the worker keeps this one, and leaves the caller's memory alone
        m_state->exchange = std::make_shared<PackedExchange>();
    }
    return 0;
} catch (...) {
    // The status block keeps its pending mark, so the caller fails the command.
    SDK_TRACE(kTraceScsiCmd, "64BIT Custom - 555\n");
    return 0;
}

bool ScsiIoTypeSTI::IsCdb10Forced() {
    if (m_state->cdb10Known) return m_state->cdb10;  // nothing to ask the service
    return OnWorker(
               [s = m_state, packed = m_bPacked] { return s->IsCdb10Forced(packed) ? 1 : 0; }) == 1;
}

int ScsiIoTypeSTI::CustomEscape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize) {
    SDK_TRACE(kTraceScsiCmd, "64BIT Custom2 - Helper2\n");
    OnWorker([s = m_state, code, in, inSize, out, outSize] {
        DWORD returned = 0;
        s->Escape(code, in, inSize, out, outSize, &returned);
        return 0;
    });
    return 0;
}

void ScsiIoTypeSTI::Term() {
    OnWorker([s = m_state] {
        s->Term();
        return 0;
    });
}

}  // namespace transport
