// Everything the system keeps between runs, cut short and mutated: the files a session writes
// anywhere on the system drive (settings, any preset, the light-curve cache, shading data) and the
// values it keeps in the user's registry. The next session gives an error or falls back to the
// defaults, scans or refuses cleanly, and never crashes or hangs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Rig.h"
#include "sdk/Isis.h"
#include "sim/Control.h"

namespace systemtest {
namespace {

constexpr int kCaseSeconds = 120;
constexpr char kVendorKey[] = "Software\\Velmo Electronics Inc.";

using Bytes = std::vector<char>;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

/// Files of the session that are no stored input: our own sheets, the simulated device, logs.
bool IsStoredInput(const std::string& path) {
    for (const char* skip : {"system-front.bmp", "system-back.bmp", "QX410Sim", ".LOG", ".log",
                             "qxtrace", "\\windows\\", "\\Temp\\"})
        if (Contains(path, skip)) return false;
    return true;
}

struct Mutation {
    std::string name;
    Bytes bytes;
};

/// The cuts and changes of one file: nothing left, the first byte, half, all but the last byte,
/// bytes turned over through the file, everything 0xFF, and for text every value replaced.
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

/// Light curves for the device's memory, so that the virtual scanner keeps its cache of them:
/// the stamp, a count of one, and one grey curve of the front at 300 dpi that changes nothing.
std::vector<std::uint8_t> LightCurveBlock() {
    constexpr std::uint32_t kStamp = 0x5EED0017, kValues = 16;
    std::vector<std::uint8_t> block;
    const auto put = [&block](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) block.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(kStamp, 4);
    put(0, 4);
    put(1, 4);   // curves
    put(32, 2);  // header size
    put(0, 2);   // front
    put(1, 2);   // samples
    put(8, 2);   // bits
    put(0, 4);   // scale 0: the curve leaves the shading as it is
    put(kValues, 4);
    put(kValues, 4);  // plane size
    put(kValues, 4);  // data size
    put(300, 2);
    put(0, 2);
    put(1, 1);  // in use
    put(0, 3);
    for (std::uint32_t i = 0; i < kValues; ++i) put(128, 1);
    return block;
}

/// A registry key below the vendor's key and its values.
struct RegistryValue {
    std::string key, name;
    DWORD type;
    Bytes data;
};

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

/// A session as a host runs one: open and start (whatever the stored inputs say), the user's
/// settings and presets read back, one sheet scanned, the end.
void Session(Scanner& scanner, const std::vector<std::string>& presets, const std::string& what) {
    Watchdog dog(what, kCaseSeconds);
    scanner.Restart();
    host::IsisHost& h = scanner.Host();
    if (!h.IsOpen()) return;  // refused at the open: an error, which is allowed
    h.Send(sdk::PIX_DRV_RESTORE_FILE, 0, 0);
    for (const std::string& preset : presets)
        h.Send(sdk::PIX_DRV_RESTORE_FILE,
               static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>("Preset")),
               static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(preset.c_str())));
    const Batch batch = scanner.ScanAgain(1);
    // Pages, or an error: but never pages of the wrong size.
    if (batch.pages.size() == 2u) {
        EXPECT_EQ(batch.Code(), kNoPage) << what;
    }
    scanner.Unload();
}

TEST(NothingLost, EveryStoredInputCutOrMutatedGivesAnErrorOrTheDefault) {
    const Files before = FilesUnder("C:");
    Scanner scanner;
    sim::Control::SetLightCurves(LightCurveBlock());
    scanner.Restart();  // the virtual scanner reads the curves when it opens the device
    ASSERT_TRUE(scanner.Configure({}));
    {
        const Batch first = scanner.ScanAgain(1);
        ASSERT_EQ(first.pages.size(), 2u);
    }
    host::IsisHost& h = scanner.Host();
    h.Send(sdk::PIX_DRV_SAVE_FILE, 0, 0);
    scanner.Unload();

    std::vector<std::string> stored, presets;
    for (const std::string& path : Changed(before, FilesUnder("C:")))
        if (IsStoredInput(path)) {
            stored.push_back(path);
            if (path.ends_with(".IDP")) presets.push_back(path);
        }
    std::vector<RegistryValue> values;
    ReadValues(kVendorKey, values);
    for (const std::string& path : stored) std::printf("stored file %s\n", path.c_str());
    for (const RegistryValue& v : values)
        std::printf("stored value %s\\%s (type %lu, %zu bytes)\n", v.key.c_str(), v.name.c_str(),
                    v.type, v.data.size());
    ASSERT_FALSE(stored.empty());

    for (const std::string& path : stored) {
        const Bytes original = ReadAll(path);
        for (const Mutation& m : Mutations(original)) {
            const std::string what = path + ": " + m.name;
            SCOPED_TRACE(what);
            WriteAll(path, m.bytes);
            Session(scanner, presets, what);
            WriteAll(path, original);
        }
    }

    // Registry values: each key's values all at once, as a missing value, the wrong type, one
    // byte, a number at its end, and far too much.
    struct ValueMutation {
        const char* name;
        bool remove;
        DWORD type;
        Bytes data;
    };
    const ValueMutation valueMutations[] = {
        {"missing", true, REG_NONE, {}},
        {"a text", false, REG_SZ, {'z', 'z', '\0'}},
        {"one byte", false, REG_BINARY, {'\x7F'}},
        {"0xFFFFFFFF", false, REG_DWORD, Bytes(4, static_cast<char>(0xFF))},
        {"64 KiB", false, REG_BINARY, Bytes(65536, '\x55')},
    };
    std::vector<std::string> keys;
    for (const RegistryValue& v : values)
        if (keys.empty() || keys.back() != v.key) keys.push_back(v.key);
    for (const std::string& key : keys) {
        for (const ValueMutation& m : valueMutations) {
            const std::string what = key + ": every value " + m.name;
            SCOPED_TRACE(what);
            for (const RegistryValue& v : values) {
                if (v.key != key) continue;
                if (m.remove)
                    Remove(v.key, v.name);
                else
                    Put(v.key, v.name, m.type, m.data);
            }
            Session(scanner, presets, what);
            for (const RegistryValue& v : values)
                if (v.key == key) Put(v.key, v.name, v.type, v.data);
        }
    }

    // With everything as it was, the scanner scans.
    scanner.Restart();
    ASSERT_TRUE(scanner.Configure({}));
    EXPECT_EQ(scanner.ScanAgain(1).pages.size(), 2u);
}

}  // namespace
}  // namespace systemtest
