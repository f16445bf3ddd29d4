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

// Copies `count` bits of `source` from bit 0 to `destination` from bit `first`, a byte at a time.
void PlaceBits(std::uint8_t* destination, std::size_t first, const std::uint8_t* source,
               std::size_t count) {
    CopyBits(destination, first, source, 0, count);
}

}  // namespace

void FillBlankThresholds(BlankThresholdTable& table) {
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
    const double divisor = dpi / 100 + addend;
    if (divisor == 0) return false;
    return threshold > dark / divisor;
}

CImageInfo* JoinSideBySide(CImageInfo* leftIn, CImageInfo* rightIn, bool byteAligned, int colour) {
    DriverLogF("PutImageOnSide background color is %d(%s)", colour,
               colour == 0 ? "White" : "not white");
    if (!leftIn) return rightIn;
    if (!rightIn) return leftIn;
    std::unique_ptr<CImageInfo> left(leftIn), right(rightIn);
    try {
        if (left->Bps() != right->Bps() || left->Spp() != right->Spp() ||
            left->RGBOrder() != right->RGBOrder())
            QX_FILTER_THROW(kErrSoftware);
        if (left->IsInverted() != right->IsInverted()) {
            if (left->Bps() != 1 || right->Bps() != 1) QX_FILTER_THROW(kErrSoftware);
            left->SetInvert(right->IsInverted() ? 1 : 0);
        }
        if (left->Bps() != 8 && left->Bps() != 1) QX_FILTER_THROW(kErrSoftware);
        const bool pixels = left->Spp() == 3 && left->RGBOrder() == static_cast<int>(PIXEL_ORDER);
        const int f = pixels ? 3 : 1;
        const int width = left->Width() + right->Width();
        const int height = std::max(left->Height(), right->Height());
        const std::size_t lineBits = Sz(left->Bps()) * Sz(width) * Sz(f);
        const std::size_t lineBytes = byteAligned ? (lineBits + 7) / 8 : (lineBits + 31) / 32 * 4;
        std::unique_ptr<CImageInfo> joined;
        try {
            joined = std::make_unique<CImageInfo>(width, static_cast<int>(lineBytes), height,
                                                  left->Bps(), left->Spp(), left->RGBOrder());
        } catch (const std::bad_alloc&) {
            QX_FILTER_THROW(kErrNoMemory);
        }
        if (!joined->Buffer() && joined->BufferSize() != 0) QX_FILTER_THROW(kErrNoMemory);
        // Rows: each plane line of grey and line-ordered colour, each line of pixel-ordered colour.
        const int planes = pixels ? 1 : left->Spp();
        const std::size_t leftRows = Sz(left->Height()) * Sz(planes),
                          rightRows = Sz(right->Height()) * Sz(planes);
        const std::size_t rows = Sz(height) * Sz(planes);
        const auto rowOf = [](const CImageInfo& image, std::size_t row) {
            return image.Buffer() + row * Sz(image.Sync());
        };
        for (const CImageInfo* side : {left.get(), right.get()}) {
            const std::size_t need =
                side->Bps() == 1 ? (Sz(side->Width()) + 7) / 8 : Sz(side->Width()) * Sz(f);
            const std::size_t sideRows = Sz(side->Height()) * Sz(planes);
            if (Sz(side->Sync()) < need ||
                (sideRows && (sideRows - 1) * Sz(side->Sync()) + need > side->BufferSize()))
                QX_FILTER_THROW(kErrSoftware);
        }
        std::uint8_t* out = joined->Buffer();
        if (left->Bps() == 8) {
            const std::uint8_t fill = colour == 1 ? 0 : 255;
            const std::size_t leftBytes = Sz(left->Width()) * Sz(f),
                              rightBytes = Sz(right->Width()) * Sz(f);
            for (std::size_t r = 0; r < rows; ++r, out += lineBytes) {
                std::memset(out, fill, lineBytes);
                if (r < leftRows) std::memcpy(out, rowOf(*left, r), leftBytes);
                if (r < rightRows) std::memcpy(out + leftBytes, rowOf(*right, r), rightBytes);
            }
        } else {
            const bool ones = left->IsInverted() == (colour == 1);
            const std::uint8_t fill = ones ? 0xFF : 0x00;
            const std::size_t leftBytes = (Sz(left->Width()) + 7) / 8;
            for (std::size_t r = 0; r < rows; ++r, out += lineBytes) {
                std::memset(out, fill, lineBytes);
                if (r < leftRows) {
                    std::memcpy(out, rowOf(*left, r), leftBytes);
                    // The left's fill bits belong to the right's first pixels.
                    if (left->Width() % 8)
                        ClearBitRun(out, Sz(left->Width()), 8 - Sz(left->Width()) % 8);
                    if (left->Width() % 8 && ones)
                        SetBitRun(out, Sz(left->Width()), 8 - Sz(left->Width()) % 8);
                }
                if (r < rightRows)
                    PlaceBits(out, Sz(left->Width()), rowOf(*right, r), Sz(right->Width()));
            }
        }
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
