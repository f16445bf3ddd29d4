#pragma once
// The last geometry of a page before it leaves the pipeline, and the builders that turn raw bytes
// into images.

#include "FilterProcess/FltPara.h"

#include <cstddef>
#include <cstdint>

namespace vlm::filter {

/// Cuts the image to its output width (the clipped size of the block, its sides exchanged when the
/// page was turned by a quarter), packs its lines without fill bytes and flips it when the block
/// asks. When the output is wider than the image, the image is widened first with white pixels.
CImageInfo* PackPage(CImageInfo* image, const FLTPARAM& block);

/// A new image of the given geometry with the bytes copied in; sync or height 0 are derived from
/// the size. -4433 for a geometry that cannot be completed, -4500 without memory.
CImageInfo* CreateImageInfo(const std::uint8_t* buffer, std::uint32_t size, int width, int sync,
                            int height, int bps, int spp, int order);

/// Memory that a new image may lie in instead of a buffer of its own; the image borrows it, so it
/// must outlive the image.
class ImageRoom {
public:
    /// `bytes` bytes for the data of an image whose lines are `lineBytes` long, or null when the
    /// image is to take a buffer of its own.
    virtual std::uint8_t* Take(std::size_t bytes, std::size_t lineBytes) = 0;

protected:
    ~ImageRoom() = default;
};

/// Raw bytes of the scan thread, and whether they still owe their complement (the queue's
/// photometric fix leaves it to the copy that is made of them anyway).
struct RawBytes {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    bool complementOwed = false;
};

/// The image of a data message of the scan thread; null for an empty message. -4433 for a block
/// whose line size or ratios are 0. `normal`: the image is taken in the sense that
/// `FilterProcess::FilterImageInfo` brings it to, so that a page of more than 1 bit sent with 0 for
/// white comes complemented in the same pass as its copy instead of in a pass of its own after.
/// `room`, when given, is asked for the memory of an image that the bytes fill whole.
CImageInfo* CreateImageInfoFromBytes(const RawBytes& bytes, const FLTPARAM& block, bool normal,
                                     ImageRoom* room = nullptr);
/// Bytes of a line of the images that CreateImageInfoFromBytes makes of the block's data.
std::size_t ImageLineBytes(const FLTPARAM& block);
inline CImageInfo* CreateImageInfoFromBytes(const std::uint8_t* data, std::uint32_t size,
                                            const FLTPARAM& block, bool normal = false) {
    return CreateImageInfoFromBytes(RawBytes{data, size, false}, block, normal);
}

/// Clips a band or page to the page: the upper offset (whole pages), XPosition and the centring
/// of the sensor's valid width, the output width (widened with white when the image is narrower),
/// the page's first YPosition lines (`linesBefore`: page lines in the bands before this one) and
/// the output length. With deskew or automatic size only the sensor's valid width is applied.
void ClipToPage(CImageInfo& image, FLTPARAM& block, std::uint32_t flags, int linesBefore);

/// The lines a page still owes to its announced length (AddScaleWidth for a page whose sides are
/// exchanged, else AddScaleLength), 0 when none are missing.
int MissingLines(const CFltParam& page);

/// The filler of a page that ended short: exactly its missing lines at the delivered width, white
/// (0x00 for 1-bit output, 0xFF otherwise); null when no line is missing.
CImageInfo* MakeShortPageFiller(const CFltParam& page);

/// Resolution and inverted flag of an image built from the block's data.
void ApplyBlockResolution(CImageInfo& image, const FLTPARAM& block);

/// Makes `image` at least `width` pixels wide and `height` lines high, the added pixels white in
/// the image's own sense (set bits of an inverted 1-bit image, 0xFF bytes otherwise).
void EnlargeToAtLeast(CImageInfo& image, int width, int height);

}  // namespace vlm::filter
