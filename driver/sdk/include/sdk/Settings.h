#pragma once
// The framework's reader of setscan.ini: a key is looked for in the user's file, then the
// machine-wide one, then the Windows folder's; writes go to the user's file only.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sdk {

std::string GetUserSetscanPath();
std::string GetCommonSetscanPath();

/// Answers the number of characters copied into `buffer` (cut to `size` - 1).
std::int32_t GetSetscanString(const char* section, const char* key, const char* def, char* buffer,
                              std::int32_t size);
std::string GetSetscanText(const char* section, const char* key, const char* def,
                           std::int32_t size);
std::int32_t GetSetscanInt(const char* section, const char* key, std::int32_t def);
/// The whole section ("key=value" texts, each ended by a zero, and a second zero) of the first
/// file that has it; answers the characters copied.
std::int32_t GetSetscanSection(const char* section, char* buffer, std::int32_t size);
bool WriteSetscanString(const char* section, const char* key, const char* value);

/// A setting that names a file the driver writes. It is read from the user's own file, then the
/// Windows folder's, never from the machine-wide one, which every local account may write: from
/// there one account could choose where another's driver writes. Empty when absent, longer than
/// `size` - 1, or not a plain file path: a network path (\\server\share) would hand the user's
/// network logon to that server, and a device path (\\.\, \\?\, COM1, NUL) opens whatever it
/// names.
std::string GetSetscanFilePath(const char* section, const char* key, std::int32_t size);

/// Recognises, from a file's first bytes, a log that the driver wrote.
using LogRecogniser = bool (*)(std::string_view start);

/// Opens the log file at `path` for writing, shared with other readers and writers. `append` keeps
/// its content and writes at its end. Otherwise the file is created anew, but an existing one is
/// emptied only when it is empty or `isOurs` knows it: any other file is left as it is, and the
/// answer is INVALID_HANDLE_VALUE, as for a file that cannot be opened.
HANDLE OpenLogFile(const std::string& path, bool append, LogRecogniser isOurs);

/// The host's callbacks of the settings-text messages.
using SettingsWriteFn = std::int32_t(__stdcall*)(const char* section, const char* key,
                                                 const char* value, void* data);
using SettingsReadFn = std::int32_t(__stdcall*)(const char* section, const char* key,
                                                const char* def, char* buffer, std::int32_t size,
                                                void* data);

}  // namespace sdk
