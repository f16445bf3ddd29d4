#pragma once
// The model's settings reader: the maker's panel library serves the keys when it has the profile
// entries; without them they are keys of setscan.ini in the Windows folder.

#include <cstdint>
#include <string>

namespace model {

class PixProfileC {
public:
    static std::int32_t GetPixProfileInt(const char* section, const char* key, std::int32_t def);
    static std::string GetPixProfileString(const char* section, const char* key, const char* def,
                                           std::int32_t size = 260);
    static bool WritePixProfileString(const char* section, const char* key, const char* value);
    /// Whether the key is present at all.
    static bool HasKey(const char* section, const char* key);
    /// The file: setscan.ini in the Windows folder.
    static std::string FilePath();
};

}  // namespace model
