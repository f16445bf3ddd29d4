// The engine's image transfers: native, file and buffered memory.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/ScopeGuard.h"
#include "enrollui/twain/Trace.h"
#include "enrollui/twain/Twain.h"

namespace lmr {
namespace {

constexpr int kTextTransferring = 376;
constexpr int kTextTransferred = 377;
constexpr TW_UINT32 kDontCare32 = 0xFFFFFFFF;

/// A fresh request for the next chunk; the buffer stays as it is.
void PrepareChunk(TW_IMAGEMEMXFER& xfer) {
    const TW_MEMORY memory = xfer.Memory;
    std::memset(&xfer, 0, sizeof xfer);
    xfer.Compression = 0xFFFF;
    xfer.BytesPerRow = xfer.Columns = xfer.Rows = xfer.XOffset = xfer.YOffset = xfer.BytesWritten =
        kDontCare32;
    xfer.Memory = memory;
}

/// Whether a chunk that was written straight into the rows came as they were asked for: plain
/// rows of the expected size, starting at the row asked for.
bool CameInPlace(const TW_IMAGEMEMXFER& xfer, std::uint32_t rowBytes, int firstRow,
                 std::int64_t width) {
    if (xfer.Rows == 0) return true;
    return xfer.Compression == TWCP_NONE && xfer.BytesPerRow == rowBytes &&
           static_cast<std::int64_t>(xfer.Columns) == width &&
           xfer.YOffset == static_cast<TW_UINT32>(firstRow) &&
           static_cast<std::uint64_t>(xfer.Rows) * rowBytes <= xfer.Memory.Length;
}

/// Rows of the chunk that lie inside the transfer buffer; 0 when a row has no size.
TW_UINT32 RowsInBuffer(const TW_IMAGEMEMXFER& xfer) {
    if (xfer.BytesPerRow == 0) return 0;
    return std::min<TW_UINT32>(xfer.Rows, xfer.Memory.Length / xfer.BytesPerRow);
}

}  // namespace

bool CTwain::TransferOneImage() {
    switch (m_transferMechanism) {
    case TWSX_FILE:
        return FileXfer();
    case TWSX_MEMORY:
        return MemoryXfer();
    default:
        return NativeXfer();
    }
}

bool CTwain::XferReady(MSG* /*message*/) {
    TW_IMAGEINFO info{};
    DS(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    do {
        ClearTransferMark();
        const bool transferred = TransferOneImage();
        if (!transferred && !ReachedTransferring() && m_state == kTransferReady) {
            // Nothing left the source: asking again would fail the same way for ever.
            CancelXfers();
            break;
        }
        if (m_state > kTransferReady) {
            DropToState(kSourceEnabled, nullptr);
            break;
        }
    } while (m_state == kTransferReady);
    return true;
}

bool CTwain::NativeXfer() {
    OnProgress(kProgressStep, kTextTransferring, 100, 0);
    HANDLE image = nullptr;
    DS(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image);
    const bool came = m_lastReturnCode == TWRC_XFERDONE && image;
    OnProgress(kProgressStep, kTextTransferred, 100, 100);
    DS(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &m_pendingXfers);
    if (came) {
        OnDibReceived(image, 0);
    } else {
        OnDibReceived(nullptr, 1);
    }
    EndXfer();
    PumpMessages();
    if (came) DisableSource();
    return came;
}

bool CTwain::FileXfer() {
    TW_SETUPFILEXFER setup{};
    DS(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup);
    if (!ChooseFile(setup.Format, setup)) return false;
    if (!DS(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) ||
        !DS(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr)) {
        OnFileReceived(nullptr);
        return false;
    }
    EndXfer();
    PumpMessages();
    OnFileReceived(&setup);
    Trace("CTwain:FileXfer TRUE OUT");
    return true;
}

/// What a buffered memory transfer keeps from one chunk to the next.
struct CTwain::MemoryTransfer {
    TW_SETUPMEMXFER setup{};
    TW_IMAGEINFO info{};
    TW_IMAGEMEMXFER xfer{};
    /// The transfer buffer; a chunk may also be read into the page's own rows.
    TW_MEMORY buffer{};
    /// Bytes the page can take (a JPEG page) or its rows (an uncompressed one).
    std::uint32_t capacity = 0;
    int rowsDone = 0;
    int chunks = 0;
    bool complete = false;
    bool lost = false;  // a chunk was dropped or the page ended early
    bool jpeg = false;
    /// A chunk that was read into the rows but did not come as asked, taken out of them.
    std::vector<std::uint8_t> moved;
};

// Chunks go straight into the page's rows while they fit there; one that came otherwise is taken
// out of the rows first and then handled like any chunk of the transfer buffer.
bool CTwain::RequestChunk(MemoryTransfer& t, TW_UINT16& code) {
    TW_IMAGEMEMXFER& xfer = t.xfer;
    const std::uint32_t rowBytes = t.setup.MinBufSize;
    xfer.Memory = t.buffer;
    std::uint8_t* inPlace = nullptr;
    std::uint32_t placeBytes = t.buffer.Length;
    if (rowBytes > 0 && !t.jpeg) inPlace = RowsInPlace(t.rowsDone, rowBytes, placeBytes);
    if (inPlace) {
        xfer.Memory.TheMem = inPlace;
        xfer.Memory.Length = placeBytes;
    }
    PrepareChunk(xfer);
    if (!DS(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer)) return false;
    code = m_lastReturnCode;
    if (inPlace && !CameInPlace(xfer, rowBytes, t.rowsDone, t.info.ImageWidth)) {
        const std::size_t bytes = std::min(xfer.BytesWritten, xfer.Memory.Length);
        t.moved.assign(inPlace, inPlace + bytes);
        xfer.Memory.TheMem = t.moved.data();
        xfer.Memory.Length = static_cast<TW_UINT32>(bytes);
    }
    return true;
}

CTwain::ChunkStep CTwain::TakeJpegChunk(MemoryTransfer& t) {
    const TW_IMAGEMEMXFER& xfer = t.xfer;
    if (xfer.BytesWritten > xfer.Memory.Length) {
        t.lost = true;
        return ChunkStep::Stop;
    }
    if (t.capacity >= static_cast<std::uint64_t>(m_dataSize) + xfer.BytesWritten) {
        if (!OnJpegChunk(t.chunks, xfer)) return ChunkStep::Stop;
        ++t.chunks;
        m_dataSize += xfer.BytesWritten;
        return ChunkStep::Next;
    }
    const std::uint32_t before = m_dataSize;
    const std::uint32_t grown = OnJpegGrow(t.chunks, xfer);
    if (grown != 0) {
        ++t.chunks;
        m_dataSize += xfer.BytesWritten;
        t.capacity = before + grown;
    } else {
        t.lost = true;
    }
    return ChunkStep::Next;
}

CTwain::ChunkStep CTwain::TakeEmptyChunk(MemoryTransfer& t, bool finished) {
    if (finished) {
        // The last chunk was empty: the page ends with the rows that came.
        if (t.rowsDone > 0) OnRowsDone(t.info, t.xfer, t.rowsDone);
        t.complete = t.rowsDone > 0 || t.info.ImageLength == 0;
        t.rowsDone = t.info.ImageLength;
        return ChunkStep::Stop;
    }
    return ReallocXferBuffer(t.setup, t.buffer) ? ChunkStep::Again : ChunkStep::Abort;
}

CTwain::ChunkStep CTwain::TakeRowsChunk(MemoryTransfer& t) {
    // A page that outgrows its rows is grown by this many chunks' rows at a time.
    constexpr TW_INT32 kGrowthChunks = 5;
    TW_IMAGEMEMXFER& xfer = t.xfer;
    TW_IMAGEINFO& info = t.info;
    if (xfer.BytesPerRow == 0) {
        t.lost = true;
        return ChunkStep::Stop;
    }
    xfer.Rows = RowsInBuffer(xfer);
    if (static_cast<std::int64_t>(xfer.Columns) != info.ImageWidth) {
        info.ImageWidth = static_cast<TW_INT32>(xfer.Columns);
        info.ImageLength = static_cast<TW_INT32>(t.capacity / xfer.BytesPerRow);
        t.capacity = OnMemXferResize(info);
        if (t.capacity == 0) return ChunkStep::Abort;
    }
    if (info.ImageLength >= t.rowsDone + static_cast<std::int64_t>(xfer.Rows)) {
        if (!OnRowsChunk(t.rowsDone, xfer)) return ChunkStep::Stop;
        t.rowsDone += static_cast<int>(xfer.Rows);
    } else if (OnRowsGrow(t.rowsDone, xfer)) {
        info.ImageLength += static_cast<TW_INT32>(kGrowthChunks * xfer.Rows);
        t.rowsDone += static_cast<int>(xfer.Rows);
    } else {
        t.lost = true;
    }
    return ChunkStep::Next;
}

bool CTwain::PrepareMemoryTransfer(MemoryTransfer& t) {
    if (!DS(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &t.setup)) return false;
    if (!DS(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &t.info)) return false;
    t.capacity = OnMemXferReady(t.info);
    if (t.capacity == 0 || !AllocXferBuffer(t.setup, t.xfer.Memory)) {
        OnMemXferDone(false);
        return false;
    }
    t.buffer = t.xfer.Memory;
    return true;
}

bool CTwain::TransferChunks(MemoryTransfer& t) {
    TW_IMAGEINFO& info = t.info;
    for (;;) {
        TW_UINT16 code = 0;
        if (!RequestChunk(t, code)) return true;
        OnProgress(kProgressStep, kTextTransferring, info.ImageLength, t.rowsDone);
        const bool finished = code == TWRC_XFERDONE;
        t.jpeg = t.xfer.Compression == TWCP_JPEG;
        const ChunkStep step = t.jpeg             ? TakeJpegChunk(t)
                               : t.xfer.Rows == 0 ? TakeEmptyChunk(t, finished)
                                                  : TakeRowsChunk(t);
        if (step == ChunkStep::Abort) return false;
        if (step == ChunkStep::Stop) return true;
        if (step == ChunkStep::Again) continue;
        Trace("\tiRow=%d ImageLength=%d", t.rowsDone, static_cast<int>(info.ImageLength));
        Trace("\tiMemCounter=%d DataSize=%d", t.chunks, static_cast<int>(m_dataSize));
        if (!finished) continue;
        if (t.jpeg)
            OnJpegDone(info, t.xfer, t.chunks);
        else
            OnRowsDone(info, t.xfer, t.rowsDone);
        t.rowsDone = info.ImageLength;
        t.complete = true;
        return true;
    }
}

bool CTwain::MemoryXfer() {
    m_dataSize = 0;
    MemoryTransfer t;
    if (!PrepareMemoryTransfer(t)) return false;
    auto freeBuffer = qx::ScopeExit([&] { FreeXferBuffer(t.buffer); });
    TW_IMAGEINFO& info = t.info;
    OnProgress(kProgressStep, kTextTransferring, info.ImageLength, 0);
    if (!TransferChunks(t)) {
        OnMemXferDone(false);
        return false;
    }
    // A page that ended early is delivered with what came.
    if (!t.complete && !t.jpeg && t.rowsDone > 0) OnRowsDone(info, t.xfer, t.rowsDone);
    if (!t.complete && t.jpeg && t.chunks > 0) OnJpegDone(info, t.xfer, t.chunks);

    freeBuffer.Dismiss();
    FreeXferBuffer(t.buffer);
    OnProgress(kProgressStep, kTextTransferred, info.ImageLength, t.rowsDone);
    DS(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &m_pendingXfers);
    OnMemXferDone(t.complete && !t.lost);
    EndXfer();
    PumpMessages();
    return true;
}

bool CTwain::OnRowsChunk(int firstRow, const TW_IMAGEMEMXFER& record) {
    const auto* data = static_cast<const std::uint8_t*>(record.Memory.TheMem);
    if (!data) return false;
    const TW_UINT32 rows = RowsInBuffer(record);
    for (TW_UINT32 r = 0; r < rows; ++r) {
        if (!OnRow(firstRow + static_cast<int>(r), data + r * record.BytesPerRow, record))
            return false;
    }
    return true;
}

bool CTwain::AllocXferBuffer(const TW_SETUPMEMXFER& setup, TW_MEMORY& memory) {
    memory.TheMem = ::HeapAlloc(::GetProcessHeap(), 0, std::max<TW_UINT32>(setup.Preferred, 1));
    memory.Length = memory.TheMem ? setup.Preferred : 0;
    memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    return memory.TheMem != nullptr;
}

bool CTwain::ReallocXferBuffer(const TW_SETUPMEMXFER& setup, TW_MEMORY& memory) {
    FreeXferBuffer(memory);
    memory.TheMem = ::HeapAlloc(::GetProcessHeap(), 0, std::max<TW_UINT32>(setup.MaxBufSize, 1));
    memory.Length = memory.TheMem ? setup.MaxBufSize : 0;
    memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    return memory.TheMem != nullptr;
}

void CTwain::FreeXferBuffer(TW_MEMORY& memory) {
    if (memory.TheMem) ::HeapFree(::GetProcessHeap(), 0, memory.TheMem);
    memory.TheMem = nullptr;
    memory.Length = 0;
}

bool CTwain::EndXfer() {
    switch (m_state) {
    case kTransferring:
        DS(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &m_pendingXfers);
        break;
    case kSourceOpen:
        Trace("*** Wrong state (SOURCE_OPEN) ***");
        break;
    case kSourceEnabled:
        Trace("*** Wrong state (SOURCE_ENABLED) ***");
        break;
    case kTransferReady:
        Trace("*** Wrong state (TRANSFER_READY) ***");
        break;
    default:
        break;
    }
    return m_state < kTransferring;
}

bool CTwain::CancelXfers() {
    EndXfer();
    if (m_state == kTransferReady) DS(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pendingXfers);
    return m_state < kTransferReady;
}

bool CTwain::StopXfers() {
    EndXfer();
    if (m_state == kTransferReady)
        DS(DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER, &m_pendingXfers);
    return m_state < kTransferReady;
}

}  // namespace lmr
