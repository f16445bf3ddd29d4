// A processed page through the model filter thread: the scanner's lines go through the band
// pipeline or the whole-page pipeline, a short page is filled and a long one cut to its announced
// length, and the image leaves as data messages behind the tags that describe it.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BlockWatch.h"
#include "FilterProcess/AddonFilter.h"
#include "Mirva/MirvaDriverC.h"
#include "model/FilterThread.h"
#include "model/PageRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using sdk::SDKMsgC;

/// What the host's side of the thread received.
struct Received {
    std::vector<std::string> kinds;  // "data", "tag:258=8", "done", "error:-4433", ...
    Bytes data;
};

class PageImagePath : public ::testing::Test {
protected:
    void SetUp() override {
        m_driver.m_Scan.m_pCustomIn = &m_input;
        m_driver.m_CustomOutQueue.SetMaxBytes(0xFFFFFFFF);
    }

    /// A grey (or 1-bit) page of `width` x `length` announced, as the forward tags describe it.
    static model::ForwardTags Page(std::int32_t width, std::int32_t length, std::int32_t bits = 8) {
        model::ForwardTags r;
        r.lImageWidth = r.lTrueImageWidth = r.lAddScaleWidth = width;
        r.lImageLength = r.lTrueImageLength = r.lAddScaleLength = length;
        r.lBitsPerSample = r.lTrueBitsPerSample = bits;
        r.lSamplesPerPixel = r.lTrueSamplesPerPixel = 1;
        r.lPhotometricInterpretation = 1;
        r.lTransferWidthSync = bits == 1 ? (width + 7) / 8 : width;
        // The device shades, applies gamma and emphasises edges: the host does none of it.
        r.lScannerState = static_cast<std::int32_t>(
            vlm::filter::kStateFront | vlm::filter::kStateDeviceShading |
            vlm::filter::kStateDeviceGamma | vlm::filter::kStateDeviceEdge);
        r.ratImageWidthPercentage[0] = r.ratImageWidthPercentage[1] = 1;
        r.ratImageLengthPercentage[0] = r.ratImageLengthPercentage[1] = 1;
        r.lCompression = r.lTrueComp = 1;
        return r;
    }

    /// A data message of these bytes; while `m_owe` is set, the message owes their complement.
    SDKMsgC* Lines(const Bytes& bytes) const {
        auto* message = new sdk::SDKMsgDataC<4096>;
        std::memcpy(message->GetData(), bytes.data(), bytes.size());
        message->SetSize(static_cast<std::int32_t>(bytes.size()));
        if (m_owe) message->OweComplement();
        return message;
    }

    /// Runs one processed page with these data messages through the thread; `resolution` false
    /// leaves the page without one, which its images cannot be made without.
    Received Run(const model::ForwardTags& tags, const std::vector<Bytes>& bands,
                 bool wholePage = false, bool resolution = true,
                 const std::vector<SDKMsgC*>& records = {}) {
        m_input.PutBuffer(new sdk::SDKMsgWindowStartC(1));
        m_input.PutBuffer(new sdk::SDKMsgTagLongC(model::kTagProcessThisPage, 1));
        m_input.PutBuffer(new model::ParameterRecordMessage(
            model::ParameterRecordMessage::kForwardTags, new model::ForwardTags(tags),
            [](void* p) { delete static_cast<model::ForwardTags*>(p); }));
        for (SDKMsgC* record : records) m_input.PutBuffer(record);
        if (resolution) {
            m_input.PutBuffer(new sdk::SDKMsgTagRatC(282, 300, 1));
            m_input.PutBuffer(new sdk::SDKMsgTagRatC(283, 300, 1));
        }
        // The scan flow's feature word with bit 0x2 asks for the page to be processed whole.
        if (wholePage) m_input.PutBuffer(new sdk::SDKMsgTagLongC(2106, tags.lScannerState | 0x2));
        for (const Bytes& band : bands) m_input.PutBuffer(Lines(band));
        m_input.PutBuffer(new sdk::SDKMsgWindowDoneC);
        m_input.PutBuffer(new sdk::SDKMsgNextPageC);
        m_input.PutBuffer(new sdk::SDKMsgScanDoneC);
        m_driver.CustomFilterPages();
        return Collect();
    }

    Received Collect() {
        Received seen;
        while (!m_driver.m_CustomOutQueue.IsEmpty()) {
            std::unique_ptr<SDKMsgC> message(
                m_driver.m_CustomOutQueue.GetBuffer(sdk::kWaitForever, nullptr, 0));
            switch (message->GetType()) {
            case sdk::SDK_MSG_DATA: {
                auto* data = static_cast<sdk::SDKMsgDataBaseC*>(message.get());
                seen.data.insert(seen.data.end(), data->GetData(),
                                 data->GetData() + data->GetSize());
                if (seen.kinds.empty() || seen.kinds.back() != "data") seen.kinds.push_back("data");
                break;
            }
            case sdk::SDK_MSG_TAG_LONG: {
                auto* tag = static_cast<sdk::SDKMsgTagLongC*>(message.get());
                seen.kinds.push_back("tag:" + std::to_string(tag->wTag) + "=" +
                                     std::to_string(tag->lValue));
                break;
            }
            case sdk::SDK_MSG_TAG_RAT:
                break;
            case sdk::SDK_MSG_ERROR:
                seen.kinds.push_back(
                    "error:" +
                    std::to_string(static_cast<sdk::SDKMsgErrorC*>(message.get())->m_lError));
                break;
            default:
                seen.kinds.push_back(std::to_string(message->GetType()));
            }
        }
        return seen;
    }

    sdk::SDKQueueC m_input;
    mirva::MirvaDriverC m_driver;
    bool m_owe = false;
};

const std::vector<std::string> kGreyParameters = {"tag:258=8", "tag:277=1", "tag:262=1",
                                                  "tag:256=6", "tag:257=4"};

/// `lines` lines of `width` bytes, each byte its line number plus 10.
Bytes Grey(int width, int lines, int first = 0) {
    Bytes bytes;
    for (int y = first; y < first + lines; ++y) bytes.insert(bytes.end(), width, 10 + y);
    return bytes;
}

TEST_F(PageImagePath, AShortPageIsFilledAndALongOneCutToTheAnnouncedLength) {
    const struct {
        std::vector<Bytes> bands;
        Bytes expected;
    } cases[] = {
        // Two lines of four; the rest is white.
        {{Grey(6, 1), Grey(6, 1, 1)},
         [] {
             Bytes b = Grey(6, 2);
             b.insert(b.end(), 12, 0xFF);
             return b;
         }()},
        // Six lines of four: the last two go.
        {{Grey(6, 3), Grey(6, 3, 3)}, Grey(6, 4)},
        // No data at all: the page is made of the fill.
        {{}, Bytes(24, 0xFF)},
        // Bytes behind the last whole line of a message are not part of the page.
        {{[] {
             Bytes b = Grey(6, 4);
             b.push_back(99);
             return b;
         }()},
         Grey(6, 4)},
    };
    for (const auto& c : cases) {
        const Received seen = Run(Page(6, 4), c.bands);
        // Black-is-zero data leaves as it came, and is announced so.
        EXPECT_EQ(seen.data, c.expected) << c.bands.size();
        std::vector<std::string> kinds = {"0"};
        kinds.insert(kinds.end(), kGreyParameters.begin(), kGreyParameters.end());
        kinds.insert(kinds.end(), {"data", "1", "9", "5"});
        EXPECT_EQ(seen.kinds, kinds) << c.bands.size();
    }
}

TEST_F(PageImagePath, AWholePageReadWithAMarginLeavesAtItsAnnouncedLength) {
    // Deskew reads lines beyond the page; when they are not clipped off the page is cut.
    model::ForwardTags tags = Page(6, 4);
    tags.lImageLength = 6;
    const std::vector<Bytes> bands = {Grey(6, 3), Grey(6, 3, 3)};
    EXPECT_EQ(Run(tags, bands, true).data, Grey(6, 4));
    // And a whole page that came short is filled as a banded one is.
    EXPECT_EQ(Run(Page(6, 8), bands, true).data.size(), 48u);
}

TEST_F(PageImagePath, TheWholePageGivesTheBytesOfTheBands) {
    const std::vector<Bytes> bands = {Grey(8, 3), Grey(8, 3, 3)};
    const Received banded = Run(Page(8, 6), bands);
    const Received paged = Run(Page(8, 6), bands, true);
    ASSERT_EQ(banded.data.size(), 48u);
    EXPECT_EQ(paged.data, banded.data);
    // The whole page sends its parameters again once it is made.
    EXPECT_GT(paged.kinds.size(), banded.kinds.size());
}

TEST_F(PageImagePath, BandsThatOweTheirComplementGiveThePageOfTheComplementedBands) {
    // The queue's photometric fix leaves the complement to the copy of the bytes. A whole page's
    // bands are laid in one block for the page, which grows when the page is longer than it said.
    const auto owing = [](const Bytes& plain) {
        Bytes raw(plain);
        for (std::uint8_t& b : raw) b = static_cast<std::uint8_t>(~b);
        return raw;
    };
    const struct {
        const char* what;
        std::int32_t width, announced;
        int bandLines;
        bool wholePage;
    } cases[] = {
        {"banded", 8, 6, 3, false},
        {"whole", 8, 6, 3, true},
        {"whole, lines of another pitch", 6, 6, 3, true},
        {"whole, read longer than announced", 8, 2, 2, true},
    };
    for (const auto& c : cases) {
        model::ForwardTags tags = Page(c.width, 6);
        tags.lImageLength = c.announced;
        std::vector<Bytes> plain, owed;
        for (int first = 0; first < 6; first += c.bandLines) {
            plain.push_back(Grey(c.width, c.bandLines, first));
            owed.push_back(owing(plain.back()));
        }
        const Received expected = Run(tags, plain, c.wholePage);
        m_owe = true;
        const Received seen = Run(tags, owed, c.wholePage);
        m_owe = false;
        ASSERT_EQ(expected.data.size(), 6u * c.width) << c.what;
        EXPECT_EQ(seen.data, expected.data) << c.what;
        EXPECT_EQ(seen.kinds, expected.kinds) << c.what;
    }
}

TEST_F(PageImagePath, AJpegPageDeliveredUncompressedIsFilteredWholeAtItsAnnouncedSize) {
    // The scanner sends the page as JPEG; the host wants plain pixels, grey or 1-bit.
    const struct {
        std::int32_t outputBits;
        std::size_t bytes;
    } cases[] = {{8, 16 * 8}, {1, 2 * 8}};
    for (const auto& c : cases) {
        model::ForwardTags tags = Page(16, 8);
        tags.lCompression = 6;
        tags.lTrueBitsPerSample = c.outputBits;
        std::unique_ptr<sdk::SDKMsgDataBaseC> jpeg(m_driver.CreateBlankJpegData(16, 8, 8, 1));
        ASSERT_TRUE(jpeg);
        const Bytes stream(jpeg->GetData(), jpeg->GetData() + jpeg->GetSize());
        ASSERT_LE(stream.size(), 4096u);
        const Received seen = Run(tags, {stream});
        EXPECT_EQ(seen.data.size(), c.bytes) << c.outputBits;
        // Announced at the page's first data like any page, then told it comes uncompressed.
        const auto compression = std::find(seen.kinds.begin(), seen.kinds.end(), "tag:259=1");
        ASSERT_NE(compression, seen.kinds.end()) << c.outputBits;
        EXPECT_EQ(std::count(seen.kinds.begin(), compression, "tag:256=16"), 1) << c.outputBits;
    }
}

TEST_F(PageImagePath, APageTurnedOverLeavesBottomFirstWithItsFillAhead) {
    model::ForwardTags tags = Page(6, 4);
    tags.lScannerState |= static_cast<std::int32_t>(vlm::filter::kStateVerticalFlip);
    const Received seen = Run(tags, {Grey(6, 1), Grey(6, 1, 1)});
    Bytes expected(12, 0xFF);
    const Bytes second = Grey(6, 1, 1), first = Grey(6, 1);
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(seen.data, expected);
}

TEST_F(PageImagePath, AJpegPageDeliveredCompressedLeavesInOneMessageBehindItsParameters) {
    model::ForwardTags tags = Page(16, 8);
    tags.lCompression = tags.lTrueComp = 6;
    std::unique_ptr<sdk::SDKMsgDataBaseC> jpeg(m_driver.CreateBlankJpegData(16, 8, 8, 1));
    ASSERT_TRUE(jpeg);
    const Bytes stream(jpeg->GetData(), jpeg->GetData() + jpeg->GetSize());
    // The stream comes in two pieces; no line of it is filtered and nothing fills the page. Its
    // parameters go out at its first data, as for any page, and again once the page is made.
    const Bytes head(stream.begin(), stream.begin() + 100),
        tail(stream.begin() + 100, stream.end());
    const Received seen = Run(tags, {head, tail});
    const std::vector<std::string> parameters = {"tag:258=8", "tag:277=1", "tag:262=1",
                                                 "tag:256=16", "tag:257=8"};
    std::vector<std::string> kinds = {"0"};
    kinds.insert(kinds.end(), parameters.begin(), parameters.end());
    kinds.insert(kinds.end(), parameters.begin(), parameters.end());
    kinds.insert(kinds.end(), {"data", "1", "9", "5"});
    EXPECT_EQ(seen.kinds, kinds);
    EXPECT_EQ(seen.data, stream);
}

TEST_F(PageImagePath, AnImageThatCannotBeMadeEndsTheBatchWithOneError) {
    const Received seen = Run(Page(6, 4), {Grey(6, 2)}, false, false);
    std::vector<std::string> kinds = {"0"};
    kinds.insert(kinds.end(), kGreyParameters.begin(), kGreyParameters.end());
    kinds.push_back("error:-4433");
    EXPECT_EQ(seen.kinds, kinds);
    EXPECT_TRUE(m_input.IsEmpty());  // read through the batch's end
    EXPECT_TRUE(m_driver.pM->m_bFilterThreadError);
}

TEST_F(PageImagePath, APagesAddOnRecordIsFreedWithThePage) {
    // The block takes the record from its message; the page's end must free it, done or failed.
    using vlm::filter::AddonParam;
    for (const bool resolution : {true, false}) {
        testing_heap::BlockWatch watch(sizeof(AddonParam));
        auto* record = new model::ParameterRecordMessage(
            model::ParameterRecordMessage::kAddonParameters, new AddonParam{},
            [](void* p) { delete static_cast<AddonParam*>(p); });
        Run(Page(6, 4), {Grey(6, 4)}, false, resolution, {record});
        EXPECT_EQ(watch.Outstanding(), 0) << resolution;
        EXPECT_EQ(watch.SecondFrees(), 0) << resolution;
    }
}

class SendImage : public PageImagePath {
protected:
    vlm::filter::FLTPARAM m_block{};
};

TEST_F(SendImage, OneSampleIsCopiedOrComplementedInMessagesOfOneMebibyte) {
    const struct {
        std::int32_t photo;
        bool inverted;
        bool copied;
    } cases[] = {{1, false, true}, {0, true, true}, {0, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        m_block.Photo = c.photo;
        auto* image = new vlm::CImageInfo(16, 16, 2, 8, 1, 0);
        std::memset(image->Buffer(), 0x0F, image->BufferSize());
        image->SetInvertedFlag(c.inverted);
        EXPECT_EQ(m_driver.SendImageToApplication(image, &m_block, true), nullptr);
        const Received seen = Collect();
        EXPECT_EQ(seen.data, Bytes(32, c.copied ? 0x0F : 0xF0)) << c.photo << c.inverted;
    }
    m_block.Photo = 1;
    for (const std::uint32_t extra : {0u, 1u}) {
        auto* image = new vlm::CImageInfo(1, 1, 0x100000 + static_cast<int>(extra), 8, 1, 0);
        ASSERT_EQ(image->BufferSize(), 0x100000 + extra);
        m_driver.SendImageToApplication(image, &m_block, true);
        std::vector<std::int32_t> sizes;
        while (!m_driver.m_CustomOutQueue.IsEmpty()) {
            std::unique_ptr<SDKMsgC> message(
                m_driver.m_CustomOutQueue.GetBuffer(sdk::kWaitForever, nullptr, 0));
            sizes.push_back(static_cast<sdk::SDKMsgDataBaseC*>(message.get())->GetSize());
        }
        EXPECT_EQ(sizes, extra ? (std::vector<std::int32_t>{0x100000, 1})
                               : std::vector<std::int32_t>{0x100000});
    }
}

TEST_F(SendImage, ColourPlanesAreInterleavedAndOtherDepthsRefused) {
    auto* planes = new vlm::CImageInfo(2, 6, 1, 8, 3, 1);
    const std::uint8_t line[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(planes->Buffer(), line, sizeof line);
    m_block.Photo = 1;
    m_driver.SendImageToApplication(planes, &m_block, true);
    EXPECT_EQ(Collect().data, (Bytes{1, 3, 5, 2, 4, 6}));

    auto* pixels = new vlm::CImageInfo(2, 6, 1, 8, 3, 0);
    std::memcpy(pixels->Buffer(), line, sizeof line);
    m_block.Photo = 2;
    m_driver.SendImageToApplication(pixels, &m_block, true);
    EXPECT_EQ(Collect().data, Bytes(line, line + 6));

    try {
        m_driver.SendImageToApplication(new vlm::CImageInfo(2, 4, 1, 8, 2, 0), &m_block, true);
        ADD_FAILURE() << "two samples per pixel were sent";
    } catch (int code) {
        EXPECT_EQ(code, -4523);
    }
    EXPECT_EQ(m_driver.SendImageToApplication(nullptr, &m_block, true), nullptr);
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }
