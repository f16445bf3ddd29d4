#include "PipeServer.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Security.h"
#include "Settings.h"
#include "Trace.h"
#include "common/ScopeGuard.h"
#include "common/UniqueHandle.h"

namespace svc {
namespace {

constexpr DWORD kPollInterval = 300;
constexpr DWORD kStopWait = 3000;
constexpr DWORD kAnswerWait = 10000;
constexpr DWORD kPipeInstances = 100;
constexpr DWORD kPipeTimeout = 3000;

// A pipe that holds another instance beside ours was made by someone else first: serving in it
// would let clients reach the other server. FILE_FLAG_FIRST_PIPE_INSTANCE refuses such a name; the
// count of instances says the same where that flag goes unheeded.
bool IsOnlyInstance(HANDLE pipe) {
    DWORD instances = 0;
    return ::GetNamedPipeHandleStateA(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0) &&
           instances == 1;
}

HRESULT HResultFromWin32(DWORD error) {
    return error == 0 ? E_FAIL : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

bool g_unloading = false;

void TraceSystemMessage(HRESULT result) {
    char* text = nullptr;
    ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    WritePipeLog(text ? text : "unknown error");
    if (text) ::LocalFree(text);
}

}  // namespace

CJobPipeServer::CJobPipeServer()
    : m_io(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_wake(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_released(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_connect.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CJobPipeServer::~CJobPipeServer() {
    stop();
    if (m_connect.hEvent) ::CloseHandle(m_connect.hEvent);
    if (m_io) ::CloseHandle(m_io);
    if (m_wake) ::CloseHandle(m_wake);
    if (m_released) ::CloseHandle(m_released);
}

HRESULT CJobPipeServer::start(const std::string& baseName) {
    m_namedPipes = Settings().namedPipes;
    m_strPipeName = m_namedPipes ? "\\\\.\\pipe\\" + baseName : baseName;
    if (m_hThread) return S_OK;
    m_bEnd = 0;
    if (m_wake) ::ResetEvent(m_wake);
    if (m_released) ::ResetEvent(m_released);
    m_hThread = ::CreateThread(nullptr, 0, ThreadFunction, this, 0, &m_dwThreadId);
    if (!m_hThread) {
        m_dwThreadId = 0;
        return HResultFromWin32(::GetLastError());
    }
    return S_OK;
}

bool CJobPipeServer::IsRunning() const {
    return m_hThread && ::WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}

HRESULT CJobPipeServer::stop() {
    if (m_hThread) {
        m_bEnd = 1;
        if (m_wake) ::SetEvent(m_wake);  // ends a pause or a transfer that waits for the client
        // While the library unloads, the thread cannot end: the loader is busy with us. It is then
        // enough that it holds nothing of ours. Otherwise it must really end: a thread ended
        // forcibly on its way out would keep the loader from ever starting another.
        HANDLE waits[] = {m_hThread, m_released};
        const DWORD count = (g_unloading && m_released) ? 2 : 1;
        const DWORD waited = ::WaitForMultipleObjects(count, waits, FALSE, kStopWait);
        if (waited == WAIT_TIMEOUT) {
            WritePipeLog("TerminateThread()");
            ::TerminateThread(m_hThread, 1);
        } else if (waited == WAIT_OBJECT_0 + 1) {
            ::TerminateThread(m_hThread, 0);
        }
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    ClosePipe();
    return S_OK;
}

DWORD WINAPI CJobPipeServer::ThreadFunction(void* self) {
    static_cast<CJobPipeServer*>(self)->Serve();
    return 0;
}

void CJobPipeServer::Serve() {
    WritePipeLog("CJobPipeServer::ThreadFunction() start");
    bool comInitialised = false;
    try {
        if (m_namedPipes)
            comInitialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        if (!m_namedPipes || comInitialised) {
            if (HRESULT hr = CreatePipe(); FAILED(hr)) {
                TraceSystemMessage(hr);
            } else {
                while (!m_bEnd) {
                    WritePipeLog("Communicate() start");
                    const bool recycled = Communicate();
                    WritePipeLog("Communicate() end");
                    if (!recycled || PauseBetweenPolls()) break;
                }
            }
        }
    } catch (...) {
        TraceSystemMessage(E_UNEXPECTED);
    }
    ClosePipe();
    if (comInitialised) ::CoUninitialize();
    WritePipeLog("CJobPipeServer::ThreadFunction() end");
    if (m_released) ::SetEvent(m_released);
}

bool CJobPipeServer::PauseBetweenPolls() {
    if (!m_wake) {
        ::Sleep(kPollInterval);
        return m_bEnd != 0;
    }
    return ::WaitForSingleObject(m_wake, kPollInterval) == WAIT_OBJECT_0 || m_bEnd;
}

HRESULT CJobPipeServer::CreatePipe() {
    WritePipeLog("CreatePipe start");
    LocalAccess access(m_namedPipes ? kPipeClientAccess : GENERIC_READ | GENERIC_WRITE);
    HRESULT result = S_OK;
    if (!access.Attributes()) {
        result = HResultFromWin32(::GetLastError());
    } else if (m_namedPipes) {
        if (!m_hPipe) {
            WritePipeLog("CreateNamedPipe start");
            HANDLE pipe = ::CreateNamedPipeA(
                m_strPipeName.c_str(),
                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                kPipeInstances, 0, 0, kPipeTimeout, access.Attributes());
            WritePipeLog("CreateNamedPipe end");
            if (pipe == INVALID_HANDLE_VALUE) {
                result = HResultFromWin32(::GetLastError());
            } else if (!IsOnlyInstance(pipe)) {
                ::CloseHandle(pipe);
                result = HResultFromWin32(ERROR_ACCESS_DENIED);
            } else {
                m_hPipe = pipe;
                ListenForClient();
            }
        }
    } else {
        WritePipeLog("CreateFileMapping start");
        HANDLE mapping =
            ::CreateFileMappingA(INVALID_HANDLE_VALUE, access.Attributes(), PAGE_READWRITE, 0,
                                 sizeof(JobPipeMapping), m_strPipeName.c_str());
        WritePipeLog("CreateFileMapping end");
        if (!mapping) {
            result = HResultFromWin32(::GetLastError());
        } else {
            m_hFileMapping = mapping;
            if (auto* view = static_cast<JobPipeMapping*>(
                    ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))) {
                view->connected = 0;
                ::UnmapViewOfFile(view);
            }
        }
    }
    WritePipeLog("CreatePipe end");
    return result;
}

HRESULT CJobPipeServer::ClosePipe() {
    WritePipeLog("ClosePipe start");
    if (m_hPipe) {
        WritePipeLog("CloseHandle start");
        // Closing ends a pending wait for a client or a cancelled transfer; their OVERLAPPED
        // records are members, so nothing is written to memory that is gone.
        ::CancelIoEx(m_hPipe, nullptr);
        m_attached = false;
        ::CloseHandle(m_hPipe);
        m_hPipe = nullptr;
        WritePipeLog("CloseHandle end");
    }
    if (m_hFileMapping) {
        if (auto* view = static_cast<JobPipeMapping*>(
                ::MapViewOfFile(m_hFileMapping, FILE_MAP_WRITE, 0, 0, 0))) {
            view->connected = 0;
            ::UnmapViewOfFile(view);
        }
        ::CloseHandle(m_hFileMapping);
        m_hFileMapping = nullptr;
    }
    WritePipeLog("ClosePipe end");
    return S_OK;
}

bool CJobPipeServer::Communicate() {
    if (MessageLoop() == 0) return true;
    if (m_hPipe) {
        // The instance stays ours for the next client: closing it would leave the name free for a
        // moment, and whoever made a pipe of it then would be the server that clients reach.
        ::DisconnectNamedPipe(m_hPipe);
        ListenForClient();
        return true;
    }
    ClosePipe();
    return SUCCEEDED(CreatePipe());
}

void CJobPipeServer::ListenForClient() {
    m_attached = false;
    ::ResetEvent(m_connect.hEvent);
    if (::ConnectNamedPipe(m_hPipe, &m_connect)) {
        m_attached = true;
        return;
    }
    const DWORD error = ::GetLastError();
    // A client that came (and perhaps went) before the call counts as attached: its read tells.
    if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) m_attached = true;
}

bool CJobPipeServer::ClientAttached() {
    if (!m_attached && m_connect.hEvent &&
        ::WaitForSingleObject(m_connect.hEvent, 0) == WAIT_OBJECT_0)
        m_attached = true;
    return m_attached;
}

// One transfer of exactly `count` bytes; until a client is attached a read answers as the system
// does for a pipe that waits for its client. stop() ends a transfer that waits.
HRESULT CJobPipeServer::PipeTransfer(void* buffer, DWORD count, bool write) {
    if (!m_hPipe || !m_io) return E_FAIL;
    if (!ClientAttached()) return kPipeListening;
    m_transfer = OVERLAPPED{};
    m_transfer.hEvent = m_io;
    ::ResetEvent(m_io);
    DWORD moved = 0;
    const BOOL done = write ? ::WriteFile(m_hPipe, buffer, count, &moved, &m_transfer)
                            : ::ReadFile(m_hPipe, buffer, count, &moved, &m_transfer);
    if (!done) {
        if (::GetLastError() != ERROR_IO_PENDING) return HResultFromWin32(::GetLastError());
        HANDLE waits[] = {m_io, m_wake};
        if (::WaitForMultipleObjects(m_wake ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            // Stopped: the connection ends, and closing the instance ends the transfer.
            ::CancelIoEx(m_hPipe, &m_transfer);
            return HResultFromWin32(ERROR_OPERATION_ABORTED);
        }
        if (!::GetOverlappedResult(m_hPipe, &m_transfer, &moved, FALSE))
            return HResultFromWin32(::GetLastError());
    }
    return moved == count ? S_OK : E_FAIL;
}

HRESULT CJobPipeServer::ReadFile(void* buffer, DWORD count) {
    if (!m_namedPipes) return MappingTransfer(buffer, count, false);
    return PipeTransfer(buffer, count, false);
}

HRESULT CJobPipeServer::WriteFile(const void* buffer, DWORD count) {
    if (!m_namedPipes) return MappingTransfer(const_cast<void*>(buffer), count, true);
    return PipeTransfer(const_cast<void*>(buffer), count, true);
}

// The server's side of the mapping: it waits, polling, while the other side has not taken the
// last message (write) or no message of the client waits (read).
HRESULT CJobPipeServer::MappingTransfer(void* buffer, DWORD count, bool write) {
    if (!m_hFileMapping) return E_FAIL;
    WritePipeLog(write ? "CJobPipeServer::WriteFile loop start"
                       : "CJobPipeServer::ReadFile loop start");
    for (std::uint32_t polls = 0;; ++polls) {
        auto* view =
            static_cast<JobPipeMapping*>(::MapViewOfFile(m_hFileMapping, FILE_MAP_WRITE, 0, 0, 0));
        if (!view) return HResultFromWin32(::GetLastError());
        const bool connected = view->connected != 0;
        const bool busy =
            write ? view->messageFlag != 0 : (view->messageFlag == 0 || view->writerSide == 1);
        if (!connected || !busy || m_bEnd || polls == 0xFFFFFFFFu) {
            HRESULT result = kPipeListening;
            if (connected && !busy) {
                const std::size_t moved = std::min<std::size_t>(count, sizeof(view->payload));
                if (write) {
                    std::memcpy(view->payload, buffer, moved);
                    view->writerSide = 1;
                    view->messageFlag = 1;
                } else {
                    std::memcpy(buffer, view->payload, moved);
                    view->messageFlag = 0;
                }
                result = S_OK;
            } else if (connected) {
                result = E_FAIL;  // stopped while waiting
            }
            ::UnmapViewOfFile(view);
            WritePipeLog(write ? "CJobPipeServer::WriteFile loop end"
                               : "CJobPipeServer::ReadFile loop end");
            return result;
        }
        ::UnmapViewOfFile(view);
        if (m_wake) {
            ::WaitForSingleObject(m_wake, kPollInterval);
        } else {
            ::Sleep(kPollInterval);
        }
    }
}

// The runner pipe.

int CJobPipeServerBetweenServiceAndJobRunner::MessageLoop() {
    // The lock lasts as long as the connection that took it: a runner that was killed, or went
    // without unlocking, must not leave every later button press ignored.
    bool locked = false;
    auto release = qx::ScopeExit([&] {
        if (!locked) return;
        WritePipeLog("The client went away without JOBPIPE_MSG_UNLOCK_DISABLE_SVC");
        OnUnlockDisableSVC();
    });
    for (;;) {
        WritePipeLog("CJobPipeServerBetweenServiceAndJobRunner::MessageLoop start");
        std::int32_t request = 1;
        const HRESULT read = ReadFile(&request, sizeof(request));
        if (read == kPipeListening) {
            WritePipeLog("CJobPipeServerBetweenServiceAndJobRunner::MessageLoop Read File failed");
            return 0;
        }
        if (FAILED(read)) return 1;
        switch (request) {
        case JOBPIPE_MSG_GET_JOB_NUMBER:
            OnGetJobNumber();
            continue;
        case JOBPIPE_MSG_LOCK_DISABLE_SVC:
            OnLockDisableSVC();
            locked = true;
            continue;
        case JOBPIPE_MSG_UNLOCK_DISABLE_SVC:
            OnUnlockDisableSVC();
            locked = false;
            continue;
        default:
            if (request == JOBPIPE_MSG_DISCONNECT) WritePipeLog("JOBPIPE_MSG_DISCONNECT");
            WritePipeLog("CJobPipeServerBetweenServiceAndJobRunner::MessageLoop end");
            return 1;
        }
    }
}

void CJobPipeServerBetweenServiceAndJobRunner::OnGetJobNumber() {
    WritePipeLog("OnGetJobNumber start");
    const std::int32_t button = JobNumber;
    WritePipeLogF("JobNumber is %d (OnGetJobNumber())", static_cast<int>(button));
    WriteFile(&button, sizeof(button));
    WritePipeLog("OnGetJobNumber end");
}

void CJobPipeServerBetweenServiceAndJobRunner::OnLockDisableSVC() {
    WritePipeLog("OnLockDisableSVC start");
    DisableSVC = 1;
    WritePipeLog("OnLockDisableSVC end");
}

void CJobPipeServerBetweenServiceAndJobRunner::OnUnlockDisableSVC() {
    WritePipeLog("OnUnlockDisableSVC start");
    JobNumber = 0;
    DisableSVC = 0;
    WritePipeLog("OnUnlockDisableSVC end");
}

// The watcher pipe.

CJobPipeServerBetweenServiceAndJobWatch::CJobPipeServerBetweenServiceAndJobWatch()
    : m_hEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (!m_hEvent)
        WritePipeLogF("CreateEvent in CJobPipeServerBetweenServiceAndJobWatch constructor fail %lu",
                      static_cast<unsigned long>(::GetLastError()));
}

CJobPipeServerBetweenServiceAndJobWatch::~CJobPipeServerBetweenServiceAndJobWatch() {
    stop();
    if (m_hEvent) ::CloseHandle(m_hEvent);
}

int CJobPipeServerBetweenServiceAndJobWatch::MessageLoop() {
    while (!m_bEnd) {
        WritePipeLog("CJobPipeServerBetweenServiceAndJobWatch::MessageLoop start");
        std::int32_t request = 1;
        const HRESULT read = ReadFile(&request, sizeof(request));
        if (read == kPipeListening) {
            WritePipeLog("CJobPipeServerBetweenServiceAndJobWatch::MessageLoop Read File failed");
            return 0;
        }
        if (FAILED(read)) return 1;
        if (request == JOBPIPE_MSG_GET_FUNCTION_ID) {
            WritePipeLog("OnGetFunctionID start");
            m_bConnected = 1;
            OnGetFunctionID();
            WritePipeLog("OnGetFunctionID end");
            continue;
        }
        if (request == JOBPIPE_MSG_DISCONNECT) WritePipeLog("JOBPIPE_MSG_DISCONNECT");
        WritePipeLog("CJobPipeServerBetweenServiceAndJobWatch::MessageLoop end");
        return 1;
    }
    WritePipeLog("CJobPipeServerBetweenServiceAndJobWatch::MessageLoop end (m_bEnd is true)");
    return m_bConnected ? 1 : 0;
}

// Only a complete exchange answers the question it was asked for. One that fails after the watcher
// was given the question ends the wait of the asking thread at once, without an answer; one that
// fails before leaves the question for the watcher's next poll.
void CJobPipeServerBetweenServiceAndJobWatch::OnGetFunctionID() {
    std::int32_t pending;
    std::int32_t button;
    std::uint32_t question;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        pending = m_bPending;
        button = JobNo;
        question = m_question;
    }
    bool complete = SUCCEEDED(WriteFile(&pending, sizeof(pending)));
    if (!pending || !complete) return;
    std::int32_t answer = 0;
    complete = SUCCEEDED(WriteFile(&button, sizeof(button))) &&
               SUCCEEDED(ReadFile(&answer, sizeof(answer)));
    std::lock_guard<std::mutex> hold(m_lock);
    if (question != m_question || !m_bPending) return;  // withdrawn meanwhile: discard the answer
    m_bPending = 0;
    m_answered = complete;
    if (complete) FunctionID = answer;
    if (m_hEvent) ::SetEvent(m_hEvent);
}

std::optional<std::int32_t> CJobPipeServerBetweenServiceAndJobWatch::get_FunctionID(
    std::int32_t button) {
    if (!m_hEvent) return std::nullopt;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ::ResetEvent(m_hEvent);
        JobNo = button;
        ++m_question;
        m_answered = false;
        m_bPending = 1;
    }
    const DWORD waited = ::WaitForSingleObject(m_hEvent, kAnswerWait);
    std::lock_guard<std::mutex> hold(m_lock);
    if (waited == WAIT_OBJECT_0 && m_answered) return FunctionID;
    m_bPending = 0;  // withdraw the question
    ++m_question;
    return std::nullopt;
}

// The library's two servers.

namespace {

std::unique_ptr<CJobPipeServerBetweenServiceAndJobRunner> g_runner;
std::unique_ptr<CJobPipeServerBetweenServiceAndJobWatch> g_watcher;

template <typename Server>
bool EnsureServer(std::unique_ptr<Server>& server, const char* name) {
    if (server) {
        if (server->IsRunning()) return true;
        server.reset();  // its thread has ended: make it anew at the next event
        return false;
    }
    try {
        server = std::make_unique<Server>();
    } catch (...) {
        return false;
    }
    if (FAILED(server->start(name))) {
        server.reset();
        return false;
    }
    return true;
}

}  // namespace

bool StartPipeServers() {
    if (!EnsureServer(g_runner, kRunnerPipe)) return false;
    return EnsureServer(g_watcher, kWatcherPipe);
}

void StopPipeServers(bool unloading) {
    g_unloading = unloading;
    g_runner.reset();
    g_watcher.reset();
}

CJobPipeServerBetweenServiceAndJobRunner* RunnerServer() { return g_runner.get(); }
CJobPipeServerBetweenServiceAndJobWatch* WatcherServer() { return g_watcher.get(); }

}  // namespace svc
