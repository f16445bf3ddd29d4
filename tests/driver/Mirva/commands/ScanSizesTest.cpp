// The largest scan area, the bytes of a line and the lines of one READ transfer.

#include "Rig.h"

using Commands = rig::Commands;

using sdk::SDKRatC;

TEST_F(Commands, WithAutoSizeTheAreaAsFedIsTheWholeScanner) {
    driver.Set("TagAutoSize", 1);
    model::MaxScanArea area;
    driver.GetMaxScanArea(&area, false);
    EXPECT_EQ(area.secondWidth, SDKRatC(5104, 600));
    EXPECT_EQ(area.secondLength, SDKRatC(14));
    EXPECT_THROW(driver.GetMaxScanArea(nullptr, false), int);
}

TEST_F(Commands, ABlackAndWhiteLineIsPackedUnlessDeskewNeedsGrey) {
    EXPECT_EQ(driver.GetSyncFromWidth(2551, false, 1, 1), 319);
    EXPECT_EQ(driver.GetSyncFromWidth(2551, false, 3, 8), 3 * 2551);
    driver.Set("VlmDeskew", 1);
    EXPECT_EQ(driver.GetSyncFromWidth(2551, false, 1, 1), 2551);
    EXPECT_THROW(driver.GetSyncFromWidth(0, false, 1, 8), int);
}

namespace {

/// A driver whose lines have a chosen length.
struct FixedLine : rig::RecordingDriver {
    std::int32_t line = 10000;
    std::int32_t GetByteSync(std::int32_t, bool, bool, std::int32_t, std::int32_t) override {
        return line;
    }
};

}  // namespace

TEST(ReadTransfer, LeavesAnEvenNumberOfLinesBelowWhatFits) {
    FixedLine driver;
    driver.Init(0);
    mirva::SetModelCapabilities(*driver.pM);
    driver.PrepareTags();
    const struct {
        std::int32_t maxBytes, lines;
    } cases[] = {{65536, 4}, {20000, 2}, {30000, 2}, {50000, 4}, {10000, 1}};
    for (const auto& c : cases) {
        model::ReadTransferRecord record;
        driver.ReadTransferByteCalc(&record, c.maxBytes, 300, false, false, 1, 8);
        EXPECT_EQ(record.lLines, c.lines) << c.maxBytes;
        EXPECT_EQ(record.PANLineByte, 10000);
        EXPECT_EQ(record.lBytes, c.lines * 10000);
    }
    model::ReadTransferRecord record;
    EXPECT_THROW(driver.ReadTransferByteCalc(&record, 9999, 300, false, false, 1, 8), int);
    driver.line = 10001;  // an odd line: one line less until the transfer unit of 2 divides it
    driver.ReadTransferByteCalc(&record, 65536, 300, false, false, 1, 8);
    EXPECT_EQ(record.lLines, 4);
    driver.ReadTransferByteCalc(&record, 30003, 300, false, false, 1, 8);
    EXPECT_EQ(record.lLines, 2);
    driver.Term();
}
