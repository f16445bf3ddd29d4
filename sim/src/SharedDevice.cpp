/*
 * Maps a state record that several processes can share, and runs commands on it one at a time. The
 * constructor opens mutex, file and mapping, and sets the record up while it holds the mutex, so
 * two starting processes cannot both do so at once. Execute and Refuse first count themselves in
 * the record, then take m_local, then the named mutex. That order has to stay the same everywhere,
 * or two threads could wait for each other.
 */
#include "SharedDevice.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/ScopeGuard.h"
#include "sim/Control.h"

namespace sim {

namespace {

constexpr wchar_t kMappingName[] = L"Local\\QX410SimDevice";
constexpr wchar_t kMutexName[] = L"Local\\QX410SimDeviceLock";

std::wstring StateFolder() {
    wchar_t data[MAX_PATH] = L"";
    const DWORD n = ::GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH);
    // The call answers 0 when the variable is missing and the size needed when the buffer is too
    // small; both cases use the fixed folder.
    std::wstring folder = (n > 0 && n < MAX_PATH) ? data : L"C:\\ProgramData";
    folder += L"\\QX410Sim";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

class TickClock : public simcore::Clock {
public:
    std::uint64_t NowMs() override { return ::GetTickCount64(); }
};

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating null: "abc" gives 4, so a string of 3.
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

SharedDevice& SharedDevice::Instance() {
    static SharedDevice device;
    return device;
}

SharedDevice::SharedDevice() : m_sheets(MakePlatformSheets()) {
    m_mutex.Reset(::CreateMutexW(nullptr, FALSE, kMutexName));
    if (!m_mutex) return;
    const DWORD waited = ::WaitForSingleObject(m_mutex.Get(), INFINITE);
    // An abandoned mutex is owned by the waiter too, so a process that died holding it does not
    // keep this one from opening.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return;
    auto release = qx::ScopeExit([&] { ::ReleaseMutex(m_mutex.Get()); });

    const std::wstring path = StateFolder() + L"\\device.state";
    m_file.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) return;
    const auto size = static_cast<DWORD>(sizeof(simcore::DeviceState));
    m_mapping.Reset(
        ::CreateFileMappingW(m_file.Get(), nullptr, PAGE_READWRITE, 0, size, kMappingName));
    if (!m_mapping) return;
    m_view.Reset(::MapViewOfFile(m_mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, size));
    if (!m_view) return;
    // Every early return above leaves this null, which IsOpen reports.
    m_state = static_cast<simcore::DeviceState*>(m_view.Get());
    // A record that is still current is kept as it is, so a process that joins later does not
    // empty the feeder.
    if (!simcore::IsCurrent(*m_state)) {
        simcore::PowerOn(*m_state);
        LoadPowerOnFeeder();
    }
}

void SharedDevice::LoadPowerOnFeeder() {
    std::ifstream list(Utf8(StateFolder() + L"\\feeder.txt"));
    std::string line;
    // Lines that do not parse take up no place. A missing file gives no lines and leaves the
    // feeder as it was.
    while (std::getline(list, line) && m_state->feederCount < simcore::kFeederCapacity) {
        simcore::SheetSpec sheet{};
        if (ParseSheet(line, sheet)) m_state->feeder[m_state->feederCount++] = sheet;
    }
}

SharedDevice::Lock::Lock(SharedDevice& device) : m_device(device) {
    ::WaitForSingleObject(m_device.m_mutex.Get(), INFINITE);  // an abandoned lock is ours as well
}

SharedDevice::Lock::~Lock() { ::ReleaseMutex(m_device.m_mutex.Get()); }

SharedDevice::InFlight::InFlight(simcore::DeviceState& state)
    : m_count(reinterpret_cast<volatile LONG*>(&state.commandsInFlight)),
      m_most(reinterpret_cast<volatile LONG*>(&state.mostCommandsInFlight)) {
    const LONG now = ::InterlockedIncrement(m_count);
    for (LONG most = *m_most; now > most;) {
        // The count changes outside the lock, so another caller may raise the maximum in between.
        // With now = 3 and most = 2, finding 4 here ends the loop and the 4 stays.
        const LONG seen = ::InterlockedCompareExchange(m_most, now, most);
        if (seen == most) break;
        most = seen;
    }
}

SharedDevice::InFlight::~InFlight() {
    // A reset of the state while a command was out leaves the count at 0: never below.
    for (LONG count = *m_count; count > 0;) {
        const LONG seen = ::InterlockedCompareExchange(m_count, count - 1, count);
        if (seen == count) break;
        count = seen;
    }
}

simcore::Reply SharedDevice::Execute(const simcore::Command& command) {
    if (!IsOpen()) return simcore::Reply{simcore::Outcome::NoDevice, 0, 0};
    // Counted before the device's lock, so that two callers at once show as two, also while one
    // of them waits out the feeder's pacing.
    InFlight inFlight(*m_state);
    static TickClock clock;
    for (;;) {
        simcore::Reply reply;
        {
            std::lock_guard local(m_local);
            Lock lock(*this);
            simcore::Device device(*m_state, *m_sheets, m_pages, clock);
            reply = device.Execute(command);
        }
        // Both locks are released by now, so other callers get their turn during the sleep.
        if (reply.retryAfterMs == 0) return reply;
        ::Sleep(reply.retryAfterMs);
    }
}

simcore::Reply SharedDevice::Refuse(const simcore::Command& command, simcore::Sense why) {
    if (!IsOpen()) return simcore::Reply{simcore::Outcome::NoDevice, 0, 0};
    InFlight inFlight(*m_state);
    static TickClock clock;
    std::lock_guard local(m_local);
    Lock lock(*this);
    return simcore::Device(*m_state, *m_sheets, m_pages, clock).Refuse(command, why);
}

// Needs no device lock, as the record is not touched, and works with no device open.
std::string SharedDevice::CheckFace(const simcore::FaceSpec& face) {
    std::lock_guard local(m_local);
    std::string error;
    m_sheets->Face(face, error);
    return error;
}

}  // namespace sim
