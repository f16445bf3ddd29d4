// The model's own additions to the shared stages: its colour thresholds for the colour-or-grey
// detector, and the reader's slant and paper-size answers (READ 0x80 qualifiers 100 and 101); and
// what the reader does with a piece of the page that it cannot keep.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Driver.h"
#include "Filter.h"
#include "Pipeline.h"
#include "Results.h"

namespace vscan {
namespace {

TEST(ColourThresholds, FollowTheCurveOfEachLevel) {
    const struct {
        int level, input, threshold;
    } cases[] = {{4, 0, 0},    {4, 16, 16},  {4, 17, 17},  {4, 20, 12},  {4, 32, 11},
                 {4, 64, 20},  {4, 128, 39}, {4, 192, 58}, {4, 255, 77}, {1, 128, 13},
                 {1, 255, 22}, {7, 128, 64}, {7, 255, 130}};
    for (const auto& c : cases) {
        std::array<std::uint8_t, 256> table{};
        ASSERT_TRUE(CMirvaColorOrGrayThreshold(c.level).Build(table.data(), 256));
        EXPECT_EQ(table[c.input], c.threshold) << "level " << c.level << " input " << c.input;
    }
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i <= 17; ++i) {
        ASSERT_TRUE(CMirvaColorOrGrayThreshold(4).Build(table.data(), 256));
        EXPECT_EQ(table[i], i);
    }
    EXPECT_FALSE(CMirvaColorOrGrayThreshold(0).Build(table.data(), 256));
    EXPECT_FALSE(CMirvaColorOrGrayThreshold(8).Build(table.data(), 256));
    EXPECT_FALSE(CMirvaColorOrGrayThreshold(4).Build(table.data(), 255));
}

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::unique_ptr<CVlmReadData> Record(const std::vector<std::int32_t>& values) {
    auto record = std::make_unique<CVlmReadData>();
    record->SetSize(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b)
            record->At(4 * i + b) = static_cast<std::uint8_t>(v >> (24 - 8 * b));
    }
    return record;
}

/// The reader of one batch, with the driver's pages as a slant-and-size scan sends them.
class ModelReader : public testing::Test {
protected:
    void SetUp() override {
        rig::Bytes units(20, 0);
        units[8] = 1200 >> 8;
        units[9] = 1200 & 0xFF;
        m_setting.m_ModeSelect.Copy(units.data(), units.size());
        rig::Window window;
        window.width = 10200;
        const rig::Bytes w = rig::WindowBytes(window);
        m_setting.Window(DRIVER, FRONT).Copy(w.data(), w.size());
        for (auto* page : {&m_setting.m_Addon[DRIVER], &m_setting.m_ReadControl[DRIVER]})
            page->SetSize(20);
        m_reader.ResetState();  // as the model does when it prepares the reader for a scan
    }
    void DetectSlant(bool on) { m_setting.m_Addon[DRIVER].SetField(P::DeskewDetect, on ? 1 : 0); }
    void AutoSize(bool on) { m_setting.m_ReadControl[DRIVER].SetField(P::AUTO_SIZE, on ? 1 : 0); }
    void Send(MsgPtr m) { ASSERT_TRUE(m_in.Push(m)); }
    void SendRecord(int tag, std::unique_ptr<CVlmReadData> record) {
        Send(std::make_unique<CVlmTagPtrMsg<CVlmReadData>>(tag, std::move(record)));
    }
    void SendPiece(int lines) {
        ImageInfo info;
        info.width = 8;
        info.height = lines;
        info.bps = 8;
        info.spp = 1;
        info.sync = 8;
        info.xres = 200;  // the length goes by the lines' own resolution, not this one
        info.yres = 300;
        auto raster = std::make_unique<CVlmImageRaster>();
        ASSERT_TRUE(raster->CreateImageEx(info));
        Send(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, std::move(raster)));
    }

    using P = CVlmDefineScanModeData;
    CVlmSetting m_setting;
    CVlmRequestSenseData m_sense;
    CVlmMsgQueue m_in{64};
    std::vector<int> m_notified;
    CVlmMirvaDriverProcess m_reader{m_setting, m_sense, &m_in, nullptr,
                                    [this](int r) { m_notified.push_back(r); }};
};

TEST_F(ModelReader, AnswersZerosWithoutWaitingWhenTheScanDetectsNoSlantOrSize) {
    DetectSlant(false);
    AutoSize(false);
    Send(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_DONE));
    std::vector<std::uint8_t> slant(40, 0xEE), size(16, 0xEE);
    EXPECT_EQ(m_reader.ReadSlantResult(slant.data(), 40), 0);
    EXPECT_EQ(m_reader.ReadPaperSizeResult(size.data(), 16), 0);
    EXPECT_EQ(slant, std::vector<std::uint8_t>(40, 0));
    EXPECT_EQ(size, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(m_in.Count(), 1u);  // nothing was taken from the queue
}

TEST_F(ModelReader, SlantCornersAreMovedByTheMarginsOnceHoweverOftenTheyAreRead) {
    DetectSlant(true);
    SendRecord(VLM_MARGIN_RESULT, Record({10, 20, 30, 40}));
    SendRecord(VLM_DETECT_SLANT_RESULT, Record({100, 200, 1100, 210, 90, 1700, 1090, 1710, 7, -3}));
    const std::uint32_t expected[10] = {90,   180,  1090, 190, 80,
                                        1680, 1080, 1690, 7,   static_cast<std::uint32_t>(-3)};
    for (int read = 0; read < 2; ++read) {
        std::uint8_t answer[40] = {};
        ASSERT_EQ(m_reader.ReadSlantResult(answer, 40), 0);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Be32(answer + 4 * i), expected[i]) << read << i;
    }
    EXPECT_EQ(m_setting.TopMargin, 20);
}

TEST_F(ModelReader, PaperSizeIsTheDriversWidthAndTheLengthReceived) {
    AutoSize(true);
    Send(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE_START));
    SendPiece(300);
    SendPiece(150);
    SendRecord(VLM_MARGIN_RESULT, Record({0, 24, 0, 24}));
    SendRecord(VLM_PAPER_SIZE_RESULT, Record({0, 0, 0, 99}));
    std::uint8_t answer[20];
    std::fill(std::begin(answer), std::end(answer), 0xEE);
    ASSERT_EQ(m_reader.ReadPaperSizeResult(answer, 20), 0);
    EXPECT_EQ(Be32(answer), 0u);
    EXPECT_EQ(Be32(answer + 4), static_cast<std::uint32_t>(-24));
    EXPECT_EQ(Be32(answer + 8), 10200u);
    EXPECT_EQ(Be32(answer + 12), 450u * 1200 / 300);
    EXPECT_EQ(Be32(answer + 16), 0u);
}

TEST_F(ModelReader, AResultAskedForAfterTheBatchEndedFindsNoPaper) {
    DetectSlant(true);
    AutoSize(true);
    Send(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_DONE));
    std::uint8_t answer[40] = {};
    EXPECT_EQ(m_reader.ReadPaperSizeResult(answer, 16), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(3, 0x3A00));
    EXPECT_EQ(m_reader.ReadSlantResult(answer, 40), kCheckCondition);
    EXPECT_EQ(m_notified, (std::vector<int>{kCheckCondition, kCheckCondition}));
}

TEST_F(ModelReader, AResultCutOffByAPipelineErrorKeepsTheErrorsSense) {
    DetectSlant(true);
    auto error = std::make_unique<CVlmErrorMsg>();
    error->m_sense.SetUnKnownError();
    Send(std::move(error));
    std::uint8_t answer[40] = {};
    EXPECT_EQ(m_reader.ReadSlantResult(answer, 40), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(7, 0x0100));
}

/// The bytes of a piece that cannot be gone back to: no page can take the piece over.
class UnseekableBuffer : public rst::CVlmVectorBuffer {
public:
    explicit UnseekableBuffer(std::size_t n)
        : CVlmVectorBuffer(std::vector<std::uint8_t>(n, 0x55)) {}
    bool Seek(std::int64_t, int, std::size_t* = nullptr) override { return false; }
};

TEST_F(ModelReader, APieceThatCannotBeKeptFailsThePageWithAMemoryError) {
    Send(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE_START));
    SendPiece(8);
    ImageInfo info;
    info.width = 8;
    info.height = 8;
    info.bps = 8;
    info.spp = 1;
    info.sync = 8;
    auto lost = std::make_unique<CVlmImageRaster>();
    ASSERT_TRUE(lost->CreateImageEx(info));
    lost->SetBuffer(std::make_unique<UnseekableBuffer>(64));
    Send(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, std::move(lost)));
    Send(std::make_unique<CVlmMsg>(VLM_MSG_IMAGE_DONE));
    // The page is not handed over short, as if it had ended after its first piece.
    std::vector<std::uint8_t> page(128);
    EXPECT_EQ(m_reader.ReadImage(page.data(), 128), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(5, 0x5500));
    EXPECT_EQ(m_sense.GetField(CVlmRequestSenseData::ILI), 0);
}

}  // namespace
}  // namespace vscan
