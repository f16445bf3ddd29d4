#include "CFilter/Detectors.h"
#include "CFilter/Engines.h"
#include "CFilter/JpegDecoder.h"
#include "Rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vlm;
using rig::ThrownBy;

TEST(Detectors, BlankPagePolarityFollowsTheDepth) {
    rig::Recorder recorder;
    CImageInfo grey(8, 2, 8, 1, 0);
    CImageInfo bits(8, 2, 1, 1, 0);
    CIsBlankPage deep(3, 128, 0);
    deep.IsBlank(grey.GetInfo());
    EXPECT_EQ(recorder.Last().value, 1);
    CIsBlankPage bitonal(3, 128, 0);
    bitonal.IsBlank(bits.GetInfo());
    EXPECT_EQ(recorder.Last().value, 0);
    const auto* record = static_cast<const BlankPageParam*>(recorder.Last().second);
    EXPECT_EQ(record->size, 72u);
    EXPECT_EQ(record->limit, 30000);
    EXPECT_EQ(record->darkLevel, 128);
    EXPECT_EQ(deep.GetParamKey(), 5440);
    EXPECT_EQ(deep.DefaultParams()->At(20), 100);
}

TEST(Detectors, WidthFallsBackToTheDefaultRectanglePerAxis) {
    rig::Recorder recorder;
    CImageInfo page(100, 100, 8, 1, 0);
    recorder.State().rect[0] = 5;
    recorder.State().rect[2] = 80;
    CDetectWidth width(true);
    width.SetDefaultRect(1, 2, 3, 4);
    width.SetMargins(10, 20);
    EXPECT_NE(width.Detect(page.GetInfo()), nullptr);
    EXPECT_EQ(recorder.Last().name, std::string("DetectWidth"));
    const ImageRect r = width.GetResult();
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{5, 2, 80, 4}));

    width.ClipTo({15, 0, 100, 100});
    EXPECT_EQ(width.GetResult().x, 15);
    EXPECT_EQ(width.GetResult().width, 70);
    width.Inflate(2, 1);
    EXPECT_EQ(width.GetResult().width, 74);

    CDetectWidth frame(false);
    frame.SetDefaultRect(1, 2, 3, 4);
    EXPECT_EQ(frame.Detect(page.GetInfo()), nullptr);
    EXPECT_EQ(recorder.Last().name, std::string("DetectWaku"));
    EXPECT_EQ(frame.GetResult().height, 4);
}

TEST(Detectors, OutlineIsReleasedAndDirectionStartsAtZero) {
    rig::Recorder recorder;
    CImageInfo page(64, 8, 1, 1, 0);
    {
        CDetectOutline outline;
        EXPECT_TRUE(outline.Detect(page.GetInfo()));
        EXPECT_TRUE(outline.Mask(page.GetInfo()));
    }
    EXPECT_EQ(recorder.Names().back(), "ReleaseOutline");

    CRecognizeDirection direction;
    std::int32_t answer = 9;
    direction.Recognize(page.GetInfo(), &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(recorder.Last().value, 8);  // bytes per line
}

TEST(HoleRemoval, FixesTheSenseAndKeepsToTheSmallerImage) {
    rig::Recorder recorder;
    CDeleteHole holes(300, 300);
    CImageInfo grey(2000, 10, 8, 1, 0);
    CImageInfo reference(16, 10, 8, 1, 0);
    EXPECT_EQ(holes.DeleteHole2(&grey, &reference), -1);  // the reference must be 1-bit
    EXPECT_EQ(recorder.State().count, 0);

    CImageInfo bits(1990, 10, 1, 1, 0);
    CImageInfo second(1990, 12, 8, 1, 0);
    EXPECT_EQ(holes.DeleteHole2Diffusion(&grey, &second, &bits), 0);
    EXPECT_TRUE(bits.IsInverted());
    const auto* options = static_cast<const HoleOptions2*>(recorder.Last().third);
    EXPECT_EQ(options->size, 40u);
    EXPECT_EQ(options->alsoSecond, 1);
    EXPECT_EQ(recorder.Last().value, 1990);
    EXPECT_EQ(options->second->height, 10);

    grey.Buffer()[0] = 0x0F;
    grey.SetInvertedFlag(true);
    EXPECT_EQ(holes.DeleteHole1Alt(&grey), 0);
    EXPECT_FALSE(grey.IsInverted());
    EXPECT_EQ(grey.Buffer()[0], 0xF0);
    EXPECT_EQ(recorder.Last().value, 1);
    recorder.State().result = -3;
    EXPECT_EQ(holes.DeleteHole1(&grey), -1);
}

TEST(AdvancedBinarisation, OneJobPerPageAndTheDestinationInverted) {
    rig::Recorder recorder;
    HWND icon = ::CreateWindowExW(0, L"STATIC", advbin::kWindowTitle, 0, 0, 0, 1, 1, nullptr,
                                  nullptr, nullptr, nullptr);
    (void)icon;
    rig::Boxes boxes;
    CImageInfo source(16, 4, 8, 1, 0);
    CImageInfo destination(16, 4, 1, 1, 0);
    {
        CAdvBinarize engine;
        // Our stand-in's icon window has its own class; a static one is not it.
        ASSERT_EQ(boxes.captions, std::vector<std::wstring>{L"Error"});
        std::memset(destination.Buffer(), 0, destination.BufferSize());
        engine.Start(&destination, &source);
        const auto* parameters =
            static_cast<const AdvbParameters*>(recorder.Find("SetADVBParameter32")->first);
        EXPECT_EQ(parameters->bitsPerSample, 8);
        EXPECT_FLOAT_EQ(parameters->window, 21.0f);
        engine.Cont(&destination, &source);
        engine.Finish(&destination, &source);
        EXPECT_EQ(destination.Buffer()[0], 0xFF);  // inverted after each of three bands
        engine.Run(&destination, &source);
    }
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"StartADVBJOB32", "SetADVBParameter32", "ADVBBinarize32",
                                        "ADVBBinarize32", "ADVBBinarize32", "EndADVBJOB32",
                                        "StartADVBJOB32", "SetADVBParameter32", "ADVBBinarize32",
                                        "EndADVBJOB32"}));

    recorder.State().result = 1;  // the engine gives no job
    CAdvBinarize noJob;
    EXPECT_EQ(ThrownBy([&] { noJob.Run(&destination, &source); }), -4433);
    ::DestroyWindow(icon);
}

TEST(TableBinarisation, AnAnswerOfOneLeavesTheDestinationInverted) {
    rig::Recorder recorder;
    CImageInfo source(16, 4, 8, 1, 0);
    CImageInfo destination(16, 4, 1, 1, 0);
    CTableOutEx table;
    table.SetBrightness(30);
    recorder.State().result = 2;
    EXPECT_EQ(table.Run(&destination, &source), 2);
    EXPECT_FALSE(destination.IsInverted());
    recorder.State().result = 1;
    EXPECT_EQ(table.Run(&destination, &source), 1);
    EXPECT_TRUE(destination.IsInverted());
    EXPECT_EQ(recorder.Last().value, 30);
}

TEST(Geometry, SlantModesAndRotationDepths) {
    rig::Recorder recorder;
    CImageInfo colour(8, 4, 8, 3, 1);
    CRemSlant slant;
    slant.SetMode(colour, true);
    EXPECT_EQ(recorder.Last().value, 5);
    slant.Remove(&colour, &colour);
    EXPECT_EQ(recorder.Find("usk_remove")->value, 124);
    EXPECT_EQ(slant.GetWidth(), 11);
    EXPECT_DOUBLE_EQ(slant.GetSlant(), 1.5);

    CImgRot rotate;
    EXPECT_EQ(rotate.SetAngle(0.0), 0.0);
    EXPECT_EQ(rotate.SetAngle(2.5), 2.5);
    EXPECT_EQ(rotate.SetAngle(0.0), 2.5);
    recorder.Clear();
    CImageInfo deep(8, 4, 16, 1, 0);
    EXPECT_EQ(rotate.Rotate(&deep, &deep), 0);
    EXPECT_EQ(recorder.State().count, 0);
    CImageInfo grey(9, 4, 8, 1, 0);
    rotate.Rotate(&grey, &grey);
    EXPECT_EQ(recorder.Last().name, std::string("free_rotate8s"));
    EXPECT_EQ(recorder.Last().value, 4);  // centre x = 9 / 2
}

namespace {

std::vector<std::uint8_t> HeaderBlock(std::uint32_t a, std::uint32_t b, std::size_t length,
                                      std::uint32_t pixelBytes = 0) {
    std::vector<std::uint8_t> block(length, 0x11);
    JpegHeaderBlock header{{0xFF, 0xFF}, a, b, {}};
    IMGINFO page{};
    page.lSize = 52;
    page.lWidth = 2480;
    page.lHeight = 3508;
    page.lBufferSize = pixelBytes;
    std::memcpy(header.record, &page, sizeof page);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

}  // namespace

TEST(JpegDecoder, HeaderBlocksPresetThePageRecord) {
    rig::Recorder recorder;
    CJpegDecoder decoder;
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"CreateJpgDCClassObject", "Decoder::SetCallback"}));

    const auto empty = HeaderBlock(62, 62, 62);
    decoder.PutData(empty.data(), static_cast<std::uint32_t>(empty.size()));
    EXPECT_EQ(recorder.Last().value, 285);  // the substitute image
    EXPECT_EQ(static_cast<const std::uint8_t*>(recorder.Last().first)[0], 0xFF);
    EXPECT_EQ(decoder.GetResult().lWidth, 8u);  // the decoder's own image description
    EXPECT_EQ(decoder.GetOutput().GetSize(), 285u);

    const auto withData = HeaderBlock(62, 100, 120);
    decoder.PutData(withData.data(), static_cast<std::uint32_t>(withData.size()));
    EXPECT_EQ(recorder.Last().first, withData.data() + 62);
    EXPECT_EQ(recorder.Last().value, 38);

    const std::uint8_t plain[] = {0xFF, 0xD8, 0xFF, 0xD9};
    decoder.SetDiscard(true);
    decoder.PutData(plain, 4);
    EXPECT_EQ(recorder.Last().first, plain);
    EXPECT_EQ(decoder.GetOutput().GetSize(), 285u + 38u);

    const struct {
        std::uint32_t a, b;
        std::size_t length;
    } broken[] = {{62, 62, 40}, {70, 62, 100}, {62, 200, 100}, {10, 62, 100}};
    for (const auto& c : broken) {
        const auto block = HeaderBlock(c.a, c.b, c.length);
        EXPECT_EQ(ThrownBy([&] {
                      decoder.PutData(block.data(), static_cast<std::uint32_t>(block.size()));
                  }),
                  -4433);
    }
}

namespace {

class PresetWatcher : public CJpegDecoder {
public:
    int OnOutputInfo(void* record) override {
        seen = *static_cast<IMGINFO*>(record);
        return 0;
    }
    IMGINFO seen{};
};

}  // namespace

TEST(JpegDecoder, OutputInfoGetsThePresetAndLargePagesGoToTheFile) {
    rig::Recorder recorder;
    PresetWatcher decoder;
    const auto block = HeaderBlock(62, 62, 62);
    decoder.PutData(block.data(), 62);
    EXPECT_EQ(decoder.seen.lWidth, 2480u);
    EXPECT_EQ(decoder.seen.lpBuffer, block.data() + 62);

    // The pixels behind the JPEG data are all the page may claim, whatever its record says.
    const auto claims = HeaderBlock(62, 100, 120, 2480u * 3508u);
    decoder.PutData(claims.data(), static_cast<std::uint32_t>(claims.size()));
    EXPECT_EQ(decoder.seen.lpBuffer, claims.data() + 100);
    EXPECT_EQ(decoder.seen.lBufferSize, 20u);
    const auto honest = HeaderBlock(62, 100, 120, 12);
    decoder.PutData(honest.data(), static_cast<std::uint32_t>(honest.size()));
    EXPECT_EQ(decoder.seen.lBufferSize, 12u);

    std::vector<std::uint8_t> big(6 * 1024 * 1024, 0x42);
    big[0] = 0xFF;
    big[1] = 0xD8;
    decoder.PutData(big.data(), static_cast<std::uint32_t>(big.size()));
    EXPECT_TRUE(decoder.GetOutput().IsFileMode());

    recorder.State().result = 1;
    EXPECT_EQ(ThrownBy([] { CJpegDecoder none; }), -4500);
    recorder.State().result = 0;
}

namespace {

class FailingHandler : public CJpegDecoder {
public:
    int OnData(const void*, std::uint32_t) override { throw -4546; }
};

}  // namespace

TEST(JpegDecoder, AnEventHandlersErrorIsThrownOnceTheLibraryReturned) {
    rig::Recorder recorder;
    FailingHandler decoder;
    const std::uint8_t plain[] = {0xFF, 0xD8, 0xFF, 0xD9};
    recorder.Clear();
    EXPECT_EQ(ThrownBy([&] { decoder.PutData(plain, 4); }), -4546);
    EXPECT_EQ(recorder.Last().name, std::string("Decoder::PutData"));  // the library returned first
    EXPECT_EQ(decoder.TakeImage(), nullptr);
}
