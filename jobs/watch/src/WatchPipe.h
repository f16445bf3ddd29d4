#pragma once
// The watcher's side of the watcher pipe of the device-event library: a 4-byte integer per
// transfer, a poll (6) every 300 ms, and the answer to a pending button question.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/UniqueHandle.h"
#include "svcclient/ServerAccount.h"

namespace watch {

inline constexpr std::int32_t kGetFunctionId = 6;
inline constexpr std::int32_t kDisconnect = 5;
inline constexpr DWORD kPollInterval = 300;

/// Answers the function of a job button's job.
using FunctionOfButton = std::function<std::int32_t(std::int32_t button)>;

/// Empty when the server at the other end of a connected pipe is to be trusted, else why not.
using ServerCheck = std::function<std::optional<std::wstring>(HANDLE pipe)>;

class WatchPipeClient {
public:
    /// `baseName` without "\\.\pipe\". `stop` ends Run when it is signalled. A connection is used
    /// only when `untrusted` finds nothing against its server; by default, when the server runs
    /// under the event host's account.
    WatchPipeClient(
        std::wstring baseName, FunctionOfButton answer, HANDLE stop,
        ServerCheck untrusted = [](HANDLE pipe) { return svcclient::UntrustedPipeServer(pipe); });

    /// Connects, polls and answers until `stop` is signalled; after any failure it ends the
    /// connection, waits 300 ms and connects again.
    void Run();

private:
    bool Connect();
    /// One poll: false when a transfer failed.
    bool Poll();
    bool Transfer(void* bytes, bool write);
    void Disconnect();
    bool Wait(DWORD milliseconds) const;  // true when stopped

    std::wstring m_name;
    FunctionOfButton m_answer;
    HANDLE m_stop;
    ServerCheck m_untrusted;
    bool m_refused = false;  // the last server found was refused
    qx::UniqueKernelHandle m_pipe;
};

}  // namespace watch
