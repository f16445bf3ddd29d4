// The shading correction and its record files.

#include "FilterProcess/Shading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vlm::filter {
namespace {

// Each sample has its own black and white reference: black is subtracted, and the rest is scaled
// so that white reaches the maximum. The four samples cover half way, at white, below black, and a
// white reference under the black one.
TEST(Shading, CorrectsEightBitGreyAndColourByTheirReferences) {
    CShading shading;
    shading.Create(255, 243, 255, 255);
    ASSERT_TRUE(shading.Setup(4, 4, 8, 1, 1, 1));
    const std::uint8_t black[4] = {10, 10, 10, 50};
    const std::uint8_t white[4] = {210, 210, 210, 40};  // the last: white below black
    shading.m_pBlack->SetData(black, 4, nullptr, 0);
    shading.m_pWhite->SetData(white, 4, nullptr, 0);
    std::uint8_t line[4] = {110, 210, 5, 45};
    shading.Apply(line, 4, -1);
    // The gain is a fixed-point number with 8 fraction bits, rounded up: (65280 + 199) / 200 =
    // 327. Then 100 * 327 / 256 = 127.
    EXPECT_EQ(line[0], 100 * ((255 * 256 + 199) / 200) / 256);  // half way: about 127
    EXPECT_EQ(line[1], 255);                                    // at white
    EXPECT_EQ(line[2], 0);                                      // below black
    EXPECT_EQ(line[3], 255);                                    // no span

    // Red's maximum of 243: just below white gives about 243, white itself 255.
    CShading colour;
    colour.Create(255, 243, 255, 255);
    ASSERT_TRUE(colour.Setup(1, 1, 8, 3, 1, 1));
    const std::uint8_t zero[1] = {0}, full[1] = {200};
    colour.m_pBlack->SetData(zero, 1, nullptr, 0);
    // All three colours share one black reference but have a white table each.
    for (CShadingTable* t : {colour.m_pRed, colour.m_pGreen, colour.m_pBlue})
        t->SetData(full, 1, nullptr, 0);
    std::uint8_t planes[3] = {199, 200, 100};
    colour.Apply(planes, 3, -1);
    // 199 of 200 scaled to 243 is about 242; the tolerance covers the rounding of the gain.
    EXPECT_NEAR(planes[0], 243, 2);
    EXPECT_EQ(planes[1], 255);
    EXPECT_EQ(planes[2], 127);

    // The pipeline's colour has the samples of a pixel together: the same corrections.
    ASSERT_TRUE(colour.Setup(1, 3, 8, 3, 1, 1));
    // The references are not loaded again after the second Setup, so equal results also show that
    // Setup keeps them. What changes is the layout: 3 bytes now hold one whole pixel instead of
    // three lines of one sample.
    colour.SetPixelOrder(true);
    std::uint8_t pixel[3] = {199, 200, 100};
    colour.Apply(pixel, 3, -1);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 3), std::vector<int>(planes, planes + 3));
}

// n/d is the share of reference samples to keep: 1/2 takes each second one, 2/3 takes two and
// drops the third, 1/1 takes them all.
TEST(Shading, KeepsTheReferenceSamplesOfTheImagesResolution) {
    const struct {
        std::int32_t n, d;
        std::vector<int> kept;
    } cases[] = {{1, 2, {0, 2, 4, 6, 8}},
                 {2, 3, {0, 1, 3, 4, 6, 7, 9}},
                 {1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& c : cases) {
        CShading shading;
        shading.Create(255, 0, 0, 0);
        ASSERT_TRUE(shading.Setup(10, 10, 8, 1, c.n, c.d));
        std::uint8_t samples[10];
        for (int i = 0; i < 10; ++i) samples[i] = static_cast<std::uint8_t>(i);
        shading.m_pWhite->SetData(samples, 10, nullptr, 0);
        // Only the kept samples are compared. They are packed at the front of the table, so index
        // i counts kept samples and not positions in the input.
        for (std::size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(shading.m_pWhite->Sample(i), static_cast<std::uint32_t>(c.kept[i]))
                << c.n << "/" << c.d;
        EXPECT_EQ(shading.m_pWhite->Samples(), 10u);  // the buffer keeps its length
    }
}

TEST(Shading, TwelveBitSpansBeyondTheGainTableAreClamped) {
    CShading shading;
    shading.Create(4095, 0, 0, 0);
    // Two pixels in 4 bytes: a 12-bit sample occupies 16 bits, low byte first. The lengths passed
    // to SetData and Apply are bytes as well, not samples.
    ASSERT_TRUE(shading.Setup(2, 4, 12, 1, 1, 1));
    const std::uint8_t black[4] = {0, 0, 0, 0}, white[4] = {0xFF, 0x0F, 0x00, 0x08};  // 4095, 2048
    shading.m_pBlack->SetData(black, 4, nullptr, 0);
    shading.m_pWhite->SetData(white, 4, nullptr, 0);
    std::uint16_t line[2] = {4000, 1024};
    shading.Apply(reinterpret_cast<std::uint8_t*>(line), 4, -1);
    // With white at 4095 the gain is 1 and 4000 stays. With white at 2048, 1024 is half way and
    // gives about 2047.
    EXPECT_NEAR(line[0], 4000, 2);
    EXPECT_NEAR(line[1], 2047, 2);
    EXPECT_FALSE(shading.Setup(2, 4, 12, 3, 1, 1));  // 12-bit colour has no routine
}

// Builds a file image: 4 header bytes, then records of a kind byte, three 32-bit numbers with the
// low byte first (n, d and the data length) and the data. A record thus takes 13 bytes plus its
// data.
std::vector<std::uint8_t> RecordFile() {
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    const auto record = [&](std::uint8_t kind, std::int32_t n, std::int32_t d,
                            std::vector<std::uint8_t> data) {
        bytes.push_back(kind);
        for (std::int32_t v : {n, d, static_cast<std::int32_t>(data.size())})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        bytes.insert(bytes.end(), data.begin(), data.end());
    };
    record(0x11, 300, 1, {9, 9});
    record(0x11, 1200, 2, {7, 8, 9});
    return bytes;
}

TEST(ShadingFile, FindsRecordsByKindAndEqualResolution) {
    CShadingFile file;
    file.Assign(RecordFile());
    std::uint32_t length = 0;
    // Resolutions are compared as fractions. The record of 300/1 is passed over, and 1200/2
    // matches 600/1.
    ASSERT_EQ(file.FindRecord(0x11, 600, 1, &length), 1);
    EXPECT_EQ(length, 3u);
    std::uint8_t data[3] = {};
    // ReadData takes the data of the record that FindRecord has just found, so the search has to
    // come first.
    ASSERT_TRUE(file.ReadData(data, sizeof data));
    EXPECT_EQ(data[2], 9);
    EXPECT_EQ(file.Header(), 0x04030201u);
    EXPECT_EQ(file.FindRecord(0x21, 600, 1, &length), 0);

    // A record longer than the file is not read past the end.
    std::vector<std::uint8_t> cut = RecordFile();
    // Two of the last record's three data bytes are gone, but its head is whole and still claims
    // 3. The search therefore succeeds and only the read fails.
    cut.resize(cut.size() - 2);
    file.Assign(cut);
    ASSERT_EQ(file.FindRecord(0x11, 600, 1, &length), 1);
    EXPECT_FALSE(file.ReadData(data, sizeof data));
}

TEST(ShadingFile, WritesRecordsThroughAndKeepsOnePerKey) {
    const std::string name = testing::TempDir() + "qx_shading_records.dat";
    // A file left by an earlier run would bring its own stamp and records and upset the checks for
    // a new file.
    std::remove(name.c_str());
    {
        CShadingFile file;
        ASSERT_TRUE(file.OpenForWrite(name.c_str()));
        EXPECT_EQ(file.GetStamp(), 0u);  // a new file
        const std::uint8_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
        // The first record of an empty file comes behind the stamp.
        ASSERT_TRUE(file.AppendRecord(first, 12, 600, 1, 4));
        // The same kind at an equal resolution replaces it.
        ASSERT_TRUE(file.WriteRecord(second, 12, 1200, 2, 4));
        // Another kind gets a record of its own, so the file ends with two records after three
        // writes.
        ASSERT_TRUE(file.WriteRecord(first, 7, 300, 1, 4));
        // The stamp sits in front of the records and is overwritten in place, leaving them
        // readable.
        ASSERT_TRUE(file.WriteStamp(0x11223344));
    }
    CShadingFile file;
    ASSERT_TRUE(file.OpenForWrite(name.c_str()));
    EXPECT_EQ(file.GetStamp(), 0x11223344u);
    std::uint8_t buffer[4] = {};
    // Success returns the caller's buffer, a miss returns null. The record was stored as 1200/2
    // and is found as 600/1, with the data of the second write.
    ASSERT_EQ(file.ReadRecord(buffer, 12, 600, 1, 4), buffer);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4),
              (std::vector<std::uint8_t>{5, 6, 7, 8}));
    // Written for other window settings: another length counts as missing.
    std::uint8_t longer[8] = {};
    EXPECT_EQ(file.ReadRecord(longer, 12, 600, 1, 8), nullptr);
    std::uint8_t shorter[2] = {};
    EXPECT_EQ(file.ReadRecord(shorter, 12, 600, 1, 2), nullptr);
    EXPECT_EQ(file.ReadRecord(buffer, 12, 400, 1, 4), nullptr);
    // 4 stamp bytes and two records of 13 + 4 bytes.
    std::FILE* raw = std::fopen(name.c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    std::fseek(raw, 0, SEEK_END);
    // Still 38 bytes, so the replaced record left nothing behind.
    EXPECT_EQ(std::ftell(raw), 4 + 2 * 17);
    std::fclose(raw);
    EXPECT_TRUE(file.DeleteRecord(7, 300, 1));
    // The record is already gone, so a second deletion reports false.
    EXPECT_FALSE(file.DeleteRecord(7, 300, 1));
    std::remove(name.c_str());
}

}  // namespace
}  // namespace vlm::filter
