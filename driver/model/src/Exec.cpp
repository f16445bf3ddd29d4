// The command layer: every command of the driver leaves here for the transport, one at a time in
// the process, traced in hexadecimal while the log is on.

#include <windows.h>

#include <cstdio>
#include <string>

#include "model/CommandStatistics.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "model/Sizes.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::size_t kDumpWhole = 128;
constexpr std::size_t kDumpHead = 118;
constexpr std::size_t kDumpTail = 10;

/// One command of the process at the transport at a time; re-entrant for its owner, whose status
/// check may issue a diagnostic read while it holds the lock.
CRITICAL_SECTION& ScsiCommandLock() {
    static CRITICAL_SECTION* section = [] {
        auto* created = new CRITICAL_SECTION;
        ::InitializeCriticalSection(created);
        return created;
    }();
    return *section;
}

class ScsiLockScope {
public:
    ScsiLockScope() { SDKDriverC::LockScsi(); }
    ~ScsiLockScope() { SDKDriverC::UnlockScsi(); }
    ScsiLockScope(const ScsiLockScope&) = delete;
    ScsiLockScope& operator=(const ScsiLockScope&) = delete;
};

}  // namespace

/// The bytes of a command block that the dump shows, by operation-code group.
int RawCommandLength(std::uint8_t operation) {
    if (operation <= 0x1F || (operation >= 0xC0 && operation <= 0xDF)) return 6;
    if ((operation >= 0x20 && operation <= 0x3F) || (operation >= 0xE0 && operation <= 0xEF))
        return 10;
    return 12;
}

/// One dump line: a prefix and the bytes, the middle of a long block left out.
std::string HexDump(const std::string& prefix, const std::uint8_t* bytes, std::size_t length) {
    std::string line = prefix;
    line.reserve(prefix.size() + 3 * kDumpWhole + 4);
    char digits[4];
    const auto put = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
            line += digits;
        }
    };
    if (!bytes) return line;
    if (length <= kDumpWhole) {
        put(0, length);
    } else {
        put(0, kDumpHead);
        line += "... ";
        put(length - kDumpTail, length);
    }
    return line;
}

namespace {

std::string LayoutPrefix(char letter, const sdk::SDKCmdC& layout) {
    char prefix[128];
    std::snprintf(prefix, sizeof prefix, "SCSI: %c: %s: ", letter, layout.GetName());
    return prefix;
}

std::string RawPrefix(char letter) { return std::string("SCSI: ") + letter + ": "; }

void DumpLayout(char letter, sdk::SDKCmdC& layout, std::uint32_t size = 0) {
    if (!DriverLogOn()) return;
    const std::uint32_t whole = static_cast<std::uint32_t>(layout.GetSize());
    WriteDriverLog(HexDump(LayoutPrefix(letter, layout), layout.GetBuffer(),
                           size == 0 || size > whole ? whole : size)
                       .c_str());
}

void DumpRaw(char letter, const void* bytes, std::size_t length) {
    if (!DriverLogOn()) return;
    WriteDriverLog(
        HexDump(RawPrefix(letter), static_cast<const std::uint8_t*>(bytes), length).c_str());
}

/// Runs `command` on the transport, keeping the code it throws so that the data dump still follows.
template <typename Command>
int RunKeepingError(Command&& command) {
    try {
        command();
    } catch (int code) {
        return code;
    }
    return 0;
}

/// Times READ(10) commands for the statistics while they are switched on.
void StartReadTimer(const std::uint8_t* cdb) {
    ScsiCommandStatistics& statistics = ScsiCommandStatistics::Instance();
    if (statistics.IsEnabled() && cdb && cdb[0] == 0x28) statistics.StartTimer();
}

void RecordRead(int error, std::uint32_t length) {
    ScsiCommandStatistics& statistics = ScsiCommandStatistics::Instance();
    if (error == 0 && statistics.IsEnabled()) statistics.Record(length);
}

}  // namespace

void SDKDriverC::LockScsi() { ::EnterCriticalSection(&ScsiCommandLock()); }

void SDKDriverC::UnlockScsi() { ::LeaveCriticalSection(&ScsiCommandLock()); }

void SDKDriverC::ExecNone(sdk::SDKCmdC& command) {
    ScsiLockScope lock;
    DumpLayout('N', command);
    const int error = RunKeepingError([&] { transport::SDKScsiC::ExecNone(command); });
    if (error != 0) throw error;
}

void SDKDriverC::ExecNoneRaw(const std::uint8_t* cdb, int length) {
    if (!cdb) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    ScsiLockScope lock;
    DumpRaw('N', cdb, static_cast<std::size_t>(length > 0 ? length : 0));
    const int error = RunKeepingError([&] { transport::SDKScsiC::ExecNoneRaw(cdb, length); });
    if (error != 0) throw error;
}

void SDKDriverC::ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                                std::uint32_t length) {
    ScsiLockScope lock;
    DumpLayout('R', command);
    StartReadTimer(command.GetBuffer());
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecReadBuffer(command, message, length); });
    RecordRead(error, length != 0 ? length : static_cast<std::uint32_t>(message.GetSize()));
    DumpRaw('r', message.GetData(),
            length != 0 ? length : static_cast<std::uint32_t>(message.GetSize()));
    if (error != 0) throw error;
}

void SDKDriverC::ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length) {
    if (!buffer) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    ScsiLockScope lock;
    DumpLayout('R', command);
    StartReadTimer(command.GetBuffer());
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecReadBytes(command, buffer, length); });
    RecordRead(error, length);
    DumpRaw('r', buffer, length);
    if (error != 0) throw error;
}

void SDKDriverC::ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) {
    ScsiLockScope lock;
    DumpLayout('R', command);
    StartReadTimer(command.GetBuffer());
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecRead(command, data, length); });
    RecordRead(error, length != 0 ? length : static_cast<std::uint32_t>(data.GetSize()));
    DumpLayout('r', data, length);
    if (error != 0) throw error;
}

void SDKDriverC::ExecReadRaw(const std::uint8_t* cdb, void* buffer, std::uint32_t length) {
    if (!cdb || !buffer) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    ScsiLockScope lock;
    DumpRaw('R', cdb, static_cast<std::size_t>(RawCommandLength(cdb[0])));
    StartReadTimer(cdb);
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecReadRaw(cdb, buffer, length); });
    RecordRead(error, length);
    DumpRaw('r', buffer, length);
    if (error != 0) throw error;
}

void SDKDriverC::ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length) {
    if (!data) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    ScsiLockScope lock;
    DumpLayout('W', command);
    DumpRaw('w', data, length);
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecWriteBytes(command, data, length); });
    if (error != 0) throw error;
}

void SDKDriverC::ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) {
    ScsiLockScope lock;
    DumpLayout('W', command);
    DumpLayout('w', data, length);
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecWrite(command, data, length); });
    if (error != 0) throw error;
}

void SDKDriverC::ExecWriteRaw(const std::uint8_t* cdb, const void* data, std::uint32_t length) {
    if (!cdb || !data) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    ScsiLockScope lock;
    DumpRaw('W', cdb, static_cast<std::size_t>(RawCommandLength(cdb[0])));
    DumpRaw('w', data, length);
    const int error =
        RunKeepingError([&] { transport::SDKScsiC::ExecWriteRaw(cdb, data, length); });
    if (error != 0) throw error;
}

void SDKDriverC::RequestSense(sdk::SDKCmdC& sense) {
    WriteDriverLog("SCSI: R: RequestSense: 03 00 00 00 0E 00");
    transport::SDKSTIPassthroughC::RequestSense(sense);
    DumpLayout('r', sense);
}

}  // namespace model
