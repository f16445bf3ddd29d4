#include "Stored.h"

#include <fstream>
#include <iterator>

namespace systemtest {

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<Mutation> Mutations(const Bytes& original) {
    std::vector<Mutation> out;
    const std::size_t n = original.size();
    out.push_back({"empty", {}});
    for (const std::size_t cut : {std::size_t{1}, n / 2, n - 1})
        if (cut > 0 && cut < n)
            out.push_back({"cut to " + std::to_string(cut),
                           Bytes(original.begin(), original.begin() + static_cast<long>(cut))});
    for (int k = 0; k < 8 && n > 0; ++k) {
        Bytes flipped = original;
        const std::size_t at = n * static_cast<std::size_t>(k) / 8;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xA5);
        out.push_back({"byte " + std::to_string(at) + " turned", std::move(flipped)});
    }
    out.push_back({"all 0xFF", Bytes(n, static_cast<char>(0xFF))});
    const std::string values[] = {"", "-2147483649", "99999999999999999999", "x%s%n",
                                  std::string(5000, '9')};
    for (const std::string& value : values) {
        Bytes text;
        bool inValue = false, changed = false;
        for (const char c : original) {
            if (c == '\n' || c == '\r') inValue = false;
            if (inValue) continue;
            text.push_back(c);
            if (c == '=') {
                inValue = changed = true;
                text.insert(text.end(), value.begin(), value.end());
            }
        }
        if (changed) out.push_back({"every value \"" + value.substr(0, 24) + "\"", text});
    }
    return out;
}

void ReadValues(const std::string& key, std::vector<RegistryValue>& values) {
    HKEY h = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return;
    char name[512];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name, type = 0, dataSize = 0;
        if (::RegEnumValueA(h, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) !=
            ERROR_SUCCESS)
            break;
        Bytes data(dataSize);
        nameSize = sizeof name;
        ::RegEnumValueA(h, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                        &dataSize);
        values.push_back({key, name, type, data});
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        if (::RegEnumKeyExA(h, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        subkeys.push_back(key + "\\" + name);
    }
    ::RegCloseKey(h);
    for (const std::string& sub : subkeys) ReadValues(sub, values);
}

void Put(const std::string& key, const std::string& name, DWORD type, const Bytes& data) {
    HKEY h = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                          nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExA(h, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size()));
    ::RegCloseKey(h);
}
void Remove(const std::string& key, const std::string& name) {
    HKEY h = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &h) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(h, name.c_str());
    ::RegCloseKey(h);
}

const std::vector<ValueMutation>& ValueMutations() {
    static const std::vector<ValueMutation> mutations = {
        {"missing", true, REG_NONE, {}},
        {"a text", false, REG_SZ, {'z', 'z', '\0'}},
        {"one byte", false, REG_BINARY, {'\x7F'}},
        {"0xFFFFFFFF", false, REG_DWORD, Bytes(4, static_cast<char>(0xFF))},
        {"64 KiB", false, REG_BINARY, Bytes(65536, '\x55')},
    };
    return mutations;
}

void Spoil(const std::vector<RegistryValue>& values, const std::string& key,
           const ValueMutation& m) {
    for (const RegistryValue& v : values) {
        if (v.key != key) continue;
        if (m.remove)
            Remove(v.key, v.name);
        else
            Put(v.key, v.name, m.type, m.data);
    }
}

void Mend(const std::vector<RegistryValue>& values, const std::string& key) {
    for (const RegistryValue& v : values)
        if (v.key == key) Put(v.key, v.name, v.type, v.data);
}

std::vector<std::string> KeysOf(const std::vector<RegistryValue>& values) {
    std::vector<std::string> keys;
    for (const RegistryValue& v : values)
        if (keys.empty() || keys.back() != v.key) keys.push_back(v.key);
    return keys;
}

}  // namespace systemtest
