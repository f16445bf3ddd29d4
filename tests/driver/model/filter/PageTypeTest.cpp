// Automatic colour detection in the driver: which window of a sheet the scanner's answer lets
// through, and the software decision's pieces that this model never asks for.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "../commands/RecordingDriver.h"
#include "model/PageImageBuffer.h"
#include "model/PageTypeDetector.h"
#include "tags/ModelTags.h"

namespace {

using testing_commands::RecordingDriver;

constexpr std::uint16_t kWindow = 1690;
constexpr std::uint16_t kWindowCountFront = 1708;
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kRecognizeDirection = 1840;
constexpr std::uint16_t kTagDeleteHole = 1891;

/// A driver whose colour-mode read answers as scripted and counts its calls.
class ColourDriver : public RecordingDriver {
public:
    ColourDriver() {
        pM->m_bDetectPageTypeAvailable = true;
        pM->m_nWindowCountFrontMax = pM->m_nWindowCountBackMax = 2;
    }
    tags::DriverTags& T() { return *m_pTags; }
    bool colourPage = false;
    int reads = 0;
    bool GetColorMode() override {
        ++reads;
        return colourPage;
    }
    void Set(std::uint16_t id, std::int32_t value) {
        sdk::SDKTagBaseC* tag = FindTagByID(id);
        ASSERT_NE(tag, nullptr) << id;
        tag->UserSetLong(0, value);
    }
    /// The window `w` in the given format, as the scan flow selects it.
    void Window(std::int32_t w, std::int32_t samples, std::int32_t bits) {
        Set(kWindow, w);
        Set(kSamplesPerPixel, samples);
        Set(kBitsPerSample, bits);
    }
};

TEST(PageTypeDetection, OffOrWithoutDetectorNothingIsSkipped) {
    ColourDriver driver;
    driver.Window(1, 3, 8);
    driver.CreateAutoColor();
    EXPECT_FALSE(driver.NeedsPageTypeDetection());  // DetectPageType is off
    EXPECT_EQ(driver.reads, 0);
    driver.DeleteAutoColor();
}

// The colour window of a two-window side: the scanner's answer for the sheet decides.
TEST(PageTypeDetection, WhenOnOnlyAWindowThatTheScannersAnswerDoesNotDeliverNeedsIt) {
    constexpr std::uint16_t kDetectPageType = 5792;
    const struct {
        const char* what;
        bool colourSheet;
        bool needed;
    } cases[] = {
        {"colour sheet: the window is delivered as it is", true, false},
        {"monochrome sheet: the colour window must be decided", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColourDriver driver;
        // A scanner with colour, as the model table gives it at the start.
        driver.m_Caps.m_Format.m_SamplesPerPixel = sdk::ShareItems<sdk::SDKLongC>({1, 3});
        driver.m_Caps.m_Format.m_GrayBits = sdk::ShareItems<sdk::SDKLongC>({1, 8});
        driver.m_Caps.m_Format.m_ColorBits = sdk::ShareItems<sdk::SDKLongC>({8});
        driver.m_Caps.m_Format.m_dwModeMask = 0x800081;  // black and white, 8-bit grey and colour
        driver.Set(kWindowCountFront, 2);
        driver.Window(1, 3, 8);
        driver.Set(kDetectPageType, 1);
        ASSERT_EQ(driver.FindTagByID(kDetectPageType)->GetLong(0), 1);
        EXPECT_FALSE(driver.NeedsPageTypeDetection()) << "no detector yet";
        driver.CreateAutoColor();
        driver.colourPage = c.colourSheet;
        EXPECT_EQ(driver.NeedsPageTypeDetection(), c.needed);
        EXPECT_EQ(driver.IsPageTypeDetectionOff(), !c.needed);
        EXPECT_EQ(driver.reads, 1) << "the scanner is asked once a page";
        driver.DeleteAutoColor();
    }
}

TEST(PageTypeDetection, TheOtherWindowsFilterNeedsAHeldPageAndPutsTheWindowBack) {
    ColourDriver driver;
    driver.Set(kWindow, 1);
    try {
        driver.FilterAutoColorOtherWindow();
        FAIL() << "no page is held";
    } catch (int code) {
        EXPECT_EQ(code, -4433);
    }
    EXPECT_EQ(driver.FindTagByID(kWindow)->GetLong(0), 1);
}

TEST(DeviceBlankSkip, ServesOnlyAPageThatNeedsNoImageOfItsOwn) {
    struct Case {
        const char* what;
        bool resampling;
        std::function<void(ColourDriver&, vlm::filter::CFilterParams&)> setUp;
        bool usable;
    };
    vlm::DefaultParamBlock block{};
    block.At(8) = 1;
    const Case cases[] = {
        {"without re-sampling", false, nullptr, false},
        {"one window a side", true, nullptr, true},
        {"a filter's image of its own", true,
         [&](ColourDriver&, vlm::filter::CFilterParams& list) { list.AddKey(&block, 1691); },
         false},
        {"the text direction", true,
         [](ColourDriver& d, vlm::filter::CFilterParams&) { d.Set(kRecognizeDirection, 1); },
         false},
        {"a size the model must measure", true,
         [](ColourDriver& d, vlm::filter::CFilterParams&) {
             d.T().m_TagAutoSize.UserSetLong(0, 1);
         },
         false},
        // Hole removal's own parameter set does not count as an image.
        {"hole removal", true,
         [&](ColourDriver& d, vlm::filter::CFilterParams& list) {
             d.Set(kTagDeleteHole, 1);
             list.AddKey(&block, 1891);
         },
         true},
    };
    for (const Case& c : cases) {
        ColourDriver driver;
        vlm::filter::CFilterParams list;
        if (c.setUp) c.setUp(driver, list);
        if (c.resampling) driver.pM->m_ReSamplingSwitch.SetOn();
        EXPECT_EQ(driver.CanUseDeviceBlankSkip(&list), c.usable) << c.what;
    }
}

}  // namespace
