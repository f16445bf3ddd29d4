#include "WatchPipe.h"

namespace watch {

WatchPipeClient::WatchPipeClient(std::wstring baseName, FunctionOfButton answer, HANDLE stop,
                                 ServerCheck untrusted)
    : m_name(L"\\\\.\\pipe\\" + baseName),
      m_answer(std::move(answer)),
      m_stop(stop),
      m_untrusted(std::move(untrusted)) {}

bool WatchPipeClient::Wait(DWORD milliseconds) const {
    return ::WaitForSingleObject(m_stop, milliseconds) == WAIT_OBJECT_0;
}

bool WatchPipeClient::Connect() {
    // Reading and writing only: the generic write right would also ask to add pipe instances,
    // which the service grants nobody. Whoever serves the name may learn who we are, but not act
    // as us.
    m_pipe.Reset(::CreateFileW(m_name.c_str(), GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                               OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                               nullptr));
    if (!m_pipe) return false;
    // Another account may have taken the name before the event host served it: such a server
    // gets no request and no answer. The refusal is logged once until a server is trusted again.
    if (const auto refusal = m_untrusted(m_pipe.Get())) {
        m_pipe.Reset();
        if (!m_refused) {
            ::OutputDebugStringW(
                (L"JobWatch: " + m_name + L" refused: " + *refusal + L"\n").c_str());
        }
        m_refused = true;
        return false;
    }
    m_refused = false;
    return true;
}

bool WatchPipeClient::Transfer(void* bytes, bool write) {
    DWORD moved = 0;
    const BOOL done = write ? ::WriteFile(m_pipe.Get(), bytes, 4, &moved, nullptr)
                            : ::ReadFile(m_pipe.Get(), bytes, 4, &moved, nullptr);
    return done && moved == 4;
}

bool WatchPipeClient::Poll() {
    std::int32_t request = kGetFunctionId;
    std::int32_t pending = 0;
    if (!Transfer(&request, true) || !Transfer(&pending, false)) return false;
    if (pending == 0) return true;
    std::int32_t button = 0;
    if (!Transfer(&button, false)) return false;
    std::int32_t function = m_answer(button);
    return Transfer(&function, true);
}

void WatchPipeClient::Disconnect() {
    if (!m_pipe) return;
    std::int32_t request = kDisconnect;
    Transfer(&request, true);
    m_pipe.Reset();
}

void WatchPipeClient::Run() {
    while (!Wait(0)) {
        if (Connect()) {
            while (Poll()) {
                if (Wait(kPollInterval)) break;
            }
            Disconnect();
        }
        if (Wait(kPollInterval)) break;
    }
    Disconnect();
}

}  // namespace watch
