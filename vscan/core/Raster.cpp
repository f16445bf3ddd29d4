/*
 * Holds page bytes in a replaceable buffer (one vector, a list of blocks or a file) and, for
 * images, a description whose height and line length must agree with those bytes. PutContent
 * collects pieces into a page and TakeFirstPiece takes them out again, both by moving buffers. The
 * crop functions ask GetBuffer for one piece of memory, shift the bytes in place, then update the
 * description and call Resize to cut the tail. A null buffer counts as size 0 and kind 0.
 */
#include "Raster.h"

#include <algorithm>
#include <cstring>

#include "Trace.h"

namespace vscan {
namespace rst {

bool CVlmRaster::SetType(int type) {
    // Kind 0 is what a raster without a buffer reports, so without this test the next line would
    // report success with nothing made.
    if (type == 0) return false;
    if (type == GetBufferTypeID()) return true;
    if (m_fixedType) return false;
    BufferPtr fresh = MakeBuffer(type);
    if (!fresh) return false;
    if (m_buffer && m_buffer->GetSize() != 0) {
        if (!fresh->Append(m_buffer)) return false;  // m_buffer stays when the move failed
    }
    m_buffer = std::move(fresh);
    return true;
}

void CVlmRaster::SetBuffer(BufferPtr buffer) {
    // A refused buffer is destroyed on return, since the parameter owns it; a null one passes and
    // empties even a pinned raster.
    if (m_fixedType && buffer && m_buffer && buffer->GetBufferTypeID() != GetBufferTypeID()) return;
    m_buffer = std::move(buffer);
}

void CVlmRaster::FixType(int type) {
    if (SetType(type)) m_fixedType = true;
}

bool CVlmRaster::SetSize(std::size_t n) {
    if (!m_buffer) {
        m_buffer = MakeBuffer(VECTORBUFFER);
    }
    if (!m_buffer->SetSize(n)) {
        Trace("SetSize error size=%d", static_cast<int>(n));
        return false;
    }
    return true;
}

bool CVlmRaster::AppendBuffer(BufferPtr& buffer) {
    if (!m_buffer && !SetType(LISTBUFFER)) return false;
    return m_buffer->Append(buffer);
}

bool CVlmRaster::AppendRaster(std::unique_ptr<CVlmRaster>& other) {
    if (!other || !other->m_buffer) return false;
    if (!m_buffer) {
        m_buffer = other->DetachBuffer();
    } else if (!m_buffer->Append(other->m_buffer)) {
        return false;
    }
    other.reset();
    return true;
}

bool CVlmRaster::TakeFirstBlock(CVlmRaster& other) {
    if (other.GetSize() != 0 || !m_buffer) return false;
    BufferPtr block = m_buffer->DetachBlock();
    if (!block) return false;
    return other.AppendBuffer(block);
}

std::uint8_t* CVlmRaster::GetBuffer() {
    if (!m_buffer) return nullptr;
    // The switch lasts: after this call the raster holds a vector and no longer a file. A raster
    // pinned to the file kind gets null.
    if (m_buffer->GetBufferTypeID() == FILEBUFFER && !SetType(VECTORBUFFER)) return nullptr;
    return m_buffer->GetBuffer();
}

const std::uint8_t* CVlmRaster::GetBuffer() const {
    // Without changing the buffer: memory that is already in one piece, else none.
    if (!m_buffer) return nullptr;
    switch (m_buffer->GetBufferTypeID()) {
    case VECTORBUFFER:
        return static_cast<const CVlmVectorBuffer&>(*m_buffer).GetBuffer();
    case LISTBUFFER: {
        const auto& list = static_cast<const CVlmListBuffer&>(*m_buffer);
        if (list.BlockCount() != 1 || list.Block(0).GetBufferTypeID() != VECTORBUFFER)
            return nullptr;
        return static_cast<const CVlmVectorBuffer&>(list.Block(0)).GetBuffer();
    }
    default:
        return nullptr;
    }
}

}  // namespace rst

namespace {

/// A description without a line length gets whole pixel-ordered lines padded to 32 bits; false
/// when there is no line to make.
bool CompleteLineLength(ImageInfo& info) {
    if (info.sync != 0) return true;
    const long long bits = static_cast<long long>(info.bps) * info.spp * info.width;
    // Rounds up to whole 32-bit words: 99 pixels of 3 samples at 8 bits are 2376 bits, (2376 + 31)
    // / 32 gives 75 words, so 300 bytes.
    info.sync = static_cast<int>((bits + 31) / 32 * 4);
    // The length just computed covers all samples of a pixel; with line order LineBytes would
    // multiply it by spp again.
    info.order = Order::Pixel;
    return info.sync > 0;
}

}  // namespace

bool CVlmImageRaster::CreateImageEx(const ImageInfo& info, Fill fill) {
    // Checked before Clear, so a refused description leaves the old image untouched.
    if (info.width < 0 || info.height < 0 || info.sync < 0) return false;
    Clear();
    Trace("CVlmImageRaster::CreateImageEx CopyMemory calling");
    m_info = info;
    Trace("CVlmImageRaster::CreateImageEx CopyMemory finished");
    if (!CompleteLineLength(m_info)) return false;
    Trace("CVlmImageRaster::CreateImageEx Resize calling");
    const bool sized = fill == Fill::Zeros ? Resize() : SizeForOverwrite();
    Trace("CVlmImageRaster::CreateImageEx Resize finished");
    return sized;
}

bool CVlmImageRaster::CreateImageForOverwrite(const ImageInfo& info) {
    if (info.width < 0 || info.height < 0 || info.sync < 0) return false;
    Clear();
    m_info = info;
    if (!CompleteLineLength(m_info)) return false;
    return SizeForOverwrite();
}

bool CVlmImageRaster::SizeForOverwrite() {
    const std::size_t bytes = m_info.LineBytes() * static_cast<std::size_t>(m_info.height);
    if (bytes == 0) return true;
    auto buffer = std::make_unique<rst::CVlmVectorBuffer>();
    if (!buffer->SetSizeForOverwrite(bytes)) {
        Trace("SetSize error size=%d", static_cast<int>(bytes));
        return false;
    }
    m_buffer = std::move(buffer);
    return true;
}

bool CVlmImageRaster::SetSize(std::size_t n) {
    if (!rst::CVlmRaster::SetSize(n)) return false;
    if (n == 0) m_info = ImageInfo{};
    return true;
}

bool CVlmImageRaster::Resize() {
    const std::size_t line = m_info.LineBytes();
    if (m_info.height == 0) {
        // Goes to the buffer directly, because this class's SetSize(0) would also wipe width, line
        // length and depth.
        if (m_buffer) m_buffer->SetSize(0);
        return true;
    }
    if (line == 0) return true;
    return rst::CVlmRaster::SetSize(line * static_cast<std::size_t>(m_info.height));
}

void CVlmImageRaster::Clear() {
    // Drops the buffer's kind along with its bytes; the next AppendBuffer then makes a new list.
    m_buffer.reset();
    m_info = ImageInfo{};
}

std::size_t CVlmImageRaster::BlockCount() const {
    if (!m_buffer) return 0;
    if (m_buffer->GetBufferTypeID() == rst::LISTBUFFER)
        return static_cast<const rst::CVlmListBuffer&>(*m_buffer).BlockCount();
    return m_buffer->GetSize() != 0 ? 1 : 0;
}

std::size_t CVlmImageRaster::SpilledBlocks() const { return SpillPaths().size(); }

std::vector<std::string> CVlmImageRaster::SpillPaths() const {
    std::vector<std::string> paths;
    auto note = [&](const rst::CVlmBufferBase& b) {
        if (b.GetBufferTypeID() == rst::FILEBUFFER)
            paths.push_back(static_cast<const rst::CVlmFileBuffer&>(b).Path());
    };
    if (!m_buffer) return paths;
    if (m_buffer->GetBufferTypeID() == rst::LISTBUFFER) {
        const auto& list = static_cast<const rst::CVlmListBuffer&>(*m_buffer);
        for (std::size_t i = 0; i < list.BlockCount(); ++i) note(list.Block(i));
    } else {
        note(*m_buffer);
    }
    return paths;
}

bool CVlmImageRaster::PutContent(CVlmImageRaster& piece) {
    if (piece.GetSize() == 0) {
        // An empty piece can only lend its description, and only to a page that has none yet.
        if (GetSize() == 0 && m_info.width == 0) m_info = piece.m_info;
        piece.Clear();
        return true;
    }
    if (GetSize() == 0) {
        m_info = piece.m_info;
        // The first piece with bytes brings the description, but its lines are added below;
        // keeping the height would count them twice.
        m_info.height = 0;
    }
    m_info.height += piece.m_info.height;
    // 0x4000000 is 67,108,864 bytes, and the sum is not tested: a page of 60,000,000 bytes takes a
    // piece of 10,000,000 in memory, and the piece after that goes to a file.
    const bool large = GetSize() > kSpillThreshold || piece.GetSize() > kSpillThreshold;
    if (large && GetBufferTypeID() == rst::LISTBUFFER &&
        piece.GetBufferTypeID() != rst::LISTBUFFER) {
        Trace(
            "CVlmImageRaster::PutContent threshold over and GetBufferTypeID() == LISTBUFFER && "
            "Buffer.GetBufferTypeID()!=LISTBUFFER");
        // A file that cannot be written leaves the piece in memory: nothing is lost.
        piece.SetType(rst::FILEBUFFER);
    }
    // Detaching leaves the piece's description in place, which the undo below needs to subtract
    // the same height.
    rst::BufferPtr bytes = piece.DetachBuffer();
    const bool appended = AppendBuffer(bytes);
    if (!appended) {
        m_info.height -= piece.m_info.height;
        piece.SetBuffer(std::move(bytes));
        return false;
    }
    piece.Clear();
    return true;
}

bool CVlmImageRaster::CopyFrom(const CVlmImageRaster& other) {
    Clear();
    m_info = other.m_info;
    const std::size_t size = other.GetSize();
    if (size == 0) return true;
    auto whole = std::make_unique<rst::CVlmVectorBuffer>();
    if (!whole->SetSize(size)) return false;
    if (const std::uint8_t* bytes = other.GetBuffer()) {
        std::memcpy(whole->GetBuffer(), bytes, size);
    } else {
        // Blocks or a file: read through them without disturbing the other's own cursor use.
        auto* source = const_cast<rst::CVlmBufferBase*>(other.Buffer());
        if (!source->Seek(0, rst::FromStart) || source->Read(whole->GetBuffer(), size) != size)
            return false;
        source->Seek(0, rst::FromStart);
    }
    m_buffer = std::move(whole);
    return true;
}

bool CVlmImageRaster::CropLines(int first, int count) {
    if (first < 0 || count < 0 || first + count > m_info.height) return false;
    // With the range check passed, a full count means first is 0, so nothing would move.
    if (count == m_info.height) return true;
    const std::size_t line = m_info.LineBytes();
    if (count == 0 || line == 0) {
        m_buffer.reset();
        m_info.height = 0;
        return true;
    }
    std::uint8_t* bytes = GetBuffer();
    if (bytes == nullptr) return false;
    // With 300-byte lines, first 10 and count 20, this moves 6000 bytes from offset 3000 to 0; the
    // ranges overlap, hence memmove.
    std::memmove(bytes, bytes + first * line, count * line);
    m_info.height = count;
    return Resize();
}

bool CVlmImageRaster::CropColumns(int start, int width) {
    // Depths below 8 bits give 0 here and are refused, because their pixels need not start on a
    // byte boundary.
    const int bytesPerSample = m_info.bps / 8;
    if (start < 0 || width < 0 || bytesPerSample < 1 || start + width > m_info.width) return false;
    // In line order a row holds one plane, so a pixel takes one sample there: at 8 bits and spp 3
    // that is 1 byte against 3 in pixel order.
    const int pixelBytes = bytesPerSample * (m_info.order == Order::Line ? 1 : m_info.spp);
    const std::size_t newSync = static_cast<std::size_t>(width) * pixelBytes;
    // Full width alone is not enough to return: 99 pixels of 3 bytes fill 297 bytes, so a padded
    // line of 300 is still packed.
    if (start == 0 && width == m_info.width && newSync == static_cast<std::size_t>(m_info.sync))
        return true;
    if (GetSize() == 0) {
        m_info.width = width;
        m_info.sync = static_cast<int>(newSync);
        return true;
    }
    std::uint8_t* base = GetBuffer();
    if (base == nullptr) return false;
    const std::size_t oldSync = m_info.sync;
    const int planes = m_info.Planes();
    std::size_t out = 0;
    for (int y = 0; y < m_info.height; ++y) {
        for (int p = 0; p < planes; ++p) {
            const std::uint8_t* row = base + (static_cast<std::size_t>(y) * planes + p) * oldSync;
            // Rows are packed front to back and out does not pass the row being read, provided the
            // old line length covers the width, so unread rows stay intact.
            std::memmove(base + out, row + static_cast<std::size_t>(start) * pixelBytes, newSync);
            out += newSync;
        }
    }
    m_info.width = width;
    m_info.sync = static_cast<int>(newSync);
    // Resize derives the byte count from the description, so the new line length must be stored
    // first.
    return Resize();
}

void MoveTo(CVlmImageRaster& source, CVlmImageRaster& destination) {
    // Without this test a move onto itself would end in Clear and lose the image.
    if (&source == &destination) return;
    destination.Info() = source.Info();
    destination.SetBuffer(source.DetachBuffer());
    source.Clear();
}

bool Copy(CVlmImageRaster& destination, CVlmImageRaster& source) {
    destination.Clear();
    destination.Info() = source.Info();
    if (!destination.SetType(rst::VECTORBUFFER)) {
        Trace("CVlmImageRaster::Copy SetType Failed");
        return false;
    }
    const std::size_t size = source.GetSize();
    if (size == 0) return true;
    if (!destination.rst::CVlmRaster::SetSize(size)) {
        Trace("CVlmImageRaster::Copy SetSize Failed (%d)", static_cast<int>(size));
        return false;
    }
    if (!source.Seek(0, rst::FromStart)) {
        Trace("CVlmImageRaster::Copy Seek Failed");
        return false;
    }
    if (source.Read(destination.GetBuffer(), size) != size) {
        Trace("CVlmImageRaster::Copy Read Failed");
        return false;
    }
    if (!destination.Seek(0, rst::FromStart)) {
        Trace("CVlmImageRaster::Copy Seek SEEK_SET Failed");
        return false;
    }
    if (!source.Seek(0, rst::FromStart)) {
        Trace("CVlmImageRaster::Copy src.Seek SEEK_SET Failed");
        return false;
    }
    return true;
}

bool TakeFirstPiece(CVlmImageRaster& page, CVlmImageRaster& piece) {
    if (piece.GetSize() != 0 || page.GetBufferTypeID() != rst::LISTBUFFER) return false;
    const std::size_t line = page.Info().LineBytes();
    if (line == 0) return false;
    // The block becomes the piece's own buffer, so that a page taken apart and put together
    // again keeps one level of blocks.
    rst::BufferPtr block = (*page.BufferSlot())->DetachBlock();
    if (!block) return false;
    piece.Info() = page.Info();
    piece.SetBuffer(std::move(block));
    // The block must hold whole lines: 6000 bytes at 300 a line give 20, which leave the page's
    // height; a remainder would not be counted.
    const int lines = static_cast<int>(piece.GetSize() / line);
    piece.Info().height = lines;
    page.Info().height -= lines;
    return true;
}

bool InvertAll(CVlmImageRaster& raster) {
    if (raster.Empty()) return true;
    std::uint8_t* data = raster.GetBuffer();
    if (data == nullptr) return false;
    // Runs over the buffer's bytes and not over pixels, so line padding is inverted too.
    for (std::size_t i = 0, n = raster.GetSize(); i < n; ++i)
        data[i] = static_cast<std::uint8_t>(~data[i]);
    return true;
}

}  // namespace vscan
