// Automatic colour detection: which window of a sheet is delivered.

#include "FilterProcess/PageTypeDetector.h"

#include <gtest/gtest.h>

namespace vlm::filter {
namespace {

// A scripted scanner: the tests set the current window, its format and the colour answer, then
// check what the detector makes of them. Negative window numbers belong to the back side.
struct Scanner : PageTypeSource {
    std::int32_t window = 1, count = 2, spp = 3, bps = 8, colour = 0, reads = 0;
    bool fail = false;
    std::int32_t GetWindowValue() override { return window; }
    std::int32_t GetWindowCount(bool) override { return count; }
    bool IsFrontSide() override { return window > 0; }
    std::int32_t GetSamplesPerPixel() override { return spp; }
    std::int32_t GetBitsPerSample() override { return bps; }
    std::int32_t ReadColorMode() override {
        // Counted before the throw, so failed reads count too. The exception is a plain int, the
        // type the last test expects.
        ++reads;
        if (fail) throw -4408;
        return colour;
    }
    bool GetPageTypeImage() override { return true; }
    bool FilterWithOtherWindow() override { return true; }
};

// An answer of 1 wants the three-sample window and 0 the one-sample window. Window 2 equals the
// window count, so it is delivered even where its format does not fit; -2 is the same case on the
// back side.
TEST(PageType, DeliversTheWindowWhoseFormatFitsTheScannersAnswer) {
    const struct {
        std::int32_t colour, window, spp, bps;
        bool delivered;
    } cases[] = {
        {0, 1, 3, 8, false}, {0, 1, 1, 8, true}, {1, 1, 3, 8, true},
        {1, 1, 1, 1, false}, {0, 2, 3, 8, true}, {0, -2, 3, 8, true},  // the last window, unchecked
    };
    for (const auto& c : cases) {
        Scanner scanner;
        scanner.colour = c.colour;
        scanner.window = c.window;
        scanner.spp = c.spp;
        scanner.bps = c.bps;
        // A new detector for each case, since it remembers the scanner's answer until Reset.
        PageTypeDetector detector;
        // Despite the method's name, true means that the window is delivered.
        EXPECT_EQ(detector.SkipImageTransfer(scanner), c.delivered)
            << c.colour << " " << c.window << " " << c.spp;
    }
}

TEST(PageType, ASheetIsDeliveredInOneWindowOnly) {
    // Window 1 is the colour window, window 2 (the sheet's last) the bitonal one; the read step
    // marks the sheet kept when it delivers a window.
    for (const std::int32_t colour : {1, 0}) {
        Scanner scanner;
        scanner.colour = colour;
        PageTypeDetector detector;
        int delivered = 0;
        for (const std::int32_t window : {1, 2}) {
            scanner.window = window;
            // Window 1 becomes 3 samples of 8 bits, window 2 one sample of 1 bit; the next line
            // corrects the 3 that bps got here.
            scanner.spp = scanner.bps = window == 1 ? 3 : 1;
            if (window == 1) scanner.bps = 8;
            const bool deliver = detector.SkipImageTransfer(scanner);
            // Compares two conditions: window 1 is due just when colour is 1, window 2 just when
            // it is 0. For colour 1 the last window would otherwise pass unchecked; it is refused
            // because SetPageKept was called after window 1. The mark must therefore be set before
            // the next window is asked about.
            EXPECT_EQ(deliver, (window == 1) == (colour == 1)) << colour << " " << window;
            if (deliver) {
                detector.SetPageKept();
                ++delivered;
            }
        }
        EXPECT_EQ(delivered, 1) << colour;
        detector.Reset();
        EXPECT_FALSE(detector.IsPageKept());
    }
}

TEST(PageType, AsksTheScannerOncePerSheetAndRemembersAFailure) {
    Scanner scanner;
    PageTypeDetector detector;
    EXPECT_TRUE(AutoColorProc(&detector, scanner));
    detector.SkipImageTransfer(scanner);
    // AutoColorProc has already fetched the answer, and SkipImageTransfer uses it without a second
    // read.
    EXPECT_EQ(scanner.reads, 1);
    detector.Reset();
    scanner.fail = true;
    EXPECT_THROW(detector.GetColorMode(scanner), int);
    EXPECT_EQ(detector.m_lColorMode, 0);
    scanner.spp = 1;
    // Window 1 with one 8-bit sample was delivered in the first test when the scanner answered 0.
    // Here it is refused, so the mode 0 left by a failed read is not the same as an answer of 0.
    // The scanner would still throw, yet no exception comes out.
    EXPECT_FALSE(detector.SkipImageTransfer(scanner));  // mode 0 skips all but the last window
    EXPECT_FALSE(AutoColorProc(nullptr, scanner));
}

}  // namespace
}  // namespace vlm::filter
