#include "FilterProcess/Packing.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/BitLines.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vlm::filter {
namespace {

std::size_t Sz(int v) { return v < 0 ? 0 : static_cast<std::size_t>(v); }

bool IsLines(int order) { return order == static_cast<int>(LINE_ORDER); }

std::unique_ptr<CImageInfo> NewImage(int width, int sync, int height, int bps, int spp, int order,
                                     NewBuffer contents = NewBuffer::Zeros) {
    try {
        // Sync 0: lines padded to 4 bytes.
        if (sync == 0)
            sync = PaddedSync(width, bps, order == static_cast<int>(LINE_ORDER) ? 1 : spp);
        auto image = std::make_unique<CImageInfo>(width, sync, height, bps, spp, order, contents);
        if (!image->Buffer() && image->BufferSize() != 0) QX_FILTER_THROW(kErrNoMemory);
        return image;
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
}

/// An image over `bytes` bytes of somebody else's memory: exactly its lines.
std::unique_ptr<CImageInfo> BorrowingImage(int width, int sync, int height, int bps, int spp,
                                           int order, std::uint8_t* memory, std::size_t bytes) {
    try {
        return std::make_unique<CImageInfo>(width, sync, height, bps, spp, order, memory,
                                            static_cast<std::uint32_t>(bytes));
    } catch (const std::bad_alloc&) {
        QX_FILTER_THROW(kErrNoMemory);
    }
}

// White in the image's own sense: 0 is black in the normal form, at every depth.
std::uint8_t WhiteByte(const CImageInfo& image) { return image.IsInverted() ? 0x00 : 0xFF; }

}  // namespace

void EnlargeToAtLeast(CImageInfo& image, int width, int height) {
    const int newWidth = std::max(width, image.Width());
    const int newHeight = std::max(height, image.Height());
    if (newWidth == image.Width() && newHeight == image.Height()) return;
    const int order = image.RGBOrder();
    const int spp = image.Spp();
    auto fresh = NewImage(newWidth, 0, newHeight, image.Bps(), spp, order, NewBuffer::Unfilled);
    std::memset(fresh->Buffer(), WhiteByte(image), fresh->BufferSize());
    const std::size_t planes = (IsLines(order) && spp > 1) ? Sz(spp) : 1;
    const std::size_t oldSync = Sz(image.Sync()), newSync = Sz(fresh->Sync());
    const std::size_t oldPitch = Sz(image.LineBytes()), newPitch = Sz(fresh->LineBytes());
    // Whole bytes of the old pixels; a 1-bit line's last partial byte keeps its fill bits white.
    const std::size_t bits = Sz(image.Width()) * Sz(image.Bps()) * (planes == 1 ? Sz(spp) : 1);
    const std::size_t whole = bits / 8, rest = bits % 8;
    const int lines =
        std::min(image.Height(), oldPitch ? static_cast<int>(image.BufferSize() / oldPitch) : 0);
    for (int y = 0; y < lines; ++y) {
        for (std::size_t k = 0; k < planes; ++k) {
            const std::uint8_t* in = image.Buffer() + Sz(y) * oldPitch + k * oldSync;
            std::uint8_t* out = fresh->Buffer() + Sz(y) * newPitch + k * newSync;
            std::memcpy(out, in, std::min(whole, oldSync));
            if (rest && whole < oldSync) {
                const auto keep = static_cast<std::uint8_t>(0xFF00 >> rest);
                out[whole] = static_cast<std::uint8_t>((in[whole] & keep) | (out[whole] & ~keep));
            }
        }
    }
    const bool paged = fresh->IsPagedBuffer();  // before the detach clears it
    image.TakeBuffer(fresh->DetachBuffer(), paged);
    image.SetWidth(newWidth);
    image.SetSync(static_cast<int>(newSync));
    image.SetHeight(newHeight);
}

CImageInfo* PackPage(CImageInfo* image, const FLTPARAM& block) {
    if (!image) return nullptr;
    const bool turned = (block.ImageRotateAngle % 180 + 180) % 180 == 90;
    const bool exchanged = ((block.ScannerState & kStateRotatePage) != 0) != turned;
    const int width = exchanged ? block.AddScaleLength : block.AddScaleWidth;
    DriverLogF("FLTPacking img=(w=%d,h=%d,sync=%d,bps=%d,spp=%d,odr=%d) -> w=%d", image->Width(),
               image->Height(), image->Sync(), image->Bps(), image->Spp(), image->RGBOrder(),
               width);
    if (width > image->Width()) EnlargeToAtLeast(*image, width, 0);
    image->SetWidth(width);
    image->PackLines(0);
    if (block.ScannerState & kStateVerticalFlip) image->FlipVertical();
    return image;
}

namespace {

/// How the bytes go into a new image: `owed` bytes still to be complemented, `complement` (in:
/// asked for, out: made) the complement that turns the image to its normal sense, `room` memory
/// the image may borrow.
struct CopyWay {
    bool owed = false;
    bool* complement = nullptr;
    ImageRoom* room = nullptr;
};

CImageInfo* CopyImageInfo(const std::uint8_t* buffer, std::uint32_t size, int width, int sync,
                          int height, int bps, int spp, int order, CopyWay way) {
    DriverLogF(
        "CreateImageInfo  lpBuffer=0x%08x  dwBufferSize=%d  lWidth=%d  lSync=%d  "
        "lHeight=%d  lBps=%d  lSpp=%d  lRGBOrder=%d",
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)), size, width, sync, height,
        bps, spp, order);
    if (height == 0 && sync == 0) QX_FILTER_THROW(kErrSoftware);
    if (size == 0 && (height == 0 || sync == 0)) QX_FILTER_THROW(kErrSoftware);
    const bool lines = IsLines(order);
    const std::uint32_t k = lines ? static_cast<std::uint32_t>(std::max(spp, 1)) : 1;
    if (height == 0) {
        if (!lines || sync <= 0) QX_FILTER_NO_CODE();
        height = static_cast<int>(size / (static_cast<std::uint32_t>(sync) * k));
        if (height == 0) QX_FILTER_THROW(kErrSoftware);
    }
    if (sync == 0) {
        if (!lines || height <= 0) QX_FILTER_NO_CODE();
        sync = static_cast<int>(size / (k * static_cast<std::uint32_t>(height)));
    }
    const bool copied = buffer && size != 0;
    const std::uint32_t pitch = copied ? size / (static_cast<std::uint32_t>(height) * k) : 0;
    // Lines of the buffer at least as long as the image's fill the image whole.
    const bool whole = copied && pitch >= static_cast<std::uint32_t>(sync);
    bool asked = way.complement && *way.complement;
    std::unique_ptr<CImageInfo> image;
    if (pitch == static_cast<std::uint32_t>(sync) && way.room && spp >= 1) {
        // Lines of exactly the image's pitch fill its memory whole: the room's will do.
        const std::size_t lineBytes = Sz(sync) * k;
        const std::size_t bytes = lineBytes * Sz(height);
        if (std::uint8_t* at = way.room->Take(bytes, lineBytes))
            image = BorrowingImage(width, sync, height, bps, spp, order, at, bytes);
    }
    if (!image)
        image = NewImage(width, sync, height, bps, spp, order,
                         whole ? NewBuffer::Unfilled : NewBuffer::Zeros);
    if (!copied) return image.release();
    if (pitch == static_cast<std::uint32_t>(sync)) {
        const std::uint32_t bytes = std::min(size, image->BufferSize());
        asked = asked && bytes == image->BufferSize();
        // An owed complement and the asked one cancel out.
        if (asked != way.owed)
            CopyInverted(image->Buffer(), buffer, bytes);
        else
            std::memcpy(image->Buffer(), buffer, bytes);
        if (way.complement) *way.complement = asked;
    } else {
        if (way.complement) *way.complement = false;
        DriverLogF("CreateImageInfo adjust sync (pImg->Sync()=%d, lBufSync=%d)", image->Sync(),
                   static_cast<int>(pitch));
        const std::size_t take = std::min<std::size_t>(pitch, Sz(sync));
        const std::size_t count = Sz(height) * k;
        for (std::size_t i = 0; i < count; ++i) {
            if (way.owed)
                CopyInverted(image->Buffer() + i * Sz(sync), buffer + i * pitch, take);
            else
                std::memcpy(image->Buffer() + i * Sz(sync), buffer + i * pitch, take);
        }
    }
    return image.release();
}

}  // namespace

CImageInfo* CreateImageInfo(const std::uint8_t* buffer, std::uint32_t size, int width, int sync,
                            int height, int bps, int spp, int order) {
    return CopyImageInfo(buffer, size, width, sync, height, bps, spp, order, CopyWay{});
}

void ClipToPage(CImageInfo& image, FLTPARAM& block, std::uint32_t flags, int linesBefore) {
    if (block.ScannerState & (kStateDeskew | kStateAutoSize)) {
        // The deskew or size step that follows cuts the page; only the sensor's edge goes now.
        if (block.ImageSensorValidWidth > 0 && block.ImageSensorValidWidth < image.Width())
            image.SetWidth(block.ImageSensorValidWidth);
        return;
    }
    const bool whole = (flags & 4u) != 0;
    if (whole) image.DeleteLines(0, block.UpperOffsetLine);
    const int centre = std::max(0, (block.ImageSensorValidWidth - block.ScanPageWidth) / 2);
    const int shift = std::clamp(block.XPosition, 0, image.Width());
    if (shift > 0) {
        const int width = image.Width();
        image.CropLeft(shift);
        // A 1-bit line keeps its width and takes zeros at its end; the pixels owed are gone.
        image.SetWidth(width - shift);
    }
    const int width = std::max(block.AddScaleWidth, 0);
    if (centre + width > image.Width()) EnlargeToAtLeast(image, centre + width, 0);
    image.SetWidth(width);
    image.SetLineAlignment(4, centre);
    // The page's first YPosition lines, counted over the bands of the page.
    const int top = whole ? block.YPosition : block.YPosition - linesBefore;
    if (top > 0) image.DeleteLines(0, std::min(top, image.Height()));
    // The page ends AddScaleLength lines after its top, also counted over its bands: a page read
    // longer than it is (its margin rounded up) would otherwise go out longer than announced.
    const int pageLinesBefore = whole ? 0 : std::max(0, linesBefore - block.YPosition);
    const int remaining = block.AddScaleLength - pageLinesBefore;
    if (remaining < image.Height()) {
        image.SetHeight(std::max(remaining, 0));
        block.Length = block.AddScaleLength;
    }
}

int MissingLines(const CFltParam& page) {
    const int expected = page.IsLengthWidthSwapped() ? page->AddScaleWidth : page->AddScaleLength;
    return std::max(0, expected - page.linesDelivered);
}

CImageInfo* MakeShortPageFiller(const CFltParam& page) {
    const int lines = MissingLines(page);
    if (lines == 0) return nullptr;
    auto filler =
        NewImage(page->TrueWidth, std::max(page->TransferWidthSync, 1), lines, page->BitsPerSample,
                 page->TrueSamplesPerPixel, static_cast<int>(LINE_ORDER));
    std::memset(filler->Buffer(), page->TrueBitsPerSample == 1 ? 0x00 : 0xFF, filler->BufferSize());
    return filler.release();
}

void ApplyBlockResolution(CImageInfo& image, const FLTPARAM& block) {
    if (block.ImageWidthRatio.numerator == 0 || block.ImageLengthRatio.numerator == 0 ||
        block.XRes.denominator == 0 || block.YRes.denominator == 0)
        QX_FILTER_THROW(kErrSoftware);
    const auto quotient = [](const FltRational& value, const FltRational& ratio) {
        const std::int64_t n = static_cast<std::int64_t>(value.numerator) * ratio.denominator;
        const std::int64_t d = static_cast<std::int64_t>(value.denominator) * ratio.numerator;
        return static_cast<int>(n / d);
    };
    image.SetResolution(quotient(block.XRes, block.ImageWidthRatio),
                        quotient(block.YRes, block.ImageLengthRatio));
    if (block.Photo == 0) image.SetInvertedFlag(true);
}

namespace {

// The pitch of the images made of the block's data: pixel-ordered colour packed, else whole words.
int ImageSyncOf(const FLTPARAM& block) {
    return (block.TrueSamplesPerPixel == 3 && block.Planar == 1)
               ? block.Width * 3
               : (block.TransferWidthSync + 3) / 4 * 4;
}

}  // namespace

std::size_t ImageLineBytes(const FLTPARAM& block) {
    const int planes = block.Planar == 1 ? 1 : block.TrueSamplesPerPixel;
    return Sz(ImageSyncOf(block)) * Sz(planes);
}

CImageInfo* CreateImageInfoFromBytes(const RawBytes& bytes, const FLTPARAM& block, bool normal,
                                     ImageRoom* room) {
    if (bytes.size < 1) return nullptr;
    const bool pixels = block.Planar == 1;
    const std::int64_t lineBytes =
        static_cast<std::int64_t>(block.TransferWidthSync) * block.TrueSamplesPerPixel;
    if (lineBytes <= 0) QX_FILTER_THROW(kErrSoftware);
    const int sync = ImageSyncOf(block);
    const auto height = static_cast<int>(bytes.size / static_cast<std::uint64_t>(lineBytes));
    if (height == 0) QX_FILTER_THROW(kErrSoftware);
    // Only whole lines: a partial last line would put the buffer's pitch off.
    const auto whole = static_cast<std::uint32_t>(height * lineBytes);
    // The sense FilterImageInfo brings the image to: more than 1 bit sent with 0 for white comes
    // back to 1 for white. Only a copy of whole buffers is complemented on the way; any other is
    // left to that step, which then also turns the fill between the lines.
    bool complement = normal && block.Photo == 0 && block.BitsPerSample != 1;
    std::unique_ptr<CImageInfo> image(
        CopyImageInfo(bytes.data, whole, block.Width, sync, height, block.BitsPerSample,
                      block.TrueSamplesPerPixel, pixels ? 0 : 1,
                      CopyWay{bytes.complementOwed, &complement, room}));
    ApplyBlockResolution(*image, block);
    if (complement) image->SetInvertedFlag(false);
    return image.release();
}

}  // namespace vlm::filter
