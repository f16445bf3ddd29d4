// The model's settings as a host meets them in the driver module over the simulated scanner: the
// identifiers it answers, an unavailable setting, the settings file, the window fan-out, the views
// that follow their tags, and the page sizes the start seeds.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/IsisHost.h"
#include "testsupport/DriverSettings.h"

namespace {

constexpr std::uint32_t kGetLongDefault = 816, kGetRationalDefault = 817;
constexpr std::uint32_t kGetAsciiDefault = 818, kGetType = 834;
constexpr std::uint32_t kSaveFileEx = 840, kRestoreFileEx = 841, kGetChoiceCount = 1040;
constexpr std::uint32_t kGetChoiceAscii = 1043;
constexpr std::uint16_t kTypeAscii = 2, kTypeLong = 4, kTypeRational = 5;

constexpr std::uint16_t kXResolution = 282, kScanType = 1300, kPageSize = 1294;
constexpr std::uint16_t kWindow = 1690, kTagScanWait = 1792, kModeEx = 1880;
constexpr std::uint16_t kPageSizeEx = 2121, kTagBlankSkip = 5440, kBlankSkipSliceNew = 1917;
constexpr std::uint16_t kBlankSkipSlice = 5441, kSamplesPerPixel = 277, kBitsPerSample = 258;
constexpr std::uint16_t kColorMap = 320, kTagAutoSize = 1403, kScannerId = 1290;
constexpr std::uint16_t kGamma = 1295, kGammaGrayFront = 1387;
constexpr std::uint32_t kSendGamma = 0x607;

std::int32_t Word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

/// The keys of a settings file in the order the driver writes them.
std::vector<std::pair<std::string, std::string>> g_keys;

std::int32_t __stdcall Save(const char*, const char* key, const char* value, void*) {
    g_keys.emplace_back(key, value);
    return 0;
}

std::int32_t __stdcall Restore(const char*, const char* key, const char* def, char* buffer,
                               std::int32_t size, void*) {
    std::string text = def;
    for (const auto& [k, v] : g_keys)
        if (k == key) text = v;
    const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<std::int32_t>(n);
}

/// The tag a settings key belongs to: the key without its window and without ".Length".
std::string TagOfKey(std::string key) {
    if (const auto at = key.find('('); at != std::string::npos) key.erase(at);
    if (const auto at = key.find(".Length"); at != std::string::npos) key.erase(at);
    return key;
}

class ModuleTagTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::NameTheScanner());
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_GE(m_host.Open(), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    std::int32_t Long(std::uint16_t tag) {
        std::int32_t value = -1;
        EXPECT_GE(m_host.GetLong(tag, value), 0) << "tag " << tag;
        return value;
    }
    std::string Text(std::uint16_t tag) {
        std::string text;
        EXPECT_GE(m_host.GetText(tag, text), 0) << "tag " << tag;
        return text;
    }
    std::int32_t Dpi(std::uint16_t tag) {
        std::int32_t n = 0, d = 1;
        EXPECT_GE(m_host.GetRational(tag, n, d), 0);
        return d ? n / d : 0;
    }
    std::uint16_t ChoiceCount(std::uint16_t tag) {
        std::uint16_t count = 0;
        EXPECT_GE(m_host.Send(kGetChoiceCount, tag, Word(&count)), 0) << "tag " << tag;
        return count;
    }
    std::vector<std::pair<std::string, std::string>> SaveAll() {
        g_keys.clear();
        EXPECT_EQ(m_host.Send(kSaveFileEx, Word(reinterpret_cast<const void*>(&Save)), 0), 0);
        return g_keys;
    }

    host::IsisHost m_host{L"QX410.pxn"};
};

}  // namespace

TEST_F(ModuleTagTable, AHostFindsEachIdentifierWithItsTypeChoiceAndDefault) {
    int found = 0;
    for (std::uint32_t id = 1; id < 0x10000; ++id) {
        std::uint16_t type = 0;
        if (m_host.Send(kGetType, static_cast<std::int32_t>(id), Word(&type)) < 0) continue;
        ++found;
        const auto tag = static_cast<std::uint16_t>(id);
        // ColorMap's items are the palette's entries: none without a palette.
        EXPECT_GE(ChoiceCount(tag), id == kColorMap ? 0 : 1) << id;
        std::int32_t value[2] = {};
        char text[1024] = {};
        switch (type) {
        case kTypeLong:
            EXPECT_GE(m_host.Send(kGetLongDefault, tag, Word(value)), 0) << id;
            break;
        case kTypeRational:
            EXPECT_GE(m_host.Send(kGetRationalDefault, tag, Word(value)), 0) << id;
            break;
        case kTypeAscii:
            EXPECT_GE(m_host.Send(kGetAsciiDefault, tag | (sizeof text << 16), Word(text)), 0)
                << id;
            break;
        default:
            ADD_FAILURE() << "tag " << id << " has type " << type;
        }
    }
    EXPECT_EQ(found, 169);
}

TEST_F(ModuleTagTable, AnUnavailableSettingReadsItsDisabledValueAndIgnoresSets) {
    // The scan wait belongs to automatic feeding, which is off.
    EXPECT_EQ(ChoiceCount(kTagScanWait), 1);
    EXPECT_EQ(m_host.SetLong(kTagScanWait, 30), 0);
    EXPECT_EQ(Long(kTagScanWait), 0);
}

TEST_F(ModuleTagTable, TheSettingsFileHoldsEachSavedTagAndANewInstanceReadsThemBack) {
    ASSERT_EQ(m_host.SetRational(kXResolution, 300, 1), 0);
    ASSERT_EQ(m_host.SetLong(kScanType, 4), 0);
    const auto keys = SaveAll();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().first, "ScanType");
    std::vector<std::string> names;
    int resolutionKeys = 0;
    std::size_t curvePoints = 0;
    for (const auto& [key, value] : keys) {
        const std::string tag = TagOfKey(key);
        if (names.empty() || names.back() != tag) names.push_back(tag);
        if (tag == "XResolution") ++resolutionKeys;
        if (tag == "GammaGrayFront") {
            if (key.find(".Length") != std::string::npos) {
                EXPECT_EQ(value, "256") << key;
            } else {
                curvePoints = std::max<std::size_t>(
                    curvePoints, std::count(value.begin(), value.end(), ' ') + 1);
            }
        }
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
        << "each tag's keys stand together";
    // The table's 138 and the scanning side, without which a saved duplex came back one-sided.
    EXPECT_EQ(names.size(), 139u);
    EXPECT_EQ(resolutionKeys, 5);  // Window 0 and the windows -2, -1, 1 and 2
    EXPECT_EQ(curvePoints, 256u);

    host::IsisHost other{L"QX410.pxn"};
    ASSERT_GE(other.Open(), 0);
    ASSERT_GE(other.Start(), 0);
    ASSERT_EQ(other.Send(kRestoreFileEx, Word(reinterpret_cast<const void*>(&Restore)), 0), 0);
    std::int32_t type = 0;
    EXPECT_GE(other.GetLong(kScanType, type), 0);
    EXPECT_EQ(type, 4);
    const auto before = keys;
    g_keys.clear();
    ASSERT_EQ(other.Send(kSaveFileEx, Word(reinterpret_cast<const void*>(&Save)), 0), 0);
    EXPECT_EQ(g_keys, before);
}

TEST_F(ModuleTagTable, ASetAtWindowZeroReachesEveryWindow) {
    ASSERT_EQ(Long(kWindow), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, 150, 1), 0);
    for (const std::int32_t window : {-2, -1, 1, 2}) {
        ASSERT_EQ(m_host.SetLong(kWindow, window), 0);
        EXPECT_EQ(Dpi(kXResolution), 150) << "window " << window;
    }
    ASSERT_EQ(m_host.SetLong(kWindow, 0), 0);
}

TEST_F(ModuleTagTable, TheSwapMessageExchangesTheValuesOfTwoWindows) {
    constexpr std::uint32_t kSwapWindows = 0x130;
    ASSERT_EQ(m_host.SetLong(kWindow, 1), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, 150, 1), 0);
    ASSERT_EQ(m_host.SetLong(kWindow, 2), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, 300, 1), 0);
    EXPECT_EQ(m_host.Send(kSwapWindows, 1, 2), 0);
    EXPECT_EQ(Long(kWindow), 2);  // the selection as it was
    EXPECT_EQ(Dpi(kXResolution), 150);
    ASSERT_EQ(m_host.SetLong(kWindow, 1), 0);
    EXPECT_EQ(Dpi(kXResolution), 300);
    ASSERT_EQ(m_host.SetLong(kWindow, 0), 0);
}

TEST_F(ModuleTagTable, TheViewsFollowTheirTagsBothWays) {
    // ModeEx alone picks bitonal, gray and colour; the format tags give ModeEx back.
    struct Mode {
        std::int32_t modeEx, samples, bits;
    };
    for (const Mode& m : {Mode{0x110000, 1, 1}, Mode{0x180000, 1, 8}, Mode{0x380000, 3, 8}}) {
        ASSERT_EQ(m_host.SetLong(kModeEx, m.modeEx), 0) << m.modeEx;
        EXPECT_EQ(Long(kSamplesPerPixel), m.samples) << m.modeEx;
        EXPECT_EQ(Long(kBitsPerSample), m.bits) << m.modeEx;
        EXPECT_EQ(Long(kModeEx), m.modeEx);
    }
    ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(m_host.SetLong(kBitsPerSample, 8), 0);
    EXPECT_EQ(Long(kModeEx), 0x180000);

    ASSERT_EQ(m_host.SetText(kPageSizeEx, "Letter - 8.5 x 11 in"), 0);
    EXPECT_EQ(Text(kPageSize), "Letter - 8.5 x 11 in");
    ASSERT_EQ(m_host.SetText(kPageSize, "A5 - 148 x 210 mm"), 0);
    EXPECT_EQ(Text(kPageSizeEx), "A5 - 148 x 210 mm");
    ASSERT_EQ(m_host.SetText(kPageSizeEx, "Auto-detection"), 0);
    EXPECT_EQ(Long(kTagAutoSize), 1);
    ASSERT_EQ(m_host.SetLong(kTagAutoSize, 0), 0);
    EXPECT_EQ(Text(kPageSizeEx), "A5 - 148 x 210 mm");

    // The slider and the fraction of blank skipping are one setting.
    ASSERT_EQ(m_host.SetLong(kTagBlankSkip, 1), 0);
    ASSERT_EQ(m_host.SetLong(kBlankSkipSliceNew, 20), 0);
    std::int32_t n20 = 0, d20 = 1;
    ASSERT_GE(m_host.GetRational(kBlankSkipSlice, n20, d20), 0);
    ASSERT_EQ(m_host.SetLong(kBlankSkipSliceNew, 60), 0);
    std::int32_t n60 = 0, d60 = 1;
    ASSERT_GE(m_host.GetRational(kBlankSkipSlice, n60, d60), 0);
    EXPECT_NE(static_cast<double>(n20) / d20, static_cast<double>(n60) / d60);
    ASSERT_EQ(m_host.SetRational(kBlankSkipSlice, n20, d20), 0);
    EXPECT_EQ(Long(kBlankSkipSliceNew), 20);
}

TEST_F(ModuleTagTable, TheStartSeedsTheElevenStandardPageSizes) {
    const std::string path =
        "Software\\Velmo Electronics Inc.\\QX410-" + Text(kScannerId) + "\\PageSize";
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << path;
    DWORD subkeys = 0;
    ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    EXPECT_EQ(subkeys, 11u);
}

namespace {

/// The host program's record as the application check would give it for this program: the
/// words of `words` set, lasting as long as the object.
class HostRecord {
public:
    explicit HostRecord(const char* words) {
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path);
        folder = folder.substr(0, folder.rfind('\\'));
        const std::string library = folder + "\\vlmchkap\\vlmchkap.dll";
        HKEY key = nullptr;
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr);
        ::RegSetValueExA(key, "vlmchkap.dll", 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(library.c_str()),
                         static_cast<DWORD>(library.size() + 1));
        ::RegCloseKey(key);
        ::SetEnvironmentVariableA("QX_CHKAP_WORDS", words);
    }
    ~HostRecord() {
        ::SetEnvironmentVariableA("QX_CHKAP_WORDS", nullptr);
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFiles, 0, KEY_ALL_ACCESS, &key) == 0) {
            ::RegDeleteValueA(key, "vlmchkap.dll");
            ::RegCloseKey(key);
        }
    }

private:
    static constexpr const char* kSharedFiles = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";
};

std::vector<std::string> PageSizeExItems(host::IsisHost& host) {
    std::vector<std::string> items;
    std::uint16_t count = 0;
    host.Send(kGetChoiceCount, kPageSizeEx, Word(&count));
    for (std::int32_t i = 0; i < count; ++i) {
        char text[256] = {};
        host.Send(kGetChoiceAscii, kPageSizeEx | i << 16, Word(text));
        items.emplace_back(text);
    }
    return items;
}

}  // namespace

TEST(ModuleHostRecord, TakesAutoDetectionAwayOrPutsTheBusinessCardFirst) {
    ASSERT_TRUE(testsupport::NameTheScanner());
    const struct {
        const char* words;
        bool autoDetection;
        bool businessCardFirst;
    } kCases[] = {{"", true, false}, {"468=1", false, false}, {"560=1", true, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.words);
        HostRecord record(c.words);
        host::IsisHost host{L"QX410.pxn"};
        ASSERT_GE(host.Open(), 0);
        ASSERT_GE(host.Start(), 0);
        const std::vector<std::string> items = PageSizeExItems(host);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(std::count(items.begin(), items.end(), "Auto-detection") == 1, c.autoDetection);
        EXPECT_EQ(items.front().starts_with("Business Card"), c.businessCardFirst) << items.front();
    }
}

TEST_F(ModuleTagTable, ASentGammaTableDrawsItsCurveOnlyUnderCustomGamma) {
    ASSERT_EQ(Long(kGamma), 0);
    ASSERT_EQ(m_host.SetLong(kGammaGrayFront, 40, 5), 0);
    std::int32_t point = -1;
    ASSERT_GE(m_host.GetLong(kGammaGrayFront, point, 5), 0);
    EXPECT_EQ(point, 40);  // with gamma off a curve reads its points
    // Sent while gamma is off, the table changes nothing: the curve stays generated.
    EXPECT_EQ(m_host.Send(kSendGamma, kGammaGrayFront, 0), 0);
    ASSERT_EQ(m_host.SetLong(kGamma, 1), 0);
    ASSERT_GE(m_host.GetLong(kGammaGrayFront, point, 5), 0);
    EXPECT_EQ(point, 5);  // the identity of factor 1
    EXPECT_EQ(m_host.Send(kSendGamma, kGammaGrayFront, 0), 0);
    ASSERT_GE(m_host.GetLong(kGammaGrayFront, point, 5), 0);
    EXPECT_EQ(point, 40);
    ASSERT_EQ(m_host.SetLong(kGamma, 0), 0);
}
