// The reader at the end of the page road, driven message by message: how READ of image data ends
// a page, and how the size, margin and colour-or-grey results and the page waits answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "Pipeline.h"
#include "Results.h"

namespace vscan {
namespace {

using P = CVlmDefineScanModeData;
using R = CVlmReadData;

// The record gets its size before its fields, because the fields are stored inside the sized
// buffer. Fields left out of the list are not set.
std::unique_ptr<R> Record(std::size_t bytes, std::vector<std::pair<R::Field, std::int64_t>> set) {
    auto record = std::make_unique<R>();
    record->SetSize(bytes);
    for (const auto& [field, value] : set) record->SetField(field, value);
    return record;
}

/// The reader of one batch and the queue that feeds it.
class Reader : public testing::Test {
protected:
    // Both pages need their bytes before the reader looks up fields in them or a test sets one
    // through Resampling or AutoSize.
    void SetUp() override {
        for (auto* page : {&m_setting.m_Addon[DRIVER], &m_setting.m_ReadControl[DRIVER]})
            page->SetSize(20);
    }
    void Send(MsgPtr m) { ASSERT_TRUE(m_in.Push(m)); }
    void Send(int kind) { Send(std::make_unique<CVlmMsg>(kind)); }
    void SendRecord(int tag, std::unique_ptr<R> record) {
        Send(std::make_unique<CVlmTagPtrMsg<R>>(tag, std::move(record)));
    }
    void SendSide(int side) { Send(std::make_unique<CVlmTagLongMsg>(VLM_TAG_SCAN_SIDE, side)); }
    /// A page of `bytes` bytes (a multiple of 100) that count up from 0, in lines of 100 bytes.
    void SendPage(int bytes) {
        // A page becomes a start, one message for each 100 bytes and an end, so 1000 bytes make 12
        // messages. They are pushed from the test's own thread before anything reads, so a page
        // has to fit into the room left in the queue of 64.
        Send(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE_START));
        for (int done = 0; done < bytes; done += 100) {
            ImageInfo info;
            info.width = 100;
            info.height = 1;
            info.bps = 8;
            info.spp = 1;
            info.sync = 100;
            auto raster = std::make_unique<CVlmImageRaster>();
            ASSERT_TRUE(raster->CreateImageEx(info));
            // The count goes on from line to line and wraps at 256: the line at offset 300 starts
            // with 44. Byte i of the page is therefore i modulo 256, which exposes lost, doubled
            // or swapped lines.
            std::iota(raster->GetBuffer(), raster->GetBuffer() + 100,
                      static_cast<std::uint8_t>(done));
            Send(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, std::move(raster)));
        }
        Send(VLM_MSG_IMAGE_DONE);
    }
    // With this field set, image data is refused until a rescan, while the page can still be taken
    // in and kept by reading a result.
    void Resampling() { m_setting.m_Addon[DRIVER].SetField(P::ReSampling, 1); }
    void AutoSize() { m_setting.m_ReadControl[DRIVER].SetField(P::AUTO_SIZE, 1); }

    // The reader is built from the setting, the sense data, the queue and a callback that fills
    // m_notified, so these have to be declared before it.
    CVlmSetting m_setting;
    CVlmRequestSenseData m_sense;
    CVlmMsgQueue m_in{64};
    std::vector<int> m_notified;
    CVlmDriverProcess m_reader{m_setting, m_sense, &m_in, nullptr,
                               [this](int r) { m_notified.push_back(r); }};
};

TEST_F(Reader, APageEndsInTheReadThatRunsPastItWithTheResidue) {
    const struct {
        std::vector<std::uint32_t> reads;
        // A residue is what the last read asked for beyond the page: 600 + 600 - 1000 = 200. Reads
        // that end exactly at the page's end all succeed; the end is then reported by one more
        // read, whose residue is its whole length, as with 500, 500, 500.
        std::vector<std::uint32_t> residues;  // 0: the read succeeds
    } cases[] = {
        {{600, 600}, {0, 200}},
        {{500, 500, 500}, {0, 0, 500}},
        {{300, 300, 300, 300}, {0, 0, 0, 200}},
        {{1000, 1}, {0, 1}},
    };
    for (const auto& c : cases) {
        m_notified.clear();
        // A new reader counts as one whose batch has ended, so this has to come before the page of
        // each case.
        m_reader.ResetState();
        SendPage(1000);
        std::vector<std::uint8_t> got;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            std::vector<std::uint8_t> buffer(c.reads[i], 0xEE);
            const int expected = c.residues[i] == 0 ? 0 : kCheckCondition;
            ASSERT_EQ(m_reader.ReadImage(buffer.data(), c.reads[i]), expected) << i;
            if (expected != 0) {
                EXPECT_TRUE(m_sense.IsILISet()) << i;
                EXPECT_EQ(m_sense.Residue(), c.residues[i]) << i;
            }
            // The last residue bytes of the buffer were not filled, so they are left out of what
            // is compared.
            got.insert(got.end(), buffer.begin(), buffer.end() - c.residues[i]);
        }
        ASSERT_EQ(got.size(), 1000u);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(got[i], static_cast<std::uint8_t>(i)) << i;
        // The callback hears of the page's end once and of none of the reads that succeeded.
        EXPECT_EQ(m_notified, std::vector<int>{kCheckCondition});
        EXPECT_EQ(m_in.Count(), 0u);
    }
}

TEST_F(Reader, ImageDataOutsideABatchOrBeforeARescanIsOutOfSequence) {
    std::uint8_t buffer[16];
    // A fresh reader answers as one whose batch has ended.
    EXPECT_EQ(m_reader.ReadImage(buffer, 16), kCheckCondition);
    // Sense key 5 with 0x2C00, code and qualifier in one number, is the SCSI command sequence
    // error.
    EXPECT_TRUE(m_sense.IsSenseCode(5, 0x2C00));

    m_reader.ResetState();
    SendPage(200);
    Send(VLM_MSG_BATCH_DONE);
    std::vector<std::uint8_t> page(400);
    EXPECT_EQ(m_reader.ReadImage(page.data(), 400), kCheckCondition);
    EXPECT_EQ(m_sense.Residue(), 200u);
    // The page is finished and just the batch end is left in the queue; taking it turns this read
    // into a sequence error.
    EXPECT_EQ(m_reader.ReadImage(buffer, 16), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(5, 0x2C00));
    // The refusal must replace the sense data of the page's end, or a stale residue would be
    // reported with it.
    EXPECT_FALSE(m_sense.IsILISet());

    Resampling();
    m_reader.ResetState();
    SendPage(200);
    EXPECT_EQ(m_reader.ReadImage(buffer, 16), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(5, 0x2C00));
    EXPECT_EQ(m_in.Count(), 4u);  // refused before any message was taken
    // Only the end of the page reached the error callback.
    EXPECT_EQ(m_notified, std::vector<int>{kCheckCondition});
}

TEST_F(Reader, DiscardDropsTheKeptSideAndRefusesOneWithNothingKept) {
    Resampling();
    m_reader.ResetState();
    SendPage(200);
    // The result is queued behind the page, so the reader has to take in the whole side before it
    // can answer.
    SendRecord(VLM_DETECT_COLOR_OR_GRAY_RESULT, Record(20, {}));
    std::uint8_t answer[20];
    ASSERT_EQ(m_reader.ReadColorOrGrayResult(answer, 20), 0);  // takes the page in
    ASSERT_TRUE(m_reader.IsImageComplete(FRONT));
    const std::uint8_t back = 1, front = 0;
    EXPECT_EQ(m_reader.Discard(&back, 1), kNotHandled);
    EXPECT_EQ(m_reader.Discard(&front, 1), 0);
    EXPECT_FALSE(m_reader.IsImageComplete(FRONT));
    // The first discard has emptied the side, so a second one finds nothing, just like the back
    // that never came.
    EXPECT_EQ(m_reader.Discard(&front, 1), kNotHandled);
}

TEST_F(Reader, TheSizeResultIsAnsweredOnceThePageAndItsMarginsAreThere) {
    std::uint8_t answer[16];
    m_reader.ResetState();
    SendRecord(VLM_AUTO_SIZE_RESULT, Record(16, {{R::Ulx, 5}, {R::Uly, 300}, {R::Width, 900}}));
    // Without automatic size the answer is zeros, at once.
    std::fill(std::begin(answer), std::end(answer), 0xEE);
    EXPECT_EQ(m_reader.ReadAutoSizeResult(answer, 16), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(answer, answer + 16), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(m_in.Count(), 1u);

    AutoSize();
    // The margin is negative and stored in the unsigned form of the field; read back as signed it
    // is -40 again.
    SendRecord(VLM_MARGIN_RESULT, Record(20, {{R::Top, static_cast<std::uint32_t>(-40)}}));
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(m_reader.ReadAutoSizeResult(answer, 16), 0);
        R got;
        got.Copy(answer, 16);
        EXPECT_EQ(got.Signed(R::Ulx), 5) << read;
        // 300 - 40 = 260. The second read must give 260 again and not 220, so the shift is made
        // once in the kept result and not at each answer.
        EXPECT_EQ(got.Signed(R::Uly), 260) << read;  // moved up by the top margin only once
        EXPECT_EQ(got.Signed(R::Width), 900) << read;
    }
    // The setting keeps the margin with its sign turned round, -40 as 40.
    EXPECT_EQ(m_setting.TopMargin, 40);
    std::uint8_t margins[8];
    EXPECT_EQ(m_reader.ReadMarginResult(8, margins), 0);

    // The page's end drops both; after the batch, there is no paper to measure.
    Send(VLM_MSG_IMAGE_DONE);
    Send(VLM_MSG_BATCH_DONE);
    std::uint8_t colour[20];
    ASSERT_EQ(m_reader.ReadColorOrGrayResult(colour, 20), 0);  // waits through to the batch's end
    ASSERT_EQ(m_in.Count(), 0u);
    EXPECT_EQ(m_reader.ReadAutoSizeResult(answer, 16), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(3, 0x3A00));
    EXPECT_EQ(m_reader.ReadMarginResult(8, margins), kCheckCondition);
    // One entry for each of the two refused reads; the answers before them did not call back.
    EXPECT_EQ(m_notified, (std::vector<int>{kCheckCondition, kCheckCondition}));
}

TEST_F(Reader, TheColourOrGreyAnswerHoldsEachSidesFieldsThatCame) {
    m_reader.ResetState();
    // The side message makes what follows belong to the front, so the back's values of 9 in the
    // same record must not reach the answer.
    SendSide(0);
    SendRecord(VLM_DETECT_COLOR_OR_GRAY_RESULT, Record(20, {{R::DCGResultFront, 1},
                                                            {R::DCGColorLinesFront, 77},
                                                            {R::DCGResultBack, 9},
                                                            {R::DCGColorLinesBack, 9}}));
    Send(VLM_MSG_BATCH_DONE);
    std::uint8_t answer[20];
    std::fill(std::begin(answer), std::end(answer), 0xEE);
    ASSERT_EQ(m_reader.ReadColorOrGrayResult(answer, 20), 0);
    R got;
    got.Copy(answer, 20);
    EXPECT_EQ(got.GetField(R::DCGResultFront), 1);
    EXPECT_EQ(got.GetField(R::DCGColorLinesFront), 77);
    EXPECT_EQ(got.GetField(R::DCGResultBack), 0);  // no back result came
    EXPECT_EQ(got.GetField(R::DCGColorLinesBack), 0);
    // A shorter answer skips what it has no room for.
    std::uint8_t shorter[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(m_reader.ReadColorOrGrayResult(shorter, 3), 0);
    // The front's result is in byte 0 and the low byte of its line count in byte 2. This second
    // read gives the same values, so answering does not use the result up.
    EXPECT_EQ(std::vector<std::uint8_t>(shorter, shorter + 3),
              (std::vector<std::uint8_t>{1, 0, 77}));
    EXPECT_TRUE(m_notified.empty());
}

TEST_F(Reader, TheNextPageWaitEndsAtAPageOrWithTheBatch) {
    m_reader.ResetState();
    SendPage(100);
    EXPECT_EQ(m_reader.WaitForNextPage(), 0);
    // The page has three messages, and only its start was taken; the data and the end are still
    // there for ReadImage.
    EXPECT_EQ(m_in.Count(), 2u);  // stopped at the page's start
    Send(VLM_MSG_BATCH_DONE);
    std::uint8_t page[200];
    EXPECT_EQ(m_reader.ReadImage(page, 200), kCheckCondition);  // the page's end
    EXPECT_EQ(m_reader.WaitForNextPage(), kNoFurtherPage);
    // Both the page's end and the missing next page are reported to the callback; the successful
    // wait before them is not.
    EXPECT_EQ(m_notified, (std::vector<int>{kCheckCondition, kNoFurtherPage}));

    m_notified.clear();
    m_reader.ResetState();
    auto error = std::make_unique<CVlmErrorMsg>();
    error->m_sense.SetSense(3, 0x80, 0x01);
    // The message brings its own sense data, which must end up in the reader's: code 0x80 and
    // qualifier 0x01 are compared below as 0x8001.
    Send(std::move(error));
    EXPECT_EQ(m_reader.WaitForNextPage(), kCheckCondition);
    EXPECT_TRUE(m_sense.IsSenseCode(3, 0x8001));
    EXPECT_EQ(m_notified, std::vector<int>{kCheckCondition});
}

}  // namespace
}  // namespace vscan
