// The JPEG page path over the JPEG library's stand-in: simulation blocks, the repair of a stream
// and a page decoded, turned and encoded again.

#include "TestDriver.h"

#include "FilterProcess/JpegMarkers.h"
#include "FilterProcess/JpegPage.h"

#include "sdk/Messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace vlm;
using namespace vlm::filter;

namespace {

using Message = std::unique_ptr<sdk::SDKMsgDataBaseC>;

Message Bytes(const std::vector<std::uint8_t>& bytes, std::size_t spare = 0) {
    Message m(sdk::SDKMsgDataVarC::Create(static_cast<std::int32_t>(bytes.size() + spare)));
    std::memcpy(m->GetData(), bytes.data(), bytes.size());
    m->SetSize(static_cast<std::int32_t>(bytes.size()));
    return m;
}

std::vector<std::uint8_t> Of(sdk::SDKMsgDataBaseC& m) {
    return {m.GetData(), m.GetData() + m.GetSize()};
}

// A simulation block for a 16 x 8 colour page whose pixels follow the header.
std::vector<std::uint8_t> SimulationBlock() {
    SimulationBlockHeader header{};
    header.mark[0] = header.mark[1] = 0xFF;
    header.dataOffset = header.dataEnd = sizeof header;
    IMGINFO record{};
    record.lSize = 52;
    record.lWidth = 16;
    record.lHeight = 8;
    record.lSync = 48;
    record.lBufferSize = 384;
    record.lBps = 8;
    record.lSpp = 3;
    record.lRGBOrder = 0;
    record.lXResolution = record.lYResolution = 200;
    std::memcpy(header.record, &record, sizeof record);
    std::vector<std::uint8_t> block(sizeof header + 384, 0x80);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

FLTPARAM JpegPage() {
    FLTPARAM p{};
    p.Comp = p.TrueComp = kCompJpeg;
    p.XRes = p.YRes = {200, 1};
    p.ImageWidthRatio = p.ImageLengthRatio = {1, 1};
    p.BitsPerSample = p.TrueBitsPerSample = 8;
    p.SamplesPerPixel = p.TrueSamplesPerPixel = 3;
    p.ScannerState = kStateFront;
    p.Width = p.TrueWidth = p.AddScaleWidth = 16;
    p.Length = p.TrueLength = p.AddScaleLength = 8;
    return p;
}

TEST(JpegPages, ASimulationBlockBecomesARealTerminatedStream) {
    rig::TestDriver driver;
    FLTPARAM page = JpegPage();
    Message out(driver.RunRotaryJpeg(Bytes(SimulationBlock()).release(), &page, 0, nullptr));
    const std::vector<std::uint8_t> jpeg = Of(*out);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], kJpegSOI);
    int w = 0, h = 0;
    ASSERT_TRUE(
        JpegGetImageSize(jpeg.data(), static_cast<std::int64_t>(jpeg.size()), &w, &h, true));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
}

TEST(JpegPages, AStreamIsRepairedInPlaceAndTurnedWhenThePageAsks) {
    rig::TestDriver driver;
    FLTPARAM page = JpegPage();
    Message real(driver.RunRotaryJpeg(Bytes(SimulationBlock()).release(), &page, 0, nullptr));
    std::vector<std::uint8_t> stream = Of(*real);
    // Trailing bytes after the end are cut; a stream keeps its own header.
    stream.insert(stream.end(), {0x01, 0x02, 0x03});
    Message repaired(driver.RunRotaryJpeg(Bytes(stream, 1024).release(), &page,
                                          static_cast<std::uint32_t>(stream.size() + 1024),
                                          nullptr));
    EXPECT_EQ(repaired->GetSize(), static_cast<std::int32_t>(stream.size() - 3));

    page.ImageRotateAngle = 90;
    Message turned(driver.RunRotaryJpeg(Bytes(Of(*repaired)).release(), &page, 0, nullptr));
    std::unique_ptr<CImageInfo> image(driver.ThawJpegPage(
        turned->GetData(), static_cast<std::uint32_t>(turned->GetSize()), &page));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 8);
    EXPECT_EQ(image->Height(), 16);
}

TEST(JpegPages, ABlockThatDoesNotHoldWhatItDescribesIsRefused) {
    const auto offsetBeyond = [](std::vector<std::uint8_t>& block) {
        const std::uint32_t beyond = 100000;
        std::memcpy(block.data() + 6, &beyond, 4);
    };
    // The page description claims 384 bytes of pixels behind the JPEG data; these hold fewer.
    const auto pixelsCutShort = [](std::vector<std::uint8_t>& block) { block.resize(62 + 200); };
    const auto noPixels = [](std::vector<std::uint8_t>& block) { block.resize(62); };
    const struct {
        const char* name;
        void (*spoil)(std::vector<std::uint8_t>&);
        bool process;  // decoded for page steps, else only encoded again
    } cases[] = {{"offset beyond the block", offsetBeyond, false},
                 {"pixels cut short", pixelsCutShort, false},
                 {"no pixels", noPixels, false},
                 {"no pixels, page steps asked for", noPixels, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig::TestDriver driver;
        FLTPARAM page = JpegPage();
        if (c.process) page.ImageRotateAngle = 180;
        std::vector<std::uint8_t> block = SimulationBlock();
        c.spoil(block);
        int code = 0;
        try {
            Message out(driver.RunRotaryJpeg(Bytes(block).release(), &page, 0, nullptr));
        } catch (int thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, -4433);
        if (c.spoil == noPixels && !c.process) {
            // Thawing the block reads its pixels too.
            code = 0;
            try {
                std::unique_ptr<CImageInfo> image(driver.ThawJpegPage(
                    block.data(), static_cast<std::uint32_t>(block.size()), &page));
            } catch (int thrown) {
                code = thrown;
            }
            EXPECT_EQ(code, -4433);
        }
    }
}

}  // namespace

namespace {

TEST(JpegPages, ABlankPageIsEncodedAtTheAskedSize) {
    rig::TestDriver driver;
    FLTPARAM page = JpegPage();
    Message blank(driver.CreateBlankJpegData(64, 32, 8, 3));
    ASSERT_GT(blank->GetSize(), 4);
    std::unique_ptr<CImageInfo> image(
        driver.ThawJpegPage(blank->GetData(), static_cast<std::uint32_t>(blank->GetSize()), &page));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 64);
    EXPECT_EQ(image->Height(), 32);
}

TEST(InterleavedHalves, PutTheEvenSamplesFirst) {
    rig::TestDriver driver;
    FLTPARAM page{};
    page.ScannerState = kStateInterleaved;
    auto image = new CImageInfo(8, 1, 8, 1, 1);
    for (int i = 0; i < 8; ++i) image->Buffer()[i] = static_cast<std::uint8_t>(i);
    std::unique_ptr<CImageInfo> out(driver.ReorderInterleavedHalves(image, &page));
    EXPECT_EQ(std::vector<int>(out->Buffer(), out->Buffer() + 8),
              (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7}));
}

}  // namespace

#include "sdk/DataList.h"

namespace {

TEST(JpegPages, AreJoinedFromTheirMessagesWithRoomForTheHeader) {
    rig::TestDriver driver;
    FLTPARAM page = JpegPage();
    Message real(driver.RunRotaryJpeg(Bytes(SimulationBlock()).release(), &page, 0, nullptr));
    std::vector<std::uint8_t> stream = Of(*real);
    // Without its JFIF header, in three messages.
    std::int64_t n = static_cast<std::int64_t>(stream.size());
    const std::uint8_t* app0 = JpegFindMarker(stream.data(), n, kJpegAPP0);
    if (app0) {
        const std::size_t at = static_cast<std::size_t>(app0 - stream.data());
        const std::size_t length = 2u + (static_cast<std::size_t>(app0[2]) << 8 | app0[3]);
        stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(at),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    sdk::SDKMsgDataListC list(true);
    const std::size_t third = stream.size() / 3;
    for (std::size_t from = 0; from < stream.size(); from += third) {
        const std::vector<std::uint8_t> part(
            stream.begin() + static_cast<std::ptrdiff_t>(from),
            stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), from + third)));
        list.PutBufferData(Bytes(part).release());
    }
    page.TrueComp = kCompJpeg;
    Message joined(driver.JpegPageProcess(&list, &page, 0, nullptr));
    const std::vector<std::uint8_t> out = Of(*joined);
    EXPECT_EQ(out.size(), stream.size() + 18);
    ASSERT_NE(JpegFindMarker(out.data(), static_cast<std::int64_t>(out.size()), kJpegAPP0),
              nullptr);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], kJpegAPP0);
    EXPECT_EQ(out[14], 0);  // x density 200: 0x00C8
    EXPECT_EQ(out[15], 200);
}

}  // namespace
