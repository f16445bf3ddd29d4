// Everything the system keeps between runs, cut short and mutated: the files a session writes
// anywhere on the system drive (settings, a preset, the light-curve cache, shading data) and the
// values it keeps in the user's registry (page sizes, a preference). The next session gives an
// error or falls back to the defaults, scans or refuses cleanly, and never crashes or hangs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/TestFiles.h"
#include "testsupport/FileDialogAnswer.h"
#include "Rig.h"
#include "Stored.h"
#include "sdk/Errors.h"
#include "sdk/Isis.h"
#include "sdk/TableFiles.h"
#include "sim/Control.h"

namespace systemtest {
namespace {

constexpr int kCaseSeconds = 120;
constexpr char kVendorKey[] = "Software\\Velmo Electronics Inc.";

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

constexpr char kPresetFolder[] = "C:\\QX410Presets";

/// A preference as the driver's preference dialog stores it: a key of the settings section's
/// preferences with a value per saved tag.
bool StorePreference() {
    const std::string path =
        std::string(kVendorKey) + "\\QX410-Velmo QX-410\\UserPreference\\System";
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool written = true;
    for (const auto& [name, text] :
         {std::pair{"Brightness(1)", "128"}, std::pair{"Contrast(1)", "128"},
          std::pair{"PageSize", "A4 - 210 x 297 mm"}})
        written =
            written && ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                        static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return written;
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
    // A preset a host saved, and a preference the user stored: both are read by later sessions
    // (the preset when restored, the preference's list at every start).
    ::CreateDirectoryA(kPresetFolder, nullptr);
    const std::string preset = std::string(kPresetFolder) + "\\system.IDP";
    h.Send(sdk::PIX_DRV_SAVE_FILE,
           static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>("Preset")),
           static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(preset.c_str())));
    ASSERT_TRUE(StorePreference());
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

    // Registry values: each key's values all at once.
    for (const std::string& key : KeysOf(values)) {
        for (const ValueMutation& m : ValueMutations()) {
            const std::string what = key + ": every value " + m.name;
            SCOPED_TRACE(what);
            Spoil(values, key, m);
            Session(scanner, presets, what);
            Mend(values, key);
        }
    }

    // With everything as it was, the scanner scans.
    scanner.Restart();
    ASSERT_TRUE(scanner.Configure({}));
    EXPECT_EQ(scanner.ScanAgain(1).pages.size(), 2u);
}

std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

// A gamma file that the user picks in the driver's own file dialog, cut and mutated: the read
// answers an error or takes the table, and the scanner scans with whatever it took.
TEST(NothingLost, ASpoiltGammaFileIsRefusedOrTakenAndTheScannerScans) {
    constexpr std::uint16_t kGammaGrayFront = 1387;
    std::string text = "curve\r\n256\r\n";
    for (int i = 0; i < 256; ++i) text += std::to_string(255 - i) + "\r\n";
    const Bytes good(text.begin(), text.end());
    const std::string path = testsupport::TemporaryPath("system-gamma.pxg");
    Scanner scanner;
    std::vector<Mutation> cases = Mutations(good);
    cases.insert(cases.begin(), {"as written", good});
    for (const Mutation& m : cases) {
        const std::string what = "gamma file: " + m.name;
        SCOPED_TRACE(what);
        Watchdog dog(what, kCaseSeconds);
        scanner.Restart();
        ASSERT_TRUE(scanner.Configure({}));
        WriteAll(path, m.bytes);
        testsupport::FileDialogAnswer answer(Wide(path));
        const std::int32_t result =
            scanner.Host().Send(sdk::PIX_DRV_READ_GAMMA_FILE, kGammaGrayFront, 0);
        EXPECT_TRUE(answer.Answered());
        // Taken, or refused with an error of the driver's own.
        if (m.bytes == good)
            EXPECT_EQ(result, 0);
        else
            EXPECT_LE(host::IsisHost::Code(result), 0);
        const Batch batch = scanner.ScanAgain(1);
        EXPECT_EQ(batch.pages.size(), 2u);
        EXPECT_EQ(batch.Code(), kNoPage);
    }
    ::DeleteFileA(path.c_str());
}

// The driver of this scanner has no dither pattern to read a file into, so the pattern reader
// meets a spoilt file on its own: an error or a pattern of the size it names.
TEST(NothingLost, ASpoiltDitherFileIsRefusedOrReadToItsSize) {
    std::string text = "pattern\r\n4,4\r\n";
    for (int r = 0; r < 4; ++r) text += "0,8,2,10\r\n";
    const Bytes good(text.begin(), text.end());
    for (const Mutation& m : Mutations(good)) {
        SCOPED_TRACE(m.name);
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(m.bytes.data()), m.bytes.size());
        try {
            const sdk::DitherPattern pattern = sdk::ParseDitherFile(bytes);
            EXPECT_EQ(pattern.values.size(),
                      static_cast<std::size_t>(pattern.columns) * pattern.rows);
        } catch (int code) {
            EXPECT_EQ(code, sdk::PIX_ERR_PARAM);
        }
    }
}

}  // namespace
}  // namespace systemtest
