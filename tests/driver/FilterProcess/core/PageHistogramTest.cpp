// The automatic exposure's histogram of a page, counted in stretches on several threads.

#include "FilterProcess/PageHistogram.h"

#include "VlmClassLib/Histogram.h"
#include "VlmClassLib/ImageInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace vlm::filter {
namespace {

/// Every piece on a thread of its own.
class ThreadSharing final : public WorkSharing {
public:
    void Run(int count, const std::function<void(int)>& work) override {
        std::vector<std::thread> threads;
        for (int k = 0; k < count; ++k) threads.emplace_back(work, k);
        for (std::thread& thread : threads) thread.join();
        pieces = count;
    }
    int pieces = 0;
};

TEST(PageHistogram, CountsWhatTheSerialCountCountsForEveryImage) {
    const struct {
        int width, height, bps;
        double centre;  // the part counted, as the exposure crops it; 1 for the whole image
        bool shared;    // counted in stretches
        const char* what;
    } cases[] = {
        {2480, 3508, 8, 0.6, true, "the centre of an A4 page at 300 dpi"},
        {2481, 1801, 8, 1.0, true, "an odd width and height, the whole image"},
        {1003, 600, 8, 1.0, false, "too small to share"},
        {1200, 1500, 16, 1.0, false, "two bytes a sample"},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        CImageInfo page(c.width, c.height, c.bps, 1, 1);
        ASSERT_NE(page.Buffer(), nullptr) << c.what;
        // Mostly paper with runs of ink, so that the tables see both long runs and spread values.
        std::uint8_t* bytes = page.Buffer();
        for (std::uint32_t i = 0; i < page.BufferSize(); ++i)
            bytes[i] = random() % 8 ? static_cast<std::uint8_t>(250 + random() % 6)
                                    : static_cast<std::uint8_t>(random());
        CImageInfo part(page);
        if (c.centre < 1) part.CropCenter(c.centre);

        CHistogram serial, shared;
        const std::uint32_t* expected = serial.Compute(part, c.bps);
        ThreadSharing sharing;
        const std::uint32_t* counted = ComputePageHistogram(shared, part, c.bps, sharing);
        ASSERT_NE(counted, nullptr) << c.what;
        ASSERT_EQ(shared.GetCount(), serial.GetCount()) << c.what;
        EXPECT_EQ(std::vector<std::uint32_t>(counted, counted + shared.GetCount()),
                  std::vector<std::uint32_t>(expected, expected + serial.GetCount()))
            << c.what;
        EXPECT_EQ(sharing.pieces > 1, c.shared) << c.what;
        if (c.bps == 8) {
            EXPECT_EQ(std::accumulate(counted, counted + 256, 0ull),
                      static_cast<unsigned long long>(part.Width()) * part.Height())
                << c.what;
        }
    }
}

}  // namespace
}  // namespace vlm::filter
