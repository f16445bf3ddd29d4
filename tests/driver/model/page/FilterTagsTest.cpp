// A processed page's tag messages on the filter thread: which values reach the page's filter
// parameter block, and which messages still travel on to the application.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Mirva/MirvaDriverC.h"
#include "model/FilterThread.h"

namespace {

using vlm::filter::FLTPARAM;

class FilterTags : public ::testing::Test {
protected:
    /// Whether the message was spent; the block keeps what it took.
    bool Spent(sdk::SDKMsgC* message) {
        std::unique_ptr<sdk::SDKMsgC> owned(message);
        return m_driver.ProcessFilterTag(owned.get(), m_block);
    }
    static sdk::SDKMsgC* Long(std::uint16_t tag, std::int32_t value) {
        return new sdk::SDKMsgTagLongC(tag, value);
    }

    mirva::MirvaDriverC m_driver;
    FLTPARAM m_block{};
};

TEST_F(FilterTags, LongTagsFillTheirFieldAndOnlyTheFormatTagsTravelOn) {
    const struct {
        std::uint16_t tag;
        std::int32_t FLTPARAM::*field;
        bool spent;
    } cases[] = {
        {256, &FLTPARAM::Width, true},           {257, &FLTPARAM::Length, true},
        {258, &FLTPARAM::BitsPerSample, true},   {259, &FLTPARAM::Comp, false},
        {262, &FLTPARAM::Photo, true},           {266, &FLTPARAM::Fillorder, false},
        {277, &FLTPARAM::SamplesPerPixel, true}, {284, &FLTPARAM::Planar, true},
        {2099, &FLTPARAM::bProcess, true},       {2111, &FLTPARAM::ScanPageWidth, true},
        {2146, &FLTPARAM::BoderMaginMM, true},   {4736, &FLTPARAM::TransparencyType, true},
        {5142, &FLTPARAM::EdgeEmphasis, true},
    };
    std::int32_t value = 100;
    for (const auto& c : cases) {
        EXPECT_EQ(Spent(Long(c.tag, ++value)), c.spent) << c.tag;
        EXPECT_EQ(m_block.*c.field, value) << c.tag;
    }
}

TEST_F(FilterTags, UnknownTagsAndOtherKindsTravelOnUntouched) {
    const FLTPARAM before = m_block;
    for (std::uint16_t tag : {2118, 2123, 2131, 2133, 2135, 2140, 2147, 300})
        EXPECT_FALSE(Spent(Long(tag, 7))) << tag;
    EXPECT_FALSE(Spent(new sdk::SDKMsgTagAsciiC(305, "x")));
    EXPECT_FALSE(Spent(new sdk::SDKMsgErrorC(-4522)));
    EXPECT_FALSE(Spent(new sdk::SDKMsgWindowDoneC));
    EXPECT_EQ(std::memcmp(&before, &m_block, sizeof m_block), 0);
    EXPECT_TRUE(m_driver.ProcessFilterTag(nullptr, m_block));
}

TEST_F(FilterTags, NegaPosiTwoLeavesTheJudgementOff) {
    for (std::int32_t value : {0, 1, 2}) {
        EXPECT_TRUE(Spent(Long(2101, value)));
        EXPECT_EQ(m_block.NegaPosi, value);
        EXPECT_EQ(m_block.NegaPosiJudge, value == 2 ? 0 : value);
    }
}

TEST_F(FilterTags, ResolutionsTravelOnAndRatiosAreSpent) {
    EXPECT_FALSE(Spent(new sdk::SDKMsgTagRatC(282, 300, 1)));
    EXPECT_FALSE(Spent(new sdk::SDKMsgTagRatC(283, 200, 1)));
    EXPECT_TRUE(Spent(new sdk::SDKMsgTagRatC(2160, 1, 2)));
    EXPECT_TRUE(Spent(new sdk::SDKMsgTagRatC(2161, 3, 4)));
    EXPECT_FALSE(Spent(new sdk::SDKMsgTagRatC(290, 5, 6)));
    EXPECT_EQ(m_block.XRes.numerator, 300);
    EXPECT_EQ(m_block.YRes.numerator, 200);
    EXPECT_EQ(m_block.ImageWidthRatio.denominator, 2);
    EXPECT_EQ(m_block.ImageLengthRatio.numerator, 3);
}

TEST_F(FilterTags, AForwardTagsRecordFillsTheBlockAndHandsOverItsDeskewCopy) {
    auto* record = new model::ForwardTags;
    record->lImageWidth = 1656;
    record->lTrueImageWidth = 1653;
    record->lScannerState = 0x800;
    record->ratImageWidthPercentage[0] = 1;
    record->ratImageWidthPercentage[1] = 1;
    record->lBorderMaginMM = 5;
    record->lTextEnhancedContrast = 9;
    record->lTrueComp = 1;
    record->lpDeskewInfo = new vlm::filter::DeskewInfo{};
    record->lpDeskewInfo->coordinateDpi = 1200;
    EXPECT_TRUE(Spent(new model::ParameterRecordMessage(model::ParameterRecordMessage::kForwardTags,
                                                        record, model::ReleaseForwardTags)));
    EXPECT_EQ(m_block.Width, 1656);
    EXPECT_EQ(m_block.TrueWidth, 1653);
    EXPECT_EQ(m_block.ScannerState, 0x800u);
    EXPECT_TRUE(m_block.ImageWidthRatio.IsOne());
    EXPECT_EQ(m_block.BoderMaginMM, 5);
    EXPECT_EQ(m_block.TextEnhancedContrast, 9);
    EXPECT_EQ(m_block.TrueComp, 1);
    ASSERT_NE(m_block.lpDeskewInfo, nullptr);  // the message freed the record, not the copy
    EXPECT_EQ(m_block.lpDeskewInfo->coordinateDpi, 1200);
    delete m_block.lpDeskewInfo;
}

TEST_F(FilterTags, TheShadingAndGammaCopiesOfARecordPassToTheBlock) {
    auto* shading = new vlm::filter::ShadingDataBlock{};
    shading->pbShadingDataGray = new std::uint8_t[4]{1, 2, 3, 4};
    auto* gamma = new vlm::filter::GammaRecord{};
    gamma->pbGammaColorGray = new std::uint8_t[2]{7, 8};
    auto* record = new model::ForwardTags;
    record->lFrontBackShadingPointer =
        static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(shading));
    record->lGammaDataPointer = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(gamma));
    EXPECT_TRUE(Spent(new model::ParameterRecordMessage(model::ParameterRecordMessage::kForwardTags,
                                                        record, model::ReleaseForwardTags)));
    // The message is gone; the copies it carried are the block's, whole.
    ASSERT_EQ(m_block.pFrontBackShadingData, shading);
    ASSERT_EQ(m_block.pbGammaData, gamma);
    EXPECT_EQ(shading->pbShadingDataGray[3], 4);
    EXPECT_EQ(gamma->pbGammaColorGray[1], 8);
    m_driver.FreeFilterParamPointers(m_block);
    EXPECT_EQ(m_block.pFrontBackShadingData, nullptr);
    EXPECT_EQ(m_block.pbGammaData, nullptr);
}

TEST_F(FilterTags, TheLastValueOfAFieldWins) {
    auto record = [] {
        auto* r = new model::ForwardTags;
        r->lImageLength = 2000;
        return new model::ParameterRecordMessage(model::ParameterRecordMessage::kForwardTags, r,
                                                 model::ReleaseForwardTags);
    };
    Spent(record());
    Spent(Long(257, 1500));
    EXPECT_EQ(m_block.Length, 1500);
    Spent(record());
    EXPECT_EQ(m_block.Length, 2000);
}

TEST_F(FilterTags, DeskewAndAddOnRecordsBelongToTheBlock) {
    auto* deskew = new vlm::filter::DeskewInfo{};
    EXPECT_TRUE(Spent(new model::ParameterRecordMessage(
        model::ParameterRecordMessage::kDeskewParameters, deskew,
        [](void* p) { delete static_cast<vlm::filter::DeskewInfo*>(p); })));
    EXPECT_EQ(m_block.lpDeskewInfo, deskew);
    auto* addon = new int(3);
    EXPECT_TRUE(Spent(
        new model::ParameterRecordMessage(model::ParameterRecordMessage::kAddonParameters, addon,
                                          [](void* p) { delete static_cast<int*>(p); })));
    EXPECT_EQ(m_block.lpAddonInfo, addon);
    delete deskew;
    delete addon;
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }
