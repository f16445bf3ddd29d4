/*
 * Writes the trace log, one stamped line at a time, once OpenTrace or Open has switched it on.
 * Text and hex dumps meet in WriteLine, which adds time, thread name and thread id. From there a
 * line is appended at once under a lock shared by all threads, or, while a CVlmKeepEffects is
 * alive on the calling thread, queued until Release runs it. The thread name and the queue pointer
 * belong to each thread, so one thread can hold its lines back while others write.
 */
#include "Trace.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>

#include "Host.h"
#include "common/Format.h"

namespace vscan {
namespace {

// Checked before a line is added, so the file can pass 524288 bytes by its last line.
constexpr long kSizeLimit = 0x80000;
// Bounds formatted text only; Write and the hex dumps build lines of their own length.
constexpr int kLineChars = 1024;

std::mutex g_writers;  // serialises the rotation check and the write
// A plain array: a thread-local object with a destructor is torn down after the thread's storage is
// freed on this platform's runtime, which frees whatever pointer the freed memory now holds.
constexpr std::size_t kNameChars = 16;
thread_local char t_name[kNameChars] = {};
// Stops the build if the name is ever turned into a type with a destructor, such as std::string.
static_assert(std::is_trivially_destructible_v<decltype(t_name)>);

// Puts the number before the extension: "a.log" with 3 becomes "a3.log".
std::string Numbered(const std::string& path, int k) {
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.find_last_of('.');
    const std::string number = std::to_string(k);
    // A dot ahead of the last separator belongs to a folder, so "x.d/log" becomes "x.d/log3".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

// Call with g_writers held: two threads shifting the files at once would move them twice.
void RotateIfLarge(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    // A failed ftell gives -1, which counts as too large and rotates as well.
    if (size >= 0 && size <= kSizeLimit) return;
    // Works from the oldest file down, so each name is free before its neighbour moves in: 9 is
    // deleted, 8 becomes 9, and at last 0 becomes 1. The remove comes first because rename does
    // not replace an existing file on Windows. Gaps in the series just make a call fail, which is
    // ignored.
    for (int k = 9; k >= 1; --k) {
        std::remove(Numbered(path, k).c_str());
        std::rename(Numbered(path, k - 1).c_str(), Numbered(path, k).c_str());
    }
    std::remove(Numbered(path, 0).c_str());
    std::rename(path.c_str(), Numbered(path, 0).c_str());
}

// Where the calling thread keeps its trace lines and dumps for later; null: it writes at once.
thread_local CVlmKeptEffects* t_kept = nullptr;

/// Appends one line, its prefix already made, to the log.
bool AppendLine(const std::string& path, const char* prefix, const char* text) {
    std::lock_guard guard(g_writers);
    RotateIfLarge(path);
    // Opened and closed for each line, since on Windows a log left open could not be renamed by
    // the next rotation.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    std::fputs(prefix, file);
    if (text != nullptr) std::fputs(text, file);
    // Binary mode leaves this line end as it is; text mode on Windows would double the carriage
    // return.
    std::fputs("\r\n", file);
    std::fclose(file);
    return true;
}

bool WriteLine(const std::string& path, const char* text) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // Taken now, because a kept line may be written later by another thread.
    const std::uint32_t id = GetHost().ThreadId();
    std::tm t{};
#if defined(_WIN32)
    localtime_s(&t, &seconds);
#else
    localtime_r(&seconds, &t);
#endif
    char prefix[80];
    qx::FormatInto(prefix, "%04d/%02d/%02d %02d:%02d:%02d.%03d  [%-8s:%08x]  ", t.tm_year + 1900,
                   t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millis,
                   t_name[0] == 0 ? "FENK" : t_name, id);
    if (t_kept == nullptr) return AppendLine(path, prefix, text);
    // A kept line keeps the time and thread it was traced at.
    try {
        std::string line = prefix;
        if (text != nullptr) line += text;
        // Path and text are captured by value, as the caller's buffers are gone when Release runs.
        // The stamped line goes in as the prefix, straight to AppendLine, so it is neither stamped
        // nor kept a second time. Enabled is asked again: lines still queued when the log is
        // switched off are dropped.
        t_kept->Keep([path, line = std::move(line)] {
            if (CVlmTraceLog::Instance()->Enabled()) AppendLine(path, line.c_str(), nullptr);
        });
    } catch (const std::bad_alloc&) {
        return false;  // the line is lost, as one that cannot be written is
    }
    // For a kept line, true means queued, not written.
    return true;
}

std::string HexLine(const char* label, std::span<const std::uint8_t> bytes) {
    std::string line = label != nullptr && *label != 0 ? std::string(label) + "   " : std::string();
    auto put = [&](std::span<const std::uint8_t> part) {
        char hex[4];
        for (std::uint8_t b : part) {
            qx::FormatInto(hex, "%02X ", b);
            line += hex;
        }
    };
    // Long blocks show only their ends: of 100 bytes, 0 to 31 and 68 to 99 appear.
    if (bytes.size() > 64) {
        put(bytes.first(32));
        line += "... ";
        put(bytes.last(32));
    } else {
        put(bytes);
    }
    return line;
}

}  // namespace

CVlmTraceLog* CVlmTraceLog::Instance() {
    static CVlmTraceLog log;
    return &log;
}

// Only switches the log off; the object and its path stay, and Open can switch it on again.
void CVlmTraceLog::Destroy() { Instance()->m_enabled = false; }

bool CVlmTraceLog::Open(const char* fileName) {
    if (fileName == nullptr) return false;
    const std::string folder = GetHost().TempFolder();
    if (folder.empty()) return false;
    // Joined without a separator, so the host's folder has to end in one; Folder looks for it too.
    m_path = folder + fileName;
    m_enabled = true;
    return true;
}

bool CVlmTraceLog::Write(const char* text) { return m_enabled && WriteLine(m_path, text); }

bool CVlmTraceLog::Printf(const char* format, ...) {
    if (!m_enabled) return false;
    char text[kLineChars];
    va_list args;
    va_start(args, format);
    qx::FormatIntoV(text, format, args);  // cut to the buffer, never past it
    va_end(args);
    return WriteLine(m_path, text);
}

bool CVlmTraceLog::Dump(const std::uint8_t* bytes, const char* label, std::size_t length) {
    if (!m_enabled) return false;
    // With null bytes the length is ignored and the line holds the label alone.
    return WriteLine(m_path, HexLine(label, {bytes, bytes == nullptr ? 0 : length}).c_str());
}

std::string CVlmTraceLog::Folder() const {
    if (!m_enabled) return {};
    const auto slash = m_path.find_last_of("\\/");
    // Keeps the trailing separator, so a file name can be appended directly.
    return slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1);
}

bool TraceOn() { return CVlmTraceLog::Instance()->Enabled(); }

void OpenTrace() {
    if (GetHost().ReadSwitch(Key::Library, "WriteLog", 0) == 0) return;
    CVlmTraceLog* log = CVlmTraceLog::Instance();
    const std::string name = GetHost().ModuleTitle() + ".log";
    if (!log->Open(name.c_str())) return;
    // Named before the first write, so the heading lines already carry the name.
    SetThreadTraceName("APPLI");
    log->Write("-----------------------------------------------");
    log->Printf("Name = %s", name.c_str());
    log->Printf("Module = %08Xh", static_cast<unsigned>(GetHost().ModuleHandle()));
}

void Trace(const char* format, ...) {
    CVlmTraceLog* log = CVlmTraceLog::Instance();
    // Tested before formatting, so a trace call costs little while the log is off.
    if (!log->Enabled()) return;
    char text[kLineChars];
    va_list args;
    va_start(args, format);
    qx::FormatIntoV(text, format, args);
    va_end(args);
    log->Write(text);
}

void TraceHex(const char* label, std::span<const std::uint8_t> bytes) {
    CVlmTraceLog::Instance()->Dump(bytes.data(), label, bytes.size());
}

// Returns string literals, so the pointer stays valid for good.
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
    // 0 makes DumpCommand write the name without bytes, as for 0xC6. The lists are independent of
    // CommandName: 0x3B shows ten bytes under "UnknownCommand".
    return opcode >= 0xE0 && opcode <= 0xEF ? 10 : 0;
}
}  // namespace

// `cdb` must be readable for the length that its first byte implies, up to 10 bytes.
bool CVlmTraceLog::DumpCommand(const char* label, const std::uint8_t* cdb, const std::uint8_t* data,
                               std::uint32_t length) {
    if (!m_enabled || cdb == nullptr) return false;
    std::string head = label != nullptr ? std::string(label) + ": " : std::string();
    head += CommandName(cdb[0]);
    const std::size_t n = TracedBlockLength(cdb[0]);
    // With label "Out" and operation code 0x12 the line starts "Out: Inquiry" and shows six bytes.
    const bool written = n == 0 ? Write(head.c_str()) : Dump(cdb, head.c_str(), n);
    // Data follows only a command line that went through, and its own outcome is not reported.
    if (written && data != nullptr) Dump(data, (head + ": Data").c_str(), length);
    return written;
}

bool SetThreadTraceName(const char* name) {
    // A null name clears the current one, after which lines show the default again.
    qx::CopyText(t_name, name != nullptr ? name : "");
    return true;
}

void ClearThreadTraceName() { t_name[0] = 0; }

void CVlmKeptEffects::Release() {
    // The list is moved out first, so an effect that keeps something new here cannot disturb the
    // loop, and a second Release does not repeat anything.
    std::vector<std::function<void()>> effects = std::move(m_effects);
    m_effects.clear();
    for (auto& effect : effects) effect();
}

// An effect that finds no memory is dropped silently, so keeping it does not fail the work being
// traced.
void CVlmKeptEffects::Keep(std::function<void()> effect) {
    try {
        m_effects.push_back(std::move(effect));
    } catch (const std::bad_alloc&) {
    }
}

// The previous target is saved before it is replaced, so keepers can nest. Each must end on the
// thread that made it, innermost first, or the wrong target is restored.
CVlmKeepEffects::CVlmKeepEffects(CVlmKeptEffects& kept) : m_outer(t_kept) { t_kept = &kept; }

CVlmKeepEffects::~CVlmKeepEffects() { t_kept = m_outer; }

// `effect` must own what it uses: when kept, it runs after the caller has moved on, possibly on
// another thread, or not at all if Release is never called.
void DoOrKeep(std::function<void()> effect) {
    if (t_kept != nullptr) {
        t_kept->Keep(std::move(effect));
    } else {
        effect();
    }
}

}  // namespace vscan
