// The page events' own arithmetic, on a driver that is made but not started: the scanner-state
// flags by their masks, the blocks of a held page, and the split of a read that carries both
// sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "Mirva/MirvaDriverC.h"
#include "sdk/DataList.h"

namespace {

constexpr int kSoftware = -4433;
constexpr int kEndZone = -4522;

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
    using SDKDriverC::ServeHeldPage;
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

// A page that the driver filtered itself lies in its image; the store still holds the page as
// it was read. What leaves is the image, in the blocks that the store would give, and at the
// end the buffer holds nothing of either.
TEST_F(HeldPage, AFilteredPageLeavesAsItsImageAndEndsEmpty) {
    const struct {
        const char* name;
        std::int32_t compression;
        int width, sync, lines;
        std::size_t readBytes;                // the page as read, in lines of 100 bytes
        std::vector<std::size_t> blockSizes;  // what leaves, block by block
    } cases[] = {
        // 10-byte lines, padded to the alignment of 4
        {"short lines", 0, 10, 10, 3, 5000, {36}},
        {"two blocks", 0, 1000, 1000, 1100, 2000, {1048000, 52000}},
        // a JPEG page's image goes through the store, which gives no more than it held
        {"JPEG", 0x80, 100, 100, 30, 2000, {2000}},
    };
    m_driver.m_DriverQueue.SetMaxBytes(0xFFFFFFFF);  // nobody reads while the page leaves
    for (const char* name :
         {"TagSpreadSize", "WindowCountFront", "WindowCountBack", "ReverseScanType"})
        m_driver.FindTagByName(name)->Initialize();
    for (const auto& c : cases) {
        m_buffer.Clear();
        m_driver.pM->m_lLastCompressionType = c.compression;
        Hold(static_cast<std::uint32_t>(c.readBytes / 100), 100);
        auto image = std::make_unique<vlm::CImageInfo>(c.width, c.sync, c.lines, 8, 1, 0);
        std::uint8_t* pixels = image->Buffer();
        for (std::size_t i = 0; i < image->BufferSize(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
        pixels[0] = pixels[1] = 0xFF;  // as a JPEG stream begins
        const std::vector<std::uint8_t> expected(pixels, pixels + image->BufferSize());
        m_buffer.pPage = image.release();
        m_buffer.bImageInPage = true;

        std::vector<std::uint8_t> delivered;
        std::vector<std::size_t> sizes;
        int end = 0;
        for (int call = 0; call < 10 && end == 0; ++call) {
            try {
                m_driver.ServeHeldPage(&m_buffer);
            } catch (int code) {
                end = code;
            }
            while (!m_driver.m_DriverQueue.IsEmpty()) {
                std::unique_ptr<sdk::SDKMsgC> block(
                    m_driver.m_DriverQueue.GetBuffer(sdk::kWaitForever, nullptr, 0));
                const std::vector<std::uint8_t> bytes = Bytes(block.get());
                sizes.push_back(bytes.size());
                delivered.insert(delivered.end(), bytes.begin(), bytes.end());
            }
        }
        EXPECT_EQ(end, kEndZone) << c.name;
        EXPECT_EQ(sizes, c.blockSizes) << c.name;
        if (c.width % 4 == 0) {
            const std::size_t n = c.compression ? c.readBytes : expected.size();
            EXPECT_TRUE(delivered.size() == n &&
                        std::equal(delivered.begin(), delivered.end(), expected.begin()))
                << c.name;
        } else {
            ASSERT_EQ(delivered.size(), 36u) << c.name;
            for (int line = 0; line < c.lines; ++line) {
                EXPECT_TRUE(std::equal(expected.begin() + line * 10,
                                       expected.begin() + line * 10 + 10,
                                       delivered.begin() + line * 12))
                    << c.name << " line " << line;
            }
        }
        EXPECT_EQ(m_buffer.pPage, nullptr) << c.name;
        EXPECT_EQ(m_buffer.GetSize(), 0u) << c.name;
    }
}

// The end of a page forgets its bytes but keeps its memory for the next page, which must then
// show nothing of this one; a page that went to the file leaves the file empty.
TEST(PageBuffer, ForgottenBytesLeaveTheMemoryAndNoTraceOfThePage) {
    for (const bool inFile : {false, true}) {
        model::PageImageBufferC buffer;
        buffer.SetMemoryLimit(inFile ? 4096 : 1 << 20);
        const std::vector<std::uint8_t> page(64 * 1024, 0x77);
        buffer.Write(page.data(), static_cast<DWORD>(page.size()));
        ASSERT_EQ(buffer.IsFileMode(), inFile);
        const std::uint8_t* memory = buffer.GetMemory();
        buffer.ForgetBytes();
        EXPECT_EQ(buffer.GetSize(), 0u) << inFile;
        EXPECT_EQ(buffer.GetPointer(), page.size()) << inFile;  // as an emptied store keeps it
        if (inFile) {
            WIN32_FILE_ATTRIBUTE_DATA file{};
            ASSERT_TRUE(
                ::GetFileAttributesExA(buffer.GetTempFileName(), GetFileExInfoStandard, &file));
            EXPECT_EQ(file.nFileSizeLow, 0u);
        } else {
            MEMORY_BASIC_INFORMATION info{};
            ASSERT_NE(::VirtualQuery(memory, &info, sizeof info), 0u);
            EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
        }
        buffer.SetPointer(100, nullptr, FILE_BEGIN);
        const std::uint8_t mark = 0x11;
        buffer.Write(&mark, 1);
        std::vector<std::uint8_t> back(101, 0xAA);
        buffer.SetPointer(0, nullptr, FILE_BEGIN);
        buffer.Read(back.data(), 101);
        EXPECT_EQ(back, [&] {
            std::vector<std::uint8_t> v(101, 0);
            v[100] = mark;
            return v;
        }()) << inFile;
    }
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
