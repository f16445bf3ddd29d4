// The byte buffers under every block and page: cursors stop at the ends, lists read and write
// across their blocks, files hold what memory would, and rasters hand buffers over intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "Raster.h"

using namespace vscan;
using namespace vscan::rst;

namespace {

BufferPtr Bytes(std::initializer_list<std::uint8_t> bytes) {
    return std::make_unique<CVlmVectorBuffer>(std::vector<std::uint8_t>(bytes));
}

std::vector<std::uint8_t> ReadAll(CVlmBufferBase& b) {
    std::vector<std::uint8_t> out(b.GetSize());
    EXPECT_TRUE(b.Seek(0, FromStart));
    EXPECT_EQ(b.Read(out.data(), out.size()), out.size());
    return out;
}

}  // namespace

TEST(Buffers, VectorCursorStopsAtEitherEnd) {
    CVlmVectorBuffer b(std::vector<std::uint8_t>(10));
    std::size_t moved = 99;
    EXPECT_TRUE(b.Seek(-5, FromStart, &moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(b.GetRest(), 10u);
    EXPECT_TRUE(b.Seek(3, FromEnd, &moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(b.GetRest(), 0u);
    ASSERT_TRUE(b.Seek(6, FromStart));
    const std::uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(b.Write(eight, 8), 4u);  // never grows
    EXPECT_EQ(b.GetSize(), 10u);
    EXPECT_EQ(b.At(9), 4);
    EXPECT_THROW(b.At(10), std::out_of_range);
    EXPECT_FALSE(CVlmVectorBuffer().Seek(0, FromStart));
    EXPECT_FALSE(b.Seek(0, 3));
}

namespace {
// A buffer that holds more than it can give: its reads stop after `readable` bytes.
class ShortReading : public CVlmVectorBuffer {
public:
    ShortReading(std::size_t size, std::size_t readable)
        : CVlmVectorBuffer(std::vector<std::uint8_t>(size, 7)), m_readable(readable) {}
    std::size_t Read(void* destination, std::size_t n) override {
        const std::size_t given = CVlmVectorBuffer::Read(destination, std::min(n, m_readable));
        m_readable -= given;
        return given;
    }

private:
    std::size_t m_readable;
};
}  // namespace

TEST(Buffers, VectorAppendTakesTheOtherWholeOrNotAtAll) {
    CVlmVectorBuffer b(std::vector<std::uint8_t>{1, 2, 3});
    BufferPtr none;
    EXPECT_FALSE(b.Append(none));

    BufferPtr empty = std::make_unique<CVlmVectorBuffer>();
    EXPECT_FALSE(b.Append(empty));  // an empty other goes; this one is not empty
    EXPECT_TRUE(empty == nullptr);
    CVlmVectorBuffer nothing;
    BufferPtr emptyToo = std::make_unique<CVlmVectorBuffer>();
    EXPECT_TRUE(nothing.Append(emptyToo));

    BufferPtr list = std::make_unique<CVlmListBuffer>();
    BufferPtr part = Bytes({4, 5});
    ASSERT_TRUE(list->Append(part));
    part = Bytes({6});
    ASSERT_TRUE(list->Append(part));
    list->Seek(2, FromStart);
    ASSERT_TRUE(b.Append(list));
    EXPECT_TRUE(list == nullptr);
    EXPECT_EQ(ReadAll(b), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

    BufferPtr broken = std::make_unique<ShortReading>(4, 2);
    EXPECT_FALSE(b.Append(broken));
    ASSERT_TRUE(broken != nullptr);  // kept for the caller
    EXPECT_EQ(broken->GetSize(), 4u);
    EXPECT_EQ(ReadAll(b), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Buffers, ListReadsWritesAndSeeksAcrossBlocks) {
    CVlmListBuffer list;
    const std::vector<std::vector<std::uint8_t>> parts = {{1, 2, 3}, {}, {4, 5}, {6, 7, 8, 9}};
    for (const auto& part : parts) {
        BufferPtr p = std::make_unique<CVlmVectorBuffer>(part);
        ASSERT_TRUE(list.Append(p));
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(list.BlockCount(), 3u);  // the empty one was dropped
    EXPECT_EQ(list.GetSize(), 9u);
    EXPECT_EQ(ReadAll(list), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    std::size_t moved = 0;
    ASSERT_TRUE(list.Seek(4, FromStart, &moved));
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(list.GetRest(), 5u);
    const std::uint8_t ab[3] = {0xA, 0xB, 0xC};
    EXPECT_EQ(list.Write(ab, 3), 3u);
    ASSERT_TRUE(list.Seek(-2, FromCursor, &moved));
    EXPECT_EQ(moved, 2u);
    ASSERT_TRUE(list.Seek(100, FromCursor, &moved));
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(ReadAll(list), (std::vector<std::uint8_t>{1, 2, 3, 4, 0xA, 0xB, 0xC, 8, 9}));

    // Shrinking cuts inside the block where the new end falls; growing adds a zeroed block.
    ASSERT_TRUE(list.SetSize(4));
    EXPECT_EQ(list.BlockCount(), 2u);
    ASSERT_TRUE(list.SetSize(6));
    EXPECT_EQ(ReadAll(list), (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0}));

    // A consuming read drops whole blocks and keeps the rest of a partly read one.
    ASSERT_TRUE(list.Seek(0, FromStart));
    std::uint8_t two[2] = {};
    EXPECT_EQ(list.ReadAndRelease(two, 2), 2u);
    EXPECT_EQ(list.GetSize(), 4u);
    std::uint8_t four[4] = {};
    EXPECT_EQ(list.ReadAndRelease(four, 4), 4u);
    EXPECT_EQ(four[0], 3);
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(list.BlockCount(), 0u);
}

TEST(Buffers, ListGathersIntoOneBlockOnlyWhenAsked) {
    CVlmListBuffer list;
    BufferPtr a = Bytes({1, 2}), b = Bytes({3});
    list.Append(a);
    const std::uint8_t* only = list.GetBuffer();
    EXPECT_EQ(only, list.Block(0).GetBufferTypeID() == VECTORBUFFER
                        ? static_cast<const CVlmVectorBuffer&>(list.Block(0)).GetBuffer()
                        : nullptr);
    list.Append(b);
    std::uint8_t* whole = list.GetBuffer();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(list.BlockCount(), 1u);
    EXPECT_EQ(whole[2], 3);
    BufferPtr first = list.DetachBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), 3u);
    EXPECT_EQ(list.DetachBlock(), nullptr);
}

// The driver drains a page with consuming reads, in requests that end inside blocks or just at
// their ends; a plain read before it, or gathering what is left, must see only the unread bytes.
TEST(Buffers, ConsumingReadsLeaveOnlyTheUnreadBytes) {
    CVlmListBuffer list;
    BufferPtr a = Bytes({1, 2}), b = Bytes({3, 4, 5}), c = Bytes({6, 7});
    list.Append(a);
    list.Append(b);
    list.Append(c);
    std::uint8_t got[8] = {};
    ASSERT_EQ(list.Read(got, 2), 2u);  // the cursor stays at the end of the first block
    ASSERT_EQ(list.ReadAndRelease(got, 1), 1u);
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(list.GetSize(), 4u);
    std::uint8_t* rest = list.GetBuffer();
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(rest, rest + list.GetSize()),
              (std::vector<std::uint8_t>{4, 5, 6, 7}));
    EXPECT_EQ(list.ReadAndRelease(got, 8), 4u);
    EXPECT_EQ(got[3], 7);
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(list.BlockCount(), 0u);
}

TEST(Buffers, DetachingAPartlyConsumedBlockLeavesTheOtherBlocksTotal) {
    CVlmListBuffer list;
    BufferPtr a = Bytes({1, 2, 3}), b = Bytes({4, 5});
    list.Append(a);
    list.Append(b);
    std::uint8_t got[2] = {};
    ASSERT_EQ(list.ReadAndRelease(got, 2), 2u);
    ASSERT_EQ(list.GetSize(), 3u);
    BufferPtr first = list.DetachBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(ReadAll(list), (std::vector<std::uint8_t>{4, 5}));
}

TEST(Buffers, FileBufferHoldsWhatMemoryWouldAndGoesWithIt) {
    std::string path;
    {
        CVlmFileBuffer file;
        EXPECT_FALSE(file.Seek(0, FromStart));  // nothing sized yet
        ASSERT_TRUE(file.SetSize(4));
        path = file.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.find("CA"), std::string::npos);
        const std::uint8_t w[4] = {9, 8, 7, 6};
        EXPECT_EQ(file.Write(w, 6), 4u);
        BufferPtr more = Bytes({5, 4});
        ASSERT_TRUE(file.Append(more));
        EXPECT_EQ(file.GetSize(), 6u);
        EXPECT_EQ(ReadAll(file), (std::vector<std::uint8_t>{9, 8, 7, 6, 5, 4}));
        EXPECT_EQ(file.GetBuffer(), nullptr);
    }
    std::FILE* gone = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(gone, nullptr);
    if (gone != nullptr) std::fclose(gone);
}

TEST(Buffers, RasterSwitchesKindsKeepingItsBytes) {
    CVlmImageRaster r;
    ImageInfo info{4, 3, 4, 8, 1, Order::Pixel, 300, 300};
    ASSERT_TRUE(r.CreateImageEx(info));
    std::iota(r.GetBuffer(), r.GetBuffer() + r.GetSize(), std::uint8_t{1});
    ASSERT_TRUE(r.SetType(FILEBUFFER));
    EXPECT_EQ(r.SpilledBlocks(), 1u);
    // Asking for memory brings a file's bytes back into one array.
    std::uint8_t* bytes = r.GetBuffer();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(r.GetBufferTypeID(), VECTORBUFFER);
    EXPECT_EQ(bytes[11], 12);
    EXPECT_FALSE(r.SetType(0));

    // Without a line length the image gets lines padded to 32 bits, in pixel order; without
    // bits there is no line to make.
    const struct {
        int width, bps, spp, sync;
    } lines[] = {{10, 1, 1, 4}, {33, 1, 1, 8}, {5, 8, 3, 16}, {5, 0, 1, 0}};
    for (const auto& c : lines) {
        CVlmImageRaster image;
        const bool made = image.CreateImageEx({c.width, 2, 0, c.bps, c.spp, Order::Line, 300, 300});
        EXPECT_EQ(made, c.sync != 0) << c.width << "x" << c.bps;
        if (!made) continue;
        EXPECT_EQ(image.Info().sync, c.sync) << c.width << "x" << c.bps;
        EXPECT_EQ(image.Info().order, Order::Pixel);
        EXPECT_EQ(image.GetSize(), 2u * c.sync);
    }

    // Sizing an image to nothing clears its description.
    ASSERT_TRUE(r.SetSize(0));
    EXPECT_EQ(r.GetWidth(), 0);
    EXPECT_EQ(r.Info().bps, 0);
}

TEST(Buffers, PiecesComeOutOfAPageAsTheyWentIn) {
    const ImageInfo line{2, 0, 2, 8, 1, Order::Pixel, 300, 300};
    CVlmImageRaster page;
    for (std::uint8_t seed : {10, 20}) {
        CVlmImageRaster piece;
        ImageInfo info = line;
        info.height = seed / 10;
        piece.CreateImageEx(info);
        std::iota(piece.GetBuffer(), piece.GetBuffer() + piece.GetSize(), seed);
        ASSERT_TRUE(page.PutContent(piece));
        EXPECT_TRUE(piece.Empty());
    }
    EXPECT_EQ(page.GetHeight(), 3);
    EXPECT_EQ(page.BlockCount(), 2u);
    CVlmImageRaster first;
    ASSERT_TRUE(TakeFirstPiece(page, first));
    EXPECT_EQ(first.GetHeight(), 1);
    EXPECT_EQ(page.GetHeight(), 2);
    EXPECT_EQ(first.GetBuffer()[1], 11);
    EXPECT_FALSE(TakeFirstPiece(page, first));  // the piece must be empty

    CVlmImageRaster whole;
    ASSERT_TRUE(Copy(whole, page));
    EXPECT_EQ(whole.GetBufferTypeID(), VECTORBUFFER);
    EXPECT_EQ(whole.GetBuffer()[3], 23);
    CVlmImageRaster vectorPage, out;
    MoveTo(whole, vectorPage);
    EXPECT_TRUE(whole.Empty());
    EXPECT_EQ(vectorPage.GetHeight(), 2);
    EXPECT_FALSE(TakeFirstPiece(vectorPage, out));  // only a list has blocks to give
}

// Large arrays come back to the next buffer of about their size; the bytes that a sized buffer
// promises as zeros are zeros even when its memory held a page before, and what is kept stays
// within its limit however many buffers come and go.
TEST(Buffers, KeptMemoryIsReusedAndSizedBuffersStillStartAsZeros) {
    ReleaseKeptBlocks();
    constexpr std::size_t kPiece = 3 * kKeptBlockMinimum + 123;
    const std::uint8_t* first = nullptr;
    {
        CVlmVectorBuffer b;
        ASSERT_TRUE(b.SetSize(kPiece));
        std::fill(b.GetBuffer(), b.GetBuffer() + kPiece, std::uint8_t{0xAB});
        first = b.GetBuffer();
    }
    EXPECT_GT(KeptBytes(), kPiece);
    {
        CVlmVectorBuffer b;
        ASSERT_TRUE(b.SetSize(kPiece - 1000));
        EXPECT_EQ(b.GetBuffer(), first);  // the same memory, not fresh pages
        const std::uint8_t* bytes = b.GetBuffer();
        EXPECT_EQ(std::count(bytes, bytes + b.GetSize(), 0),
                  static_cast<std::ptrdiff_t>(b.GetSize()));
        ASSERT_TRUE(b.SetSize(kPiece));  // grown: the new bytes are zeros too
        EXPECT_EQ(b.At(kPiece - 1), 0);
    }
    std::vector<std::unique_ptr<CVlmVectorBuffer>> many;
    for (int i = 0; i < 3 * static_cast<int>(kKeptBlockCount); ++i) {
        many.push_back(std::make_unique<CVlmVectorBuffer>());
        ASSERT_TRUE(many.back()->SetSize(kKeptBlockMinimum * (1 + i % 7)));
    }
    many.clear();
    EXPECT_LE(KeptBytes(), kKeptBytesLimit);
    ReleaseKeptBlocks();
    EXPECT_EQ(KeptBytes(), 0u);
}
