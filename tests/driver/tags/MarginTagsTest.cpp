#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(Margin, TheViewTurnsTheMarginOnAndOffAndTheImageSizeAddsItOnce) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_XResolution.SetRational(0, 300);
    t.m_MarginLengthEx.SetLong(0, -10);
    EXPECT_EQ(t.m_Margin.GetLong(0), 1);
    EXPECT_EQ(t.m_Marginmm.GetLong(0), -10);
    EXPECT_EQ(t.m_MarginLengthEx.GetLong(0), -10);
    // -10 mm at 300 dpi is -118.1 pixels, cut toward zero.
    EXPECT_EQ(t.m_ImageWidthPlusMargin.GetLong(0), t.m_ImageWidth.GetLong(0) - 118);

    t.m_MarginLengthEx.SetLong(0, 0);
    EXPECT_EQ(t.m_Margin.GetLong(0), 0);
    EXPECT_EQ(t.m_MarginLengthEx.GetLong(0), 0);
    t.m_Margin.SetLong(0, 1);
    EXPECT_EQ(t.m_Marginmm.GetLong(0), -10);  // the amount stayed as it was
}

TEST(Margin, IsTakenAwayByDeskewAndByTheHostProgram) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_MarginLengthEx.SetLong(0, 5);
    ASSERT_EQ(t.m_Marginmm.GetLong(0), 5);
    t.m_VlmDeskew.SetLong(0, 1);
    if (t.m_VlmDeskew.GetLong(0) == 1) {
        EXPECT_FALSE(t.m_Margin.IsEnabled());
        EXPECT_EQ(t.m_Margin.GetLong(0), 0);
        EXPECT_EQ(t.m_Marginmm.GetLong(0), 0);
        EXPECT_EQ(t.m_ImageWidthPlusMargin.GetLong(0), t.m_ImageWidth.GetLong(0));
        t.m_VlmDeskew.SetLong(0, 0);
    }
    rig.Driver().m_members.m_AppInfo.record.ImageSizeMode = 2;
    EXPECT_FALSE(t.m_Margin.IsEnabled());
    rig.Driver().m_members.m_AppInfo.record.ImageSizeMode = 0;
    EXPECT_TRUE(t.m_Margin.IsEnabled());
}

TEST(Margin, ItemTextsFollowTheUnit) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_XResolution.SetRational(0, 300);
    t.m_Margin.SetLong(0, 1);
    const struct {
        std::int32_t units;
        std::int32_t millimetres;
        const char* text;
    } cases[] = {{0, 10, "118 "},
                 {1, 10, "0.39\""},
                 {2, -5, "-0.5cm"},
                 {3, 10, "0.39\""}};  // Units reads 3 as its default, inches
    for (const auto& c : cases) {
        t.m_Units.SDKTagLongC::SetLong(0, c.units);
        EXPECT_EQ(tags::MillimetreText(t.m_Marginmm, rig.Driver(), c.millimetres), c.text)
            << c.units;
    }
    // The value text is the item text of the current value.
    t.m_Units.SDKTagLongC::SetLong(0, 2);
    t.m_Marginmm.SetLong(0, 5);
    EXPECT_EQ(t.m_Marginmm.GetValueString(0, 0), "0.5cm");
}

TEST(CustomPageSize, TheSizeIsHeldWithinTheDialogsLimits) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    // Before the dialog sets them both limits are 0: a rational set stores 0, a long set the
    // whole number.
    t.m_CustomPageWidthInch.SetRational(0, sdk::SDKRatC(5));
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(0));
    t.m_CustomPageWidthInch.SetLong(0, 7);
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(7));

    t.m_CustomPageWidthInch.SetLimits(sdk::SDKRatC(2), sdk::SDKRatC(17, 2));
    const struct { sdk::SDKRatC in, out; } cases[] = {{{5}, {5}}, {{9}, {17, 2}}, {{1}, {2}}};
    for (const auto& c : cases) {
        t.m_CustomPageWidthInch.SetRational(0, c.in);
        EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), c.out) << c.in.Numerator();
    }
    // In pixels a typed number is taken at the resolution.
    t.m_XResolution.SetRational(0, 200);
    t.m_Units.SDKTagLongC::SetLong(0, 0);
    t.m_CustomPageWidthInch.SetValueStringAt(0, "1000", 0);
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(5));
    EXPECT_EQ(t.m_CustomPageWidthInch.GetValueString(0, 0), "1000");
}

TEST(CustomPageSize, OnlyTheUsersOwnSizeCanBeDeleted) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    tags::PageSizeC& size = t.m_PageSize;
    ASSERT_EQ(size.ResetPageSizes(), 0);
    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    const std::int32_t packed = sdk::PackInches(sdk::SDKRatC(4));
    ASSERT_EQ(size.WritePageSize("My card", "", packed, packed, custom, -1), 0);
    const struct {
        const char* size;
        bool deletable;
    } cases[] = {{"My card", true}, {"Scanner's Maximum", false}, {"Letter - 8.5 x 11 in", false}};
    for (const auto& c : cases) {
        size.SetAscii(c.size);
        EXPECT_EQ(t.m_DeletePageSizeEnabled.IsEnabled(), c.deletable) << c.size;
    }
    size.SetAscii("My card");
    t.m_TagAutoSize.SetLong(0, 1);
    EXPECT_FALSE(t.m_DeletePageSizeEnabled.IsEnabled());
    t.m_TagAutoSize.SetLong(0, 0);
    EXPECT_TRUE(t.m_AddPageSizeEnabled.IsEnabled());
    ASSERT_EQ(size.DeletePageSize("My card"), 0);
}
