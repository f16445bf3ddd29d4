// The filter parameter block that the driver fills for a page it processes itself.

#include "Rig.h"

using Commands = rig::Commands;

TEST_F(Commands, AFilterBlockCountsItsLinesAsItsBitsPerSampleSay) {
    // The rig's territory is 10200 pixels wide. With text enhancement the library binarises a
    // grey image; a block that ignores it (a re-scan pass) keeps its bitonal lines packed.
    driver.Set("SamplesPerPixel", 1);
    driver.Set("BitsPerSample", 1);
    driver.Set("FilterTextEnhanced", 1);
    const struct {
        bool noTextEnhancement;
        std::int32_t bits, lineBytes, photo;
    } cases[] = {{true, 1, 1275, 0}, {false, 8, 10200, 1}};
    for (const auto& c : cases) {
        vlm::filter::FLTPARAM block{};
        driver.MakeForwardTags(block, false, 0, c.noTextEnhancement, 0, 0);
        EXPECT_EQ(block.BitsPerSample, c.bits) << c.noTextEnhancement;
        EXPECT_EQ(block.TransferWidthSync, c.lineBytes) << c.noTextEnhancement;
        EXPECT_EQ(block.Photo, c.photo) << c.noTextEnhancement;
        EXPECT_EQ(block.Comp, 1) << c.noTextEnhancement;
        delete block.lpDeskewInfo;
    }
}

TEST_F(Commands, AColourFilterBlockTakesNoDropOutAndTheResolutionItIsGiven) {
    driver.Set("SamplesPerPixel", 3);
    driver.Set("BitsPerSample", 8);
    driver.SetRat("XResolution", sdk::SDKRatC(300));
    vlm::filter::FLTPARAM block{};
    driver.MakeForwardTags(block, false, 200, false, 0, 0);
    EXPECT_EQ(block.Photo, 2);
    EXPECT_EQ(block.Planar, 1);
    // A pixel-order line holds all three samples of each pixel.
    EXPECT_EQ(block.TransferWidthSync, 3 * block.Width);
    EXPECT_EQ(block.FrontDropOut, 0);
    EXPECT_EQ(block.BackDropOut, 0);
    EXPECT_EQ(block.ColorEmphasis, 0);
    EXPECT_EQ(block.XRes.numerator, 200);
    EXPECT_EQ(block.XRes.denominator, 1);
    EXPECT_EQ(block.YRes.numerator, 200);
    delete block.lpDeskewInfo;
}
