// The execution front-ends that the driver's command layer calls: each runs one command through
// the transport's ExecuteCommand or ExecuteLimited and writes its trace. Both transports share
// them; the still-image transport reaches the ASPI part through those two operations.

#include <exception>

#include "sdk/Trace.h"
#include "transport/SDKScsiC.h"

namespace transport {

using sdk::kTraceScsiCmd;
using sdk::kTraceScsiData;

namespace {

/// Runs a read; when it fails, dumps what arrived if the trace wants full dumps.
template <typename Run>
void ReadWithDump(Run run, const void* data, std::uint32_t length, bool fullDump) {
    try {
        run();
    } catch (...) {
        if (fullDump) sdk::SDKPrintHex(kTraceScsiData, "Read Data", data, length);
        throw;
    }
}

}  // namespace

bool SDKScsiC::FullDump() { return sdk::TraceMaxLogging(); }

void SDKScsiC::ExecNoneRaw(const std::uint8_t* cdb, int length) {
    ExecuteCommand(cdb, length, nullptr, 0, kNoData);
}

void SDKScsiC::ExecNone(sdk::SDKCmdC& command) {
    SDK_TRACE(kTraceScsiCmd, "Execute Commmand:\n");
    command.Dump(kTraceScsiCmd);
    ExecNoneRaw(command.GetBuffer(), command.GetSize());
}

void SDKScsiC::ExecReadRaw(const std::uint8_t* cdb, void* buffer, std::uint32_t length) {
    SDK_TRACE(kTraceScsiCmd, "Read Data Command:\n");
    ReadWithDump([&] { ExecuteLimited(cdb, buffer, length, kDataIn); }, buffer, length, FullDump());
    sdk::SDKPrintHex(kTraceScsiData, "Read Data", buffer, length);
}

void SDKScsiC::ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) {
    SDK_TRACE(kTraceScsiCmd, "Read Data Command:\n");
    command.Dump(kTraceScsiCmd);
    if (length) SDK_TRACE(kTraceScsiCmd, "** Attempting to read %u bytes\n", length);
    const std::uint32_t count = length ? length : static_cast<std::uint32_t>(data.GetSize());
    ReadWithDump(
        [&] {
            ExecuteCommand(command.GetBuffer(), command.GetSize(), data.GetBuffer(), count,
                           kDataIn);
        },
        data.GetBuffer(), count, FullDump());
    SDK_TRACE(kTraceScsiCmd, "Returned Data:\n");
    data.Dump(kTraceScsiData);
}

void SDKScsiC::ExecReadBytes(sdk::SDKCmdC& command, void* buffer, std::uint32_t length) {
    SDK_TRACE(kTraceScsiCmd, "Read Data Command:\n");
    command.Dump(kTraceScsiCmd);
    ReadWithDump(
        [&] { ExecuteCommand(command.GetBuffer(), command.GetSize(), buffer, length, kDataIn); },
        buffer, length, FullDump());
    sdk::SDKPrintHex(kTraceScsiData, "Read Data", buffer, length);
}

void SDKScsiC::ExecReadBuffer(sdk::SDKCmdC& command, sdk::SDKMsgDataBaseC& message,
                              std::uint32_t length) {
    SDK_TRACE(kTraceScsiCmd, "Read Data Command:\n");
    command.Dump(kTraceScsiCmd);
    const std::uint32_t count = length ? length : static_cast<std::uint32_t>(message.GetSize());
    SDK_TRACE(kTraceScsiCmd, "** Attempting to read %u bytes\n", count);
    ReadWithDump(
        [&] {
            ExecuteCommand(command.GetBuffer(), command.GetSize(), message.GetData(), count,
                           kDataIn);
        },
        message.GetData(), count, FullDump());
    sdk::SDKPrintHex(kTraceScsiData, "Read Data", message.GetData(), count);
}

void SDKScsiC::ExecWriteRaw(const std::uint8_t* cdb, const void* data, std::uint32_t length) {
    sdk::SDKPrintHex(kTraceScsiData, "Write Data", data, length);
    ExecuteLimited(cdb, const_cast<void*>(data), length, kDataOut);
}

void SDKScsiC::ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) {
    const std::uint32_t count = length ? length : static_cast<std::uint32_t>(data.GetSize());
    SDK_TRACE(kTraceScsiCmd, "Write Command:\n");
    command.Dump(kTraceScsiCmd);
    SDK_TRACE(kTraceScsiCmd, "Write Data:\n");
    data.Dump(kTraceScsiData);
    SDK_TRACE(kTraceScsiCmd, "** Attempting to write %u bytes\n", count);
    ExecuteCommand(command.GetBuffer(), command.GetSize(), data.GetBuffer(), count, kDataOut);
}

void SDKScsiC::ExecWriteBytes(sdk::SDKCmdC& command, const void* data, std::uint32_t length) {
    SDK_TRACE(kTraceScsiCmd, "Write Command:\n");
    command.Dump(kTraceScsiCmd);
    sdk::SDKPrintHex(kTraceScsiData, "Write Data", data, length);
    ExecuteCommand(command.GetBuffer(), command.GetSize(), const_cast<void*>(data), length,
                   kDataOut);
}

}  // namespace transport
