#pragma once
// The runner's client of the event library's runner pipe: it learns which job button started it
// and locks the button events while it works. Every message is one 4-byte integer.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "common/UniqueHandle.h"

namespace runner {

inline constexpr const char* kRunnerPipe = "\\\\.\\pipe\\QX-410 Service Pipe for JobRunner";

class CJobPipeClientBetweenServieAndJobRunner {
public:
    /// Connects, retrying for up to `waitMs`; Connected() tells whether it worked.
    explicit CJobPipeClientBetweenServieAndJobRunner(DWORD waitMs = 3000,
                                                     const char* name = kRunnerPipe);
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
