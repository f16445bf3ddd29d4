#pragma once
// The library's trace log. Off unless "WriteLog" switches it on; every caller tests TraceOn() (or
// calls Trace, which tests it) before any formatting is done.

#include <cstdint>
#include <span>
#include <string>

namespace vscan {

bool TraceOn();
/// Opens the log when the switch asks for it; called once when the library loads.
void OpenTrace();
void CloseTrace();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceHex(const char* label, std::span<const std::uint8_t> bytes);
/// The command trace: the label, the operation's name and the block's bytes, then its data.
void TraceCommand(const char* label, const std::uint8_t* cdb, const std::uint8_t* data,
                  std::uint32_t length);
/// The name of a command's operation code in the trace ("UnknownCommand" for others).
const char* CommandName(std::uint8_t opcode);
/// The folder of the log file, ending in a separator; empty when no log is open.
std::string TraceFolder();
/// Names the calling thread in the log ("TORVA", "MELDANOR"); null removes the name.
void SetThreadTraceName(const char* name);

}  // namespace vscan
