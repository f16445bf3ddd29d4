#pragma once
// The runner's client of the event library's runner pipe: it learns which job button started it
// and locks the button events while it works. Every message is one 4-byte integer.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/UniqueHandle.h"
#include "svcclient/ServerAccount.h"

namespace runner {

inline constexpr const char* kRunnerPipe = "\\\\.\\pipe\\QX-410 Service Pipe for JobRunner";

/// Empty when the server at the other end of a connected pipe is to be trusted, else why not.
using ServerCheck = std::function<std::optional<std::wstring>(HANDLE pipe)>;

class CJobPipeClientBetweenServieAndJobRunner {
public:
    /// Connects, retrying for up to `waitMs`; Connected() tells whether it worked. A server that
    /// `untrusted` finds something against (by default: one that does not run under the event
    /// host's account) is refused, logged and left without a request.
    explicit CJobPipeClientBetweenServieAndJobRunner(
        DWORD waitMs = 3000, const char* name = kRunnerPipe,
        const ServerCheck& untrusted = [](HANDLE pipe) {
            return svcclient::UntrustedPipeServer(pipe);
        });
    /// Unlocks (4) and disconnects (5) on every way out: nothing else frees the buttons.
    ~CJobPipeClientBetweenServieAndJobRunner();
    CJobPipeClientBetweenServieAndJobRunner(const CJobPipeClientBetweenServieAndJobRunner&) =
        delete;
    CJobPipeClientBetweenServieAndJobRunner& operator=(
        const CJobPipeClientBetweenServieAndJobRunner&) = delete;

    bool Connected() const { return static_cast<bool>(m_pipe); }
    /// The job button (1 to 3) whose press started the runner; empty when the pipe fails.
    std::optional<std::int32_t> GetJobNumber();
    bool Lock();

private:
    bool Write(std::int32_t value);
    bool Read(std::int32_t& value);

    qx::UniqueKernelHandle m_pipe;
};

}  // namespace runner
