// The framework's settings text, its reader of setscan.ini and the scan's frozen tag values through
// the driver module itself, started over the simulated scanner as a host starts it.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>

#include "host/IsisHost.h"
#include "sim/Control.h"
#include "testsupport/SettingsInMemory.h"

namespace {

constexpr std::uint16_t kTagWindow = 1690;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagScannerId = 1290;
constexpr std::uint16_t kTagScanAhead = 1293;
constexpr std::uint32_t kGetTwainInfo = 789;
constexpr std::uint32_t kSaveFile = 838;
constexpr std::uint32_t kRestoreFile = 839;
constexpr std::uint32_t kSaveFileEx = 840;
constexpr std::uint32_t kRestoreFileEx = 841;
constexpr std::uint32_t kSetDefault = 832;

std::string FolderFile(int folder) {
    char path[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
    const std::string dir = std::string(path) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\setscan.ini";
}

std::string UserFile() { return FolderFile(CSIDL_APPDATA); }
std::string CommonFile() { return FolderFile(CSIDL_COMMON_APPDATA); }
std::string WindowsFile() {
    char path[MAX_PATH] = {};
    ::GetWindowsDirectoryA(path, MAX_PATH);
    return std::string(path) + "\\setscan.ini";
}

/// Names the simulated scanner in one file (or removes the names with null).
void NameScanner(const std::string& file, const char* model, const char* connection) {
    ::WritePrivateProfileStringA("QX410", "Model", model, file.c_str());
    ::WritePrivateProfileStringA("QX410", "Connection", connection, file.c_str());
}

void NameScannerOnlyIn(const std::string& file) {
    for (const std::string& other : {UserFile(), CommonFile(), WindowsFile()}) {
        NameScanner(other, nullptr, nullptr);
    }
    NameScanner(file, "Velmo QX-410", "STI - 0001");
}

std::string ReadIni(const std::string& file, const char* section, const char* key) {
    char text[256] = {};
    ::GetPrivateProfileStringA(section, key, "", text, sizeof text, file.c_str());
    return text;
}

/// The settings file that the driver keeps for this program when a TWAIN host runs it.
std::string OwnTwainFile() {
    char folder[MAX_PATH] = {}, program[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string name = std::strrchr(program, '\\') + 1;
    name.resize(name.rfind('.'));
    return std::string(folder) + "\\Velmo Electronics\\Twain\\" + name + ".ini";
}

using Settings = testsupport::SettingsKeys;
Settings SaveAll(host::IsisHost& host) {
    testsupport::SettingsInMemory().clear();
    EXPECT_EQ(host.Send(kSaveFileEx, testsupport::SaveToMemoryWord(), 0), 0);
    return testsupport::SettingsInMemory();
}

}  // namespace

TEST(Module, SavingAndRestoringSettingsRoundTripsEveryWindow) {
    NameScannerOnlyIn(UserFile());
    host::IsisHost host(L"QX410.pxn");
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    // A resolution of its own in the windows 1 and 2.
    for (const auto& [window, dpi] : {std::pair{1, 200}, std::pair{2, 400}}) {
        ASSERT_EQ(host.SetLong(kTagWindow, window), 0);
        ASSERT_EQ(host.SetRational(kTagXResolution, dpi, 1), 0);
    }
    ASSERT_EQ(host.SetLong(kTagWindow, 0), 0);
    const Settings saved = SaveAll(host);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.at("XResolution(1)"), "200");
    EXPECT_EQ(saved.at("XResolution(2)"), "400");

    ASSERT_EQ(host.Send(kSetDefault, 0, 0), 0);
    EXPECT_NE(SaveAll(host), saved);
    testsupport::SettingsInMemory() = saved;
    ASSERT_EQ(host.Send(kRestoreFileEx, testsupport::RestoreFromMemoryWord(), 0), 0);
    const Settings again = SaveAll(host);
    for (const auto& [key, value] : saved) {
        const auto it = again.find(key);
        ASSERT_NE(it, again.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
    EXPECT_EQ(again.size(), saved.size());
}

TEST(Module, TheScannerIsNamedInTheFirstFileThatHasItAndSavesGoToTheUsers) {
    for (const std::string& file : {CommonFile(), WindowsFile(), UserFile()}) {
        SCOPED_TRACE(file);
        NameScannerOnlyIn(file);
        host::IsisHost host(L"QX410.pxn");
        ASSERT_TRUE(host.Loaded());
        ASSERT_GE(host.Open(), 0);
        ASSERT_GE(host.Start(), 0);
        std::string model;
        EXPECT_EQ(host.GetText(kTagScannerId, model), 0);
        EXPECT_EQ(model, "Velmo QX-410");
    }
    // A save without section or file writes the default section of the user's file only.
    NameScannerOnlyIn(CommonFile());
    host::IsisHost host(L"QX410.pxn");
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    ASSERT_EQ(host.Send(kSaveFile, 0, 0), 0);
    EXPECT_NE(ReadIni(UserFile(), "QX410-Velmo QX-410", "XResolution(1)"), "");
    EXPECT_EQ(ReadIni(CommonFile(), "QX410-Velmo QX-410", "XResolution(1)"), "");
    NameScannerOnlyIn(UserFile());
}

TEST(Module, ATagSetDuringABatchLeavesThatBatchAlone) {
    NameScannerOnlyIn(UserFile());
    host::IsisHost host(L"QX410.pxn");
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    ASSERT_GE(host.ConnectSink(), 0);
    ASSERT_EQ(host.SetLong(kTagScanAhead, 1), 0);  // one batch for every sheet in the feeder
    sim::SheetSpec letter;
    ASSERT_TRUE(sim::ParseSheet("sample letter", letter));
    sim::Control::ClearFeeder();
    ASSERT_TRUE(sim::Control::LoadSheets({letter, letter}));
    host::Page first, second, next;
    std::int32_t result = 0;
    ASSERT_EQ(host.ReadPage(first, 65535, result), host::PageEnd::kPage) << host.ErrorText(result);
    ASSERT_EQ(first.rationals.count(kTagXResolution), 1u);
    const std::int32_t dpi = first.rationals.at(kTagXResolution).first == 200 ? 300 : 200;
    ASSERT_EQ(host.SetRational(kTagXResolution, dpi, 1), 0);
    ASSERT_EQ(host.ReadPage(second, 65535, result), host::PageEnd::kPage) << host.ErrorText(result);
    EXPECT_EQ(second.rationals.at(kTagXResolution), first.rationals.at(kTagXResolution));
    EXPECT_EQ(second.Long(256), first.Long(256));
    EXPECT_EQ(second.bytes.size(), first.bytes.size());
    EXPECT_EQ(host.ReadPage(next, 65535, result), host::PageEnd::kNoPage) << host.ErrorText(result);
    // The set counts from the next batch on.
    ASSERT_TRUE(sim::Control::LoadSheets({letter}));
    ASSERT_EQ(host.ReadPage(next, 65535, result), host::PageEnd::kPage) << host.ErrorText(result);
    EXPECT_EQ(next.rationals.at(kTagXResolution).first, dpi);
}

// The save and restore messages go through the model's own save and restore, which give a TWAIN
// host a settings file of its own when the driver's settings ask for it.
TEST(Module, ATwainHostsSettingsFileIsItsOwnWhenTheSettingsAskForIt) {
    NameScannerOnlyIn(UserFile());
    ::WritePrivateProfileStringA("QX410", "TwainSettingFile", "1", WindowsFile().c_str());
    const std::string own = OwnTwainFile();
    ::DeleteFileA(own.c_str());
    {
        host::IsisHost host(L"QX410.pxn");
        ASSERT_GE(host.Open(), 0);
        ASSERT_GE(host.Start(), 0);
        // A TWAIN host asks for a tag's TWAIN word outside the dialogs.
        std::int32_t word = 0;
        ASSERT_GE(host.Send(kGetTwainInfo, kTagScanAhead,
                            static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&word))),
                  0);
        ASSERT_EQ(host.SetLong(kTagWindow, 1), 0);
        ASSERT_EQ(host.SetRational(kTagXResolution, 200, 1), 0);
        ASSERT_EQ(host.Send(kSaveFile, 0, 0), 0);
        EXPECT_EQ(ReadIni(own, "QX410-Velmo QX-410", "XResolution(1)"), "200") << own;
        // The restore reads the same file.
        ::WritePrivateProfileStringA("QX410-Velmo QX-410", "XResolution(1)", "150", own.c_str());
        ASSERT_EQ(host.SetRational(kTagXResolution, 300, 1), 0);
        ASSERT_EQ(host.Send(kRestoreFile, 0, 0), 0);
        std::int32_t n = 0, d = 1;
        ASSERT_EQ(host.GetRational(kTagXResolution, n, d), 0);
        EXPECT_EQ(n / d, 150);
        ASSERT_EQ(host.SetLong(kTagWindow, 0), 0);
    }
    ::WritePrivateProfileStringA("QX410", "TwainSettingFile", nullptr, WindowsFile().c_str());
    ::DeleteFileA(own.c_str());
}
