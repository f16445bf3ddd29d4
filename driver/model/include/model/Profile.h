#pragma once
// The model's settings reader: keys of setscan.ini in the Windows folder. The maker's panel library
// would serve them when present; this system has none, so the file is the only source.

#include <cstdint>
#include <string>

namespace model {

class PixProfileC {
public:
    static std::int32_t GetPixProfileInt(const char* section, const char* key, std::int32_t def);
    static std::string GetPixProfileString(const char* section, const char* key, const char* def,
                                           std::int32_t size = 260);
    /// Whether the key is present at all.
    static bool HasKey(const char* section, const char* key);
    /// The file: setscan.ini in the Windows folder.
    static std::string FilePath();
};

}  // namespace model
