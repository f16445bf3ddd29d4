#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagRig.h"
#include "model/Profile.h"
#include "sdk/Errors.h"

using namespace tagtest;

namespace {

std::int32_t At(tags::DriverTags& t, sdk::SDKTagBaseC& tag, std::int32_t window) {
    t.m_Window.SetLong(0, window);
    const std::int32_t value = tag.GetLong(0);
    t.m_Window.SetLong(0, 0);
    return value;
}

}  // namespace

TEST(ModeEx, ThisModelsListAndItsTexts) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_modelValues[1001] = 1;  // black and white offers automatic brightness
    EXPECT_EQ(Items(t.m_ModeEx),
              (List{0x110000, 0x110010, 0x110100, 0x110200, 0x180000, 0x380000, 0x10000000}));
    EXPECT_EQ(t.m_ModeEx.GetChoiceString(1, 0), "Bayer 8 x 8");
    EXPECT_EQ(t.m_ModeEx.GetChoiceString(3, 0), "Advanced Text Enhancement II");
    EXPECT_EQ(t.m_ModeEx.GetChoiceString(6, 0), "Auto Color Detection");
    t.m_ModeLimit.SetLong(0, 0x80);
    EXPECT_EQ(Items(t.m_ModeEx).size(), 6u);
    t.m_ModeLimit.SetLong(0, 0x800081);
    EXPECT_EQ(Items(t.m_ModeEx), (List{0x110000, 0x110010, 0x110100, 0x110200}));
    t.m_ModeLimit.SetLong(0, 0);
}

TEST(ModeEx, SetsAndReadsTheGroupOfTags) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_modelValues[1001] = 1;
    struct Case {
        std::int32_t value, samples, bits, textEnhanced, mode;
    };
    const Case cases[] = {
        {0x110010, 1, 1, 0, -1},  {0x110200, 1, 1, 1, 3},   {0x110100, 1, 1, 1, 1},
        {0x180000, 1, 8, -1, -1}, {0x380000, 3, 8, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        t.m_ModeEx.SetLong(0, c.value);
        EXPECT_EQ(t.m_ModeEx.GetLong(0), c.value);
        EXPECT_EQ(At(t, t.m_SamplesPerPixel, -1), c.samples);
        EXPECT_EQ(At(t, t.m_BitsPerSample, 1), c.bits);
        if (c.textEnhanced >= 0) {
            EXPECT_EQ(t.m_FilterTextEnhancedEx.GetLong(0), c.textEnhanced);
        }
        if (c.mode >= 0) {
            EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), c.mode);
        }
        EXPECT_EQ(t.m_WindowCountFront.GetLong(0), 1);
        EXPECT_EQ(t.m_DetectPageType.GetLong(0), 0);
    }
}

TEST(ModeEx, TheProductsOwnTextEnhancementModeReadsBackWhateverItsNumber) {
    // The product setting may name a mode by any number; the set stores it and the read must
    // still give the text-enhancement bit.
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_modelValues[1001] = 1;
    ASSERT_TRUE(
        model::PixProfileC::WritePixProfileString(section.c_str(), "TextEnhancedMode", "5"));
    t.m_ModeEx.SetLong(0, 0x110100);
    model::PixProfileC::WritePixProfileString(section.c_str(), "TextEnhancedMode", nullptr);
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 5);
    EXPECT_EQ(t.m_ModeEx.GetLong(0), 0x110100);
}

TEST(ModeEx, AutomaticColourDetectionScansTwoWindowsASide) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_panelNotices.clear();
    t.m_Window.SetLong(0, 1);
    t.m_ModeEx.SetLong(0, 0x10000000);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    EXPECT_EQ(t.m_WindowCountFront.GetLong(0), 2);
    EXPECT_EQ(t.m_WindowCountBack.GetLong(0), 2);
    for (std::int32_t w : {1, -1}) EXPECT_EQ(At(t, t.m_SamplesPerPixel, w), 3) << w;
    for (std::int32_t w : {2, -2}) EXPECT_EQ(At(t, t.m_BitsPerSample, w), 1) << w;
    EXPECT_EQ(t.m_ModeEx.GetLong(0), 0x10000000);
    ASSERT_EQ(rig.Driver().m_panelNotices.size(), 2u);  // one notice each, not one per tag set

    // The black-and-white windows take their own halftone.
    EXPECT_TRUE(t.m_ACDBinaryMode.IsEnabled());
    EXPECT_EQ(Items(t.m_ACDBinaryMode), (List{0x110000, 0x110010, 0x110100, 0x110200}));
    t.m_ACDBinaryMode.SetLong(0, 0x110010);
    EXPECT_EQ(t.m_ACDBinaryMode.GetLong(0), 0x110010);
    EXPECT_EQ(t.m_ACDBinaryMode.GetChoiceString(0, 0), "Black and White");
    t.m_ACDBrightness.SetLong(0, 90);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    // A grey window among them takes the black-and-white mode away.
    t.m_Window.SetLong(0, -1);
    t.m_SamplesPerPixel.SetLong(0, 1);
    t.m_BitsPerSample.SetLong(0, 8);
    t.m_Window.SetLong(0, 0);
    ASSERT_EQ(t.m_DetectPageType.GetLong(0), 1);
    EXPECT_FALSE(t.m_ACDBinaryMode.IsEnabled());

    t.m_ModeEx.SetLong(0, 0x110000);
    EXPECT_EQ(t.m_WindowCountFront.GetLong(0), 1);
    EXPECT_EQ(t.m_DetectPageType.GetLong(0), 0);
}

TEST(ModeEx, AHalftoneOutsideTheListChangesNothing) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ModeEx.SetLong(0, 0x380000);
    std::int32_t code = 0;
    try {
        t.m_ModeEx.SetLong(0, 0x110050);  // halftone 5 of two
    } catch (int thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, sdk::PIX_ERR_PARAM);
    EXPECT_EQ(t.m_ModeEx.GetLong(0), 0x380000);
    t.m_ModeEx.SetLong(0, 0x110010);  // the guard is clear again
    EXPECT_EQ(t.m_ModeEx.GetLong(0), 0x110010);
    try {
        t.m_ACDBinaryMode.SetLong(0, 0x1100F0);
    } catch (int thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, sdk::PIX_ERR_PARAM);
}

TEST(ModeEx, AHalftoneIsCheckedAgainstTheDitherList) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    // A model table that names no halftone of its own still has the Dither list's "None".
    rig.Driver().m_modelTexts[1050] = nullptr;
    ASSERT_GE(t.m_Dither.GetChoice()->GetCount(), 1);
    t.m_ModeEx.SetLong(0, 0x110200);
    EXPECT_EQ(t.m_ModeEx.GetLong(0), 0x110200);
    EXPECT_NO_THROW(t.m_ACDBinaryMode.SetLong(0, 0x110000));
}

TEST(LastError, KeepsTheLastCodeForEveryIndex) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_LastError.SetLong(0, -4526);
    EXPECT_EQ(t.m_LastError.GetLong(3), -4526);
    EXPECT_TRUE(t.m_LastError.IsEnabled());
}

TEST(ModeEx, DisableTagsGreysTheModeAndTheColourEffectOnlyInADialog) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 264);
    t.m_DisableTags.SetLong(0, 0x5);
    EXPECT_TRUE(t.m_ModeEx.IsEnabled());
    EXPECT_TRUE(t.m_ColorEffect.IsEnabled());
    rig.Driver().m_Dialog.m_bDialogOpen = true;
    EXPECT_FALSE(t.m_ModeEx.IsEnabled());
    EXPECT_FALSE(t.m_ColorEffect.IsEnabled());
    // An open dialog keeps the bits as they are; other bits, set before it opens, grey neither.
    t.m_DisableTags.SetLong(0, 0x2);
    EXPECT_FALSE(t.m_ModeEx.IsEnabled());
    rig.Driver().m_Dialog.m_bDialogOpen = false;
    t.m_DisableTags.SetLong(0, 0x2);
    rig.Driver().m_Dialog.m_bDialogOpen = true;
    EXPECT_TRUE(t.m_ModeEx.IsEnabled());
    EXPECT_TRUE(t.m_ColorEffect.IsEnabled());
    rig.Driver().m_Dialog.m_bDialogOpen = false;
}
