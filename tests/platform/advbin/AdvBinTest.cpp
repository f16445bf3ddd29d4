/*
 * Drives the binarising library through its job functions: start a job, set its parameters, hand
 * over the bands from top to bottom, end it. The bits must not depend on how the page is cut, and
 * unknown jobs or missing records are answered with -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "advbin/advbin32.h"
#include "render/Sheets.h"

using namespace qx::test;

TEST(AdvBin, AJobBinarisesBandsAsOnePageWithOneForWhite) {
    const int width = 61, height = 30;  // lines padded to 4 bytes: 64 grey, 8 bit bytes
    Page page(width, height, 1, 0, 3);
    Noise n(4);
    for (auto& v : page.pixels) v = static_cast<std::uint8_t>(200 + n.Uniform() * 20);
    for (int y = 0; y < height; ++y) page.At(20, y) = page.At(21, y) = 40;
    // Each run has its own job and output, 8 bytes a line for 61 pixels. The bands must add up to
    // the page height, as 7 + 1 + 22 = 30 does.
    auto run = [&](std::vector<int> bands) {
        std::vector<std::uint8_t> out(8 * height);
        const std::int32_t job = StartADVBJOB32();
        EXPECT_NE(job, 0);
        AdvbParameters p{8, {1, 1, 1, 1}, 0, 0.1f, 1.5f, 21.0f, 245, 25, {64, 64}};
        EXPECT_EQ(SetADVBParameter32(job, &p), 0);
        int from = 0;
        for (int lines : bands) {
            const AdvbImagePair pair{page.Row(from), out.data() + 8 * from, width, lines};
            EXPECT_EQ(ADVBBinarize32(job, &pair), 0);
            from += lines;
        }
        EXPECT_EQ(EndADVBJOB32(job), 0);
        // The number is dead once the job has ended.
        EXPECT_EQ(EndADVBJOB32(job), -1);
        return out;
    };
    const auto whole = run({height});
    EXPECT_EQ(run({7, 1, 22}), whole);
    // Pixels 20 and 21 are bits 3 and 2 of byte 2.
    EXPECT_EQ((whole[8 * 5 + 2] >> 2) & 3, 0);  // the dark stroke at 20 and 21 is black (0)
    EXPECT_EQ(whole[8 * 5] >> 7, 1);            // the paper is white (1)
}

TEST(AdvBin, RefusesUnknownJobsAndNullRecords) {
    EXPECT_EQ(SetADVBParameter32(987654, nullptr), -1);
    EXPECT_EQ(ADVBBinarize32(987654, nullptr), -1);
    const std::uint8_t grey[4] = {10, 200, 10, 200};
    std::uint8_t bits[4] = {};
    const AdvbImagePair pair{grey, bits, 4, 1};
    // With a valid record, only the unknown job is left to refuse.
    EXPECT_EQ(ADVBBinarize32(987654, &pair), -1);
    EXPECT_EQ(ADVBBinarize32(0, &pair), 0);  // job 0: the usual parameters
    EXPECT_EQ(ADVBVersion32(), 0x0100);
}
