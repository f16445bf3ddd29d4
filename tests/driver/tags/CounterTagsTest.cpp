#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

namespace {

int g_yieldCalls = 0;

std::int32_t __stdcall AskToStop() { return ++g_yieldCalls; }

}  // namespace

TEST(Counters, TheTotalCounterMakesARoundTripToTheDeviceAndAFailedReadSendsNothing) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_serviceData = {1, 5000, 77, 88, 0, 0};
    EXPECT_EQ(t.m_ScannerTotalCounter.GetLong(0), 5000);
    t.m_ScannerTotalCounter.WriteCounterToDevice(123);
    EXPECT_EQ(d.m_serviceData.paperSupply, 123);
    EXPECT_EQ(d.m_serviceData.frontLightOnTime, 77);  // the lamp times go back unchanged

    // A failed write answers the device's own code; -4431 only when it gave none.
    const auto writeError = [&] {
        try {
            t.m_ScannerTotalCounter.WriteCounterToDevice(9);
        } catch (int code) {
            return code;
        }
        return 0;
    };
    d.m_bServiceReadWorks = false;
    EXPECT_EQ(t.m_ScannerTotalCounter.GetLong(0), 0);
    d.m_serviceWrites = 0;
    EXPECT_EQ(writeError(), -4431);
    d.m_lServiceError = -4426;
    EXPECT_EQ(writeError(), -4426);
    EXPECT_EQ(d.m_serviceWrites, 0);
    d.m_bServiceReadWorks = true;
    d.m_bServiceWriteWorks = false;
    d.m_lServiceError = -4429;
    EXPECT_EQ(writeError(), -4429);

    // The panel counter is not offered by this model.
    EXPECT_FALSE(t.m_ScannerPanelCounter.IsEnabled());
    EXPECT_EQ(t.m_ScannerPanelCounter.GetLong(0), 0);
    EXPECT_EQ(t.m_ScannerTotalCounter.GetChoice()->GetLong(0xFFFE), 2147483647);
}

TEST(JpegQuality, TheTwainViewNamesLevelsAndStoresNothingOfItsOwn) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    const struct {
        std::int32_t set, factor;
    } cases[] = {{-3, 10}, {-2, 75}, {-1, 90}, {5, 5}, {100, 100}};
    for (const auto& c : cases) {
        t.m_TwainJpegQuality.SetLong(0, c.set);
        EXPECT_EQ(t.m_JpegCompressionFactor.GetLong(0), c.factor) << c.set;
        EXPECT_EQ(t.m_TwainJpegQuality.GetLong(0), c.factor) << c.set;
    }
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    t.m_TransferHighJpegQuality.SetLong(0, t.m_TransferHighJpegQuality.GetLong(0));
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    t.m_TransferHighJpegQuality.SetLong(0, 40);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
}

TEST(TwainBrightness, IsTheBlackAndWhiteThresholdThroughBrightnessManual) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 257);  // black and white
    if (!t.m_TwainBrightness.IsEnabled()) GTEST_SKIP() << "brightness is not offered";
    t.m_TwainBrightness.SetRational(0, 100);
    EXPECT_EQ(t.m_BrightnessManual.GetLong(0), 100);
    EXPECT_EQ(t.m_TwainBrightness.GetRational(0), sdk::SDKRatC(100));
    t.m_TwainBrightness.SetRational(0, 0);
    EXPECT_EQ(t.m_BrightnessManual.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainBrightness.GetRational(0), sdk::SDKRatC(0));
    t.m_BrightnessManual.SetLongAll(50);
    EXPECT_EQ(t.m_TwainBrightness.GetRational(0), sdk::SDKRatC(50));
    rig.ScanInColour();
    EXPECT_FALSE(t.m_TwainBrightness.IsEnabled());
    EXPECT_EQ(t.m_TwainBrightness.GetRational(0), sdk::SDKRatC(128));
}

// A host's threshold with a fraction sets the level of its whole part, and reads back as that
// level: a read rounds to the whole step, so keeping the fraction would show a level the scan does
// not use (127.5 would read 128 over a level of 127).
TEST(TwainBrightness, AThresholdWithAFractionReadsBackAsTheLevelInUse) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 257);
    if (!t.m_TwainBrightness.IsEnabled()) GTEST_SKIP() << "brightness is not offered";
    struct Case {
        std::int32_t numerator, denominator, level;
    };
    for (const Case& c : {Case{255, 2, 127}, Case{403, 4, 100}, Case{1, 2, 1}}) {
        SCOPED_TRACE(c.numerator * 100 + c.denominator);
        ASSERT_EQ(rig.host.SetRational(2173, c.numerator, c.denominator), 0);
        EXPECT_EQ(t.m_BrightnessManual.GetLong(0), c.level);
        std::int32_t numerator = 0, denominator = 0;
        ASSERT_EQ(rig.host.GetRational(2173, numerator, denominator), 0);
        EXPECT_EQ(sdk::SDKRatC(numerator, denominator), sdk::SDKRatC(c.level));
    }
}

TEST(TwainBatchsepDlg, ARecordOfTheWrongSizeOpensNoDialog) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    static tags::TwainBatchsepDlgC::Request request{20, 0, 0, 0};
    const auto address = reinterpret_cast<std::uintptr_t>(&request);
    if (address > 0xFFFFFFFFu) GTEST_SKIP() << "the record lies above 4 GiB";
    t.m_TwainBatchsepDlg.SetLong(0, static_cast<std::int32_t>(address));
    EXPECT_EQ(t.m_TwainBatchsepDlg.CurrentRequest(), nullptr);
    EXPECT_EQ(t.m_TwainBatchsepDlg.GetLong(0), 0);
    t.m_TwainBatchsepDlg.SetLong(0, 16);  // no readable record at all
    EXPECT_EQ(t.m_TwainBatchsepDlg.GetLong(0), 0);
}

TEST(TwainSide, MultistreamIsNotOfferedAndTheYieldProcedureCanStopAWait) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(t.m_TwainMultistream.GetLong(0), 0);
    EXPECT_FALSE(t.m_TwainYieldProc.YieldSaysStop());
    const auto address = reinterpret_cast<std::uintptr_t>(&AskToStop);
    if (address > 0xFFFFFFFFu) GTEST_SKIP() << "the procedure lies above 4 GiB";
    t.m_TwainYieldProc.SetLong(0, static_cast<std::int32_t>(address));
    EXPECT_TRUE(t.m_TwainYieldProc.YieldSaysStop());
    EXPECT_EQ(g_yieldCalls, 1);
}
