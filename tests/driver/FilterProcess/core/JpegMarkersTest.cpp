// The scanner's JPEG streams: markers, the frame's size and the repair of a page's stream.

#include "FilterProcess/JpegMarkers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vlm::filter {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Segment(Bytes& s, std::uint8_t code, Bytes body) {
    s.insert(s.end(), {0xFF, code, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                       static_cast<std::uint8_t>(body.size() + 2)});
    s.insert(s.end(), body.begin(), body.end());
}

// SOI, [APP0], DQT, SOF0, [DRI], SOS, entropy data with restart markers 0..n-1, EOI, garbage.
Bytes Stream(int width, int height, int restart, int restarts, bool app0, bool eoi) {
    Bytes s = {0xFF, kJpegSOI};
    if (app0) Segment(s, kJpegAPP0, {'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0});
    Segment(s, 0xDB, Bytes(65, 1));
    Segment(
        s, kJpegSOF0,
        {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
         static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    if (restart)
        Segment(s, kJpegDRI,
                {static_cast<std::uint8_t>(restart >> 8), static_cast<std::uint8_t>(restart)});
    Segment(s, kJpegSOS, {1, 1, 0, 0, 63, 0});
    for (int i = 0; i < restarts; ++i)
        s.insert(s.end(), {0x12, 0xFF, 0x00, 0xFF, static_cast<std::uint8_t>(kJpegRST0 + i % 8)});
    s.insert(s.end(), {0x34, 0x56});
    if (eoi) s.insert(s.end(), {0xFF, kJpegEOI});
    s.insert(s.end(), {0x00, 0x11, 0x22});
    return s;
}

TEST(JpegRepair, AddsAJfixHeaderOnlyWhereThereIsNone) {
    Bytes s = Stream(100, 80, 0, 0, false, true);
    const std::size_t length = s.size();
    s.resize(length + 1024);
    JpegMarkerWalker walker(s.data(), length, s.size());
    ASSERT_TRUE(walker.Walk());
    EXPECT_FALSE(walker.HasApp0());
    walker.InsertApp0(300, 200);
    EXPECT_EQ(walker.Length(), length + 18);
    const Bytes app0(s.begin() + 2, s.begin() + 20);
    EXPECT_EQ(app0,
              (Bytes{0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0x01, 0x2C, 0, 200, 0, 0}));
    ASSERT_TRUE(walker.Walk());
    EXPECT_TRUE(walker.HasApp0());
    EXPECT_EQ(walker.Width(), 100);
    EXPECT_EQ(walker.Height(), 80);

    // Without room the header is refused rather than written past the buffer.
    Bytes tight = Stream(100, 80, 0, 0, false, true);
    JpegMarkerWalker full(tight.data(), tight.size(), tight.size());
    full.Walk();
    EXPECT_THROW(full.InsertApp0(300, 300), int);
}

TEST(JpegRepair, EndsTheStreamAtItsLastEoiOrAtThePagesLastRestartMarker) {
    // No restart interval: cut after the last EOI, or append one.
    Bytes s = Stream(64, 64, 0, 0, true, true);
    s.resize(s.size() + 16);
    JpegMarkerWalker cut(s.data(), s.size() - 16, s.size());
    cut.Walk();
    cut.FixEnd();
    EXPECT_EQ(cut.Length(), s.size() - 16 - 3);
    Bytes open = Stream(64, 64, 0, 0, true, false);
    const std::size_t openLength = open.size();
    open.resize(openLength + 16);
    JpegMarkerWalker append(open.data(), openLength, open.size());
    append.Walk();
    append.FixEnd();
    EXPECT_EQ(append.Length(), openLength + 2);
    EXPECT_EQ(open[openLength + 1], kJpegEOI);

    // 2480 x 3508 with interval 1: 310 x 439 blocks, not a whole number of 32-line groups, so the
    // cut is at the last RST1.
    Bytes page = Stream(2480, 3508, 1, 12, true, false);
    std::size_t lastRst1 = 0;
    for (std::size_t i = 0; i + 1 < page.size(); ++i)
        if (page[i] == 0xFF && page[i + 1] == 0xD1) lastRst1 = i;
    page.resize(page.size() + 16);
    JpegMarkerWalker restart(page.data(), page.size() - 16, page.size());
    restart.Walk();
    EXPECT_EQ(restart.RestartInterval(), 1);
    restart.FixEnd();
    // The markers run RST0..RST7, RST0..RST3: the stream ends where the second RST1 stood.
    EXPECT_EQ(restart.Length(), lastRst1 + 2);
    EXPECT_EQ(page[lastRst1 + 1], kJpegEOI);
}

TEST(JpegFrame, SizeIsReadAndWrittenOnlyInsideTheData) {
    Bytes s = Stream(640, 480, 0, 0, true, true);
    int w = 0, h = 0;
    ASSERT_TRUE(JpegGetImageSize(s.data(), static_cast<std::int64_t>(s.size()), &w, &h, true));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    ASSERT_TRUE(JpegSetImageSize(s.data(), static_cast<std::int64_t>(s.size()), 1000, 0, false));
    JpegGetImageSize(s.data(), static_cast<std::int64_t>(s.size()), &w, &h, false);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 480);  // height 0 leaves it

    // The stream cut inside the frame header: not found, nothing written.
    const std::size_t sof = static_cast<std::size_t>(
        JpegFindMarker(s.data(), static_cast<std::int64_t>(s.size()), kJpegSOF0) - s.data());
    Bytes cut(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(sof) + 6);
    EXPECT_FALSE(
        JpegGetImageSize(cut.data(), static_cast<std::int64_t>(cut.size()), &w, &h, false));
    EXPECT_FALSE(JpegSetImageSize(cut.data(), static_cast<std::int64_t>(cut.size()), 5, 5, false));

    // A segment whose length runs past the end ends the walk without a frame.
    Bytes lying = {0xFF, kJpegSOI, 0xFF, 0xDB, 0x7F, 0xFF, 0x01};
    JpegMarkerWalker walker(lying.data(), lying.size(), lying.size());
    ASSERT_TRUE(walker.Walk());
    EXPECT_FALSE(walker.HasFrame());

    const Bytes block = {0xFF, 0xFF, 0, 0};
    EXPECT_TRUE(JpegIsEmpty(block.data(), 4));
    EXPECT_EQ(JpegGetLength(block.data(), 4), 4);
    std::int64_t n = static_cast<std::int64_t>(s.size());
    EXPECT_EQ(JpegFindStream(s.data(), n), s.data());
    EXPECT_EQ(n, static_cast<std::int64_t>(s.size()) - 3);
}

TEST(JpegFrame, TheSamplingFactorsShareOneByteHorizontalHigh) {
    const std::uint8_t bytes[13] = {0xFF, 0xC0, 0, 11, 8, 0, 16, 0, 32, 1, 1, 0x21, 0};
    JpegSof0Segment sof{};
    std::memcpy(&sof, bytes, sizeof sof);
    EXPECT_EQ(sof.SamplingFactorHorizontal, 2);
    EXPECT_EQ(sof.SamplingFactorVertical, 1);
    EXPECT_EQ(sof.QuantizationTableNum, 0);
}

}  // namespace
}  // namespace vlm::filter
