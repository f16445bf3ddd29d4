// The page events' own arithmetic, on a driver that is made but not started: the scanner-state
// flags by their masks, the blocks of a held page, and the split of a read that carries both
// sides.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "Mirva/MirvaDriverC.h"
#include "sdk/DataList.h"

namespace {

constexpr int kSoftware = -4433;

/// The model with a line alignment and a duplex read mode of the test's choice.
class PageDriver : public mirva::MirvaDriverC {
public:
    std::int32_t alignment = 4;
    std::int32_t readMode = 4;
    std::int32_t GetModelValue(std::int32_t key, std::int32_t def) override {
        return key == 3300 ? alignment : MirvaDriverC::GetModelValue(key, def);
    }
    std::int32_t GetDuplexReadMode() override { return readMode; }
    using SDKDriverC::AllReset;
    /// The tags that these steps read get their values, as the start would give them.
    PageDriver() {
        for (const char* name : {"SamplesPerPixel", "BitsPerSample"})
            FindTagByName(name)->Initialize();
    }
};

std::vector<std::uint8_t> Bytes(sdk::SDKMsgC* message) {
    auto* data = static_cast<sdk::SDKMsgDataBaseC*>(message);
    return {data->GetData(), data->GetData() + data->GetSize()};
}

sdk::SDKMsgC* Data(const std::vector<std::uint8_t>& bytes) {
    sdk::SDKMsgDataBaseC* message = sdk::CreateSDKMsgDataC(static_cast<std::int32_t>(bytes.size()));
    std::memcpy(message->GetData(), bytes.data(), bytes.size());
    return message;
}

TEST(ScannerState, MaskBitsNameTheFlagsOutOfTheirOrder) {
    PageDriver driver;
    auto& flags = driver.pM->m_ScannerState.flags;
    driver.AllReset(0x20, 0);  // bParameterSet, the seventh flag
    EXPECT_EQ(flags[6], 1);
    EXPECT_EQ(flags[5], 0);
    driver.AllReset(0x400, 0);  // bStartParameterSet, the sixth
    EXPECT_EQ(flags[5], 1);
    driver.AllReset(0xFFFF, 0x20);
    EXPECT_EQ(flags[6], 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(flags[i], i == 6 ? 0 : 1) << i;
    }
    driver.AllReset(0, 0xFFFF);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(flags[i], 0) << i;
}

TEST(ScannerState, TheEndOfTheDevicesPageForgetsItsBlankTestsAndReportedSizes) {
    PageDriver driver;
    auto& m = *driver.pM;
    m.m_abBlankSkipDone[0] = m.m_abBlankSkipDone[1] = true;
    for (model::SideScanArea& side : m.m_SideScanArea)
        side = {10, 20, 850, 1100, 100, 100, true, true};
    driver.AllReset(0, 0x20);  // another flag: the sides of the page stay as they are
    EXPECT_TRUE(m.m_abBlankSkipDone[0]);
    EXPECT_TRUE(m.m_SideScanArea[1].bSizeNotice);
    driver.AllReset(0, 0x1);  // bScan: the next page is a new one
    EXPECT_FALSE(m.m_abBlankSkipDone[0]);
    EXPECT_FALSE(m.m_abBlankSkipDone[1]);
    for (const model::SideScanArea& side : m.m_SideScanArea) {
        EXPECT_FALSE(side.bSizeNotice);
        EXPECT_FALSE(side.bMethod2Area);
        EXPECT_EQ(side.width + side.length + side.x + side.y + side.xResolution, 0);
    }
}

TEST(PageSides, ASideDroppedAfterItsTestForgetsItsSizeAndTheOtherKeepsIts) {
    // A blank side thrown away: the side's next sheet is measured anew.
    PageDriver driver;
    for (const char* name :
         {"WindowCountFront", "WindowCountBack", "ReverseScanType", "RecognizeDirection",
          "TagSpreadSize", "TagAutoSize", "TagAutoSizeOption", "TagDeleteHole", "DocumentPlace"})
        driver.FindTagByName(name)->Initialize();
    driver.FindTagByName("TagAutoSize")->SetLong(0, 1);
    for (model::SideScanArea& side : driver.pM->m_SideScanArea) {
        side.width = 2481;
        side.bSizeNotice = side.bMethod2Area = true;
    }
    driver.pM->m_bVlm_Front = false;
    driver.PageProcessingDone(600);
    EXPECT_FALSE(driver.pM->m_SideScanArea[1].bSizeNotice);
    EXPECT_FALSE(driver.pM->m_SideScanArea[1].bMethod2Area);
    EXPECT_TRUE(driver.pM->m_SideScanArea[0].bSizeNotice);
}

TEST(FirstRead, EndsTheManualFeedWaitWithThePlaceItWouldPutBack) {
    PageDriver driver;
    model::PanelWaitTimerC& wait = driver.pM->m_ManualFeedPanelWait;
    wait.SetTime(1, 2);
    wait.m_lSavedDocumentPlace = 1;
    driver.ScanReadDataFirst(nullptr, 0);
    EXPECT_FALSE(wait.m_bSet);
    EXPECT_EQ(wait.m_lDocumentPlace, -1);
    EXPECT_EQ(wait.m_lSavedDocumentPlace, -1);  // the next batch start puts nothing back
}

class HeldPage : public ::testing::Test {
protected:
    /// A held page of `lines` lines of `lineBytes`, each line filled with its number.
    void Hold(std::uint32_t lines, std::uint32_t lineBytes) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t line = 0; line < lines; ++line)
            bytes.insert(bytes.end(), lineBytes, static_cast<std::uint8_t>(line + 1));
        m_buffer.Write(bytes.data(), static_cast<DWORD>(bytes.size()), true);
        m_buffer.dwLineBytes = lineBytes;
        m_buffer.bPageReady = true;
    }
    std::vector<std::uint8_t> Block() {
        sdk::SDKMsgC* out = nullptr;
        m_driver.ReadHeldPageBlock(&m_buffer, &out);
        std::unique_ptr<sdk::SDKMsgC> owned(out);
        return Bytes(out);
    }

    PageDriver m_driver;
    model::PageImageBufferC m_buffer;
};

TEST_F(HeldPage, AlignedLinesLeaveInOneBlockThatEndsThePage) {
    Hold(10, 100);
    const std::vector<std::uint8_t> block = Block();
    EXPECT_EQ(block.size(), 1000u);
    EXPECT_EQ(block[999], 10);
    EXPECT_TRUE(m_buffer.bAllSent);
}

TEST_F(HeldPage, ShortLinesArePaddedToTheModelsAlignment) {
    Hold(3, 10);
    const std::vector<std::uint8_t> block = Block();
    ASSERT_EQ(block.size(), 36u);
    const std::vector<std::uint8_t> second(block.begin() + 12, block.begin() + 24);
    EXPECT_EQ(second, (std::vector<std::uint8_t>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0}));
    EXPECT_TRUE(m_buffer.bAllSent);
}

TEST_F(HeldPage, ALargePageLeavesInWholeLinesOfAtMostOneMebibyte) {
    Hold(1100, 1000);  // 1.1 MB
    EXPECT_EQ(Block().size(), 1048000u);
    EXPECT_FALSE(m_buffer.bAllSent);
    EXPECT_EQ(Block().size(), 52000u);
    EXPECT_TRUE(m_buffer.bAllSent);
}

TEST_F(HeldPage, AJpegPageLeavesInFullBlocksAndTheExactRest) {
    m_driver.pM->m_lLastCompressionType = 0x80;
    Hold(1, 1048576 + 100);
    EXPECT_EQ(Block().size(), 1048576u);
    EXPECT_FALSE(m_buffer.bAllSent);
    EXPECT_EQ(Block().size(), 100u);
    EXPECT_TRUE(m_buffer.bAllSent);
}

TEST_F(HeldPage, ALineSizeThatCannotEndThePageIsRefused) {
    for (std::uint32_t lineBytes : {0u, 1048577u}) {
        m_buffer.Clear();
        Hold(1, 8);
        m_buffer.dwLineBytes = lineBytes;
        sdk::SDKMsgC* out = nullptr;
        try {
            m_driver.ReadHeldPageBlock(&m_buffer, &out);
            ADD_FAILURE() << lineBytes;
        } catch (int code) {
            EXPECT_EQ(code, kSoftware) << lineBytes;
        }
        EXPECT_EQ(out, nullptr);
    }
    m_driver.pM->m_lLastCompressionType = 0x10;
    EXPECT_THROW(Block(), int);  // another compression
}

TEST(DuplexSplit, ByLineOrByByteAsTheReadModeSays) {
    PageDriver driver;
    const std::vector<std::uint8_t> source = {1, 2, 3, 10, 20, 30, 4, 5, 6, 40, 50, 60};
    const struct {
        std::int32_t mode, layout;
        std::vector<std::uint8_t> first, second;
    } cases[] = {
        {1, 3, {1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}},
        {1, 4, {10, 20, 30, 40, 50, 60}, {1, 2, 3, 4, 5, 6}},
        {2, 3, {1, 3, 20, 4, 6, 50}, {2, 10, 30, 5, 40, 60}},
    };
    for (const auto& c : cases) {
        driver.readMode = c.mode;
        sdk::SDKMsgC* first = nullptr;
        sdk::SDKMsgC* second = nullptr;
        driver.SplitSides(Data(source), &first, &second, 3, 3, c.layout);
        std::unique_ptr<sdk::SDKMsgC> a(first), b(second);
        EXPECT_EQ(Bytes(first), c.first) << c.mode << "/" << c.layout;
        EXPECT_EQ(Bytes(second), c.second) << c.mode << "/" << c.layout;
    }
}

TEST(DuplexSplit, AReadOfThisModelIsNeverSplit) {
    PageDriver driver;  // duplex read mode 4
    for (std::int32_t layout : {1, 2}) {
        sdk::SDKMsgC* message = Data({1, 2, 3, 4});
        sdk::SDKMsgC* before = message;
        driver.SplitDuplexData(&message, false, false, true, layout);
        std::unique_ptr<sdk::SDKMsgC> owned(message);
        EXPECT_EQ(message, before) << layout;
    }
}

TEST(DuplexSplit, WithoutItsPartsOrLayoutItFails) {
    PageDriver driver;
    sdk::SDKMsgC* first = nullptr;
    sdk::SDKMsgC* second = nullptr;
    EXPECT_THROW(driver.SplitSides(nullptr, &first, &second, 3, 3, 3), int);
    std::unique_ptr<sdk::SDKMsgC> source(Data({1, 2}));
    EXPECT_THROW(driver.SplitSides(source.get(), &first, &second, 3, 3, 5), int);
    EXPECT_THROW(driver.SplitDuplexData(nullptr, false, false, false, 1), int);
}

}  // namespace
