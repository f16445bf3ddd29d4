#include "VlmClassLib/RegistryKey.h"
#include "VlmClassLib/VlmPanel.h"
#include "panelstub/PanelStub.h"
#include "testsupport/PanelLibrary.h"

#include "TestDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vlm;

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new sdktest::SDKTestDriverC; }

namespace {

constexpr const char* kKey = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";

std::string ProgramFolder() {
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\'));
}

// Registers the stand-in as vlmpanel.dll for the life of the object.
class PanelLibrary {
public:
    PanelLibrary() {
        CRegistryKey key;
        key.CreateLocalMachine(kKey);
        key.SetString((ProgramFolder() + "\\vlmpanelstub.dll").c_str(), kPanelLibrary);
        m_module = ::LoadLibraryA((ProgramFolder() + "\\vlmpanelstub.dll").c_str());
        auto state = reinterpret_cast<PanelStubStateFn>(
            reinterpret_cast<void*>(::GetProcAddress(m_module, "PanelStubStateOf")));
        m_state = state();
        *m_state = PanelStubState{};
    }
    ~PanelLibrary() {
        CRegistryKey key;
        key.CreateLocalMachine(kKey);
        key.DeleteValue(kPanelLibrary);
        ::FreeLibrary(m_module);
    }
    PanelStubState& State() { return *m_state; }

private:
    HMODULE m_module = nullptr;
    PanelStubState* m_state = nullptr;
};

void Script(PanelStubState& state, std::initializer_list<int> answers) {
    state = PanelStubState{};
    for (int answer : answers) state.notifyAnswers[state.answerCount++] = answer;
}

class TestPanel : public VlmPanelC {
public:
    using VlmPanelC::VlmPanelC;
    int SendPanelItems(std::uint16_t, int code) override { return refreshes.push_back(code), 0; }
    int ApplySetting(const PanelSetting&) override { return ++applied, 0; }
    int ApplyToNextPage() override { return ++prepared, 0; }
    bool AcceptNotification(int) override { return allow; }
    void AfterNotification(int) override {}
    void AfterSaveSettings() override {}
    void AfterRestoreSettings(bool) override {}
    int ShowPanelHelp(HWND, int) override { return 0; }
    int AttachPanelPictograms(HWND) override { return 0; }
    int OnFurtherCode(int, void*, int, const char*) override { return 0; }
    bool StopRequested() override { return stopRequested; }
    void ClearStopRequests() override {}
    void UpdateDriverControls() override {}
    std::uint32_t FeederWord() override { return 0; }

    std::vector<int> refreshes;
    int applied = 0;
    int prepared = 0;
    bool allow = true;
    bool stopRequested = false;
};

}  // namespace

TEST(Panel, WithoutTheLibraryEveryCallAnswersItsFallback) {
    testsupport::PanelLibraryAside aside;
    ASSERT_TRUE(aside.Absent());
    sdktest::SDKTestDriverC driver;
    TestPanel panel(&driver);
    panel.SetPanelEnabled(true);
    EXPECT_EQ(panel.Create(nullptr, -1), 0);
    EXPECT_EQ(panel.Prescan(nullptr, false), kErrParam);
    EXPECT_EQ(panel.GetPanelState(1), 0);
    EXPECT_EQ(panel.NotifyPanel(nullptr, 6, 0, nullptr), kErrParam);
    EXPECT_EQ(panel.WaitForButton(nullptr, 0, 1), -1);

    VlmLogC log;
    EXPECT_EQ(log.WriteLog("line"), -1);
    EXPECT_EQ(log.GetConstantString(1, nullptr, 0, 2, 0), -1);
    EXPECT_EQ(vlm::SetBatchSepApp(1), static_cast<int>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(vlm::GetApplicationInformation().result, -1);
}

TEST(Panel, NotificationsAreRefusedUntilTheDriverHasStarted) {
    PanelLibrary library;
    sdktest::SDKTestDriverC driver;
    TestPanel panel(&driver);
    panel.SetPanelEnabled(true);
    ASSERT_EQ(panel.Create(nullptr, 0), 7);
    EXPECT_EQ(panel.refreshes, std::vector<int>{31});
    panel.SetScannerInfo();
    auto notify = reinterpret_cast<PanelNotifyProc>(library.State().notifyProc);
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(library.State().driver, &driver);

    EXPECT_EQ(notify(&driver, nullptr, 17, 2, nullptr), kErrPanelLocked);
    EXPECT_EQ(panel.GetMode(), 1);
    panel.UnlockNotifications();
    EXPECT_EQ(notify(&driver, nullptr, 17, 2, nullptr), 0);
    EXPECT_EQ(panel.GetMode(), 2);

    int other = 0;
    EXPECT_EQ(notify(&other, nullptr, 17, 1, nullptr), kErrNoPanel);
    EXPECT_EQ(notify(&other, nullptr, 6, 1, nullptr), 0);
    panel.allow = false;
    EXPECT_EQ(notify(&driver, nullptr, 17, 1, nullptr), kErrCancel);
    panel.LockNotifications();  // nothing in progress: it returns at once
    EXPECT_TRUE(panel.IsLocked());
}

TEST(Panel, SettingsAreReceivedUntilTheLibraryHasNoMore) {
    PanelLibrary library;
    sdktest::SDKTestDriverC driver;
    TestPanel panel(&driver);
    panel.SetPanelEnabled(true);
    panel.Create(nullptr, -1);
    Script(library.State(), {0, -4523, 0, -4407});
    EXPECT_EQ(panel.ReceiveSettings(), 0);
    EXPECT_EQ(panel.applied, 2);
    Script(library.State(), {0, -9});
    EXPECT_EQ(panel.ReceiveSettings(), -9);
    EXPECT_EQ(panel.applied, 3);

    // The start key ends the wait; the settings come over first.
    library.State() = PanelStubState{};
    library.State().panelState = 0x10000;
    EXPECT_EQ(panel.WaitForButton(nullptr, 0, 1), 0x10000);
    EXPECT_EQ(panel.prepared, 1);
}

TEST(Panel, StopOnThePanelAndTheDriversStopRequestAreOneStop) {
    PanelLibrary library;
    sdktest::SDKTestDriverC driver;
    TestPanel panel(&driver);
    panel.SetPanelEnabled(true);
    panel.Create(nullptr, -1);
    panel.stopRequested = true;
    for (const std::uint32_t shown : {0x0u, 0x20000u}) {
        library.State().panelState = shown;
        EXPECT_EQ(panel.WaitForButton(nullptr, 0, 1), 0x20000) << shown;
    }
    EXPECT_EQ(panel.prepared, 0) << "a stop takes no settings over";
}

TEST(Panel, TheLogWritesNothingUntilSwitchedOn) {
    PanelLibrary library;
    VlmLogC log("C:\\logs\\host.log");
    EXPECT_EQ(library.State().writes, 0);  // the start line went nowhere
    EXPECT_EQ(log.WriteLog("line"), 0);
    log.SetWriting(true);
    EXPECT_EQ(log.WriteLog("line"), 1);
    log.Terminate();
    EXPECT_EQ(library.State().writes, 2);
}

TEST(Panel, TheConstantNameServiceGetsAllFiveArguments) {
    PanelLibrary library;
    VlmLogC log;
    char name[8] = {};
    EXPECT_EQ(log.GetConstantString(-4401, name, sizeof name, 4, 9), 1);
    EXPECT_STREQ(name, "K");
    const int* seen = library.State().constantArguments;
    EXPECT_EQ(seen[0], -4401);
    EXPECT_EQ(seen[1], 8);
    EXPECT_EQ(seen[2], 4);  // error names
    EXPECT_EQ(seen[3], 9);
}

TEST(Panel, HelpFilesByLanguageThenPrimaryLanguageThenEnglish) {
    char folder[MAX_PATH];
    CRegistryKey windows;
    windows.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", KEY_READ);
    ASSERT_NE(windows.GetString("ProgramFilesDir", folder, MAX_PATH), nullptr);
    const std::string help = std::string(folder) + "\\Velmo Electronics\\Help\\";
    for (const char* part : {"\\Velmo Electronics", "\\Velmo Electronics\\Help"}) {
        ::CreateDirectoryA((std::string(folder) + part).c_str(), nullptr);
    }
    auto place = [&](const char* language) {
        ::CreateDirectoryA((help + language).c_str(), nullptr);
        const std::string file = help + language + "\\PANEL.HLP";
        ::CloseHandle(
            ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        return file;
    };
    EXPECT_EQ(FindHelpPath("PANEL.DLL", 0x0411), "PANEL.HLP");
    const std::string english = place("0009");
    EXPECT_EQ(FindHelpPath("PANEL.DLL", 0x0411), english);
    const std::string primary = place("0011");
    EXPECT_EQ(FindHelpPath("PANEL.DLL", 0x0411), primary);
    const std::string exact = place("0411");
    EXPECT_EQ(FindHelpPath("PANEL", 0x0411), exact);
}
