#pragma once
// The library's trace log. Off unless "WriteLog" switches it on when the library loads; every
// writer tests that first, before any formatting is done. Trace and TraceHex are the short forms
// of the log's Printf and Dump.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vscan {

class CVlmImageRaster;
class CVlmMsg;

class CVlmTraceLog {
public:
    /// The process's log, made on first use.
    static CVlmTraceLog* Instance();
    /// Ends logging (the library unloads).
    static void Destroy();

    /// Logs from now on to the file of this name in the temporary folder.
    bool Open(const char* fileName);
    bool Enabled() const { return m_enabled; }
    /// One line: the time, the thread's name and id, the text.
    bool Write(const char* text);
    /// One formatted line, cut to 1023 characters.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// The label, three blanks and the bytes in hex; above 64 bytes the first and last 32.
    bool Dump(const std::uint8_t* bytes, const char* label, std::size_t length);
    /// The label, the command's name and its block's bytes, then its data.
    bool DumpCommand(const char* label, const std::uint8_t* cdb, const std::uint8_t* data,
                     std::uint32_t length);
    /// A queue operation on a message, with what the message carries.
    bool DumpMessage(const char* label, const CVlmMsg* message);
    /// Appends a raw block to the page's raw dump file beside the log.
    bool DumpRawImage(const CVlmImageRaster& raster);
    /// The folder of the log file, ending in a separator; empty when no log is open.
    std::string Folder() const;

private:
    bool m_enabled = false;
    std::string m_path;
};

bool TraceOn();
/// Opens the log when "WriteLog" asks for it; called once when the library loads.
void OpenTrace();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceHex(const char* label, std::span<const std::uint8_t> bytes);
/// The name of a command's operation code in the trace ("UnknownCommand" for others).
const char* CommandName(std::uint8_t opcode);

/// Trace lines and dump writes that a thread keeps aside while it works beside another one, so
/// that they can come out in the order that one thread doing both parts in turn would give.
class CVlmKeptEffects {
public:
    CVlmKeptEffects() = default;
    CVlmKeptEffects(const CVlmKeptEffects&) = delete;
    CVlmKeptEffects& operator=(const CVlmKeptEffects&) = delete;
    /// Does what was kept, in the order it was kept, on the calling thread; then holds nothing.
    void Release();
    /// Adds an effect; one that cannot be kept for want of memory is lost, as a failed write is.
    void Keep(std::function<void()> effect);

private:
    std::vector<std::function<void()>> m_effects;
};

/// While one lives, the calling thread's trace lines and what it hands to DoOrKeep go into
/// `kept` instead of being done; what is never released is dropped with `kept`.
class CVlmKeepEffects {
public:
    explicit CVlmKeepEffects(CVlmKeptEffects& kept);
    ~CVlmKeepEffects();
    CVlmKeepEffects(const CVlmKeepEffects&) = delete;
    CVlmKeepEffects& operator=(const CVlmKeepEffects&) = delete;

private:
    CVlmKeptEffects* m_outer;
};

/// Does `effect` (a diagnostic write) now, or keeps it where the calling thread keeps its effects.
void DoOrKeep(std::function<void()> effect);

/// Names the calling thread in the log ("TORVA", "MELDANOR").
bool SetThreadTraceName(const char* name);
void ClearThreadTraceName();

}  // namespace vscan
