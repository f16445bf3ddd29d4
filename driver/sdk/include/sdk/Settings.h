#pragma once
// The framework's reader of setscan.ini: a key is looked for in the user's file, then the
// machine-wide one, then the Windows folder's; writes go to the user's file only.

#include <cstdint>
#include <string>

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

/// The host's callbacks of the settings-text messages.
using SettingsWriteFn = std::int32_t(__stdcall*)(const char* section, const char* key,
                                                 const char* value, void* data);
using SettingsReadFn = std::int32_t(__stdcall*)(const char* section, const char* key,
                                                const char* def, char* buffer, std::int32_t size,
                                                void* data);

}  // namespace sdk
