// A spread: the front and the back of a sheet joined into one image, front left and back right.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "FilterProcess/FilterParams.h"

#include "../commands/RecordingDriver.h"
#include "BlockWatch.h"

namespace {

using testing_commands::RecordingDriver;

vlm::CImageInfo* Filled(int width, int height, std::uint8_t value) {
    auto* image = new vlm::CImageInfo(width, width, height, 8, 1, 0);
    std::memset(image->Buffer(), value, image->BufferSize());
    return image;
}

TEST(SpreadSize, FrontAndBackBecomeOneImage) {
    RecordingDriver driver;
    model::PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
    model::PageImageBufferC& back = *driver.pM->m_pPageBackImageBuffer;
    front.pPage = Filled(4, 2, 0x10);
    // Without the back's page the front stays as it is.
    driver.JoinFrontAndBack(3);
    ASSERT_NE(front.pPage, nullptr);
    EXPECT_EQ(front.pPage->Width(), 4);

    back.pPage = Filled(4, 2, 0x20);
    driver.JoinFrontAndBack(3);
    ASSERT_NE(front.pPage, nullptr);
    EXPECT_EQ(back.pPage, nullptr);
    EXPECT_EQ(front.pPage->Width(), 8);
    EXPECT_EQ(front.pPage->Height(), 2);
    EXPECT_EQ(front.pPage->Buffer()[0], 0x10);
    EXPECT_EQ(front.pPage->Buffer()[7], 0x20);
    // Joined once per sheet.
    back.pPage = Filled(4, 2, 0x30);
    driver.JoinFrontAndBack(3);
    EXPECT_EQ(front.pPage->Width(), 8);
}

TEST(SpreadSize, DoesNothingWhileTheSettingIsOff) {
    RecordingDriver driver;
    model::PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
    front.pPage = Filled(4, 2, 0x10);
    vlm::CImageInfo* before = front.pPage;
    driver.SpreadSizeProc(3, nullptr, true);
    EXPECT_EQ(front.pPage, before);
    EXPECT_TRUE(driver.sent.empty());
}

/// A driver whose re-reads of the kept sheet fill the buffer asked for with a small grey page and
/// are recorded with the side in work.
class KeptDriver : public RecordingDriver {
public:
    struct Read {
        bool front;
        std::int32_t resolution;
        model::PageImageBufferC* destination;
        DWORD limit;
        std::int32_t samples, bits;
    };
    std::vector<Read> reads;
    std::vector<bool> sides;  // the front flag of every page block made

    /// The filtering of a kept buffer, as (mode, buffer, final); the buffer gets a page.
    struct Filtered {
        std::int32_t mode;
        model::PageImageBufferC* buffer;
        bool final;
    };
    std::vector<Filtered> filtered;
    bool recordFilter = false;
    void FilterScannedPage(std::int32_t mode, const vlm::DefaultParamBlock* reread,
                           model::PageImageBufferC* buffer, vlm::filter::CFilterParams* list,
                           bool final) override {
        if (!recordFilter) {
            RecordingDriver::FilterScannedPage(mode, reread, buffer, list, final);
            return;
        }
        filtered.push_back({mode, buffer, final});
        if (buffer) {
            buffer->DeletePage();
            buffer->pPage = Filled(8, 4, 0x40);
        }
    }

    void ReScanConditionSetup(const model::ImageRequirement*, std::int32_t,
                              model::PageImageBufferC*, std::int32_t, bool) override {}
    std::int32_t ImageDataReceive(const model::ImageRequirement* requirement,
                                  vlm::filter::CFilterParams*, model::PageImageBufferC* destination,
                                  std::int32_t, bool, bool, std::int32_t samples,
                                  std::int32_t bits) override {
        reads.push_back({pM->m_bVlm_Front, requirement ? requirement->lXResolution : 0, destination,
                         destination->GetMemoryLimit(), samples, bits});
        Fill(*destination);
        return 0;
    }
    void SetPageReadSides(bool, bool front) override { sides.push_back(front); }
    // As the model's own: the block's old deskew copy is freed, and every block gets a new one.
    void MakeForwardTags(vlm::filter::FLTPARAM& b, bool, std::int32_t, bool, std::int32_t,
                         std::int32_t) override {
        delete b.lpDeskewInfo;
        b = vlm::filter::FLTPARAM{};
        b.lpDeskewInfo = new vlm::filter::DeskewInfo{};
        b.Width = b.TrueWidth = b.ScanPageWidth = b.AddScaleWidth = 8;
        b.Length = b.TrueLength = b.ScanPageLength = b.AddScaleLength = 4;
        b.BitsPerSample = b.TrueBitsPerSample = 8;
        b.SamplesPerPixel = b.TrueSamplesPerPixel = 1;
        b.TransferWidthSync = 8;
        b.Photo = 1;
        // This model's device does the shading, gamma and edge emphasis.
        b.ScannerState = vlm::filter::kStateDeviceShading | vlm::filter::kStateDeviceGamma |
                         vlm::filter::kStateDeviceEdge;
        b.XRes = b.YRes = {300, 1};
        b.ImageWidthRatio = b.ImageLengthRatio = {1, 1};
    }
    static void Fill(model::PageImageBufferC& buffer) {
        const std::vector<std::uint8_t> lines(32, 0x80);
        buffer.Write(lines.data(), static_cast<DWORD>(lines.size()));
        buffer.bPageReady = true;
    }
};

int Thrown(const std::function<void()>& work) {
    try {
        work();
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST(KeptSheet, HoleRemovalSetsGetTheirReReadAndTheSideIsFilteredWithThem) {
    KeptDriver driver;
    driver.recordFilter = true;
    driver.pM->m_ReSamplingSwitch.SetOn();
    driver.pM->m_bVlm_Front = false;
    vlm::filter::CFilterParams list;
    vlm::DefaultParamBlock block{};
    block.At(8) = block.At(12) = 1;
    block.At(20) = block.At(24) = 100;
    list.AddKey(&block, 1891);
    EXPECT_EQ(Thrown([&] { driver.SpreadSizeAndDeleteHole(3, 0, &list, true); }), 0);
    ASSERT_EQ(driver.reads.size(), 1u);  // one image: no two-image binarization
    EXPECT_EQ(driver.reads[0].resolution, 100);
    // The re-read is filtered as the final one-bit image, then the side with the list.
    ASSERT_EQ(driver.filtered.size(), 2u);
    EXPECT_EQ(driver.filtered[0].mode, 9);
    EXPECT_TRUE(driver.filtered[0].final);
    EXPECT_EQ(driver.filtered[1].mode, 10);
    EXPECT_EQ(driver.filtered[1].buffer, nullptr);
    // The low-resolution reference is the front's, read for the front side.
    EXPECT_NE(list.GetPageAt(0, false), nullptr);
    EXPECT_EQ(list.GetPageAt(0, true), nullptr);
    EXPECT_FALSE(driver.pM->m_bVlm_Front);  // the side in work is put back
}

TEST(KeptSheet, AReReadTakesItsBlocksConditionsIntoTheOtherSidesBufferAndPutsTheSideBack) {
    KeptDriver driver;
    driver.pM->m_ReSamplingSwitch.SetOn();
    driver.pM->m_bVlm_Front = true;
    vlm::DefaultParamBlock block{};
    block.At(8) = 1;
    block.At(12) = 1;
    block.At(20) = block.At(24) = 150;
    EXPECT_EQ(driver.ReceiveKeptPages(9, &block, nullptr), 1);
    ASSERT_EQ(driver.reads.size(), 1u);
    EXPECT_FALSE(driver.reads[0].front);
    EXPECT_EQ(driver.reads[0].destination, driver.pM->m_pPageBackImageBuffer);
    EXPECT_EQ(driver.reads[0].resolution, 150);
    EXPECT_EQ(driver.reads[0].samples, 1);
    EXPECT_EQ(driver.reads[0].bits, 1);
    EXPECT_TRUE(driver.pM->m_bVlm_Front);
}

TEST(KeptSheet, AKeptPageIsReadThroughTheFileAndFilteredIntoTheSidesBuffer) {
    KeptDriver driver;
    driver.pM->m_bVlm_Front = false;
    EXPECT_EQ(Thrown([&] { driver.ReadAndFilterKeptPage(nullptr); }), 0);
    ASSERT_EQ(driver.reads.size(), 1u);
    EXPECT_EQ(driver.reads[0].limit, 1u);
    const model::PageImageBufferC& back = *driver.pM->m_pPageBackImageBuffer;
    ASSERT_NE(back.pPage, nullptr);
    EXPECT_EQ(back.pPage->Width(), 8);
    EXPECT_TRUE(back.bPageReady);
    EXPECT_TRUE(back.bImageFilterDone);
    EXPECT_TRUE(back.FilterParam.block.ScannerState2 & vlm::filter::kState2DeleteHole);
    EXPECT_EQ(driver.pM->m_pPageFrontImageBuffer->pPage, nullptr);
}

TEST(KeptSheet, PlainLinesThatStartWhiteAreFilteredAsLines) {
    // Before: two white bytes at the start made the page a simulation block (-4433).
    KeptDriver driver;
    model::PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
    const std::vector<std::uint8_t> lines(32, 0xFF);
    front.Write(lines.data(), static_cast<DWORD>(lines.size()));
    front.bPageReady = true;
    vlm::DefaultParamBlock reread{};
    reread.At(8) = 8;
    reread.At(12) = 1;
    reread.At(20) = reread.At(24) = 300;
    reread.At(32) = reread.At(36) = -1;
    EXPECT_EQ(Thrown([&] { driver.FilterScannedPage(9, &reread, &front, nullptr, false); }), 0);
    ASSERT_NE(front.pPage, nullptr);
    EXPECT_EQ(front.pPage->Width(), 8);
    EXPECT_EQ(front.pPage->Height(), 4);
}

/// The resolution tags answer once the scanner offers a resolution: here 300 dpi alone.
void OfferResolution(RecordingDriver& driver) {
    for (auto& choice : driver.m_Caps.m_Resolutions) {
        choice.kind = 1;
        choice.values = {300, 300};  // the default, then the one entry
    }
    for (const char* name : {"XResolution", "YResolution"}) {
        driver.FindTagByName(name)->Initialize();
        driver.FindTagByName(name)->SetDefault();
    }
}

// The deskew copies that the page blocks of these flows get are freed once, and none is left.
TEST(KeptSheet, EveryDeskewCopyOfAPageBlockIsFreedOnce) {
    using testing_heap::BlockWatch;
    // A spread re-filters each side's kept page with a copy of the front buffer's block, which
    // still holds the buffer's deskew record when the buffer was filtered already.
    {
        KeptDriver driver;
        OfferResolution(driver);
        model::PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
        model::PageImageBufferC& back = *driver.pM->m_pPageBackImageBuffer;
        BlockWatch watch(sizeof(vlm::filter::DeskewInfo));
        auto* record = new vlm::filter::DeskewInfo{};
        front.FilterParam->lpDeskewInfo = record;
        front.bImageFilterDone = back.bImageFilterDone = true;
        EXPECT_EQ(Thrown([&] {
                      driver.FilterPageAtScanArea(front.FilterParam, &front);
                      driver.FilterPageAtScanArea(front.FilterParam, &back);
                  }),
                  0);
        EXPECT_EQ(front.FilterParam->lpDeskewInfo, record);  // still the buffer's
        front.Clear();                                       // which frees it with the page
        EXPECT_EQ(watch.SecondFrees(), 0);
        EXPECT_EQ(watch.Outstanding(), 0);
    }
    // The joined spread's second pass, and a re-read side without data or whose data is no page.
    vlm::DefaultParamBlock reread{};
    reread.At(8) = 8;
    reread.At(12) = 1;
    reread.At(20) = reread.At(24) = 300;
    const struct {
        const char* name;
        std::function<void(KeptDriver&, model::PageImageBufferC&)> run;
        bool fails;
    } flows[] = {
        {"turned spread",
         [](KeptDriver& d, model::PageImageBufferC& front) {
             front.pPage = Filled(8, 4, 0x40);
             d.TurnJoinedPage(front);
             front.DeletePage();  // what is counted below is what the flow keeps for itself
         },
         false},
        {"side without data",
         [&](KeptDriver& d, model::PageImageBufferC& front) {
             d.FilterScannedPage(9, &reread, &front, nullptr, false);
         },
         false},
        {"side that is no page",
         [&](KeptDriver& d, model::PageImageBufferC& front) {
             const std::uint8_t broken[4] = {0xFF, 0xFF, 0x00, 0x01};
             front.Write(broken, sizeof broken);
             front.bJpegPage = true;
             d.FilterScannedPage(9, &reread, &front, nullptr, false);
         },
         true},
    };
    for (const auto& flow : flows) {
        SCOPED_TRACE(flow.name);
        KeptDriver driver;
        OfferResolution(driver);
        BlockWatch watch(sizeof(vlm::filter::DeskewInfo));
        const int code = Thrown([&] { flow.run(driver, *driver.pM->m_pPageFrontImageBuffer); });
        EXPECT_EQ(code != 0, flow.fails) << code;
        EXPECT_EQ(watch.SecondFrees(), 0);
        EXPECT_EQ(watch.Outstanding(), 0);
    }
}

}  // namespace
