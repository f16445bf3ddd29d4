#include "Trace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Settings.h"
#include "common/Format.h"
#include "common/UniqueHandle.h"

namespace svc {
namespace {

constexpr LONGLONG kMaxTraceFile = 1024000;

std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

std::string TraceFilePath() {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const DWORD process = ::GetCurrentProcessId();
    return std::string(folder) + qx::Format("%lx.%lu.%s", static_cast<unsigned long>(process),
                                            static_cast<unsigned long>(process), "JobPipe.log");
}

void AppendToFile(const std::string& line) {
    std::lock_guard<std::mutex> hold(FileLock());
    const std::string path = TraceFilePath();
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes) &&
        (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow) >
            kMaxTraceFile) {
        const std::string old = path + ".old";
        ::DeleteFileA(old.c_str());
        if (!::MoveFileA(path.c_str(), old.c_str())) return;  // the line is dropped
    }
    qx::UniqueKernelHandle file(::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                              nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

ServiceSettings& Settings() {
    static ServiceSettings settings;
    return settings;
}

void WritePipeLog(const char* text) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const DWORD thread = ::GetCurrentThreadId();
    std::string line =
        qx::Format("%d/%d/%d %d:%d:%d;%d [0x%lx, %lu]", now.wYear, now.wMonth, now.wDay, now.wHour,
                   now.wMinute, now.wSecond, now.wMilliseconds, static_cast<unsigned long>(thread),
                   static_cast<unsigned long>(thread));
    line += text;
    line += "\r\n";
    ::OutputDebugStringA(line.c_str());
    if (Settings().fileTrace) AppendToFile(line);
}

void WritePipeLogF(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    qx::FormatIntoV(text, format, args);
    va_end(args);
    WritePipeLog(text);
}

}  // namespace svc
