#pragma once
// The two pipe servers of the event library: the runner pipe, over which the job runner asks which
// button started it and locks the service while it works, and the watcher pipe, over which the
// resident watcher answers the function of a pressed button's job. Each server runs one thread that
// serves one client at a time; every message is one 4-byte little-endian integer.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace svc {

enum PipeMessage : std::int32_t {
    JOBPIPE_MSG_GET_JOB_NUMBER = 2,
    JOBPIPE_MSG_LOCK_DISABLE_SVC = 3,
    JOBPIPE_MSG_UNLOCK_DISABLE_SVC = 4,
    JOBPIPE_MSG_DISCONNECT = 5,
    JOBPIPE_MSG_GET_FUNCTION_ID = 6,
};

inline constexpr const char* kRunnerPipe = "QX-410 Service Pipe for JobRunner";
inline constexpr const char* kWatcherPipe = "QX-410 Service Pipe for JobWatch";
inline constexpr HRESULT kPipeListening = static_cast<HRESULT>(0x80070218);  // no client yet

/// The 268-byte mapping that stands for a pipe where there are no named pipes.
struct JobPipeMapping {
    std::uint8_t messageFlag;  ///< 1 while a message waits in the payload
    std::uint8_t payload[256];
    std::uint8_t reserved1[3];
    std::uint32_t writerSide;  ///< 1 when the server wrote the waiting message
    std::uint8_t connected;    ///< 1 while a client is attached
    std::uint8_t reserved2[3];
};
static_assert(sizeof(JobPipeMapping) == 268);
static_assert(offsetof(JobPipeMapping, writerSide) == 260);
static_assert(offsetof(JobPipeMapping, connected) == 264);

class CJobPipeServer {
public:
    CJobPipeServer();
    virtual ~CJobPipeServer();
    CJobPipeServer(const CJobPipeServer&) = delete;
    CJobPipeServer& operator=(const CJobPipeServer&) = delete;

    /// Starts the server thread on the pipe of that base name; the error when it cannot start.
    HRESULT start(const std::string& baseName);
    /// Ends the thread: wakes a blocked read, waits up to 3000 ms, then ends it forcibly. Returns
    /// 0.
    HRESULT stop();
    /// True while the server thread runs.
    bool IsRunning() const;

protected:
    /// Serves one connection: 0 while no client is attached, non-zero when the connection is over.
    virtual int MessageLoop() = 0;

    HRESULT ReadFile(void* buffer, DWORD count);
    HRESULT WriteFile(const void* buffer, DWORD count);

    std::atomic<LONG> m_bEnd{0};

private:
    static DWORD WINAPI ThreadFunction(void* self);
    void Serve();
    HRESULT CreatePipe();
    HRESULT ClosePipe();
    /// One pass of the message loop; false when the transport could not be made anew.
    bool Communicate();
    /// Waits 300 ms, or less when stop() is called; true when the thread is to end.
    bool PauseBetweenPolls();

    HRESULT MappingTransfer(void* buffer, DWORD count, bool write);
    HRESULT PipeTransfer(void* buffer, DWORD count, bool write);
    /// Starts waiting for a client on the new instance.
    void ListenForClient();
    /// True once a client has attached to the current instance.
    bool ClientAttached();

    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    HANDLE m_hPipe = nullptr;
    std::string m_strPipeName = "\\\\.\\pipe\\";
    HANDLE m_hFileMapping = nullptr;
    bool m_namedPipes = true;
    // The instance waits for its client in the background, so that the thread can poll, and every
    // transfer can be ended by stop().
    OVERLAPPED m_connect{};
    OVERLAPPED m_transfer{};
    bool m_attached = false;
    HANDLE m_io = nullptr;
    HANDLE m_wake = nullptr;      ///< set by stop(): ends the pauses between polls
    HANDLE m_released = nullptr;  ///< set by the thread once it holds no handle of the server
};

class CJobPipeServerBetweenServiceAndJobRunner final : public CJobPipeServer {
public:
    ~CJobPipeServerBetweenServiceAndJobRunner() override { stop(); }
    bool get_DisableSVC() const { return DisableSVC.load() != 0; }
    void put_JobNumber(std::int32_t button) { JobNumber = button; }
    std::int32_t get_JobNumber() const { return JobNumber; }

private:
    int MessageLoop() override;
    void OnGetJobNumber();
    void OnLockDisableSVC();
    void OnUnlockDisableSVC();

    std::atomic<std::int32_t> JobNumber{0};
    std::atomic<std::int32_t> DisableSVC{0};
};

class CJobPipeServerBetweenServiceAndJobWatch final : public CJobPipeServer {
public:
    CJobPipeServerBetweenServiceAndJobWatch();
    ~CJobPipeServerBetweenServiceAndJobWatch() override;

    /// Asks the watcher for the function of the button's job and waits up to 10000 ms. Nothing when
    /// no answer came: the question is then withdrawn and a late answer discarded.
    std::optional<std::int32_t> get_FunctionID(std::int32_t JobNo);
    /// True once the watcher has polled since the server was made.
    bool IsConnected() const { return m_bConnected.load() != 0; }

private:
    int MessageLoop() override;
    void OnGetFunctionID();

    std::atomic<std::int32_t> m_bConnected{0};
    HANDLE m_hEvent = nullptr;
    // The question and its answer pass between the server thread and the asking host thread.
    std::mutex m_lock;
    std::int32_t JobNo = 0;
    std::int32_t FunctionID = 0;
    std::int32_t m_bPending = 0;
    std::uint32_t m_question = 0;  ///< number of the current question
    bool m_answered = false;       ///< the current question got its answer
};

/// Makes and starts the servers when they are missing; false when one cannot be started, or has
/// stopped (it is then deleted, and the next event makes it anew).
bool StartPipeServers();
/// Stops and deletes the servers, runner server first. `unloading`: the library is being unloaded,
/// so that the server threads cannot end by themselves.
void StopPipeServers(bool unloading = false);
CJobPipeServerBetweenServiceAndJobRunner* RunnerServer();
CJobPipeServerBetweenServiceAndJobWatch* WatcherServer();

}  // namespace svc
