#pragma once
// A settings file in memory, for a driver that saves and restores its settings through the host's
// callbacks (the save and restore messages that take a callback): a save writes its keys here
// and a restore reads them, so a test sees and changes every key without a file.

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

using SettingsKeys = std::map<std::string, std::string>;

/// The keys of the one file in memory, by name.
SettingsKeys& SettingsInMemory();

/// The callbacks as the long word that the messages take.
std::int32_t SaveToMemoryWord();
std::int32_t RestoreFromMemoryWord();

}  // namespace testsupport
