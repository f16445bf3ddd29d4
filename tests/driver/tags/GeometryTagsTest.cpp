#include <gtest/gtest.h>

#include "TagRig.h"
#include "tags/GeometryTags.h"

using namespace tagtest;

namespace {

sdk::SDKRatC RationalAt(sdk::SDKTagBaseC& tag, std::int32_t window, sdk::SDKTagBaseC& windowTag) {
    windowTag.SetLong(0, window);
    const sdk::SDKRatC value = tag.GetRational(0);
    windowTag.SetLong(0, 0);
    return value;
}

std::size_t NoticesOf(const TagTestDriverC& driver, std::uint16_t id) {
    std::size_t n = 0;
    for (const auto& notice : driver.m_panelNotices) n += notice.first == id;
    return n;
}

}  // namespace

TEST(Resolution, ASetAtWindowZeroReachesBothResolutionsOfEveryWindowAndMarksLowResolution) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_XResolution.SetRational(0, 400);
    EXPECT_FALSE(d.m_members.m_bLowResolution);
    d.m_panelNotices.clear();
    t.m_XResolution.SetRational(0, 300);
    for (std::int32_t w : {-2, -1, 1, 2}) {
        SCOPED_TRACE(w);
        EXPECT_EQ(RationalAt(t.m_XResolution, w, t.m_Window), sdk::SDKRatC(300));
        EXPECT_EQ(RationalAt(t.m_YResolution, w, t.m_Window), sdk::SDKRatC(300));
    }
    EXPECT_TRUE(d.m_members.m_bLowResolution);
    EXPECT_GE(NoticesOf(d, 282), 1u);
    // The same value again tells nobody, but the below-400 flag is worked out again from it.
    d.m_panelNotices.clear();
    d.m_members.m_bLowResolution = false;
    t.m_XResolution.SetRational(0, 300);
    EXPECT_EQ(NoticesOf(d, 282), 0u);
    EXPECT_TRUE(d.m_members.m_bLowResolution);
    EXPECT_EQ(t.m_XResolution.GetChoiceString(0, 0).find(" dpi") != std::string::npos, true);
}

TEST(Resolution, ASetOfEitherResolutionTellsThePanelUnderTheHorizontalIdentifier) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    // A model table whose vertical resolutions are their own, so that YResolution is set alone.
    for (int type : {0, 1, 2}) d.m_Caps.m_Resolutions[3 + type] = d.m_Caps.m_Resolutions[type];
    t.m_XResolution.SetRational(0, 200);
    d.m_panelNotices.clear();
    t.m_YResolution.SetRational(0, 400);
    EXPECT_EQ(t.m_YResolution.GetRational(0), sdk::SDKRatC(400));
    EXPECT_GE(NoticesOf(d, 282), 1u);
    EXPECT_EQ(NoticesOf(d, 283), 0u);
    // The flag follows the resolution set last, also when that set changes nothing.
    EXPECT_FALSE(d.m_members.m_bLowResolution);
    t.m_XResolution.SetRational(0, 200);
    EXPECT_TRUE(d.m_members.m_bLowResolution);
}

TEST(Resolution, ADisablingBitGreysItOnlyInAnOpenDialog) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_XResolution.SetRational(0, 200);
    t.m_DisableTags.SetLong(0, 0x2);
    EXPECT_TRUE(t.m_XResolution.IsEnabled());
    d.m_Dialog.m_bDialogOpen = true;
    EXPECT_FALSE(t.m_XResolution.IsEnabled());
    t.m_XResolution.SetRational(0, 300);
    EXPECT_EQ(t.m_XResolution.GetRational(0), sdk::SDKRatC(200));
    EXPECT_EQ(t.m_XResolution.GetChoice()->GetCount(), 1);
    d.m_Dialog.m_bDialogOpen = false;
}

TEST(Resolution, AChangeMovesThePageLimitsInInches) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_members.m_MaxXResolution = 600;
    d.m_members.m_MaxYResolution = 600;
    t.m_XResolution.SetRational(0, 200);
    t.m_XResolution.SetRational(0, 300);
    const sdk::SDKPageGeometry& g = d.m_Caps.m_Geometry;
    EXPECT_EQ(g.m_MinWidth, sdk::SDKRatC(g.m_lMinWidthPixels, 300));
    EXPECT_EQ(g.m_MinLength, sdk::SDKRatC(g.m_lMinLengthPixels, 300));
}

TEST(ScanArea, ValuesFitSixteenBitParts) {
    struct Case {
        sdk::SDKRatC in, out;
    };
    const Case cases[] = {
        {{1234567, 100000}, {9645, 781}},
        {{100000, 3}, {25000, 1}},
        {{0, 7}, {0, 1}},
        {{17, 2}, {17, 2}},
    };
    for (const Case& c : cases) {
        const sdk::SDKRatC got = tags::FitSixteenBits(c.in);
        EXPECT_EQ(got.Numerator(), c.out.Numerator()) << c.in.Numerator();
        EXPECT_EQ(got.Denominator(), c.out.Denominator()) << c.in.Numerator();
    }
}

TEST(ScanArea, OneAreaHoldsForEveryWindowAndShowsPixelsWhileUnitsIsZero) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_XResolution.SetRational(0, 300);
    t.m_Units.SetLong(0, 0);
    t.m_Window.SetLong(0, 1);
    t.m_XPositionInch.SetRational(0, sdk::SDKRatC(1, 2));
    t.m_Window.SetLong(0, -1);
    EXPECT_EQ(t.m_XPositionInch.GetRational(0), sdk::SDKRatC(1, 2));
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(t.m_XPositionInch.GetValueString(0, 0), "150");
    EXPECT_EQ(t.m_XPosition.GetPixels(0), 150);
    t.m_XPosition.SetPixels(0, 600);
    EXPECT_EQ(t.m_XPositionInch.GetRational(0), sdk::SDKRatC(2));
    // SnapCoords means nothing in pixels.
    t.m_SnapCoords.SetLong(0, 1);
    EXPECT_EQ(t.m_SnapCoords.GetLong(0), 0);
}

TEST(ScanArea, AutomaticSizeTakesTheAreaOverAndThePixelTagsOfferWhatThereIs) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_XResolution.SetRational(0, 300);
    t.m_ImageWidthInch.SetRational(0, 4);
    t.m_TagAutoSize.SetLong(0, 1);
    ASSERT_EQ(t.m_TagAutoSize.GetLong(0), 1);
    EXPECT_FALSE(t.m_ImageWidthInch.IsEnabled());
    EXPECT_EQ(t.m_ImageWidthInch.GetValueString(0, 0), "Auto");
    EXPECT_NE(t.m_XPositionInch.GetValueString(0, 0), "Auto");
    sdk::SDKChoicePtrC x = t.m_XPosition.GetChoice();
    EXPECT_EQ(x->GetCount(), 1);
    EXPECT_EQ(x->GetLong(0), 0);
    sdk::SDKChoicePtrC width = t.m_ImageWidth.GetChoice();
    EXPECT_EQ(width->GetCount(), 1);
    // The width that the greyed inch tag reads, in pixels.
    EXPECT_EQ(width->GetLong(0), (t.m_ImageWidthInch.GetRational(0) * 300).ToLong());
    // While the scan copy is in force the area is the scan's.
    rig.Driver().SetScanCopyActive(true);
    EXPECT_TRUE(t.m_ImageWidthInch.IsEnabled());
    rig.Driver().SetScanCopyActive(false);
}

TEST(PageSize, ASizeSetsTheAreaAndAChangeClearsThePreference) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    const char* letter = "Letter - 8.5 x 11 in";
    ASSERT_GE(t.m_PageSize.FindPageSize(letter), 0);
    t.m_PageSize.SetAscii("Scanner's Maximum");
    t.m_Window.SetLong(0, 1);
    t.m_ImageWidthInch.SetRational(0, 2);
    t.m_Window.SetLong(0, 0);
    rig.Driver().m_panelNotices.clear();
    t.m_PageSize.SetAscii(letter);
    EXPECT_EQ(t.m_PageSize.GetAscii(), letter);
    for (std::int32_t w : {-2, 1, 2}) {
        SCOPED_TRACE(w);
        EXPECT_EQ(RationalAt(t.m_ImageWidthInch, w, t.m_Window), sdk::SDKRatC(17, 2));
        EXPECT_EQ(RationalAt(t.m_ImageLengthInch, w, t.m_Window), sdk::SDKRatC(11));
    }
    EXPECT_EQ(t.m_TagRotationPage.GetLong(0), 0);
    EXPECT_EQ(t.m_PageSize.GetCurrentIndex(), t.m_PageSize.FindPageSize(letter));
    EXPECT_EQ(t.m_PageSize.FindPageSize("letter - 8.5 x 11 in"), -1);
}

TEST(ScanArea, AHostSeesTheAreaInPixelsAtTheResolutionOfTheMoment) {
    constexpr std::uint16_t kWidth = 256, kLength = 257, kX = 286, kY = 287, kXDpi = 282,
                            kYDpi = 283, kPage = 1294, kUseOldAffects = 5374;
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    host::IsisHost& h = rig.host;
    ASSERT_EQ(h.SetText(kPage, "Letter - 8.5 x 11 in"), 0);
    // A host that keeps its window when it changes the resolution.
    ASSERT_EQ(h.SetLong(kUseOldAffects, 0), 0);
    ASSERT_EQ(h.SetRational(kXDpi, 300, 1), 0);
    ASSERT_EQ(h.SetRational(kYDpi, 300, 1), 0);
    // A window of 5 x 6 inches, half an inch from the left and a quarter from the top.
    ASSERT_EQ(h.SetLong(kWidth, 1500), 0);
    ASSERT_EQ(h.SetLong(kLength, 1800), 0);
    ASSERT_EQ(h.SetLong(kX, 150), 0);
    ASSERT_EQ(h.SetLong(kY, 75), 0);
    EXPECT_EQ(rig.Tags().m_XPositionInch.GetRational(0), sdk::SDKRatC(1, 2));
    EXPECT_EQ(rig.Tags().m_ImageLengthInch.GetRational(0), sdk::SDKRatC(6));
    // The area is held in inches, so it keeps its place on the paper at every resolution.
    const struct {
        std::int32_t dpi, x, y, width, length;
    } cases[] = {{300, 150, 75, 1500, 1800},
                 {200, 100, 50, 1000, 1200},
                 {100, 50, 25, 500, 600},
                 {600, 300, 150, 3000, 3600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(h.SetRational(kXDpi, c.dpi, 1), 0);
        ASSERT_EQ(h.SetRational(kYDpi, c.dpi, 1), 0);
        std::int32_t x = 0, y = 0, width = 0, length = 0;
        ASSERT_EQ(h.GetLong(kX, x), 0);
        ASSERT_EQ(h.GetLong(kY, y), 0);
        ASSERT_EQ(h.GetLong(kWidth, width), 0);
        ASSERT_EQ(h.GetLong(kLength, length), 0);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(length, c.length);
    }
    // A width in pixels is kept in inches at the resolution of its set.
    ASSERT_EQ(h.SetLong(kWidth, 4115), 0);
    EXPECT_EQ(rig.Tags().m_ImageWidthInch.GetRational(0), sdk::SDKRatC(823, 120));
    // The old way, the default: a resolution set gives the whole page back.
    ASSERT_EQ(h.SetLong(kUseOldAffects, 1), 0);
    ASSERT_EQ(h.SetRational(kXDpi, 200, 1), 0);
    std::int32_t x = -1, width = 0;
    ASSERT_EQ(h.GetLong(kX, x), 0);
    ASSERT_EQ(h.GetLong(kWidth, width), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(width, 1700);
}
