// The driver's trace log.

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "model/DriverLog.h"
#include "sdk/Driver.h"

namespace model {
namespace {

constexpr std::size_t kLineLimit = 1023;  // longer lines are cut
constexpr DWORD kRotateBytes = 0x7FFFF;
constexpr int kGenerations = 10;

struct LogState {
    std::mutex lock;
    volatile std::uint16_t mode = 0;
    std::int32_t timeMode = 0;
    DWORD startTick = 0;
    int linesSinceCheck = 0;
    std::string path;
};

LogState& State() {
    static LogState state;
    return state;
}

thread_local char t_threadName[9] = {};

std::string LogPath() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(folder) + sdk::SDKDriverBaseC::GetModuleBaseName() + ".LOG";
}

/// Moves the log to generation 0 and the older generations one up, dropping the oldest.
void Rotate(const std::string& path) {
    for (int generation = kGenerations - 1; generation >= 0; --generation) {
        const std::string from = path + "." + std::to_string(generation);
        const std::string to = path + "." + std::to_string(generation + 1);
        ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ::MoveFileExA(path.c_str(), (path + ".0").c_str(), MOVEFILE_REPLACE_EXISTING);
}

void Prefix(char* out, std::size_t size) {
    LogState& state = State();
    const char* name = t_threadName[0] ? t_threadName : "        ";
    char thread[32];
    std::snprintf(thread, sizeof thread, "%s:%08lx", name, ::GetCurrentThreadId());
    if (state.timeMode != 0) {
        const DWORD elapsed = ::GetTickCount() - state.startTick;
        std::snprintf(out, size, "%8lu.%03lu  [%s]  ", elapsed / 1000, elapsed % 1000, thread);
        return;
    }
    SYSTEMTIME now;
    ::GetLocalTime(&now);  // the date comes with the time, so a line after midnight has the new day
    std::snprintf(out, size, "%04d/%02d/%02d %02d:%02d:%02d.%03d  [%s]  ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, thread);
}

}  // namespace

void SetDriverLogMode(std::uint32_t writeLog, std::int32_t timeMode) {
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.mode = static_cast<std::uint16_t>(writeLog & 0xFFFF);
    state.timeMode = timeMode;
    if (state.startTick == 0) state.startTick = ::GetTickCount();
    if (state.mode != 0 && state.path.empty()) state.path = LogPath();
}

bool DriverLogOn() { return State().mode != 0; }

void SetThreadLogName(const char* name) {
    std::snprintf(t_threadName, sizeof t_threadName, "%-8.8s", name ? name : "");
}

void ClearThreadLogName() { t_threadName[0] = 0; }

void WriteDriverLog(const char* text) {
    if (!DriverLogOn()) return;
    LogState& state = State();
    char line[kLineLimit + 128];
    Prefix(line, sizeof line);
    const std::size_t used = std::strlen(line);
    std::snprintf(line + used, sizeof line - used, "%.*s", static_cast<int>(kLineLimit), text);
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.path.empty()) return;
    if (++state.linesSinceCheck >= 100) {
        state.linesSinceCheck = 0;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (::GetFileAttributesExA(state.path.c_str(), GetFileExInfoStandard, &data) &&
            data.nFileSizeLow > kRotateBytes)
            Rotate(state.path);
    }
    HANDLE file =
        ::CreateFileA(state.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    ::WriteFile(file, "\r\n", 2, &written, nullptr);
    ::CloseHandle(file);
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
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableA("LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::string path = std::string(folder) + "\\Velmo Electronics";
    ::CreateDirectoryA(path.c_str(), nullptr);
    path += "\\Driver";
    ::CreateDirectoryA(path.c_str(), nullptr);
    path += "\\";
    path += name;
    char text[kLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[kLineLimit + 128];
    Prefix(line, sizeof line);
    std::string all = std::string(line) + text + "\r\n";
    HANDLE file = ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, all.data(), static_cast<DWORD>(all.size()), &written, nullptr);
    ::CloseHandle(file);
}

void TraceThrow(const char* file, int line, int code) {
    WriteDriverLogF("%s(%d) : throw %d", file, line, code);
}

}  // namespace model
