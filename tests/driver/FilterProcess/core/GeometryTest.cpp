// Stretching, packing and the image builders, and the parameter block's rules that they rely on.

#include "FilterProcess/FltPara.h"
#include "FilterProcess/Packing.h"
#include "FilterProcess/Stretch.h"

#include "VlmClassLib/ImageInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vlm::filter {
namespace {

FLTPARAM Block() {
    FLTPARAM block{};
    block.XRes = {300, 1};
    block.YRes = {300, 1};
    block.ImageWidthRatio = {1, 1};
    block.ImageLengthRatio = {1, 1};
    block.Photo = 1;
    return block;
}

std::unique_ptr<CImageInfo> Grey(int w, int h, std::vector<int> pixels) {
    auto image = std::make_unique<CImageInfo>(w, h, 8, 1, 1);
    image->SetResolution(300, 300);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->Buffer()[y * image->LineBytes() + x] =
                static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(y * w + x)]);
    return image;
}

std::vector<int> Pixels(const CImageInfo& image) {
    std::vector<int> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            out.push_back(image.Buffer()[y * image.LineBytes() + x]);
    return out;
}

TEST(CountDistribution, SpreadsLikeADigitalLine) {
    const struct {
        int entries, total;
        std::vector<int> counts;
    } cases[] = {{4, 10, {2, 3, 3, 2}}, {4, 9, {2, 2, 3, 2}}, {3, 5, {2, 2, 1}},
                 {4, 6, {2, 1, 2, 1}},  {2, 3, {2, 1}},       {5, 8, {2, 1, 2, 2, 1}},
                 {1, 4, {4}},           {3, 3, {1, 1, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(CountDistribution(c.entries, c.total), c.counts) << c.entries << " " << c.total;
}

TEST(Stretch, GrowsByReplicationAndShrinksByRoundedMeans) {
    FLTPARAM block = Block();
    block.ImageWidthRatio = block.ImageLengthRatio = {3, 2};
    // 4 x 2 to 6 x 3: the source pixels appear 2, 1, 2, 1 times; line 0 gives two lines.
    CImageInfo* grown = StretchPage(Grey(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}).release(), block, 7);
    EXPECT_EQ(Pixels(*grown),
              (std::vector<int>{1, 1, 2, 3, 3, 4, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8}));
    EXPECT_EQ(grown->XResolution(), 450);
    delete grown;

    block.ImageWidthRatio = block.ImageLengthRatio = {1, 2};
    CImageInfo* one = StretchPage(Grey(2, 2, {0, 1, 0, 0}).release(), block, 7);
    EXPECT_EQ(Pixels(*one), std::vector<int>{1});  // (1 + 1) / 2, not 0
    delete one;
    CImageInfo* half = StretchPage(
        Grey(4, 4, {10, 20, 30, 40, 10, 20, 30, 40, 0, 0, 100, 100, 0, 1, 100, 100}).release(),
        block, 7);
    EXPECT_EQ(Pixels(*half), (std::vector<int>{15, 35, 1, 100}));  // 1 / 4 rounds up twice
    delete half;
}

TEST(Stretch, ScalesEachSideByItsOwnMethodAndFollowsAutoSize) {
    FLTPARAM block = Block();
    block.ScannerState = kStateAutoSize;
    block.XPosition = 10;
    block.YPosition = 4;
    block.ImageWidthRatio = {2, 1};
    block.ImageLengthRatio = {1, 2};
    CImageInfo* mixed = StretchPage(Grey(2, 2, {10, 20, 30, 41}).release(), block, 7);
    ASSERT_EQ(mixed->Width(), 4);
    ASSERT_EQ(mixed->Height(), 1);
    EXPECT_EQ(Pixels(*mixed), (std::vector<int>{20, 20, 31, 31}));
    EXPECT_EQ(block.XPosition, 20);
    EXPECT_EQ(block.YPosition, 2);
    EXPECT_EQ(block.AddScaleWidth, 4);
    EXPECT_EQ(block.AddScaleLength, 1);
    delete mixed;
}

TEST(Stretch, LeavesWhatItNeedNotTouchAndRefusesWhatItCannot) {
    FLTPARAM block = Block();
    auto page = Grey(4, 4, std::vector<int>(16, 7));
    CImageInfo* same = page.get();
    EXPECT_EQ(StretchPage(same, block, 7), same);  // ratios of 1/1
    block.ImageWidthRatio = {2, 1};
    EXPECT_EQ(StretchPage(same, block, 1), same);  // a band
    EXPECT_EQ(StretchPage(nullptr, block, 7), nullptr);

    // A 1-bit page, and a page scaled to nothing, are refused; the input is gone either way.
    EXPECT_THROW(StretchPage(new CImageInfo(8, 8, 1, 1, 1), block, 7), int);
    block.ImageWidthRatio = {1, 100};
    EXPECT_THROW(StretchPage(Grey(4, 4, std::vector<int>(16, 7)).release(), block, 7), int);
}

TEST(Packing, CutsToTheOutputWidthOfTheTurnedSideAndFlips) {
    FLTPARAM block = Block();
    block.AddScaleWidth = 3;
    block.AddScaleLength = 2;
    block.ImageRotateAngle = 90;
    block.ScannerState = kStateVerticalFlip;
    auto page = Grey(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    CImageInfo* packed = PackPage(page.get(), block);
    EXPECT_EQ(packed->Width(), 2);  // the turned side: AddScaleLength
    EXPECT_EQ(packed->Sync(), 2);
    EXPECT_EQ(std::vector<int>(packed->Buffer(), packed->Buffer() + 4),
              (std::vector<int>{6, 7, 1, 2}));

    block.ScannerState = kStateRotatePage;  // both exchanges cancel
    auto bits = std::make_unique<CImageInfo>(13, 2, 1, 1, 1);
    std::memset(bits->Buffer(), 0xFF, bits->BufferSize());
    PackPage(bits.get(), block);
    EXPECT_EQ(bits->Width(), 3);
    EXPECT_EQ(bits->Sync(), 1);
}

TEST(Packing, WidensAPageNarrowerThanItsOutputWithWhite) {
    FLTPARAM block = Block();
    block.AddScaleWidth = 6;
    auto page = Grey(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    PackPage(page.get(), block);
    EXPECT_EQ(Pixels(*page), (std::vector<int>{1, 2, 3, 4, 255, 255, 5, 6, 7, 8, 255, 255}));

    // 1-bit, inverted: white is 0; in the normal form it is 1.
    auto bits = std::make_unique<CImageInfo>(3, 1, 1, 1, 1);
    bits->SetInvertedFlag(true);
    bits->Buffer()[0] = 0xFF;
    EnlargeToAtLeast(*bits, 10, 3);
    EXPECT_EQ(bits->Buffer()[0], 0xE0);
    EXPECT_EQ(bits->Buffer()[1], 0x00);
    EXPECT_EQ(bits->Height(), 3);
    auto normal = std::make_unique<CImageInfo>(3, 1, 1, 1, 1);
    EnlargeToAtLeast(*normal, 10, 1);
    EXPECT_EQ(normal->Buffer()[0], 0x1F);
}

TEST(ClipToPage, CutsThePageOutOfItsBands) {
    FLTPARAM block = Block();
    block.XPosition = 1;
    block.YPosition = 3;
    block.AddScaleWidth = 2;
    block.AddScaleLength = 100;
    // Two bands of two lines: only the page's first three lines go, not three of every band.
    auto first = Grey(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    ClipToPage(*first, block, 1, 0);
    EXPECT_EQ(first->Height(), 0);
    auto second = Grey(4, 2, {10, 11, 12, 13, 14, 15, 16, 17});
    ClipToPage(*second, block, 2, 2);
    ASSERT_EQ(second->Height(), 1);
    EXPECT_EQ(second->Width(), 2);
    EXPECT_EQ(second->Buffer()[0], 15);
    EXPECT_EQ(second->Buffer()[1], 16);

    // The page ends at its length counted over its bands too: bands shorter than the page do
    // not each get the whole length, so a page read a line longer than it is comes out at its
    // length, and the lines still owed are that length less what went out.
    block.YPosition = 1;
    block.AddScaleLength = 4;
    block.Length = 6;
    const struct {
        std::uint32_t flags;
        int linesBefore, kept;
    } bands[] = {{1, 0, 2}, {0, 3, 2}, {2, 6, 0}};
    for (const auto& band : bands) {
        auto image = Grey(2, 3, {1, 2, 3, 4, 5, 6});
        ClipToPage(*image, block, band.flags, band.linesBefore);
        EXPECT_EQ(image->Height(), band.kept) << "after " << band.linesBefore << " lines";
    }
    EXPECT_EQ(block.Length, 4);

    // An output wider than what is left is widened with white.
    block.YPosition = 0;
    block.AddScaleWidth = 5;
    auto narrow = Grey(4, 1, {1, 2, 3, 4});
    ClipToPage(*narrow, block, 7, 0);
    EXPECT_EQ(Pixels(*narrow), (std::vector<int>{2, 3, 4, 255, 255}));

    // With deskew only the sensor's valid width applies.
    block.ScannerState = kStateDeskew;
    block.ImageSensorValidWidth = 3;
    auto skewed = Grey(4, 1, {1, 2, 3, 4});
    ClipToPage(*skewed, block, 7, 0);
    EXPECT_EQ(skewed->Width(), 3);
}

TEST(ImageBuilders, DeriveTheMissingSideAndCopyByTheBuffersPitch) {
    std::vector<std::uint8_t> bytes(3120);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    std::unique_ptr<CImageInfo> derived(CreateImageInfo(bytes.data(), 3000, 100, 100, 0, 8, 3, 1));
    EXPECT_EQ(derived->Height(), 10);
    std::unique_ptr<CImageInfo> pitched(CreateImageInfo(bytes.data(), 3120, 100, 100, 10, 8, 3, 1));
    EXPECT_EQ(pitched->Buffer()[100], bytes[104]);  // plane line 1 starts 104 bytes in

    EXPECT_THROW(CreateImageInfo(bytes.data(), 3000, 100, 0, 0, 8, 1, 1), int);
    EXPECT_THROW(CreateImageInfo(bytes.data(), 0, 100, 100, 0, 8, 1, 1), int);

    FLTPARAM block = Block();
    block.Width = 10;
    block.TransferWidthSync = 10;
    block.TrueSamplesPerPixel = 1;
    block.BitsPerSample = 8;
    block.Photo = 0;
    block.ImageWidthRatio = {2, 1};
    EXPECT_EQ(CreateImageInfoFromBytes(bytes.data(), 0, block), nullptr);
    std::unique_ptr<CImageInfo> message(CreateImageInfoFromBytes(bytes.data(), 35, block));
    EXPECT_EQ(message->Height(), 3);
    EXPECT_EQ(message->Sync(), 12);
    EXPECT_EQ(message->Buffer()[12], bytes[10]);
    EXPECT_EQ(message->XResolution(), 150);
    EXPECT_TRUE(message->IsInverted());

    FLTPARAM empty{};  // an unfilled block
    EXPECT_THROW(CreateImageInfoFromBytes(bytes.data(), 35, empty), int);
}

TEST(ImageBuilders, ANormalImageIsWhatTheSenseStepMakesOfThePlainOne) {
    // Taken `normal`, a message's image comes as the filter's first step turns the plain one:
    // grey sent with 0 for white complemented, whatever the line pitch; the rest as it is.
    const struct {
        int photo, bps, transferSync;
        bool complementedOnTheWay;
    } cases[] = {{0, 8, 12, true}, {0, 8, 10, false}, {1, 8, 12, false}, {0, 1, 4, false}};
    std::vector<std::uint8_t> bytes(36 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (const auto& c : cases) {
        FLTPARAM block = Block();
        block.Width = c.bps == 1 ? 32 : 10;
        block.TransferWidthSync = c.transferSync;
        block.TrueSamplesPerPixel = 1;
        block.BitsPerSample = c.bps;
        block.Photo = c.photo;
        const auto size = static_cast<std::uint32_t>(c.transferSync * 3);
        std::unique_ptr<CImageInfo> plain(CreateImageInfoFromBytes(bytes.data(), size, block));
        std::unique_ptr<CImageInfo> normal(
            CreateImageInfoFromBytes(bytes.data(), size, block, true));
        ASSERT_TRUE(plain && normal);
        EXPECT_EQ(normal->IsInverted(), plain->IsInverted() && !c.complementedOnTheWay)
            << c.photo << " " << c.bps << " " << c.transferSync;
        for (CImageInfo* image : {plain.get(), normal.get()})
            if (c.photo == 0 && image->IsInverted() && image->Bps() != 1) image->SetNormal(1);
        EXPECT_EQ(
            std::vector<std::uint8_t>(normal->Buffer(), normal->Buffer() + normal->BufferSize()),
            std::vector<std::uint8_t>(plain->Buffer(), plain->Buffer() + plain->BufferSize()))
            << c.photo << " " << c.bps << " " << c.transferSync;
        EXPECT_EQ(normal->IsInverted(), plain->IsInverted());
    }
}

/// Room of a fixed size, or none: answers its memory while it lasts.
class FixedRoom : public ImageRoom {
public:
    explicit FixedRoom(std::size_t bytes) : memory(bytes, 0xEE) {}
    std::uint8_t* Take(std::size_t bytes, std::size_t) override {
        if (used + bytes > memory.size()) return nullptr;
        std::uint8_t* at = memory.data() + used;
        used += bytes;
        return at;
    }
    std::vector<std::uint8_t> memory;
    std::size_t used = 0;
};

TEST(ImageBuilders, BytesThatOweTheirComplementComeAsIfItWereMadeInAnyRoom) {
    // Whatever the pitch, sense and memory of the image, bytes that still owe their complement
    // give the image that the complemented bytes give.
    const struct {
        int photo, transferSync;
        std::size_t room;  // 0: none
        bool inRoom;
    } cases[] = {{0, 12, 0, false}, {1, 12, 0, false},  {0, 10, 0, false},  {1, 10, 0, false},
                 {0, 12, 36, true}, {1, 12, 100, true}, {0, 12, 35, false}, {0, 10, 100, false}};
    std::vector<std::uint8_t> bytes(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::vector<std::uint8_t> complemented(bytes);
    for (std::uint8_t& b : complemented) b = static_cast<std::uint8_t>(~b);
    for (const auto& c : cases) {
        FLTPARAM block = Block();
        block.Width = 10;
        block.TransferWidthSync = c.transferSync;
        block.TrueSamplesPerPixel = 1;
        block.BitsPerSample = 8;
        block.Photo = c.photo;
        const auto size = static_cast<std::uint32_t>(c.transferSync * 3);
        FixedRoom room(c.room);
        std::unique_ptr<CImageInfo> made(
            CreateImageInfoFromBytes(RawBytes{complemented.data(), size, false}, block, true));
        std::unique_ptr<CImageInfo> owed(CreateImageInfoFromBytes(
            RawBytes{bytes.data(), size, true}, block, true, c.room ? &room : nullptr));
        ASSERT_TRUE(made && owed);
        const std::string what = std::to_string(c.photo) + " " + std::to_string(c.transferSync) +
                                 " " + std::to_string(c.room);
        EXPECT_EQ(owed->Buffer() == room.memory.data(), c.inRoom) << what;
        EXPECT_EQ(owed->OwnsBuffer(), !c.inRoom) << what;
        EXPECT_EQ(owed->IsInverted(), made->IsInverted()) << what;
        EXPECT_EQ(owed->BufferSize(), made->BufferSize()) << what;
        EXPECT_EQ(std::vector<std::uint8_t>(owed->Buffer(), owed->Buffer() + owed->BufferSize()),
                  std::vector<std::uint8_t>(made->Buffer(), made->Buffer() + made->BufferSize()))
            << what;
    }
}

TEST(ParameterBlock, DefaultsSwapsAndBandArithmetic) {
    CFltParam p;
    p->Brightness = -3;
    EXPECT_EQ(p.GetBrightness(), 128);
    EXPECT_TRUE(p.IsAutoExposure());
    p->ScannerState = kStateRotatePage;
    p->ImageRotateAngle = 270;
    EXPECT_FALSE(p.IsLengthWidthSwapped());
    p->Comp = kCompJpeg;
    p->TrueComp = 6;
    EXPECT_FALSE(p.IsJpegThawing());
    EXPECT_FALSE(p.IsStretch());  // a cleared block has no ratio

    p->UpperOffsetLine = 1200;
    p->TransferWidthSync = 1;
    p->TrueSamplesPerPixel = 1;
    auto band = Grey(1, 1000, std::vector<int>(1000, 0));
    p.linesReceived = 1000;
    p.CutUpperOffset(band.get());
    EXPECT_EQ(band->Height(), 0);
    std::vector<int> second(1000);
    for (int i = 0; i < 1000; ++i) second[static_cast<std::size_t>(i)] = i % 256;
    band = Grey(1, 1000, second);
    p.linesReceived = 2000;
    p.CutUpperOffset(band.get());
    ASSERT_EQ(band->Height(), 800);
    EXPECT_EQ(band->Buffer()[0], 200);

    p->Length = 10;
    p.linesDelivered = 8;
    EXPECT_EQ(p.ClampToRemainingLines(5), 2);
    p.linesDelivered = 12;
    EXPECT_EQ(p.ClampToRemainingLines(5), 0);
}

// Natively, the sanitizers see a record that is freed twice or not at all.
TEST(ParameterBlock, ItsHolderOwnsTheDeskewRecordAndCopiesNeverShareIt) {
    const auto record = [](std::int32_t dpi) {
        auto* r = new DeskewInfo{};
        r->coordinateDpi = dpi;
        return r;
    };
    CFltParam page;
    page->Width = 40;
    page->lpDeskewInfo = record(300);
    CFltParam copy = page;
    ASSERT_NE(copy->lpDeskewInfo, nullptr);
    EXPECT_NE(copy->lpDeskewInfo, page->lpDeskewInfo);
    EXPECT_EQ(copy->lpDeskewInfo->coordinateDpi, 300);
    CFltParam other;
    other->lpDeskewInfo = record(600);
    other = page;  // its own record goes
    EXPECT_EQ(other->lpDeskewInfo->coordinateDpi, 300);
    other = CFltParam();  // and a holder without one leaves it without
    EXPECT_EQ(other->lpDeskewInfo, nullptr);

    // A step's view of a block held elsewhere reads its values, not its record.
    const CFltParam view(*page.operator->());
    EXPECT_EQ(view->Width, 40);
    EXPECT_EQ(view->lpDeskewInfo, nullptr);

    page.Clear();
    EXPECT_EQ(page->lpDeskewInfo, nullptr);
    page->lpDeskewInfo = record(1200);  // freed with the holder
}

}  // namespace
}  // namespace vlm::filter

#include "FilterProcess/Samples.h"

namespace vlm::filter {
namespace {

TEST(Samples, GreyFromColourInBothOrdersAndTwelveBitUnpacking) {
    CImageInfo pixels(2, 1, 8, 3, 0), planes(2, 1, 8, 3, 1), grey(2, 1, 8, 1, 1);
    const std::uint8_t rgb[6] = {255, 0, 0, 10, 200, 30};
    std::memcpy(pixels.Buffer(), rgb, 6);
    for (int x = 0; x < 2; ++x)
        for (int k = 0; k < 3; ++k) planes.Buffer()[k * planes.Sync() + x] = rgb[3 * x + k];
    ColourToGrey(pixels, grey);
    const int first = (19661 * 255) >> 16, second = (19661 * 10 + 38666 * 200 + 7209 * 30) >> 16;
    EXPECT_EQ(grey.Buffer()[0], first);
    EXPECT_EQ(grey.Buffer()[1], second);
    ColourToGrey(planes, grey);
    EXPECT_EQ(grey.Buffer()[1], second);

    // Samples 0x321, 0x654, 0x987 packed; the odd ones go behind all even ones.
    const std::uint8_t packed[5] = {0x21, 0x43, 0x65, 0x87, 0x09};
    std::uint16_t plain[3] = {}, split[3] = {};
    UnpackPacked12(plain, packed, 3);
    EXPECT_EQ(plain[0], 0x321);
    EXPECT_EQ(plain[1], 0x654);
    EXPECT_EQ(plain[2], 0x987);
    UnpackPacked12Split(split, packed, 3);
    EXPECT_EQ(split[0], 0x321);
    EXPECT_EQ(split[1], 0x987);
    EXPECT_EQ(split[2], 0x654);

    std::uint8_t line[5] = {0, 1, 2, 3, 4};
    ASSERT_TRUE(SplitEvenOdd8(line, 5, 1));
    EXPECT_EQ(std::vector<int>(line, line + 5), (std::vector<int>{0, 2, 4, 1, 3}));
}

}  // namespace
}  // namespace vlm::filter

namespace vlm::filter {
namespace {

TEST(ShortPages, GetExactlyTheirMissingLinesAndNoneWhenComplete) {
    CFltParam page;
    page->AddScaleLength = 100;
    page->AddScaleWidth = 60;
    page->Length = 40;  // changed by a turn: not what is owed
    page->TrueWidth = 60;
    page->TransferWidthSync = 60;
    page->BitsPerSample = 8;
    page->TrueBitsPerSample = 8;
    page->TrueSamplesPerPixel = 1;
    page.linesDelivered = 90;
    std::unique_ptr<CImageInfo> filler(MakeShortPageFiller(page));
    ASSERT_TRUE(filler);
    EXPECT_EQ(filler->Height(), 10);
    EXPECT_EQ(filler->Width(), 60);
    EXPECT_EQ(filler->Buffer()[0], 0xFF);
    page->ScannerState = kStateRotatePage;  // the sides are exchanged: 60 are owed
    EXPECT_EQ(MakeShortPageFiller(page), nullptr);
    page.linesDelivered = 100;
    page->ScannerState = 0;
    EXPECT_EQ(MakeShortPageFiller(page), nullptr);
}

}  // namespace
}  // namespace vlm::filter
