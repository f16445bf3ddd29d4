#include <gtest/gtest.h>

#include "TagRig.h"
#include "sdk/Isis.h"

using namespace tagtest;

TEST(GammaCurves, StartAsTheIdentityAndAreGeneratedFromTheirFactorInCustomMode) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(t.m_GammaRedBack.GetLength(), 256);
    for (std::int32_t i : {0, 1, 128, 255}) EXPECT_EQ(t.m_GammaGrayFront.GetLong(i), i);
    EXPECT_EQ(t.m_GammaModeGrayFront.GetLong(0), -1);  // gamma is off

    t.m_Gamma.SetLong(0, 1);
    EXPECT_EQ(t.m_GammaModeGrayFront.GetLong(0), 1);
    t.m_GammaFactorGrayFront.SetRational(0, sdk::SDKRatC(22, 10));
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(128), 186);  // 256 x 0.5 ^ (1 / 2.2)
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(0), 0);
    EXPECT_EQ(t.m_GammaGrayBack.GetLong(128), 128);  // another channel keeps factor 1

    // Drawn points are kept while the curve is generated, and used once it is drawn.
    t.m_GammaGrayFront.SetLong(128, 300);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(128), 186);
    t.m_GammaModeGrayFront.SetLong(0, 0);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(128), 255);
}

TEST(GammaCurves, KeepTheirLengthAndIgnorePointsOutside) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    // A host may ask for another length, by message or through a settings file.
    rig.host.Send(sdk::PIX_DRV_SET_LENGTH, 1387, 16);
    EXPECT_EQ(t.m_GammaGrayFront.GetLength(), 256);
    t.m_GammaGrayFront.SetLength(300);
    EXPECT_EQ(t.m_GammaGrayFront.GetLength(), 256);
    t.m_GammaGrayFront.StoreValueText("9 8 7", 3);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(2), 7);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(3), 3);
    t.m_GammaGrayFront.SetLong(256, 1);  // outside: ignored, no error
    t.m_GammaGrayFront.SetLong(-1, 1);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(255), 255);
}

TEST(GammaCurves, ADefaultIsTheIdentityAndEndsTheChosenPreference) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_GammaGrayFront.SetLong(7, 40);
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    t.m_GammaGrayFront.SetDefault();
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(7), 7);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
}

TEST(GammaFactors, AreHeldBetweenTwoTenthsAndFive) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    struct Case {
        sdk::SDKRatC set, stored;
    };
    const Case cases[] = {{{1, 10}, {2, 10}}, {{10}, {5}}, {{9, 4}, {9, 4}}};
    for (const Case& c : cases) {
        t.m_GammaFactorRedFront.SetRational(0, c.set);
        EXPECT_EQ(t.m_GammaFactorRedFront.GetRational(0), c.stored);
    }
}

TEST(Gamma, TellsThePanelOfBrightnessAndContrast) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    auto& notices = rig.Driver().m_panelNotices;
    notices.clear();
    t.m_Gamma.SetLong(0, 1);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].first, 1282);
    EXPECT_EQ(notices[1].first, 1281);
    EXPECT_EQ(t.m_Gamma.GetChoiceString(1, 0), "Custom");
}
