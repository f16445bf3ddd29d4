#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverRig.h"
#include "sdk/AreaTags.h"
#include "sdk/Settings.h"

using namespace sdktest;
using sdk::SDKRatC;

namespace {

using Items = std::vector<std::int32_t>;

Items LongChoice(sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    Items items;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetLong(i));
    return items;
}

struct Range {
    SDKRatC minimum, maximum, step, def;
};

Range RangeOf(sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    EXPECT_EQ(choice->GetFlags(), sdk::kChoiceRange) << tag.GetName();
    return {choice->GetRational(sdk::kItemFirst), choice->GetRational(sdk::kItemLast),
            choice->GetRational(sdk::kItemStep), choice->GetRationalDefault(0)};
}

sdk::SDKTagBaseC& Tag(Rig& rig, const char* name) { return rig.Driver().GetTagByName(name); }

/// The test driver with data rotation, on Letter paper.
void LetterWithRotation(Rig& rig, bool rotation) {
    rig.Driver().m_Caps.m_bDataRotation = rotation;
    Tag(rig, "PageSize").SetAscii("Letter - 8.5 x 11 in");
}

}  // namespace

TEST(ModelSetup, PageListStepsAndFeederFromTheTable) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    const sdk::SDKCapabilities& caps = driver.m_Caps;
    // The test driver's duplex feeder offers automatic and duplex scanning.
    EXPECT_EQ(caps.m_ScanTypes, (Items{0, 4}));
    EXPECT_EQ(caps.m_dwDerivedFeeder, 0x210003u);
    EXPECT_EQ(caps.m_Geometry.m_PageSizes.back().text.ToString(), std::string("Scanner's Maximum"));
    EXPECT_EQ(caps.m_Geometry.m_PageSizes[1].value, 0x20011);  // Letter: 17/2 by 11/1
    EXPECT_EQ(caps.m_Geometry.m_PageSizes[1].extra, 0x1000B);
    EXPECT_EQ(sdk::UnpackInches(caps.m_Geometry.m_PageSizes[2].value), SDKRatC(1050, 127));

    // A table that gives only the basics: the toolkit's defaults.
    sdk::SDKModelEntry bare[] = {{sdk::kModelStart, 150}, {11001, 0}, {0, 0}};
    driver.m_pModelTable = bare;
    driver.SetupFromModelTable();
    EXPECT_EQ(caps.m_ScanTypes, (Items{0}));
    EXPECT_EQ(caps.m_dwDerivedFeeder, 0x210003u);
    EXPECT_EQ(caps.m_dwMaxQueueBytes, 2147483647u);
    ASSERT_EQ(caps.m_Geometry.m_PageSizes.size(), 2u);
    EXPECT_EQ(caps.m_Geometry.m_PageSizes[0].text.ToString(), std::string("Letter - 8.5 x 11 in"));
    EXPECT_EQ(caps.m_Geometry.m_DefaultPageSize.text.ToString(),
              std::string("Letter - 8.5 x 11 in"));
    EXPECT_TRUE(caps.m_bDataRotation);
    EXPECT_EQ(caps.m_lDeviceWindowRule, 0);  // rotation rule 1 forces it off
}

TEST(Geometry, StorageBitsAndByteSteps) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& bits = *driver.m_Std.pBitsPerSample;
    const struct {
        std::int32_t bits, storage, byteStepPixels;
    } cases[] = {{1, 1, 8}, {2, 2, 4}, {3, 4, 2}, {4, 4, 2}, {6, 8, 1}, {8, 8, 1}, {12, 16, 1}};
    driver.m_Caps.m_Geometry.m_lPositionStep[0] = -1;  // one byte
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        bits.SetLong(0, c.bits);
        EXPECT_EQ(driver.GetStorageBits(), c.storage);
        EXPECT_EQ(driver.GetPositionStep(0), c.byteStepPixels);
    }
}

TEST(Geometry, PixelWindowAlignsThePositionAndGivesTheCutToTheSize) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    LetterWithRotation(rig, false);
    driver.m_Caps.m_Geometry.m_lPositionStep[0] = 8;
    Tag(rig, "XResolution").SetRational(0, SDKRatC(200));
    Tag(rig, "XPositionInch").SetRational(0, SDKRatC(1, 3));
    Tag(rig, "ImageWidthInch").SetRational(0, SDKRatC(1));
    EXPECT_EQ(driver.GetPixelWindow(sdk::kAxisX, false), 64);  // 66 aligned down
    EXPECT_EQ(driver.GetPixelWindow(sdk::kAxisX, true), 202);  // 200 and the 2 cut off
    // A size past the page's end stops at the extent.
    Tag(rig, "ImageWidthInch").SetRational(0, SDKRatC(20));
    EXPECT_EQ(driver.GetPixelWindow(sdk::kAxisX, true), 1700 - 64);
}

TEST(Geometry, DeviceWindowMirrorsWhenTheDataIsTurnedHalfWay) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    LetterWithRotation(rig, true);
    Tag(rig, "ScanOrientation").SetLong(0, 1);
    Tag(rig, "DataOrientation").SetLong(0, 3);
    driver.WindowTag()->SetLong(0, 1);  // the device value of window 0 would be window 1's
    const struct {
        const char* position;
        const char* size;
        std::uint16_t pixelId;
        std::int32_t extent;
    } axes[] = {{"YPositionInch", "ImageLengthInch", 287, 3300},
                {"XPositionInch", "ImageWidthInch", 286, 2550}};
    for (const auto& a : axes) {
        SCOPED_TRACE(a.position);
        Tag(rig, a.position).SetRational(0, SDKRatC(1));
        Tag(rig, a.size).SetRational(0, SDKRatC(2));
        EXPECT_EQ(driver.GetTagByID(a.pixelId).GetLong(0), 300);
        EXPECT_EQ(driver.GetTagByID(a.pixelId).DriverGetLong(0), a.extent - 300 - 600);
    }
}

TEST(Geometry, PageSizeWithinTheScannersWidthAllowsFivePercent) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& page = Tag(rig, "PageSize");
    page.SetAscii("Custom");
    const struct {
        SDKRatC width;
        bool fits;
    } cases[] = {{SDKRatC(357, 40), true}, {SDKRatC(9), false}, {SDKRatC(4), true}};
    for (const auto& c : cases) {
        Tag(rig, "CustomPageSizeWidthInch").SetRational(0, c.width);  // beyond its own range
        EXPECT_EQ(driver.IsPageSizeWithinMax(), c.fits) << c.width.ToDouble();
        EXPECT_EQ(LongChoice(Tag(rig, "ScanOrientation")), c.fits ? (Items{1, 2}) : (Items{1}));
    }
    EXPECT_TRUE(static_cast<sdk::SDKTagPageSizeC&>(page).IsCustom());
}

// orientations

TEST(Orientation, ChoicesFollowRotationAndThePageSizeTest) {
    const struct {
        bool rotation;
        const char* page;
        Items scan, data, pageView, feed, total;
    } cases[] = {
        // Without rotation the feeds are those of the scan choice, though the tag is disabled.
        {false, "Letter - 8.5 x 11 in", {1, 2}, {1}, {1, 2}, {1, 4}, {1, 5}},
        {true,
         "Letter - 8.5 x 11 in",
         {1, 2, 3, 4},
         {1, 2},
         {1, 2},
         {1, 2, 4, 3},
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        Rig rig;
        LetterWithRotation(rig, c.rotation);
        Tag(rig, "PageSize").SetAscii(c.page);
        EXPECT_EQ(LongChoice(Tag(rig, "ScanOrientation")), c.scan);
        EXPECT_EQ(LongChoice(Tag(rig, "DataOrientation")), c.data);
        EXPECT_EQ(LongChoice(Tag(rig, "PageOrientation")), c.pageView);
        EXPECT_EQ(LongChoice(Tag(rig, "FeedOrientation")), c.feed);
        EXPECT_EQ(LongChoice(Tag(rig, "TotalOrientation")), c.total);
        EXPECT_EQ(Tag(rig, "FeedOrientation").IsEnabled(), c.rotation);
    }
}

TEST(Orientation, TooWideAPageOffersOnlyPortraitWithoutRotation) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    LetterWithRotation(rig, false);
    Tag(rig, "PageSize").SetAscii("Custom");
    Tag(rig, "CustomPageSizeWidthInch").SetRational(0, SDKRatC(12));
    for (const char* name : {"ScanOrientation", "DataOrientation", "PageOrientation",
                             "TotalOrientation", "FeedOrientation"}) {
        EXPECT_EQ(LongChoice(Tag(rig, name)), (Items{1})) << name;
    }
    EXPECT_FALSE(Tag(rig, "FeedOrientation").IsEnabled());
    EXPECT_EQ(Tag(rig, "FeedOrientation").GetLongCheck(0, false), 1);
    // With rotation the narrow choices: upright scans, and the feeds they reach.
    driver.m_Caps.m_bDataRotation = true;
    EXPECT_EQ(LongChoice(Tag(rig, "ScanOrientation")), (Items{1, 3}));
    EXPECT_EQ(LongChoice(Tag(rig, "FeedOrientation")), (Items{1, 3}));
    EXPECT_EQ(LongChoice(Tag(rig, "TotalOrientation")), (Items{1, 3, 6, 8}));
}

TEST(Orientation, TheViewsReadAndWriteScanAndData) {
    Rig rig;
    LetterWithRotation(rig, true);
    sdk::SDKTagBaseC& scan = Tag(rig, "ScanOrientation");
    sdk::SDKTagBaseC& data = Tag(rig, "DataOrientation");
    sdk::SDKTagBaseC& feed = Tag(rig, "FeedOrientation");
    sdk::SDKTagBaseC& total = Tag(rig, "TotalOrientation");
    data.SetLong(0, 2);
    scan.SetLong(0, 1);
    EXPECT_EQ(feed.GetLong(0), 2);
    EXPECT_EQ(feed.GetChoiceString(1, 0), "Left edge first");
    data.SetLong(0, 1);
    feed.SetLong(0, 3);
    EXPECT_EQ(scan.GetLong(0), 3);
    total.SetLong(0, 6);
    EXPECT_EQ(Tag(rig, "PageOrientation").GetLong(0), 2);
    EXPECT_EQ(feed.GetLong(0), 2);
    EXPECT_EQ(total.GetLong(0), 6);
    Tag(rig, "PageOrientation").SetLong(0, 2);
    EXPECT_EQ(scan.GetLong(0), 2);
    EXPECT_EQ(feed.GetLong(0), 1);
    EXPECT_EQ(Tag(rig, "PageOrientation").GetChoiceString(1, 0), "Landscape");
    EXPECT_EQ(scan.GetChoiceString(3, 0), "270-Degrees");

    // 2-bit gray cannot be turned.
    rig.Driver().m_Std.pBitsPerSample->SetLong(0, 2);
    EXPECT_EQ(LongChoice(data), (Items{scan.GetLong(0)}));
    EXPECT_EQ(LongChoice(feed), (Items{1}));
}

TEST(Orientation, WithoutRotationDataFollowsScanAndEverySetResetsTheArea) {
    Rig rig;
    LetterWithRotation(rig, false);
    sdk::SDKTagBaseC& scan = Tag(rig, "ScanOrientation");
    sdk::SDKTagBaseC& data = Tag(rig, "DataOrientation");
    sdk::SDKTagBaseC& width = Tag(rig, "ImageWidthInch");
    data.SetLong(0, 2);
    EXPECT_EQ(scan.GetLong(0), 2);
    EXPECT_EQ(data.GetLong(0), 2);
    EXPECT_EQ(Tag(rig, "FeedOrientation").GetLong(0), 1);
    for (sdk::SDKTagBaseC* tag : {&scan, &data}) {
        width.SetRational(0, SDKRatC(1));
        tag->SetLong(0, 2);  // the same value: still a reset
        // Landscape letter, cut to the scanner's width.
        EXPECT_EQ(width.GetRational(0), SDKRatC(17, 2)) << tag->GetName();
    }
}

// paper

TEST(PageSize, DimensionsTurnWithTheOrientationAndCustomFollowsItsTags) {
    Rig rig;
    LetterWithRotation(rig, true);
    auto& page = static_cast<sdk::SDKTagPageSizeC&>(Tag(rig, "PageSize"));
    Tag(rig, "DataOrientation").SetLong(0, 2);
    SDKRatC width, length;
    page.GetPageDimensions(&width, &length, true);
    EXPECT_EQ(width, SDKRatC(11));
    EXPECT_EQ(length, SDKRatC(17, 2));
    page.GetPageDimensions(&width, nullptr, false);  // ScanOrientation is Portrait
    EXPECT_EQ(width, SDKRatC(17, 2));
    page.SetAscii("No such paper");
    page.GetPageDimensions(&width, &length, false);
    EXPECT_EQ(width, SDKRatC(0));
    EXPECT_EQ(length, SDKRatC(0));

    // "Custom" takes the size of the custom size tags at every look at the list.
    page.SetAscii("Custom");
    Tag(rig, "CustomPageSizeWidthInch").SetRational(0, SDKRatC(17, 2));
    Tag(rig, "CustomPageSizeLengthInch").SetRational(0, SDKRatC(14));
    page.GetPageDimensions(&width, &length, false);
    EXPECT_EQ(width, SDKRatC(17, 2));
    EXPECT_EQ(length, SDKRatC(14));
    const auto& custom = rig.Driver().m_Caps.m_Geometry.m_PageSizes[3];
    ASSERT_EQ(custom.text.ToString(), std::string("Custom"));
    EXPECT_EQ(custom.value, 0x20011);  // 17 over 2
    EXPECT_EQ(custom.extra, 0x1000E);  // 14 over 1
}

TEST(CustomPageSize, RangeTextsAndParsingFollowUnitsAndTheScanner) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& width = Tag(rig, "CustomPageSizeWidthInch");
    sdk::SDKTagBaseC& length = Tag(rig, "CustomPageSizeLengthInch");
    EXPECT_EQ(width.GetTagID(), 5844);
    EXPECT_EQ(length.GetTagID(), 5845);
    // The test driver's scanner: no minimum, 8.5 by 14 inches at most. Off the inch steps the
    // last item is the last step below that.
    const struct {
        std::int32_t units;
        SDKRatC minWidth;  // the scanner's
        Range width, length;
    } cases[] = {
        {1,
         SDKRatC(0),
         {SDKRatC(1), SDKRatC(17, 2), SDKRatC(1, 16), SDKRatC(17, 2)},
         {SDKRatC(1), SDKRatC(14), SDKRatC(1, 16), SDKRatC(14)}},
        {0,
         SDKRatC(1, 2),
         {SDKRatC(1), SDKRatC(17, 2), SDKRatC(1, 16), SDKRatC(17, 2)},
         {SDKRatC(1), SDKRatC(14), SDKRatC(1, 16), SDKRatC(14)}},
        {2,
         SDKRatC(0),
         {SDKRatC(300, 254), SDKRatC(2150, 254), SDKRatC(10, 254), SDKRatC(17, 2)},
         {SDKRatC(300, 254), SDKRatC(3550, 254), SDKRatC(10, 254), SDKRatC(14)}},
        {3,
         SDKRatC(2),
         {SDKRatC(2), SDKRatC(2158, 254), SDKRatC(10, 254), SDKRatC(17, 2)},
         {SDKRatC(300, 254), SDKRatC(3550, 254), SDKRatC(10, 254), SDKRatC(14)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        Tag(rig, "Units").SetLong(0, c.units);
        driver.m_Caps.m_Geometry.m_MinWidth = c.minWidth;
        for (auto [tag, range] : {std::pair{&width, c.width}, std::pair{&length, c.length}}) {
            const Range r = RangeOf(*tag);
            EXPECT_EQ(r.minimum, range.minimum) << tag->GetName();
            EXPECT_EQ(r.maximum, range.maximum) << tag->GetName();
            EXPECT_EQ(r.step, range.step) << tag->GetName();
            EXPECT_EQ(r.def, range.def) << tag->GetName();
        }
    }

    // Texts in the unit of Units, inches for pixels; typed text at the XResolution value.
    driver.m_Caps.m_Geometry.m_MinWidth = SDKRatC(3, 2);
    const struct {
        std::int32_t units;
        const char* value;
        const char* first;  // the first item: the scanner's minimum
        const char* typed;
        SDKRatC parsed;
    } texts[] = {{1, "8 1/2\"", "1 1/2\"", "4 1/4", SDKRatC(17, 4)},
                 {0, "8 1/2\"", "1 1/2\"", "1200pi", SDKRatC(4)},
                 {2, "21.59cm", "3.81cm", "2.54", SDKRatC(1)},
                 {3, "612pt", "108pt", "144", SDKRatC(2)}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.units);
        Tag(rig, "Units").SetLong(0, t.units);
        width.SetRational(0, SDKRatC(17, 2));
        EXPECT_EQ(width.GetValueString(0, 0), t.value);
        EXPECT_EQ(width.GetChoiceString(sdk::kItemFirst, 0), t.first);
        width.SetValueString(t.typed, 0);
        EXPECT_EQ(width.GetRational(0), t.parsed);
    }
    Tag(rig, "XResolution").SetRational(0, SDKRatC(600));
    width.SetValueString("1200pi", 0);
    EXPECT_EQ(width.GetRational(0), SDKRatC(2));
}

TEST(CustomPageSize, OnlyTheCustomPageCanBeSized) {
    Rig rig;
    sdk::SDKTagBaseC& width = Tag(rig, "CustomPageSizeWidthInch");
    Tag(rig, "PageSize").SetAscii("Letter - 8.5 x 11 in");
    EXPECT_FALSE(width.IsEnabled());
    EXPECT_EQ(width.GetRationalCheck(0, false), SDKRatC(0));
    width.SetRationalCheck(0, SDKRatC(5));
    EXPECT_EQ(width.GetRational(0), SDKRatC(17, 2));  // unchanged: its default
    Tag(rig, "PageSize").SetAscii("custom");
    EXPECT_TRUE(width.IsEnabled());
    width.SetRationalCheck(0, SDKRatC(5));
    EXPECT_EQ(width.GetRationalCheck(0, false), SDKRatC(5));
}

TEST(PageSize, ASetResetsTheAreaToThePage) {
    Rig rig;
    sdk::SDKTagBaseC& width = Tag(rig, "ImageWidthInch");
    sdk::SDKTagBaseC& x = Tag(rig, "XPositionInch");
    width.SetRational(0, SDKRatC(1, 10));
    x.SetRational(0, SDKRatC(1, 10));
    ASSERT_EQ(rig.host.SetText(1294, "A4 - 210 x 297 mm"), 0);
    EXPECT_EQ(width.GetRational(0), SDKRatC(1050, 127));
    EXPECT_EQ(x.GetRational(0), SDKRatC(0));
    EXPECT_EQ(Tag(rig, "ImageLengthInch").GetRational(0), SDKRatC(1485, 127));
}

TEST(PageSize, TheDefaultSizeLivesInSetscanWhileAModelIsSelected) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& def = Tag(rig, "DefaultPageSize");
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    def.SetAscii("A4 - 210 x 297 mm");
    EXPECT_EQ(sdk::GetSetscanText(section.c_str(), "DefaultPageSize", "", 128),
              "A4 - 210 x 297 mm");
    EXPECT_EQ(def.GetChoice()->GetAsciiDefault(), "A4 - 210 x 297 mm");
    const std::int32_t model = driver.m_iModel;
    driver.m_iModel = -1;
    def.SetAscii("Custom");
    EXPECT_EQ(def.GetAscii(), "Custom");
    EXPECT_EQ(sdk::GetSetscanText(section.c_str(), "DefaultPageSize", "", 128),
              "A4 - 210 x 297 mm");
    driver.m_iModel = model;
    sdk::WriteSetscanString(section.c_str(), "DefaultPageSize", nullptr);
}

// the scan area

TEST(ScanArea, InchChoicesLeaveRoomForThePositionAndThePixelLimit) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    LetterWithRotation(rig, false);
    Tag(rig, "XPositionInch").SetRational(0, SDKRatC(1));
    Range width = RangeOf(Tag(rig, "ImageWidthInch"));
    EXPECT_EQ(width.maximum, SDKRatC(15, 2));
    EXPECT_EQ(width.def, SDKRatC(15, 2));
    EXPECT_EQ(width.step, SDKRatC(0));
    EXPECT_EQ(RangeOf(Tag(rig, "XPositionInch")).maximum, SDKRatC(17, 2));
    driver.m_Caps.m_Geometry.m_lMaxPixelsX = 600;  // 2 inches at 300 dpi
    EXPECT_EQ(RangeOf(Tag(rig, "ImageWidthInch")).maximum, SDKRatC(2));
}

TEST(ScanArea, PixelChoicesKeepToTheStepsAndTurnedLimits) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    LetterWithRotation(rig, true);
    sdk::SDKPageGeometry& g = driver.m_Caps.m_Geometry;
    g.m_lMinWidthPixels = 100;
    g.m_lPositionStep[0] = 8;
    Range x = RangeOf(driver.GetTagByID(286));
    EXPECT_EQ(x.minimum, SDKRatC(0));
    EXPECT_EQ(x.maximum, SDKRatC(2456));
    EXPECT_EQ(x.step, SDKRatC(8));

    g.m_lMinWidthPixels = 0;
    g.m_lPositionStep[0] = 1;
    g.m_lMaxPixelsX = 1000;
    g.m_lMaxPixelsY = 500;
    EXPECT_EQ(RangeOf(driver.GetTagByID(256)).maximum, SDKRatC(1000));
    EXPECT_EQ(RangeOf(driver.GetTagByID(257)).maximum, SDKRatC(500));
    Tag(rig, "ScanOrientation").SetLong(0, 1);
    Tag(rig, "DataOrientation").SetLong(0, 2);  // turned
    EXPECT_EQ(RangeOf(driver.GetTagByID(256)).maximum, SDKRatC(500));
    EXPECT_EQ(RangeOf(driver.GetTagByID(257)).maximum, SDKRatC(1000));
}

TEST(ScanArea, PixelsAreInchesAtTheResolutionOfTheMoment) {
    Rig rig;
    LetterWithRotation(rig, false);
    ASSERT_EQ(rig.host.SetLong(5374, 0), 0);  // keep the area over resolution changes
    ASSERT_EQ(rig.host.SetLong(256, 300), 0);
    EXPECT_EQ(Tag(rig, "ImageWidthInch").GetRational(0), SDKRatC(1));
    ASSERT_EQ(rig.host.SetRational(282, 150, 1), 0);
    std::int32_t pixels = 0;
    ASSERT_EQ(rig.host.GetLong(256, pixels), 0);
    EXPECT_EQ(pixels, 150);
    // Defaults, saves and restores of a pixel tag act on its inch tag.
    rig.Driver().GetTagByID(256).SetDefault();
    EXPECT_EQ(Tag(rig, "ImageWidthInch").GetRational(0), SDKRatC(17, 2));
}

TEST(ScanArea, UnitsPixelsShowsPixelTextAndDisablesSnapping) {
    Rig rig;
    LetterWithRotation(rig, false);
    sdk::SDKTagBaseC& x = Tag(rig, "XPositionInch");
    x.SetRational(0, SDKRatC(1, 2));
    const struct {
        std::int32_t units;
        const char* text;
        bool snap;
    } cases[] = {{0, "150", false}, {1, "1/2\"", true}, {2, "1.27cm", true}, {3, "36pt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        Tag(rig, "Units").SetLong(0, c.units);
        EXPECT_EQ(x.GetValueString(0, 0), c.text);
        EXPECT_EQ(Tag(rig, "SnapCoords").IsEnabled(), c.snap);
        EXPECT_EQ(Tag(rig, "SnapCoords").GetLongCheck(0, false), c.snap ? 1 : 0);
        x.SetValueString(c.text, 0);  // and back
        EXPECT_EQ(x.GetRational(0), SDKRatC(1, 2));
    }
    EXPECT_EQ(LongChoice(Tag(rig, "SubWindowCount")), (Items{0}));
    EXPECT_EQ(Tag(rig, "SnapCoords").GetWordID(), 1048592u);
    EXPECT_EQ(x.GetWordID(), 1048593u);
}

TEST(ScanArea, TheDeviceValueForAllWindowsIsWindowOnes) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& window = *driver.WindowTag();
    window.SetLong(0, 1);
    Tag(rig, "ImageWidthInch").SetRational(0, SDKRatC(1, 10));  // 30 pixels in window 1
    window.SetLong(0, 0);
    EXPECT_EQ(driver.GetTagByID(256).GetLong(0), 64);
    EXPECT_EQ(driver.GetTagByID(256).DriverGetLong(0), 30);
    EXPECT_EQ(window.GetLong(0), 0);
}

// scan control and preview

TEST(ScanControl, TypesModesAndDialogFlags) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& type = driver.GetTagByID(1300);
    EXPECT_EQ(type.GetChoiceString(1, 0), "Duplex");
    driver.m_Caps.m_ScanTypes.push_back(9);
    EXPECT_EQ(type.GetChoiceString(2, 0), "Bad ScanType Choice");
    EXPECT_EQ(LongChoice(driver.GetTagByID(5363)), (Items{0, 1}));
    driver.m_Caps.m_dwFeederCaps &= ~0x4u;
    EXPECT_EQ(LongChoice(driver.GetTagByID(5363)), (Items{1}));
    EXPECT_EQ(driver.GetTagByID(5363).GetChoiceString(0, 0), "Page");
    // Feeder keeps what it offered first.
    EXPECT_EQ(LongChoice(driver.GetTagByID(1283)), (Items{0x210003}));
    driver.m_Caps.m_dwDerivedFeeder = 7;
    EXPECT_EQ(LongChoice(driver.GetTagByID(1283)), (Items{0x210003}));
    std::string text;
    ASSERT_EQ(rig.host.GetText(1536, text), 0);
    EXPECT_EQ(text, "Select Device");
    std::int32_t flag = -1;
    rig.host.GetLong(1680, flag);
    EXPECT_EQ(flag, 0);  // the test driver has no dialog templates
    rig.host.GetLong(1298, flag);
    EXPECT_EQ(flag, 1);  // the framework names MOREDIALOG
}

TEST(Preview, FastPreviewFollowsTheImageKind) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& speed = Tag(rig, "PreviewSpeed");
    const struct {
        std::int32_t speed, samples, bits;
        std::int32_t dpi, mode;
    } cases[] = {{0, 1, 1, 0, 0}, {1, 1, 1, 100, 0}, {1, 1, 8, 150, 2}, {1, 3, 8, 150, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        speed.SetLong(0, c.speed);
        driver.m_Std.pSamplesPerPixel->SetLong(0, c.samples);
        driver.m_Std.pBitsPerSample->SetLong(0, c.bits);
        EXPECT_EQ(driver.GetTagByID(5373).GetChoice()->GetRational(0), SDKRatC(c.dpi));
        EXPECT_EQ(driver.GetTagByID(5411).GetChoice()->GetLong(0), c.mode);
    }
    EXPECT_EQ(speed.GetChoiceString(0, 0), "Normal");
}

TEST(ScanControl, SettingsKeepPreviewSpeedAndManualTimeoutThoughTheyHaveNoId) {
    Rig rig;
    Tag(rig, "PreviewSpeed").SetLong(0, 0);
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string file = std::string(folder) + "qx-standard-settings.ini";
    ::DeleteFileA(file.c_str());
    rig.Driver().TagSaveFile("Saved", file.c_str());
    const auto read = [&file](const char* key) {
        char text[64] = {};
        ::GetPrivateProfileStringA("Saved", key, "none", text, sizeof text, file.c_str());
        return std::string(text);
    };
    EXPECT_EQ(read("PreviewSpeed"), "0");
    EXPECT_EQ(read("ManualTimeout"), "0");  // this feeder has no manual feed
    EXPECT_EQ(read("PageOrientation"), "none");
    ::DeleteFileA(file.c_str());
}
