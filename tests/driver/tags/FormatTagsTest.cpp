#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

namespace {

std::size_t NoticesOf(const TagTestDriverC& driver, std::uint16_t id) {
    std::size_t n = 0;
    for (const auto& notice : driver.m_panelNotices) n += notice.first == id;
    return n;
}

}  // namespace

TEST(Mode, NamesTheModelsModesAndSetsItsComponents) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    const std::vector<std::int32_t> modes = Items(t.m_Mode);
    const std::pair<std::int32_t, const char*> texts[] = {{257, "Black and White"},
                                                          {260, "16-level Gray"},
                                                          {264, "256-level Gray"},
                                                          {776, "24-bit Color"}};
    for (const auto& [mode, text] : texts) {
        const auto at = std::find(modes.begin(), modes.end(), mode);
        ASSERT_NE(at, modes.end()) << mode;
        EXPECT_EQ(t.m_Mode.GetChoiceString(static_cast<std::int32_t>(at - modes.begin()), 0), text);
    }

    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 776);
    EXPECT_EQ(t.m_SamplesPerPixel.GetLong(0), 3);
    EXPECT_EQ(t.m_BitsPerSample.GetLong(0), 8);
    EXPECT_EQ(t.m_PhotoMetric.GetLong(0), 2);
    EXPECT_EQ(t.m_Mode.GetLong(0), 776);
    t.m_Mode.SetLong(0, 257);
    EXPECT_EQ(t.m_PhotoMetric.GetLong(0), 0);
    t.m_Window.SetLong(0, 0);
}

TEST(Mode, FurtherWindowsOfASideThatDetectsThePageTypeAreBitonal) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 257);
    sdk::SDKChoicePtrC dithers = t.m_Dither.GetChoice();
    ASSERT_GE(dithers->GetCount(), 2);
    const std::string second = dithers->GetAscii(1);
    t.m_Dither.SetAscii(second.c_str());
    rig.ScanInColour();
    t.m_DetectPageType.SetLong(0, 1);
    ASSERT_NE(t.m_DetectPageType.GetLong(0), 0);
    for (std::int32_t w : {2, -2}) {
        t.m_Window.SetLong(0, w);
        if (t.m_Window.GetLong(0) != w) continue;  // the model has no such window
        EXPECT_EQ(Items(t.m_SamplesPerPixel), std::vector<std::int32_t>{1}) << w;
        EXPECT_EQ(Items(t.m_BitsPerSample), std::vector<std::int32_t>{1}) << w;
        // The window reads bitonal, though it still holds colour: its dither applies, the
        // planes of colour do not.
        EXPECT_TRUE(t.m_Dither.IsEnabled()) << w;
        EXPECT_EQ(t.m_Dither.GetAscii(), second) << w;
        EXPECT_EQ(t.m_PlanarConfiguration.GetLong(0), 1) << w;
    }
    t.m_Window.SetLong(0, 1);
    EXPECT_GT(Items(t.m_SamplesPerPixel).size(), 1u);

    // A first window that scans bitonal detects no page type (DetectPageType reads 0 there),
    // so the further windows of its side are free again; the other side's are not.
    t.m_Mode.SetLong(0, 257);
    ASSERT_EQ(t.m_DetectPageType.GetLong(0), 0);
    t.m_Window.SetLong(0, 2);
    ASSERT_EQ(t.m_Window.GetLong(0), 2);
    EXPECT_GT(Items(t.m_SamplesPerPixel).size(), 1u);
    EXPECT_NE(Items(t.m_BitsPerSample), std::vector<std::int32_t>{1});
    t.m_Window.SetLong(0, -2);
    EXPECT_EQ(Items(t.m_SamplesPerPixel), std::vector<std::int32_t>{1});
    t.m_Window.SetLong(0, 0);
}

TEST(Mode, AChangeOfTheFormatRefreshesThePanelOnce) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 257);
    const std::string current = t.m_Dither.GetAscii();
    d.m_panelNotices.clear();
    t.m_Dither.SetAscii(current.c_str());
    t.m_SamplesPerPixel.SetLong(0, 1);
    EXPECT_TRUE(d.m_panelNotices.empty());
    sdk::SDKChoicePtrC dithers = t.m_Dither.GetChoice();
    ASSERT_GE(dithers->GetCount(), 2);
    EXPECT_FALSE(tags::HasChoiceValue2(t.m_Dither));
    t.m_Dither.SetAscii(dithers->GetAscii(1).c_str());
    EXPECT_TRUE(tags::HasChoiceValue2(t.m_Dither));
    EXPECT_EQ(NoticesOf(d, 1282), 1u);
    EXPECT_EQ(NoticesOf(d, 1281), 1u);
    t.m_Window.SetLong(0, 0);
}

TEST(ModeLimit, KeepsItsValueThroughADefaultWhileAMainDialogIsOpen) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ModeLimit.SetLong(0, 0x80);
    rig.Driver().m_openDialogKinds = {30};
    t.m_ModeLimit.SetDefault();
    EXPECT_EQ(t.m_ModeLimit.GetLong(0), 0x80);
    rig.Driver().m_openDialogKinds.clear();
    t.m_ModeLimit.SetDefault();
    EXPECT_EQ(t.m_ModeLimit.GetLong(0), 0);
}

TEST(Compression, OffersTheCodesOfTheModelTableAndTheScanReadsOneForAnyOther) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    struct Case {
        std::int32_t mask, restriction, spread;
        std::vector<std::int32_t> codes;
    };
    const Case cases[] = {
        {0x4F, 0, 0, {1, 3, 4, 6}},
        {0x41, 1, 0, {1}},
        {0x41, 2, 0, {1, 6}},  // the test driver is not the model driver
        {0x30, 0, 0, {5, 34661}},
    };
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 257);
    t.m_Window.SetLong(0, 0);
    for (const Case& c : cases) {
        d.m_modelValues[1004] = c.mask;
        d.m_members.m_AppInfo.record.lJpegRestriction = c.restriction;
        EXPECT_EQ(Items(t.m_Compression), c.codes) << c.mask << " " << c.restriction;
    }
    d.m_modelValues[1004] = 0x41;
    d.m_members.m_AppInfo.record.lJpegRestriction = 0;
    t.m_Compression.SetLong(0, 6);
    EXPECT_EQ(t.m_Compression.DriverGetLong(0), 6);
    d.m_modelValues[1004] = 0x01;
    EXPECT_EQ(t.m_Compression.DriverGetLong(0), 1);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
}

TEST(FormatTags, DependentTagsReadTheirFixedValuesWhileTheyDoNotApply) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_KFactor.SetLong(0, 9);
    EXPECT_EQ(t.m_KFactor.GetLong(0), 4);
    // A host's Group 3 code that the model does not offer reads 1, and KFactor stays out of use.
    for (std::int32_t key : {1004, 1104, 1204}) rig.Driver().m_modelValues[key] = 0x01;
    t.m_Compression.SetLong(0, 3);
    ASSERT_EQ(t.m_Compression.GetLong(0), 1);
    EXPECT_FALSE(t.m_KFactor.IsEnabled());
    t.m_KFactor.SetLong(0, 9);
    EXPECT_EQ(t.m_KFactor.GetLong(0), 4);
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 264);
    EXPECT_EQ(t.m_PlanarConfiguration.GetLong(0), 1);
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(t.m_ColorReductMethod.GetLong(0), 0);
}
