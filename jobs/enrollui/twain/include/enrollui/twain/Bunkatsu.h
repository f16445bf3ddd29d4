#pragma once
// Division of one page into a grid of pieces (at most 4 × 4), each with a pixel buffer of its own,
// delivered to the owner one by one. Portable: no Windows header.

#include <cstdint>
#include <memory>
#include <vector>

#include "enrollui/twain/ImageRecords.h"

namespace lmr {

class CBunkatsu {
public:
    /// `source` is not owned and must outlive the object. Columns and rows are clamped to 1..4.
    /// Order option: 1 reverses the pieces of front sides (side 0), 2 those of back sides (side 1),
    /// 3 always.
    CBunkatsu(const IMGINFO* source, int columns, int rows, int orderOption, int side);
    virtual ~CBunkatsu();
    CBunkatsu(const CBunkatsu&) = delete;
    CBunkatsu& operator=(const CBunkatsu&) = delete;

    /// Cuts the source into the pieces: 0 on success, -1 when a piece buffer cannot be had or the
    /// source has no pixels to cut (a JPEG page, an empty buffer).
    int Divide();
    /// Reverses the order of the pieces.
    void Swap();

    int Count() const { return m_pieceCount; }
    const IMGINFO& Piece(int index) const { return m_pieces[index]; }

private:
    void CopyPiece(IMGINFO& piece, std::uint32_t sourceOffset) const;

    int m_columns;
    int m_rows;
    int m_pieceCount;
    int m_orderOption;
    int m_side;
    std::vector<IMGINFO> m_pieces;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_buffers;
    const IMGINFO* m_source;
};

}  // namespace lmr
