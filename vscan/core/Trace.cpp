#include "Trace.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Host.h"
#include "common/Format.h"

namespace vscan {
namespace {

constexpr long kSizeLimit = 0x80000;
constexpr int kLineChars = 1024;

struct TraceLog {
    std::mutex lock;
    bool enabled = false;
    std::string path;
};

TraceLog& Log() {
    static TraceLog log;
    return log;
}

thread_local const char* t_name = nullptr;

std::string Numbered(const std::string& path, int k) {
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.find_last_of('.');
    const std::string number = std::to_string(k);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

void RotateIfLarge(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    if (size >= 0 && size <= kSizeLimit) return;
    for (int k = 9; k >= 1; --k) {
        std::remove(Numbered(path, k).c_str());
        std::rename(Numbered(path, k - 1).c_str(), Numbered(path, k).c_str());
    }
    std::remove(Numbered(path, 0).c_str());
    std::rename(path.c_str(), Numbered(path, 0).c_str());
}

void WriteLine(const char* text) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    const auto id =
        static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    TraceLog& log = Log();
    std::lock_guard guard(log.lock);
    const std::tm* t = std::localtime(&seconds);
    char prefix[80];
    qx::FormatInto(prefix, "%04d/%02d/%02d %02d:%02d:%02d.%03d  [%-8s:%08x]  ", t->tm_year + 1900,
                   t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec, millis,
                   t_name != nullptr ? t_name : "FENK", id);
    RotateIfLarge(log.path);
    std::FILE* file = std::fopen(log.path.c_str(), "ab");
    if (file == nullptr) return;
    std::fputs(prefix, file);
    std::fputs(text, file);
    std::fputs("\r\n", file);
    std::fclose(file);
}

}  // namespace

bool TraceOn() { return Log().enabled; }

void OpenTrace() {
    if (GetHost().ReadSwitch(Key::Library, "WriteLog", 0) == 0) return;
    TraceLog& log = Log();
    log.path = GetHost().TempFolder() + "VlmVSMirva.log";
    log.enabled = true;
    SetThreadTraceName("APPLI");
    Trace("-----------------------------------------------");
    Trace("Name = %s", "VlmVSMirva.log");
}

void CloseTrace() {
    Log().enabled = false;
    SetThreadTraceName(nullptr);
}

void Trace(const char* format, ...) {
    if (!TraceOn()) return;
    char text[kLineChars];
    va_list args;
    va_start(args, format);
    qx::FormatIntoV(text, format, args);  // cut to the buffer, never past it
    va_end(args);
    WriteLine(text);
}

void TraceHex(const char* label, std::span<const std::uint8_t> bytes) {
    if (!TraceOn()) return;
    std::string line = label != nullptr && *label != 0 ? std::string(label) + "   " : std::string();
    auto put = [&](std::span<const std::uint8_t> part) {
        char hex[4];
        for (std::uint8_t b : part) {
            qx::FormatInto(hex, "%02X ", b);
            line += hex;
        }
    };
    if (bytes.size() > 64) {
        put(bytes.first(32));
        line += "... ";
        put(bytes.last(32));
    } else {
        put(bytes);
    }
    WriteLine(line.c_str());
}

void SetThreadTraceName(const char* name) { t_name = name; }

}  // namespace vscan
