// Re-sampling against a driver whose device commands are recorded: which page is read again,
// what RESCAN and DISCARD send and leave, the notice dispatch, the scan conditions of a pass, and
// the page limits that driver start keeps.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../scan/FlowDriver.h"
#include "model/SDKDriverC.h"
#include "tags/ModelTags.h"

namespace {

constexpr std::uint32_t kScan = 0x1, kParameterSet = 0x20, kReSamplingScan = 0x100,
                        kReSamplingParameterSet = 0x200, kMultiScanDone = 0x1000,
                        kBlankSkipDone = 0x2000;

class RecordingDriver : public testing_flow::FlowDriver {
public:
    std::vector<std::string> log;
    bool canSkip = true;

    void ExecWrite(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t) override {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %u", command.GetBuffer()[0],
                      static_cast<unsigned>(data.GetBuffer()[0]));
        log.push_back(text);
    }
    std::int32_t CheckUnitReady() override {
        log.push_back("CheckUnitReady");
        return 0;
    }
    void ModeSelect() override { log.push_back("ModeSelect"); }
    void SetWindow(const model::ScanWindowParams& p) override {
        log.push_back("SetWindow " + std::to_string(p.side) + " " + std::to_string(p.xResolution) +
                      " " + std::to_string(p.threshold));
    }
    void DefineScanMode(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t) override {
        log.push_back("DefineScanMode");
    }
    std::int32_t PageProcessingSet(bool, bool) override {
        log.push_back("Scan");
        return 0;
    }
    void ScanReadPanel() override { log.push_back("ReadPanel"); }
    bool CanSkipReSampling() override { return canSkip; }
    // The prescan is offered only where a scan panel has a window.
    HWND ScanPanelWindow() override { return ::GetDesktopWindow(); }
    std::int32_t GetTagValue(const char* name) override { return GetTagByName(name).GetLong(0); }
    tags::DriverTags& T() { return *m_pTags; }
    void SetOn() { pM->m_ReSamplingSwitch.decided = pM->m_ReSamplingSwitch.on = true; }
};

void Set(sdk::SDKTagBaseC& tag, std::int32_t value) { tag.UserSetLong(0, value); }

int Thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST(DecideReSampling, TheRulesThatSwitchAPageOnOrLeaveItOff) {
    struct Case {
        const char* name;
        std::function<void(RecordingDriver&)> setUp;
        bool on;
    };
    const Case cases[] = {
        {"nothing asks for it", [](RecordingDriver&) {}, false},
        {"text direction", [](RecordingDriver& d) { Set(d.T().m_RecognizeDirection, 1); }, true},
        {"prescan",
         [](RecordingDriver& d) {
             Set(d.T().m_PrescanMode, 1);
             Set(d.T().m_TagPreScan, 1);
         },
         true},
        {"automatic size the model cannot do without",
         [](RecordingDriver& d) {
             Set(d.T().m_TagAutoSize, 1);
             d.canSkip = false;
         },
         true},
        {"automatic size the model can do without",
         [](RecordingDriver& d) { Set(d.T().m_TagAutoSize, 1); }, false},
        {"automatic size by option with one side's size known",
         [](RecordingDriver& d) {
             d.pM->m_bAutoSizeOptionAvailable = true;
             Set(d.T().m_TagAutoSize, 1);
             Set(d.T().m_TagAutoSizeOption, 1);
             d.canSkip = false;
             d.pM->m_SideScanArea[1].bSizeNotice = true;
         },
         false},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        c.setUp(driver);
        EXPECT_EQ(driver.DecideReSampling(nullptr), c.on) << c.name;
        EXPECT_TRUE(driver.pM->m_ReSamplingSwitch.decided) << c.name;
    }
}

TEST(DecideReSampling, AskedAgainWithAListItKeepsTheDecision) {
    RecordingDriver driver;
    vlm::filter::CFilterParams list;
    ASSERT_FALSE(driver.DecideReSampling(&list));
    Set(driver.T().m_RecognizeDirection, 1);
    EXPECT_FALSE(driver.DecideReSampling(&list));
    EXPECT_TRUE(driver.DecideReSampling(nullptr));  // without a list it decides again
}

TEST(DecideReSampling, AFilterSetBeyondTheSidesReadNeedsAnImageOfItsOwn) {
    constexpr std::int32_t kBarcode = 1691, kAutoSize = 1403, kDeleteHole = 1891;
    struct Case {
        const char* name;
        std::vector<std::int32_t> keys;  // one set each
        bool duplex, on;
    };
    const Case cases[] = {
        {"no set", {}, false, false},
        {"a barcode set on a simplex page", {kBarcode}, false, true},
        {"the automatic size set does not count", {kAutoSize}, false, false},
        {"hole removal without blank skip counts", {kDeleteHole}, false, true},
        {"a duplex page reads two sides and has two windows", {kBarcode}, true, true},
        {"a duplex page without a set", {}, true, false},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        driver.pM->m_bDuplexPage = c.duplex;
        vlm::filter::CFilterParams list;
        vlm::DefaultParamBlock blocks[4] = {};
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            blocks[i].words[0] = static_cast<std::int32_t>(i) + 1;  // sets of their own
            list.AddKey(&blocks[i], c.keys[i]);
        }
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.keys.size())) << c.name;
        EXPECT_EQ(driver.DecideReSampling(&list), c.on) << c.name;
    }
}

TEST(ReSamplingCommands, NothingIsSentForAPageThatIsNotReSampled) {
    RecordingDriver driver;
    std::int32_t side = 0;
    EXPECT_EQ(driver.ReScanSCSI_Scan(true, &side), 0);
    EXPECT_EQ(driver.ReSamplingEnd(true), 0);
    EXPECT_TRUE(driver.log.empty());
    EXPECT_EQ(side, 0);
}

TEST(ReSamplingCommands, RescanCountsTheSideAndDiscardClearsExactlyItsFlags) {
    RecordingDriver driver;
    driver.SetOn();
    std::int32_t& side = driver.pM->m_ReSamplingSwitch.side;
    driver.ReScanSCSI_Scan(false, &side);
    driver.ReScanSCSI_Scan(false, &side);
    EXPECT_EQ(driver.log, (std::vector<std::string>{"C3 1", "C3 1"}));
    EXPECT_EQ(side, 2);
    EXPECT_EQ(driver.pM->m_lReSamplingCounterBack, 2);
    EXPECT_EQ(driver.pM->m_lReSamplingCounterFront, 0);
    EXPECT_TRUE(driver.ScannerState(kReSamplingScan));

    driver.AllReset(
        kScan | kParameterSet | kReSamplingParameterSet | kMultiScanDone | kBlankSkipDone, 0);
    const std::int32_t scanned = driver.T().m_TagScannedPageCount.GetLong(0);
    driver.log.clear();
    driver.ReSamplingEnd(false);
    EXPECT_EQ(driver.log, (std::vector<std::string>{"C4 1"}));
    EXPECT_EQ(side, 0);
    EXPECT_EQ(driver.pM->m_lReSamplingCounterBack, 0);
    for (std::uint32_t cleared :
         {kReSamplingScan, kReSamplingParameterSet, kMultiScanDone, kBlankSkipDone})
        EXPECT_FALSE(driver.ScannerState(cleared)) << cleared;
    EXPECT_TRUE(driver.ScannerState(kScan));
    EXPECT_TRUE(driver.ScannerState(kParameterSet));
    EXPECT_EQ(driver.T().m_TagScannedPageCount.GetLong(0), scanned + 1);
}

TEST(ReScanDispatch, HandlesItsFourCodesOnlyForAReSampledPage) {
    RecordingDriver driver;
    for (int code : {200, 400, 600, 800, 100})
        EXPECT_FALSE(driver.ReScanDispatch(nullptr, code, 0));
    driver.SetOn();
    for (int code : {200, 400, 600, 800}) EXPECT_TRUE(driver.ReScanDispatch(nullptr, code, 0));
    EXPECT_FALSE(driver.ReScanDispatch(nullptr, 100, 0));
    EXPECT_TRUE(driver.log.empty());  // with no detector asked for, no notice reads a page
}

TEST(ReScanConditionSetup, TheFirstPassSetsTheWindowsAndScansALaterOneRescans) {
    RecordingDriver driver;
    driver.SetOn();
    model::ImageRequirement requirement;  // every field -1: 1 bit, 1 sample, 100 dpi
    driver.ReScanConditionSetup(&requirement, 0, nullptr, -1, false);
    EXPECT_EQ(driver.log,
              (std::vector<std::string>{"ReadPanel", "CheckUnitReady", "ModeSelect",
                                        "DefineScanMode", "SetWindow 0 100 0", "Scan"}));
    EXPECT_TRUE(driver.ScannerState(kScan));
    driver.log.clear();
    driver.ReScanConditionSetup(&requirement, 0, nullptr, -1, false);
    EXPECT_EQ(driver.log,
              (std::vector<std::string>{"DefineScanMode", "SetWindow 0 100 0", "C3 0"}));
    EXPECT_TRUE(driver.ScannerState(kReSamplingParameterSet));
    EXPECT_EQ(driver.pM->m_lReSamplingCounterFront, 1);
}

TEST(ReScanConditionSetup, APageScannedOnceGetsNoSecondPassAndACancelEndsIt) {
    RecordingDriver driver;
    driver.pM->m_ReSamplingSwitch.decided = true;
    driver.AllReset(kScan | kParameterSet, 0);
    driver.ReScanConditionSetup(nullptr, 0, nullptr, -1, false);
    EXPECT_TRUE(driver.log.empty());
    driver.SetOn();
    driver.m_bCancel = true;
    EXPECT_EQ(Thrown([&] { driver.ReScanConditionSetup(nullptr, 0, nullptr, -1, false); }), -4526);
    EXPECT_TRUE(driver.log.empty());
}

TEST(ReScanConditionSetup, TheSpreadSizePassReadsLighter) {
    RecordingDriver driver;
    driver.SetOn();
    driver.AllReset(kScan | kParameterSet, 0);
    Set(driver.T().m_BrightnessManual, 100);
    driver.ReScanConditionSetup(nullptr, 0, nullptr, 9, true);
    EXPECT_EQ(driver.log, (std::vector<std::string>{"DefineScanMode", "SetWindow 0 0 176"}));
    driver.log.clear();
    Set(driver.T().m_BrightnessManual, 240);
    driver.ReScanConditionSetup(nullptr, 0, nullptr, 9, true);
    EXPECT_EQ(driver.log.back(), "SetWindow 0 0 255");  // never above the maximum
}

TEST(BlankSkipArea, TheMarginWidensTheAreaWithinTheImage) {
    using Area = model::SDKDriverC::DetectedPixels;
    const Area inside = model::SDKDriverC::WidenDetectedArea({10, 50, 300, 400}, 24, 850, 1100);
    EXPECT_EQ(inside.x, 0);
    EXPECT_EQ(inside.width, 300 + 48 - 14);
    EXPECT_EQ(inside.y, 26);
    EXPECT_EQ(inside.length, 448);
    const Area edge = model::SDKDriverC::WidenDetectedArea({700, 900, 140, 190}, 24, 850, 1100);
    EXPECT_EQ(edge.x + edge.width, 850);
    EXPECT_EQ(edge.y + edge.length, 1100);
}

TEST(PageLimits, DivisorsAndMultiples) {
    EXPECT_EQ(model::SDKDriverC::GreatestCommonDivisor(-12, 18), 6);
    EXPECT_EQ(model::SDKDriverC::LeastCommonMultiple(4, 6), 12);
    EXPECT_EQ(model::SDKDriverC::LeastCommonMultiple(0, 6), 0);
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new RecordingDriver; }
