/*
 * Backs a save and a restore callback with one map for the whole process. Both ignore their
 * unnamed arguments, so the key alone identifies a value.
 */
#include "testsupport/SettingsInMemory.h"

#include <algorithm>
#include <cstdint>

namespace testsupport {
namespace {

std::int32_t __stdcall Save(const char*, const char* key, const char* value, void*) {
    SettingsInMemory()[key] = value;
    return 0;
}

/// The key's value, or `def` for a key the file lacks, cut to the caller's buffer.
std::int32_t __stdcall Restore(const char*, const char* key, const char* def, char* buffer,
                               std::int32_t size, void*) {
    const SettingsKeys& file = SettingsInMemory();
    const auto it = file.find(key);
    const std::string text = it == file.end() ? def : it->second;
    // One byte is kept for the terminator: with a size of 4, "Color" is stored as "Col" and 3 is
    // returned. The size must be at least 1.
    const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<std::int32_t>(n);
}

// Keeps the whole address only where pointers are 32 bits wide.
std::int32_t Word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

}  // namespace

SettingsKeys& SettingsInMemory() {
    // Made on the first call and kept until the process ends, so keys stay from one test to the
    // next unless cleared.
    static SettingsKeys file;
    return file;
}

std::int32_t SaveToMemoryWord() { return Word(reinterpret_cast<const void*>(&Save)); }
std::int32_t RestoreFromMemoryWord() { return Word(reinterpret_cast<const void*>(&Restore)); }

}  // namespace testsupport
