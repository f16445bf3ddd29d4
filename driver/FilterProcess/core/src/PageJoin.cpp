/*
 * Sets two page images next to each other in one new image and, separately, judges from a dark
 * count whether a page is blank. JoinSideBySide drives the join: it settles format and polarity,
 * derives a RowLayout, allocates the result, checks both source buffers and then copies by bytes
 * or by bits. The row helpers test no bounds themselves, so the format match and the checks have
 * to come before them. The blank test shares nothing with the join, but needs a table that
 * FillBlankThresholds has filled.
 */
#include "FilterProcess/PageJoin.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vlm::filter {
namespace {

std::size_t Sz(int v) { return v < 0 ? 0 : static_cast<std::size_t>(v); }

/// The two sides must share a sample form; a bitonal side takes the other's polarity.
void MatchFormats(CImageInfo& left, const CImageInfo& right) {
    if (left.Bps() != right.Bps() || left.Spp() != right.Spp() ||
        left.RGBOrder() != right.RGBOrder())
        QX_FILTER_THROW(kErrSoftware);
    // Differing polarity can be reconciled for bitonal sides only; 8-bit sides that differ in it
    // are refused. The left is the side that changes, so the joined image follows the right.
    if (left.IsInverted() != right.IsInverted()) {
        if (left.Bps() != 1 || right.Bps() != 1) QX_FILTER_THROW(kErrSoftware);
        left.SetInvert(right.IsInverted() ? 1 : 0);
    }
    if (left.Bps() != 8 && left.Bps() != 1) QX_FILTER_THROW(kErrSoftware);
}

/// How the joined image's rows are laid out: each plane line of grey and line-ordered colour is a
/// row, each line of pixel-ordered colour is one.
struct RowLayout {
    std::size_t samplesPerPixel;  // samples in a row's pixel: 3 for pixel-ordered colour, else 1
    std::size_t planes;           // rows per image line
    std::size_t RowsOf(const CImageInfo& image) const { return Sz(image.Height()) * planes; }
    // Counts the bytes that hold pixels, without line padding: a width of 13 gives 2 when bitonal
    // and 39 in pixel-ordered colour.
    std::size_t BytesOf(const CImageInfo& image) const {
        return image.Bps() == 1 ? (Sz(image.Width()) + 7) / 8 : Sz(image.Width()) * samplesPerPixel;
    }
};

/// Throws when a side's buffer is smaller than its rows claim.
void CheckRows(const CImageInfo& side, const RowLayout& layout) {
    const std::size_t need = layout.BytesOf(side);
    const std::size_t rows = layout.RowsOf(side);
    // The last row needs only its pixel bytes, not a full sync: 10 rows with sync 16 and 13 pixel
    // bytes need 9 * 16 + 13 = 157. Testing rows first keeps rows - 1 from wrapping for an empty
    // image.
    if (Sz(side.Sync()) < need || (rows && (rows - 1) * Sz(side.Sync()) + need > side.BufferSize()))
        QX_FILTER_THROW(kErrSoftware);
}

const std::uint8_t* RowOf(const CImageInfo& image, std::size_t row) {
    return image.Buffer() + row * Sz(image.Sync());
}

/// Grey or colour rows: the left's bytes, then the right's; `colour` 1 fills the rest black.
void JoinByteRows(CImageInfo& joined, std::size_t lineBytes, const CImageInfo& left,
                  const CImageInfo& right, const RowLayout& layout, int colour) {
    const std::uint8_t fill = colour == 1 ? 0 : 255;
    const std::size_t leftRows = layout.RowsOf(left), rightRows = layout.RowsOf(right);
    const std::size_t leftBytes = layout.BytesOf(left), rightBytes = layout.BytesOf(right);
    std::uint8_t* out = joined.Buffer();
    for (std::size_t r = 0; r < layout.RowsOf(joined); ++r, out += lineBytes) {
        // Filling the whole line first gives the background to rows below the shorter side and to
        // the padding at the line's end.
        std::memset(out, fill, lineBytes);
        if (r < leftRows) std::memcpy(out, RowOf(left, r), leftBytes);
        if (r < rightRows) std::memcpy(out + leftBytes, RowOf(right, r), rightBytes);
    }
}

/// Bitonal rows: the right's bits follow the left's last pixel, also within a byte.
void JoinBitRows(CImageInfo& joined, std::size_t lineBytes, const CImageInfo& left,
                 const CImageInfo& right, const RowLayout& layout, int colour) {
    // In an inverted image a 1 bit is black, so a black fill means ones there and zeros otherwise;
    // a colour other than 1 reverses this.
    const bool ones = left.IsInverted() == (colour == 1);
    const std::uint8_t fill = ones ? 0xFF : 0x00;
    const std::size_t leftRows = layout.RowsOf(left), rightRows = layout.RowsOf(right);
    const std::size_t leftBytes = layout.BytesOf(left);
    const std::size_t leftWidth = Sz(left.Width());
    const std::size_t padding = leftWidth % 8 ? 8 - leftWidth % 8 : 0;
    std::uint8_t* out = joined.Buffer();
    for (std::size_t r = 0; r < layout.RowsOf(joined); ++r, out += lineBytes) {
        std::memset(out, fill, lineBytes);
        if (r < leftRows) {
            std::memcpy(out, RowOf(left, r), leftBytes);
            // The left's fill bits belong to the right's first pixels.
            if (padding) {
                // With a left width of 13, the second copied byte carries 3 bits past the last
                // pixel. They return to the background, which stays visible in rows below the end
                // of a shorter right side.
                ClearBitRun(out, leftWidth, padding);
                if (ones) SetBitRun(out, leftWidth, padding);
            }
        }
        if (r < rightRows) CopyBits(out, leftWidth, RowOf(right, r), 0, Sz(right.Width()));
    }
}

}  // namespace

void FillBlankThresholds(BlankThresholdTable& table) {
    // The zeroed remainder matters: IsBlankByCount stops its search at the first pair of two
    // zeros.
    std::memset(&table, 0, sizeof table);
    const double rows[][2] = {{100, 0},   {150, 0},   {200, 0},  {240, 0},
                              {300, 0.8}, {400, 1.1}, {600, 1.8}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        table.pairs[i][0] = rows[i][0];
        table.pairs[i][1] = rows[i][1];
    }
}

bool IsBlankByCount(double dark, int dpi, int threshold, const BlankThresholdTable& table) {
    if (threshold == 0) return false;
    double addend = 0;
    for (const auto& pair : table.pairs) {
        if (pair[0] == 0 && pair[1] == 0) break;
        if (pair[0] == dpi) {
            addend = pair[1];
            break;
        }
    }
    // The division dpi / 100 is an integer one, so 240 dpi counts as 2. At 300 dpi the divisor is
    // 3 + 0.8 = 3.8, which scales a dark count of 760 to about 200: blank for a threshold of 250,
    // not for 150. A resolution missing from the table adds nothing.
    const double divisor = dpi / 100 + addend;
    if (divisor == 0) return false;
    return threshold > dark / divisor;
}

CImageInfo* JoinSideBySide(CImageInfo* leftIn, CImageInfo* rightIn, bool byteAligned, int colour) {
    DriverLogF("PutImageOnSide background color is %d(%s)", colour,
               colour == 0 ? "White" : "not white");
    // With one side missing, the other is handed back as it is, unchecked and still the caller's
    // to free.
    if (!leftIn) return rightIn;
    if (!rightIn) return leftIn;
    // From here both inputs belong to this function. They are destroyed on return and on a throw
    // alike, so the caller must not touch them afterwards.
    std::unique_ptr<CImageInfo> left(leftIn), right(rightIn);
    try {
        MatchFormats(*left, *right);
        const bool pixels = left->Spp() == 3 && left->RGBOrder() == static_cast<int>(PIXEL_ORDER);
        const RowLayout layout{pixels ? 3u : 1u, pixels ? 1u : Sz(left->Spp())};
        const int width = left->Width() + right->Width();
        const int height = std::max(left->Height(), right->Height());
        const std::size_t lineBits = Sz(left->Bps()) * Sz(width) * layout.samplesPerPixel;
        // A bitonal width of 10 takes 2 bytes when byte aligned, else 4, as lines are then rounded
        // up to 32 bits.
        const std::size_t lineBytes = byteAligned ? (lineBits + 7) / 8 : (lineBits + 31) / 32 * 4;
        std::unique_ptr<CImageInfo> joined;
        try {
            joined = std::make_unique<CImageInfo>(width, static_cast<int>(lineBytes), height,
                                                  left->Bps(), left->Spp(), left->RGBOrder());
        } catch (const std::bad_alloc&) {
            QX_FILTER_THROW(kErrNoMemory);
        }
        if (!joined->Buffer() && joined->BufferSize() != 0) QX_FILTER_THROW(kErrNoMemory);
        CheckRows(*left, layout);
        CheckRows(*right, layout);
        if (left->Bps() == 8)
            JoinByteRows(*joined, lineBytes, *left, *right, layout, colour);
        else
            JoinBitRows(*joined, lineBytes, *left, *right, layout, colour);
        joined->SetResolution(left->XResolution(), left->YResolution());
        joined->SetInvertedFlag(left->IsInverted());
        DriverLogF("delete pLeft 0x%08x",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(left.get())));
        DriverLogF("delete pRight 0x%08x",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(right.get())));
        return joined.release();
    } catch (int code) {
        DriverLogF("PageJoin.cpp(%d) : nErr", __LINE__);
        throw;
    }
}

}  // namespace vlm::filter
