#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TagRig.h"
#include "sdk/Errors.h"
#include "sdk/TagRef.h"

using namespace tagtest;
using tags::Panel;

namespace {

/// The value stored for a window, unchecked by the choice.
std::int32_t StoredAt(sdk::SDKTagBaseC& tag, std::int32_t window) {
    std::string text;
    sdk::SDKTagRefC(tag, 0, {window}).ForEachCombination([&] { text = tag.StoredValueText(); });
    return std::atoi(text.c_str());
}

}  // namespace

TEST(TagTable, RegistersEveryTagInListOrderUnderItsName) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    auto entries = rig.Driver().Tags();
    ASSERT_EQ(entries.size(), tags::kTagCount);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_STREQ(entries[i].tag->GetName(), tags::kTagRows[i].name) << i;
    }
    EXPECT_EQ(entries.front().tag, &rig.Tags().m_Configurations);
    EXPECT_EQ(entries.back().tag, &rig.Tags().m_ExtendedTag);
    EXPECT_EQ(&rig.Driver().GetTagByName("VlmScanOrientation"), &rig.Tags().m_VlmScanOrientation);
}

TEST(TagTable, AnswersTheIdentityOfItsRow) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    struct Case {
        sdk::SDKTagBaseC& tag;
        std::uint16_t id;
        bool saved, sticky;
        std::int32_t twain;
    };
    const Case cases[] = {
        {t.m_ScanType, 1300, true, true, 0},
        {t.m_PageSize, 1294, true, false, 0},
        {t.m_FeedOrientation, 0, false, true, 0},  // saved only with an identifier
        {t.m_Window, 1690, false, true, 0x8034},
        {t.m_NopageTimeout, 5361, true, true, 0x18019},
        {t.m_FeederAlignment, 2143, false, true, 0x50102D},
        {t.m_TwainBrightness, 2173, false, true, 0x801123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.GetName());
        EXPECT_EQ(c.tag.GetTagID(), c.id);
        EXPECT_EQ(c.tag.IsSaved(), c.saved);
        EXPECT_EQ(c.tag.IsSticky(), c.sticky);
        EXPECT_EQ(c.tag.GetTwainInfo(), c.twain);
    }
    EXPECT_TRUE(t.m_SubWindowCount.IsWindowIndexed());
    EXPECT_TRUE(t.m_XResolution.IsWindowIndexed());  // this model has two windows a side
    EXPECT_FALSE(t.m_XPosition.IsWindowIndexed());
}

TEST(WindowFanOut, ASetAtWindowZeroReachesEveryWindowOfBothSides) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    sdk::SDKTagBaseC& tag = t.m_DropOut;  // window-routed and indexed by Window
    ASSERT_EQ(t.m_Window.GetLong(0), 0);
    tag.SetLong(0, 3);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    for (std::int32_t w : {-2, -1, 1, 2}) EXPECT_EQ(StoredAt(tag, w), 3) << w;

    t.m_Window.SetLong(0, 1);
    tag.SetLong(0, 2);
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(StoredAt(tag, 1), 2);
    EXPECT_EQ(StoredAt(tag, 2), 3);
    EXPECT_EQ(tag.GetLong(0), 2);  // at 0 a read shows window 1
}

TEST(WindowFanOut, AFailedSetLeavesWindowAtZero) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    // The tag holds one value a window: element 5 is outside it.
    std::int32_t code = 0;
    try {
        t.m_DropOut.SetLong(5, 1);
    } catch (int c) {
        code = c;
    }
    EXPECT_EQ(code, sdk::PIX_ERR_PARAM);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    t.m_DropOut.SetLong(0, 2);  // later sets still reach every window
    EXPECT_EQ(StoredAt(t.m_DropOut, -2), 2);
}

TEST(WindowFanOut, ADirectSetAtWindowZeroReachesTheFirstWindowOfEachSide) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    sdk::SDKTagBaseC& tag = t.m_SubWindowCount;
    tag.SetLong(0, 7);
    EXPECT_EQ(StoredAt(tag, 1), 7);
    EXPECT_EQ(StoredAt(tag, -1), 7);
    EXPECT_NE(StoredAt(tag, 2), 7);
    EXPECT_NE(StoredAt(tag, -2), 7);
}

TEST(PanelRule, OffersAnItemOnlyInTheStatesItsRulePermits) {
    struct Case {
        Panel rule;
        std::optional<std::uint32_t> state;
        bool enabled, expected;
    };
    const Case cases[] = {
        {Panel::A, std::nullopt, true, true},
        {Panel::A, std::nullopt, false, false},
        {Panel::A, 1, true, true},
        {Panel::A, 2, true, false},
        {Panel::A, 4, true, false},
        {Panel::A, 8, true, false},
        {Panel::A, 0x13, true, true},
        {Panel::B, 4, true, true},
        {Panel::B, 4, false, false},
        {Panel::B, 0x22, true, false},
        {Panel::B, 8, true, false},
        {Panel::B, 0, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tags::PanelAllows(c.rule, c.enabled, c.state), c.expected)
            << static_cast<int>(c.rule) << " " << c.state.value_or(99);
    }
    Rig rig;
    rig.Driver().m_panelState = 2;
    EXPECT_FALSE(rig.Tags().m_TagBlankSkip.IsAvailableOnPanel());
    rig.Driver().m_panelState = 4;
    EXPECT_TRUE(rig.Tags().m_TagBlankSkip.IsAvailableOnPanel());
    EXPECT_FALSE(rig.Tags().m_DocumentPlace.IsAvailableOnPanel());
}

TEST(AvailabilityGate, AnUnavailableTagShowsItsDisabledValueExceptToWorkOnAllTags) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    sdk::SDKTagBaseC& level = t.m_BrightnessManual;  // unavailable under a custom gamma
    level.SetLong(0, 200);
    t.m_Gamma.SetLong(0, 1);
    ASSERT_FALSE(level.IsEnabled());
    EXPECT_EQ(level.GetLong(0), 128);  // this model's default level
    EXPECT_EQ(Items(level), List{128});
    level.SetLong(0, 50);  // dropped
    {
        // As a settings file or a default sees it: the stored value, the whole choice, and a set
        // that is kept.
        sdk::SDKTagModelC::AllTagsScope bulk(rig.Driver());
        EXPECT_EQ(level.GetLong(0), 200);
        EXPECT_EQ(level.GetChoice()->GetFlags(), sdk::kChoiceRange);
        level.SetLong(0, 60);
    }
    EXPECT_EQ(level.GetLong(0), 128);
    t.m_Gamma.SetLong(0, 0);
    EXPECT_EQ(level.GetLong(0), 60);
}

TEST(TagReads, AStoredValueOutsideTheChoiceReadsCorrectedAndAnotherTypesSetChangesNothing) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    // A curve's points range over 0 .. 255; the length offers the one value 256.
    t.m_GammaGrayFront.StoreValueText("300 -4", 2);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(0), 255);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(1), 0);
    t.m_GammaGrayLength.StoreValueText("7", 1);
    EXPECT_EQ(t.m_GammaGrayLength.GetLong(0), 256);

    t.m_Gamma.SetLong(0, 1);
    t.m_Gamma.SetAscii("0");
    EXPECT_EQ(t.m_Gamma.GetLong(0), 1);
    // A rational tag takes a whole number as that number over 1, under its own bounds.
    t.m_GammaFactorGrayFront.SetLong(0, 3);
    EXPECT_EQ(t.m_GammaFactorGrayFront.GetRational(0), sdk::SDKRatC(3));
    t.m_GammaFactorGrayFront.SetLong(0, 9);
    EXPECT_EQ(t.m_GammaFactorGrayFront.GetRational(0), sdk::SDKRatC(5));
}
