// The endorser add-on over the add-on library's stand-in: placement and composition.

#include "FilterProcess/AddonFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vlm;
using namespace vlm::filter;

namespace {

AddonParam Param(const char* text) {
    AddonParam p{};
    p.version = 2;
    p.resolutionX = p.resolutionY = {200, 1};
    p.lPaperOffsetX = 10;
    p.lPaperOffsetY = 10;
    p.lDocumentOrientation = TAG_ORIENTATION_PORT;
    p.iEndorserFontSize = 24;
    p.iEndorserFontResolution = 200;
    std::strncpy(p.stAddString, text, sizeof p.stAddString - 1);
    return p;
}

long DarkPixels(const CImageInfo& image) {
    long dark = 0;
    for (std::uint32_t i = 0; i < image.BufferSize(); ++i) dark += image.Buffer()[i] < 128;
    return dark;
}

TEST(Addon, PlacesByMillimetresAndTheDocumentsTurn) {
    EXPECT_EQ(MillimetresToPixels(10, 200), 79);
    CFilterAddon addon;
    AddonParam p = Param("X");
    p.lDocumentOrientation = 3;
    addon.SetParam(p);
    EXPECT_EQ(addon.m_lAngle, 180);
    EXPECT_EQ(addon.BindCompose(true), 1);
    EXPECT_TRUE(addon.IsNewVersion());
    addon.BindCompose(false);
    EXPECT_FALSE(addon.IsNewVersion());
}

TEST(Addon, ComposesTextIntoThePageAndRefusesSizesWithoutResolution) {
    CFilterAddon addon;
    addon.SetParam(Param("QX 0001"));
    ASSERT_EQ(addon.BindCompose(true), 1);
    auto page = std::make_unique<CImageInfo>(400, 400, 8, 1, 1);
    page->SetResolution(200, 200);
    std::memset(page->Buffer(), 0xFF, page->BufferSize());
    EXPECT_EQ(addon.Apply(page.get()), 0);
    EXPECT_GT(DarkPixels(*page), 0);

    AddonParam none = Param("");
    addon.SetParam(none);
    EXPECT_EQ(addon.Compose(page.get()), 0);  // nothing to compose
    AddonParam noResolution = Param("A");
    noResolution.iEndorserFontResolution = 0;
    addon.SetParam(noResolution);
    EXPECT_EQ(addon.Compose(page.get()), -1);
}

TEST(Addon, PrintsBandsThroughTheOldInterface) {
    CFilterAddon addon;
    addon.SetParam(Param("QX"));
    auto band = std::make_unique<CImageInfo>(400, 200, 8, 1, 1);
    band->SetResolution(200, 200);
    std::memset(band->Buffer(), 0xFF, band->BufferSize());
    EXPECT_EQ(addon.PrintBand(band.get()), 0);
    EXPECT_EQ(addon.m_lPrinted, 200);
    EXPECT_EQ(addon.PrintPage(band.get()), 0);
    EXPECT_EQ(addon.m_lPrinted, 200);
}

}  // namespace
