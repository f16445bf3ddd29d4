// The driver's small services: per-model values, defaults of the feature flags and filters, the
// host override file, the keep-alive timer, help ids, the maintenance button and text helpers.

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Rig.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"
#include "model/FilterThread.h"
#include "model/ReSamplingLibrary.h"
#include "FilterProcess/AddonFilter.h"
#include "isis/Qd1.h"
#include "testsupport/TestFiles.h"
#include "testsupport/Watcher.h"

namespace {

using Services = rig::Commands;

TEST_F(Services, ModelValuesAndPageSizesComeFromTheModelTable) {
    EXPECT_EQ(driver.GetModelValue(11100, 0), 57268);
    EXPECT_EQ(driver.GetModelValue(99999, -7), -7);
    sdk::SDKRatC width, length;
    ASSERT_TRUE(model::FindModelPageSize(driver, "A4 - 210 x 297 mm", &width, &length));
    EXPECT_EQ(width, sdk::SDKRatC(2100, 254));
    EXPECT_EQ(length, sdk::SDKRatC(2970, 254));
    EXPECT_FALSE(model::FindModelPageSize(driver, "a4 - 210 x 297 mm", &width, &length));
    // This system's driver has no page sizes and no name pairs of its own.
    EXPECT_FALSE(driver.ComputePageSize("A4 - 210 x 297 mm", &width, &length));
    EXPECT_FALSE(driver.ComputePageSize(nullptr, &width, &length));
    EXPECT_EQ(driver.LoadNamedSetting("A4 - 210 x 297 mm"), nullptr);
}

TEST_F(Services, FeatureFlagsAndFilterDefaults) {
    driver.InitModelFeatureFlags();
    std::string on;
    for (int i = 0; i < 31; ++i)
        if (driver.pM->m_abModelFeature[i]) on += std::to_string(i) + " ";
    EXPECT_EQ(on, "1 2 4 15 20 21 23 24 25 26 30 ");

    struct {
        std::int32_t words[6];
        float factors[3];
        std::int32_t levels[4];
    } record{};
    EXPECT_EQ(driver.GetFilterDefaults(&record, 2), 0);
    EXPECT_EQ(driver.GetFilterDefaults(nullptr, 1), 0);
    ASSERT_EQ(driver.GetFilterDefaults(&record, 1), 1);
    EXPECT_EQ(record.words[0], 8);
    EXPECT_EQ(record.words[4], 1);
    EXPECT_EQ(record.words[5], 0);
    EXPECT_FLOAT_EQ(record.factors[0], 0.1f);
    EXPECT_FLOAT_EQ(record.factors[2], 21.0f);
    EXPECT_EQ(record.levels[0], 245);
    EXPECT_EQ(record.levels[3], 64);
}

// Over ASPI the adapter's inquiry names the limit; the simulated adapter 0 carries 1 MiB in
// 257 transfer pages and reports ASPI 4.60.
TEST_F(Services, TheTransferLimitComesFromTheAspiAdapter) {
    EXPECT_EQ(driver.model::SDKDriverC::GetMaxTransferBytes(0), 1048576u);
    EXPECT_EQ(driver.model::SDKDriverC::GetMaxTransferBytes(5), 65536u) << "no such adapter";
}

TEST_F(Services, TheHostOverrideFileIsRestoredWhenPresent) {
    driver.m_bStarted = true;
    driver.Set("Window", 1);
    driver.Set("BrightnessManual", 50);
    EXPECT_EQ(driver.ApplyHostOverrideFile(), 0);  // no file next to the program
    EXPECT_EQ(driver.Get("BrightnessManual"), 50);

    char host[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, host, MAX_PATH);
    const std::string file = std::string(host) + "." + driver.GetModuleBaseName() + ".ini";
    ASSERT_TRUE(::WritePrivateProfileStringA(driver.GetSettingsSection().c_str(),
                                             "BrightnessManual(1)", "77", file.c_str()));
    EXPECT_EQ(driver.ApplyHostOverrideFile(), 0);
    EXPECT_EQ(driver.Get("BrightnessManual"), 77);
    // The defaults button ends with the override file too.
    driver.Set("BrightnessManual", 50);
    driver.OnDefaults(nullptr, "");
    driver.Set("Window", 1);
    EXPECT_EQ(driver.Get("BrightnessManual"), 77);
    ::DeleteFileA(file.c_str());
}

TEST_F(Services, ASecondStartReplacesTheKeepAliveTimer) {
    driver.StartKeepAliveTimer(300000, 0);
    const UINT_PTR first = driver.pM->m_uKeepAliveTimer;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(model::DriverList::FindByTimer(first), &driver);
    driver.StartKeepAliveTimer(300000, 0);
    const UINT_PTR second = driver.pM->m_uKeepAliveTimer;
    ASSERT_NE(second, 0u);
    EXPECT_EQ(model::DriverList::FindByTimer(second), &driver);
    if (second != first) {
        EXPECT_EQ(model::DriverList::FindByTimer(first), nullptr);
    }
    driver.StopKeepAliveTimer();
    EXPECT_EQ(driver.pM->m_uKeepAliveTimer, 0u);
    // A tick outside a scan sends nothing.
    driver.m_bStarted = true;
    driver.sent.clear();
    driver.StartKeepAliveTimer(300000, 1);
    EXPECT_TRUE(driver.sent.empty());
    // During a scan a tick asks whether the scanner is ready; a failed answer is not reported,
    // and the timer keeps running.
    driver.SetScanActive(true);
    driver.RestartKeepAliveTimer(300000, 1);
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.sent[0].cdb.at(0), 0x00) << "TEST UNIT READY";
    driver.failOpcode = 0x00;
    EXPECT_NO_THROW(driver.RestartKeepAliveTimer(300000, 1));
    EXPECT_EQ(driver.sent.size(), 2u);
    EXPECT_NE(driver.pM->m_uKeepAliveTimer, 0u);
    driver.SetScanActive(false);
    driver.StopKeepAliveTimer();
}

TEST_F(Services, HelpIdsByDialogKind) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {2, 102},  {10, 101}, {15, 108}, {22, 105}, {25, 109},
        {35, 401}, {37, 404}, {34, 405}, {1, 0},    {38, 0},
    };
    for (const auto& [kind, id] : cases) EXPECT_EQ(driver.GetHelpContextId(kind), id) << kind;
    // Without the scan panel there is no help file to open.
    EXPECT_EQ(driver.ShowHelpForKind(nullptr, 10), 0);
}

/// A driver whose adjustment program is a command that waits a little.
class AdjustableDriver : public rig::RecordingDriver {
public:
    bool GetMaintenanceCommand(char* path, char* arguments) override {
        ::GetSystemDirectoryA(path, 200);
        std::strcat(path, "\\cmd.exe");
        std::strcpy(arguments, "/c exit 0");
        return true;
    }
};

TEST_F(Services, WithoutAnAdjustmentProgramTheButtonSaysSo) {
    model::SDKDriverC& common = driver;
    char path[260] = "x", arguments[64] = "x";
    EXPECT_FALSE(common.model::SDKDriverC::GetMaintenanceCommand(path, arguments));
    EXPECT_STREQ(path, "");
    EXPECT_STREQ(arguments, "");

    class Plain : public rig::RecordingDriver {
    public:
        bool GetMaintenanceCommand(char* p, char* a) override {
            return model::SDKDriverC::GetMaintenanceCommand(p, a);
        }
    } plain;
    plain.Init(0);
    testsupport::ExpectBox(L"No scanner adjustment available.");
    EXPECT_EQ(plain.StartMaintenance(nullptr), -4433);
    plain.Term();
}

TEST_F(Services, TheAdjustmentProgramRunsOnceAndItsEndUnlocksTheDriver) {
    AdjustableDriver adjustable;
    adjustable.Init(0);
    mirva::SetModelCapabilities(*adjustable.pM);
    adjustable.PrepareTags();
    adjustable.m_bStarted = true;
    ASSERT_EQ(adjustable.StartMaintenance(nullptr), 0);
    // The program runs under the driver's scan-in-progress flag: the dialogs' controls are
    // disabled and the keep-alive tick wakes the device.
    EXPECT_TRUE(adjustable.IsScanActive());
    EXPECT_EQ(adjustable.Get("DisableTimer"), 1);
    EXPECT_EQ(adjustable.StartMaintenance(nullptr), -4433);  // no box the second time
    adjustable.sent.clear();
    adjustable.OnKeepAliveTimer();
    ASSERT_EQ(adjustable.sent.size(), 1u);
    EXPECT_EQ(adjustable.sent[0].cdb.at(0), 0x00) << "TEST UNIT READY";
    // The watch runs on this thread's timer messages.
    const DWORD until = ::GetTickCount() + 20000;
    MSG message;
    while (adjustable.pM->m_MaintenanceProcess.hProcess && ::GetTickCount() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    }
    EXPECT_FALSE(adjustable.IsScanActive());
    adjustable.sent.clear();
    adjustable.OnKeepAliveTimer();
    EXPECT_TRUE(adjustable.sent.empty());
    EXPECT_EQ(adjustable.Get("DisableTimer"), 0);
    EXPECT_EQ(adjustable.pM->m_MaintenanceProcess.hProcess, nullptr);
    adjustable.Term();
}

TEST_F(Services, ACancelledScanSurvivesAScannerThatCannotBeSetUp) {
    driver.failAt = 0;
    EXPECT_NO_THROW(driver.ScanCancelCommon());
}

TEST_F(Services, AParameterRecordIsTracedMemberByMember) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string log = std::string(folder) + "Mirva_Driver.LOG";
    ::DeleteFileA(log.c_str());
    model::SetDriverLogMode(1, 0);
    auto* record = new model::ForwardTags;
    record->lImageWidth = 5;
    driver.PutBuffer(driver.m_qExtInfo,
                     new model::ParameterRecordMessage(
                         model::ParameterRecordMessage::kForwardTags, record,
                         [](void* r) { delete static_cast<model::ForwardTags*>(r); }));
    delete driver.TracedGet(driver.m_qExtInfo, 0, 0);
    auto* addon = new vlm::filter::AddonParam{};
    addon->lFont = 3;
    std::memcpy(addon->stAddString, "No. 0001", 9);
    addon->lPaperBitMapOffsetY = -2;
    driver.PutBuffer(driver.m_qExtInfo,
                     new model::ParameterRecordMessage(
                         model::ParameterRecordMessage::kAddonParameters, addon,
                         [](void* r) { delete static_cast<vlm::filter::AddonParam*>(r); }));
    delete driver.TracedGet(driver.m_qExtInfo, 0, 0);
    driver.m_Caps.m_dwMaxQueueBytes = 4096;
    driver.PutBuffer(driver.m_CustomOutQueue, new sdk::SDKMsgWindowStartC(1));
    delete driver.TracedGet(driver.m_CustomOutQueue, 0, 0);
    sdk::SDKQueueC other;
    driver.PutBuffer(other, new sdk::SDKMsgScanDoneC);
    delete other.GetBuffer(0, nullptr, 0);
    model::SetDriverLogMode(0, 0);
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {
             "pM->m_qExtInfo.PutBuffer(new SDKMsgTagLongC(",
             "pM->m_qExtInfo.GetBuffer(0, 00000000, 00000000) return ",
             "lpForwardTags->lImageWidth = 5 (0x00000005)",
             "lpAddonParam->lFont = 3 (0x00000003)",
             "lpAddonParam->stAddString = No. 0001\r\n",
             "lpAddonParam->lPaperBitMapOffsetY = -2 (0xfffffffe)",
             "m_qExtra.m_maxBytes: m_dwCount=0, m_dwMaxCount=4096",
             "pM->m_qExtra.PutBuffer(new SDKMsgWindowStartC(bStarted = TRUE))",
             "PutBuffer done",
             "Unknown.PutBuffer(new SDKMsgScanDoneC)",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("lpForwardTags->lTextEnhancedContrast"), std::string::npos);
}

// A dialog's own text and its children's go through the driver's translations; a text without
// one stays as it was, an empty one stays empty.
TEST_F(Services, ADialogIsLocalisedWithItsDirectChildren) {
    HWND dialog = ::CreateWindowExA(0, "STATIC", "Scan", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    const auto child = [dialog](const char* text) {
        return ::CreateWindowExA(0, "STATIC", text, WS_CHILD, 0, 0, 10, 10, dialog, nullptr,
                                 nullptr, nullptr);
    };
    HWND close = child("Close"), other = child("Other"), empty = child("");
    const std::string file =
        testsupport::TemporaryPath(sdk::SDKDriverBaseC::GetModuleBaseName() + ".loc");
    testsupport::WriteFileBytes(file, "Scan\tAbtasten\r\nClose\tZu\r\n");
    ASSERT_GE(QdLoadTranslations(file.c_str()), 0);
    model::LocaliseDialog(dialog, driver);
    const auto text = [](HWND window) {
        char buffer[64] = {};
        ::GetWindowTextA(window, buffer, sizeof buffer);
        return std::string(buffer);
    };
    const std::string shown[] = {text(dialog), text(close), text(other), text(empty)};
    // The translations go back before anything is checked, so that no later test sees them.
    testsupport::WriteFileBytes(file, "");
    QdLoadTranslations(file.c_str());
    ::DestroyWindow(dialog);
    EXPECT_EQ(shown[0], "Abtasten");
    EXPECT_EQ(shown[1], "Zu");
    EXPECT_EQ(shown[2], "Other");
    EXPECT_EQ(shown[3], "");
}

TEST(TextHelpers, NamesCompareWithoutCase) {
    EXPECT_EQ(model::MbsICmp("drvrtest.exe", "DRVRTEST.EXE"), 0);
    EXPECT_NE(model::MbsICmp("drvrtest.exe", "drvrtest.ex"), 0);
}

}  // namespace
