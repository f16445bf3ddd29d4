// The driver's trace log, "Mirva_Driver.LOG" in the temporary folder, and the user's log of
// scanner hardware problems under the local application data. Both go through one line writer:
// by the "WriteLog" mode the file is opened for every line and rotated by size (1), kept open and
// rotated once before its first line (2), or kept open and never rotated (any other value).

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "VlmClassLib/DriverLog.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"
#include "sdk/DataList.h"

namespace model {
namespace {

constexpr std::size_t kLineLimit = 1023;  // longer lines are cut
constexpr DWORD kRotateBytes = 0x80000;
constexpr int kGenerations = 10;  // generations 0 (newest) to 10 are kept
constexpr std::uint32_t kLinesPerSizeCheck = 100;
constexpr char kDriverLogName[] = "Mirva_Driver";

/// A file handle that is closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    void Attach(HANDLE handle) {
        Close();
        m_handle = handle;
    }
    HANDLE Get() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool Close() {
        if (!IsOpen()) return true;
        if (!::CloseHandle(m_handle)) return false;
        m_handle = INVALID_HANDLE_VALUE;
        return true;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

/// The time the log's elapsed times count from, and the clock that dates its lines.
class LogTimeBase {
public:
    LogTimeBase() {
        ::QueryPerformanceFrequency(&m_frequency);
        Reset();
    }
    void Reset() {
        ::QueryPerformanceCounter(&m_baseCount);
        ::GetLocalTime(&m_base);
    }
    std::int64_t ElapsedMs() const {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        if (m_frequency.QuadPart == 0) return 0;
        return (now.QuadPart - m_baseCount.QuadPart) * 1000 / m_frequency.QuadPart;
    }
    /// The base time moved on by the elapsed time; past midnight the date moves on too.
    SYSTEMTIME Now() const {
        FILETIME file;
        if (!::SystemTimeToFileTime(&m_base, &file)) return m_base;
        ULARGE_INTEGER ticks;
        ticks.LowPart = file.dwLowDateTime;
        ticks.HighPart = file.dwHighDateTime;
        ticks.QuadPart += static_cast<ULONGLONG>(ElapsedMs()) * 10000;
        file.dwLowDateTime = ticks.LowPart;
        file.dwHighDateTime = ticks.HighPart;
        SYSTEMTIME now;
        return ::FileTimeToSystemTime(&file, &now) ? now : m_base;
    }

private:
    SYSTEMTIME m_base{};
    LARGE_INTEGER m_baseCount{};
    LARGE_INTEGER m_frequency{};
};

/// One log file's lock, handle and line counter.
struct LogFile {
    LogFile() { ::InitializeCriticalSection(&lock); }
    ~LogFile() { ::DeleteCriticalSection(&lock); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    CRITICAL_SECTION lock;
    FileHandle handle;
    std::uint32_t counter = 0;
};

struct LogState {
    volatile std::uint16_t mode = 0;
    volatile std::uint16_t timeMode = 0;
    LogTimeBase timeBase;
    LogFile driverLog;
    LogFile userLog;
};

LogState& State() {
    static LogState state;
    return state;
}

// A plain array: a thread-local object with a destructor is freed too late on this run time.
thread_local char t_threadName[9] = {};

class Locked {
public:
    explicit Locked(CRITICAL_SECTION& lock) : m_lock(lock) { ::EnterCriticalSection(&m_lock); }
    ~Locked() { ::LeaveCriticalSection(&m_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& m_lock;
};

std::string FileName(const std::string& folder, const char* base, int generation) {
    char name[MAX_PATH + 32];
    if (generation < 0)
        std::snprintf(name, sizeof name, "%s%s.LOG", folder.c_str(), base);
    else
        std::snprintf(name, sizeof name, "%s%s%d.LOG", folder.c_str(), base, generation);
    return name;
}

/// Generation 10 goes, 9 to 0 move one up, and the log becomes generation 0.
void Rotate(const std::string& folder, const char* base) {
    ::DeleteFileA(FileName(folder, base, kGenerations).c_str());
    for (int n = kGenerations - 1; n >= 0; --n)
        ::MoveFileA(FileName(folder, base, n).c_str(), FileName(folder, base, n + 1).c_str());
    ::MoveFileA(FileName(folder, base, -1).c_str(), FileName(folder, base, 0).c_str());
}

bool ReachedRotationSize(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    const bool known = ::GetFileSizeEx(file, &size) != 0;
    ::CloseHandle(file);
    return known && size.QuadPart >= kRotateBytes;
}

enum class PrefixStyle { Trace, UserLocale };

std::string Prefix(PrefixStyle style) {
    char out[260];
    if (style == PrefixStyle::UserLocale) {
        char date[100] = {}, time[100] = {};
        ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
        ::GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, nullptr, nullptr, time,
                         sizeof time);
        std::snprintf(out, sizeof out, "%s  %s  ", date, time);
        return out;
    }
    LogState& state = State();
    char thread[32];
    std::snprintf(thread, sizeof thread, "%s:%08lx", t_threadName[0] ? t_threadName : "unknown ",
                  ::GetCurrentThreadId());
    if (state.timeMode != 0) {
        const auto elapsed = static_cast<std::int32_t>(state.timeBase.ElapsedMs());
        std::snprintf(out, sizeof out, "%8d.%03d  [%s]  ", elapsed / 1000, elapsed % 1000, thread);
        return out;
    }
    const SYSTEMTIME now = state.timeBase.Now();
    std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d:%02d.%03d  [%s]  ", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                  thread);
    return out;
}

void WriteLogLine(std::uint16_t mode, const std::string& folder, const char* base, const char* text,
                  PrefixStyle style, bool sizeCheck, LogFile& log) {
    if (mode == 0) return;
    Locked locked(log.lock);
    const std::string path = FileName(folder, base, -1);
    ++log.counter;
    const bool rotateTest = (sizeCheck && log.counter > kLinesPerSizeCheck && mode == 1) ||
                            (mode == 2 && !log.handle.IsOpen());
    if (rotateTest) {
        log.counter = 0;
        if (mode == 2 || ReachedRotationSize(path)) Rotate(folder, base);
    }
    if (!log.handle.IsOpen() || mode == 1) {
        log.handle.Close();  // the file allows one writer
        log.handle.Attach(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr));
    }
    if (!log.handle.IsOpen()) return;
    ::SetFilePointer(log.handle.Get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    if (text) {
        std::string line = Prefix(style);
        const std::size_t length = std::strlen(text);
        line.append(text, length > kLineLimit ? kLineLimit : length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        ::WriteFile(log.handle.Get(), line.data(), static_cast<DWORD>(line.size()), &written,
                    nullptr);
    }
    ::WriteFile(log.handle.Get(), "\r\n", 2, &written, nullptr);
    if (mode == 1) log.handle.Close();
}

/// The system's temporary folder with its backslash; empty when it cannot be had.
std::string TempFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return {};
    return folder;
}

}  // namespace

void SetDriverLogMode(std::uint32_t writeLog, std::int32_t timeMode) {
    LogState& state = State();
    state.mode = static_cast<std::uint16_t>(writeLog & 0xFFFF);
    state.timeMode = static_cast<std::uint16_t>(timeMode & 0xFFFF);
    // The class library, the filter steps and the framework's data lists write into this log.
    vlm::SetDriverLog(&state.mode, [](const char* text) {
        WriteDriverLog(text);
        return 0;
    });
    if (state.mode != 0)
        sdk::SetDriverLogSink([](const char* line) { WriteDriverLog(line); });
    else
        sdk::SetDriverLogSink(nullptr);
}

bool DriverLogOn() { return State().mode != 0; }

void ResetLogTimeBase() {
    LogState& state = State();
    if (state.timeMode != 0) state.timeBase.Reset();
}

void SetThreadLogName(const char* name) {
    std::snprintf(t_threadName, sizeof t_threadName, "%-8.8s", name ? name : "");
}

void ClearThreadLogName() { t_threadName[0] = 0; }

void WriteDriverLog(const char* text) {
    LogState& state = State();
    if (state.mode == 0) return;
    const std::string folder = TempFolder();
    if (folder.empty()) return;
    WriteLogLine(state.mode, folder, kDriverLogName, text, PrefixStyle::Trace, true,
                 state.driverLog);
}

void WriteDriverLogF(const char* format, ...) {
    if (!DriverLogOn()) return;
    char text[kLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteDriverLog(text);
}

void WriteUserLogF(const char* name, const char* format, ...) {
    std::string folder;
    if (GetLocalAppDataFolder(folder)) {
        folder += "\\Velmo Electronics";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        folder += "\\Driver";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        folder += "\\";
    } else {
        folder = TempFolder();
    }
    if (folder.empty() || folder.size() >= MAX_PATH) return;  // a path that does not fit is no file
    char text[kLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The callers name the file; its ".LOG" is added here unless they gave it.
    std::string base = name ? name : "";
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && ::lstrcmpiA(base.c_str() + dot, ".log") == 0) base.resize(dot);
    LogFile& log = State().userLog;
    Locked locked(log.lock);  // the writer enters it again
    log.handle.Close();
    log.counter = 0;
    WriteLogLine(1, folder, base.c_str(), text, PrefixStyle::UserLocale, false, log);
}

void TraceThrow(const char* file, int line, int code) {
    WriteDriverLogF("%s(%d) : throw %d", file, line, code);
}

}  // namespace model
