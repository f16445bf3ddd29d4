#include "enrollui/twain/TraceLog.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "common/Format.h"
#include "common/UniqueHandle.h"
#include "enrollui/twain/Trace.h"

namespace lmr {
namespace {

constexpr DWORD kRotateBytes = 524288;
constexpr int kLastGeneration = 9;

class TraceFile {
public:
    explicit TraceFile(std::string path) : m_path(std::move(path)) {
        ::GetLocalTime(&m_start);
        ::QueryPerformanceFrequency(&m_frequency);
        ::QueryPerformanceCounter(&m_startCounter);
    }

    void Write(const char* text) {
        auto lock = m_lock.Lock();
        RotateWhenFull();
        qx::UniqueKernelHandle file(::CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return;
        const SYSTEMTIME now = Now();
        std::string line = qx::Format(
            "%04d/%02d/%02d %02d:%02d:%02d.%03d  [%-8s:%08lx]  ", now.wYear, now.wMonth, now.wDay,
            now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, "FENK", ::GetCurrentThreadId());
        line += text;
        line += "\r\n";
        ::SetFilePointer(file.Get(), 0, nullptr, FILE_END);
        DWORD written = 0;
        ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

private:
    /// Start time plus the high-resolution counter, so that lines carry milliseconds.
    SYSTEMTIME Now() const {
        LARGE_INTEGER counter;
        ::QueryPerformanceCounter(&counter);
        FILETIME start;
        ::SystemTimeToFileTime(&m_start, &start);
        ULARGE_INTEGER ticks{{start.dwLowDateTime, start.dwHighDateTime}};
        if (m_frequency.QuadPart > 0)
            ticks.QuadPart +=
                (counter.QuadPart - m_startCounter.QuadPart) * 10000000LL / m_frequency.QuadPart;
        FILETIME nowFile{ticks.LowPart, ticks.HighPart};
        SYSTEMTIME now;
        ::FileTimeToSystemTime(&nowFile, &now);
        return now;
    }

    std::string GenerationPath(int n) const {
        const auto dot = m_path.find_last_of('.');
        const auto slash = m_path.find_last_of("\\/");
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            return m_path + std::to_string(n);
        return m_path.substr(0, dot) + std::to_string(n) + m_path.substr(dot);
    }

    void RotateWhenFull() {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExA(m_path.c_str(), GetFileExInfoStandard, &data)) return;
        if (data.nFileSizeHigh == 0 && data.nFileSizeLow <= kRotateBytes) return;
        ::DeleteFileA(GenerationPath(kLastGeneration).c_str());
        for (int n = kLastGeneration - 1; n >= 0; --n)
            ::MoveFileA(GenerationPath(n).c_str(), GenerationPath(n + 1).c_str());
        ::MoveFileA(m_path.c_str(), GenerationPath(0).c_str());
    }

    std::string m_path;
    SYSTEMTIME m_start;
    LARGE_INTEGER m_frequency;
    LARGE_INTEGER m_startCounter;
    qx::CriticalSection m_lock;
};

std::mutex g_lock;
std::unique_ptr<TraceFile> g_file;

void WriteTrace(const char* line) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_file) g_file->Write(line);
}

}  // namespace

void OpenTraceLog(const char* fileName) {
    char folder[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, folder);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_file = std::make_unique<TraceFile>(std::string(folder) + fileName);
    }
    SetTraceWriter(WriteTrace);
}

void DeleteTraceLog() {
    SetTraceWriter(nullptr);
    std::lock_guard<std::mutex> lock(g_lock);
    g_file.reset();
}

}  // namespace lmr
