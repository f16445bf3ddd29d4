#include "Trace.h"

#include <algorithm>
#include <chrono>
#include <iterator>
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
    Trace("Module = %08Xh", static_cast<unsigned>(GetHost().ModuleHandle()));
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

const char* CommandName(std::uint8_t opcode) {
    static const struct {
        std::uint8_t code;
        const char* name;
    } kNames[] = {
        {0x00, "TestUnitReady"},  {0x03, "RequestSense"},   {0x12, "Inquiry"},
        {0x15, "ModeSelect"},     {0x16, "ReserveUnit"},    {0x17, "ReleaseUnit"},
        {0x1A, "ModeSense"},      {0x1B, "Scan"},           {0x1C, "ReceiveDiagnostic"},
        {0x1D, "SendDiagnostic"}, {0x24, "SetWindow"},      {0x25, "GetWindow"},
        {0x28, "Read"},           {0x2A, "Send"},           {0x31, "ObjectPosition"},
        {0xC3, "Rescan"},         {0xC4, "Discard"},        {0xC6, "CheckScanSize"},
        {0xD5, "GetScanMode"},    {0xD6, "DefineScanMode"}, {0xD8, "StopBatch"},
        {0xD9, "SleepControl"},   {0xE0, "GetAdjustData"},  {0xE1, "SetAdjustData"},
        {0xE4, "GetImprinter"},   {0xE5, "SetImprinter"},   {0xFF, "Service"},
    };
    for (const auto& entry : kNames) {
        if (entry.code == opcode) return entry.name;
    }
    return "UnknownCommand";
}

namespace {
/// Bytes of a command block that the trace shows: 6 or 10 by operation code, none for others.
std::size_t TracedBlockLength(std::uint8_t opcode) {
    static const std::uint8_t kSix[] = {0x00, 0x03, 0x12, 0x15, 0x16, 0x17, 0x1A, 0x1B,
                                        0x1C, 0x1D, 0xC3, 0xC4, 0xD5, 0xD6, 0xD8, 0xD9};
    static const std::uint8_t kTen[] = {0x24, 0x25, 0x28, 0x2A, 0x31, 0x3B, 0x3C, 0xFF};
    if (std::find(std::begin(kSix), std::end(kSix), opcode) != std::end(kSix)) return 6;
    if (std::find(std::begin(kTen), std::end(kTen), opcode) != std::end(kTen)) return 10;
    return opcode >= 0xE0 && opcode <= 0xEF ? 10 : 0;
}
}  // namespace

void TraceCommand(const char* label, const std::uint8_t* cdb, const std::uint8_t* data,
                  std::uint32_t length) {
    if (!TraceOn() || cdb == nullptr) return;
    std::string head = label != nullptr ? std::string(label) + ": " : std::string();
    head += CommandName(cdb[0]);
    const std::size_t n = TracedBlockLength(cdb[0]);
    if (n == 0) {
        WriteLine(head.c_str());
    } else {
        TraceHex(head.c_str(), {cdb, n});
    }
    if (data != nullptr) TraceHex((head + ": Data").c_str(), {data, length});
}

std::string TraceFolder() {
    TraceLog& log = Log();
    if (!log.enabled) return {};
    const auto slash = log.path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : log.path.substr(0, slash + 1);
}

void SetThreadTraceName(const char* name) { t_name = name; }

}  // namespace vscan
