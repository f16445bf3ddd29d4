#include <gtest/gtest.h>

#include "TagRig.h"
#include "isis/Qd1.h"
#include "tags/TagText.h"

using namespace tagtest;

TEST(GammaViews, AddressTheChannelThatGammaColorSelects) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    sdk::SDKChoicePtrC codes = t.m_GammaColor.GetChoice();
    ASSERT_GE(codes->GetCount(), 1);
    t.m_Gamma.SetLong(0, 0);
    EXPECT_EQ(t.m_GammaMode.GetLong(0), -1);
    EXPECT_EQ(t.m_GammaFactor.GetRational(0), sdk::SDKRatC(1));
    EXPECT_EQ(t.m_GammaFactorLong.GetLong(0), 10);
    EXPECT_EQ(t.m_GammaOpenDialogEnabled.GetLong(0), 0);

    t.m_Gamma.SetLong(0, 1);
    t.m_GammaColor.SetLong(0, 1);
    ASSERT_EQ(t.m_GammaColor.GetLong(0), 1);
    t.m_GammaMode.SetLong(0, 1);
    t.m_GammaFactor.SetRational(0, sdk::SDKRatC(22, 10));
    EXPECT_EQ(t.m_GammaFactorGrayFront.GetRational(0), sdk::SDKRatC(11, 5));
    EXPECT_EQ(t.m_GammaFactorLong.GetLong(0), 22);
    // Whatever the factor, the default offered is the plain curve's.
    EXPECT_EQ(t.m_GammaFactor.GetChoice()->GetRationalDefault(0), sdk::SDKRatC(1));
    const std::pair<std::int32_t, std::int32_t> points[] = {{0, 0},     {1, 20},    {64, 136},
                                                            {128, 186}, {192, 224}, {255, 255}};
    for (const auto& [in, out] : points) EXPECT_EQ(t.m_GammaGrayFront.GetLong(in), out) << in;
    EXPECT_FALSE(t.m_GammaOpenDialogEnabled.IsEnabled());

    t.m_GammaFactorLong.SetLong(0, 1);
    EXPECT_EQ(t.m_GammaFactorGrayFront.GetRational(0), sdk::SDKRatC(1, 5));
    EXPECT_EQ(t.m_GammaFactorLong.GetLong(0), 2);
    EXPECT_EQ(t.m_GammaFactor.SetFactorFromPoint(128, 186), sdk::SDKRatC(11, 5));
    EXPECT_EQ(t.m_GammaFactor.SetFactorFromPoint(0, 186), sdk::SDKRatC(11, 5));

    t.m_GammaMode.SetLong(0, 0);
    EXPECT_EQ(t.m_GammaModeGrayFront.GetLong(0), 0);
    EXPECT_TRUE(t.m_GammaOpenDialogEnabled.IsEnabled());
    EXPECT_FALSE(t.m_GammaFactor.IsEnabled());
    EXPECT_EQ(t.m_GammaFactorLong.GetLong(0), 10);
}

TEST(GammaViews, WithGammaOffTheViewsDropTheirSetsWhileCurvesAndFactorsTakeThem) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    const List codes = Items(t.m_GammaColor);
    ASSERT_GE(codes.size(), 2u);
    t.m_GammaColor.SetLong(0, codes[1]);
    t.m_Gamma.SetLong(0, 0);
    EXPECT_EQ(t.m_GammaColor.GetLong(0), codes[1]);  // the value last set
    t.m_GammaColor.SetLong(0, codes[0]);
    t.m_GammaMode.SetLong(0, 0);
    t.m_GammaModeGrayFront.SetLong(0, 0);
    t.m_GammaFactorLong.SetLong(0, 30);
    t.m_GammaOpenDialogEnabled.SetLong(0, 1);
    EXPECT_EQ(t.m_GammaColor.GetLong(0), codes[1]);
    t.m_GammaFactorGrayFront.SetRational(0, sdk::SDKRatC(3));
    t.m_GammaGrayFront.SetLong(5, 300);
    t.m_GammaGrayFront.SetLong(6, -5);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(5), 255);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(6), 0);

    t.m_Gamma.SetLong(0, 1);
    EXPECT_EQ(t.m_GammaColor.GetLong(0), codes[1]);
    EXPECT_EQ(t.m_GammaModeGrayFront.GetLong(0), 1);
    EXPECT_EQ(t.m_GammaFactorGrayFront.GetRational(0), sdk::SDKRatC(3));
    EXPECT_EQ(t.m_GammaOpenDialogEnabled.GetLong(0), 0);
    // Setting gamma to the value it has tells neither the preference nor the panel.
    auto& notices = rig.Driver().m_panelNotices;
    notices.clear();
    t.m_Gamma.SetLong(0, 1);
    EXPECT_TRUE(notices.empty());
}

TEST(GammaViews, TheFactorTextIsReadInTheUsersDecimalsAndHeldToItsBounds) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    t.m_GammaColor.SetLong(0, 1);
    t.m_GammaMode.SetLong(0, 1);
    struct Case {
        const char* text;
        sdk::SDKRatC factor;
    };
    const Case cases[] = {
        {"1.26", {13, 10}}, {"abc", {13, 10}}, {"99999999999", {5}}, {"0.01", {1, 5}}};
    for (const Case& c : cases) {
        t.m_GammaFactor.SetValueStringAt(0, tags::DotToLocaleDecimal(c.text).c_str(), 0);
        EXPECT_EQ(t.m_GammaFactor.GetRational(0), c.factor) << c.text;
    }
    EXPECT_EQ(t.m_GammaFactor.GetValueString(0, 0), tags::DotToLocaleDecimal("0.2"));
    EXPECT_EQ(t.m_GammaFactorLong.GetChoiceString(0, 0), tags::DotToLocaleDecimal("0.2"));
}

// The decimal character is the run time's language's, whatever the user's own locale says.
TEST(GammaViews, TheFactorTextUsesTheDecimalCharacterOfTheRunTimesLanguage) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    t.m_GammaColor.SetLong(0, 1);
    t.m_GammaMode.SetLong(0, 1);
    const std::int32_t kept = QdGetLanguage();
    QdSetLanguage(0x0407);  // German: a decimal comma
    t.m_GammaFactor.SetValueStringAt(0, "1,26", 0);
    const sdk::SDKRatC factor = t.m_GammaFactor.GetRational(0);
    const std::string text = t.m_GammaFactor.GetValueString(0, 0);
    const std::string twoPoints = tags::DotToLocaleDecimal("1.5.2");
    const std::string twoCommas = tags::LocaleDecimalToDot("1,5,2");
    QdSetLanguage(kept);
    EXPECT_EQ(factor, (sdk::SDKRatC{13, 10}));
    EXPECT_EQ(text, "1,3");
    EXPECT_EQ(twoPoints, "1,5.2") << "only the first point changes";
    EXPECT_EQ(twoCommas, "1.5,2");
}

TEST(GammaViews, ChannelTextsNameSideAndColour) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    sdk::SDKChoicePtrC codes = t.m_GammaColor.GetChoice();
    std::vector<std::int32_t> values;
    for (std::int32_t i = 0; i < codes->GetCount(); ++i) values.push_back(codes->GetLong(i));
    if (values == std::vector<std::int32_t>{1, 2, 3, 4, 129, 130, 131, 132}) {
        EXPECT_EQ(t.m_GammaColor.GetChoiceString(0, 0), "Front - Gray");
        EXPECT_EQ(t.m_GammaColor.GetChoiceString(7, 0), "Back - Blue");
    } else {
        EXPECT_FALSE(values.empty());
    }
}
