#include "ServicePipe.h"

#include "common/Interaction.h"

namespace runner {
namespace {

constexpr std::int32_t kGetJobNumber = 2;
constexpr std::int32_t kLock = 3;
constexpr std::int32_t kUnlock = 4;
constexpr std::int32_t kDisconnect = 5;
constexpr DWORD kRetryMs = 100;

}  // namespace

CJobPipeClientBetweenServieAndJobRunner::CJobPipeClientBetweenServieAndJobRunner(
    DWORD waitMs, const char* name, const ServerCheck& untrusted) {
    const DWORD until = ::GetTickCount() + waitMs;
    bool logged = false;
    for (;;) {
        // Reading and writing only: the generic write right would also ask to add pipe instances,
        // which the service grants nobody. Whoever serves the name may learn who we are, but not
        // act as us.
        m_pipe.Reset(::CreateFileA(name, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr, OPEN_EXISTING,
                                   SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        // Another account may have taken the name before the event host served it; another
        // instance may still be the event host's.
        if (m_pipe) {
            if (const auto refusal = untrusted(m_pipe.Get())) {
                m_pipe.Reset();
                if (!logged) {
                    ::OutputDebugStringA(("QX410Job: " + std::string(name) + " refused: ").c_str());
                    ::OutputDebugStringW((*refusal + L"\n").c_str());
                }
                logged = true;
            }
        }
        if (m_pipe || static_cast<LONG>(until - ::GetTickCount()) <= 0) break;
        qx::Pause(kRetryMs);
    }
}

CJobPipeClientBetweenServieAndJobRunner::~CJobPipeClientBetweenServieAndJobRunner() {
    if (!m_pipe) return;
    // 4 also clears the button the service kept for this run, locked or not.
    Write(kUnlock);
    Write(kDisconnect);
}

bool CJobPipeClientBetweenServieAndJobRunner::Write(std::int32_t value) {
    DWORD written = 0;
    return m_pipe && ::WriteFile(m_pipe.Get(), &value, sizeof value, &written, nullptr) &&
           written == sizeof value;
}

bool CJobPipeClientBetweenServieAndJobRunner::Read(std::int32_t& value) {
    DWORD read = 0;
    return m_pipe && ::ReadFile(m_pipe.Get(), &value, sizeof value, &read, nullptr) &&
           read == sizeof value;
}

std::optional<std::int32_t> CJobPipeClientBetweenServieAndJobRunner::GetJobNumber() {
    std::int32_t button = 0;
    if (!Write(kGetJobNumber) || !Read(button)) return std::nullopt;
    return button;
}

bool CJobPipeClientBetweenServieAndJobRunner::Lock() { return Write(kLock); }

}  // namespace runner
