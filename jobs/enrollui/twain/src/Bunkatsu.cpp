#include "enrollui/twain/Bunkatsu.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "enrollui/twain/Trace.h"

namespace lmr {
namespace {

constexpr int kMostPieces = 4;

int ClampPieces(int count) { return std::clamp(count, 1, kMostPieces); }

/// Where piece column `column` starts in a source row. For images of more than 2 bits per sample
/// the start is rounded up to whole 3-byte groups, so that colour pixels are never split.
std::uint32_t ColumnOffset(const IMGINFO& source, int columns, int column) {
    const std::uint32_t step = static_cast<std::uint32_t>(source.sync) / columns;
    std::uint32_t offset = step * column;
    if (source.bitsPerSample > 2) offset = (offset + 2) / 3 * 3;
    return offset;
}

}  // namespace

CBunkatsu::CBunkatsu(const IMGINFO* source, int columns, int rows, int orderOption, int side)
    : m_columns(ClampPieces(columns)),
      m_rows(ClampPieces(rows)),
      m_pieceCount(m_columns * m_rows),
      m_orderOption(orderOption),
      m_side(side),
      m_source(source) {
    // Without room for the piece records the division answers -1 when asked.
    try {
        m_pieces.resize(m_pieceCount);
        m_buffers.resize(m_pieceCount);
    } catch (const std::bad_alloc&) {
        m_pieces.clear();
        m_buffers.clear();
    }
}

CBunkatsu::~CBunkatsu() = default;

int CBunkatsu::Divide() {
    Trace("Bunkatsu Start");
    if (m_pieces.empty()) {
        Trace("Bunkatsu Error m_pBunkatsuInfo == NULL");
        return -1;
    }
    const IMGINFO& source = *m_source;
    if (!source.lpImage || source.width <= 0 || source.height <= 0 || source.sync <= 0) return -1;
    const std::int32_t height = source.height / m_rows;
    const std::int32_t width = source.width / m_columns;
    for (int i = 0; i < m_pieceCount; ++i) {
        IMGINFO& piece = m_pieces[i];
        piece = IMGINFO{};
        piece.dwSize = source.dwSize;
        piece.colorOrder = source.colorOrder;
        piece.bitsPerSample = source.bitsPerSample;
        piece.samplesPerPixel = source.samplesPerPixel;
        piece.xPosition = source.xPosition;
        piece.yPosition = source.yPosition;
        piece.xResolution = source.xResolution;
        piece.yResolution = source.yResolution;
        piece.height = height;
        piece.width = width;
        const auto sync = PaddedRowBytes(
            static_cast<std::int64_t>(source.samplesPerPixel) * source.bitsPerSample, width);
        const auto size = sync ? ImageBytes(*sync, height) : std::nullopt;
        if (!size) return -1;
        piece.sync = static_cast<std::int32_t>(*sync);
        piece.bufferSize = *size;
        m_buffers[i].reset(new (std::nothrow) std::uint8_t[std::max<std::uint32_t>(*size, 1)]());
        if (!m_buffers[i]) {
            Trace("Bunkatsu Error m_pBunkatsuInfo.lpImage == NULL");
            return -1;
        }
        piece.lpImage = m_buffers[i].get();
        Trace(" Bunkatsu=%d", i);
    }
    for (int j = 0; j < m_rows; ++j) {
        const std::uint32_t offsetH = static_cast<std::uint32_t>(height) * source.sync * j;
        Trace("\t\t dwOffSetH=%d", static_cast<int>(offsetH));
        for (int k = 0; k < m_columns; ++k) {
            const std::uint32_t offsetW = ColumnOffset(source, m_columns, k);
            Trace("\t\t dwOffSetW=%d", static_cast<int>(offsetW));
            CopyPiece(m_pieces[k + j * m_columns], offsetH + offsetW);
        }
    }
    const bool reverse = m_orderOption == 3 || (m_orderOption == 2 && m_side == 1) ||
                         (m_orderOption == 1 && m_side == 0);
    if (reverse) Swap();
    Trace("Bunkatsu End");
    return 0;
}

void CBunkatsu::CopyPiece(IMGINFO& piece, std::uint32_t sourceOffset) const {
    const IMGINFO& source = *m_source;
    const std::uint32_t sourceSync = static_cast<std::uint32_t>(source.sync);
    const std::uint32_t rowStart = sourceOffset % sourceSync;
    // A piece row never reads past the end of its source row, nor past the source buffer.
    const std::uint32_t bytes =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(piece.sync), sourceSync - rowStart);
    Trace("\t\t pSource=%X pDestin=%X", static_cast<unsigned>(sourceOffset),
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(piece.lpImage)));
    for (std::int32_t row = 0; row < piece.height; ++row) {
        const std::uint64_t from = sourceOffset + static_cast<std::uint64_t>(row) * sourceSync;
        if (from + bytes > source.bufferSize) break;
        std::memcpy(piece.lpImage + static_cast<std::size_t>(row) * piece.sync,
                    source.lpImage + from, bytes);
    }
}

void CBunkatsu::Swap() {
    Trace("CBunkatsu::Swap() in");
    std::reverse(m_pieces.begin(), m_pieces.end());
    std::reverse(m_buffers.begin(), m_buffers.end());
    Trace("CBunkatsu::Swap() out");
}

}  // namespace lmr
