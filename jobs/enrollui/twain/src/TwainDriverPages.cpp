// The TWAIN driver object's pages: image memory that grows with the page, rows into it, and the
// hand-over of each page (or each of its pieces) to the owner's main window.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Boxes.h"
#include "enrollui/twain/Bunkatsu.h"
#include "enrollui/twain/ScanLog.h"
#include "enrollui/twain/TwainDriver.h"

namespace lmr {
namespace {

// Builds each scanned page in one block of reserved address space and hands the finished page to
// the main window with synchronous messages. MemXferReady takes the announced size, reserves room
// for the largest sheet and commits what the page needs. Rows or JPEG chunks are then written into
// it, and the growing variants commit more of the same range, so the image never moves. The
// pre-done step cuts the provisional size back to what arrived. Memory pages come through
// DibReceived and native handles through ScanPageEnd; both end in HandPageToOwner, which adds
// side, job separation and bar codes. All steps share m_page and the reserved and committed byte
// counts.
constexpr int kTextPageDone = 378;
// Growing by five chunks at a time leaves room for the chunks that follow, so a long page does not
// commit memory on each one.
constexpr int kGrowthFactor = 5;
constexpr double kMillimetresPerInch = 25.4;
/// The reservation is kept below this, whatever a source announces.
constexpr std::uint64_t kLargestReservation = 0x60000000;
constexpr const char* kNoMemoryText = "Not enough memory for the image.";
constexpr const char* kReserveFailed = "\t\tVirtualAlloc Reserve  ***** ERROR *****";
constexpr const char* kCommitFailed = "\t\tVirtualAlloc Commit ***** ERROR *****";

std::int32_t Whole(TW_FIX32 value) { return value.Whole; }

}  // namespace

void CTwainDriver::MemoryFailure(const char* trace) {
    if (m_variant.reportMemoryFailures)
        ShowBox(nullptr, LookupText(kNoMemoryText).c_str(), nullptr, MB_OK | MB_APPLMODAL);
    ScanLogLine(trace);
}

// MEM_RELEASE takes the base address with a size of 0 and gives back the whole range. The counters
// and lpImage are cleared with it because they describe that range; calling this with nothing
// reserved is harmless.
void CTwainDriver::ReleasePageBuffer() {
    if (m_reserved) ::VirtualFree(m_reserved, 0, MEM_RELEASE);
    m_reserved = nullptr;
    m_reserveBytes = 0;
    m_committedBytes = 0;
    m_page.image.lpImage = nullptr;
}

// Everything is checked before the first field is written, so a refused page leaves the image
// record as it was. With 24 bits per pixel and 3 samples the record gets 8 bits per sample.
bool CTwainDriver::TakePageGeometry(const TW_IMAGEINFO& info) {
    IMGINFO& image = m_page.image;
    if (info.SamplesPerPixel <= 0 || info.BitsPerPixel <= 0 || info.ImageWidth < 0 ||
        info.ImageLength < 0)
        return false;
    const auto sync = PaddedRowBytes(info.BitsPerPixel, info.ImageWidth);
    const auto size = sync ? ImageBytes(*sync, info.ImageLength) : std::nullopt;
    if (!size) return false;
    image.dwSize = sizeof(IMGINFO);
    image.width = info.ImageWidth;
    image.height = info.ImageLength;
    image.bitsPerSample = info.BitsPerPixel / info.SamplesPerPixel;
    image.samplesPerPixel = info.SamplesPerPixel;
    image.xResolution = Whole(info.XResolution);
    image.yResolution = Whole(info.YResolution);
    image.sync = static_cast<std::int32_t>(*sync);
    image.bufferSize = *size;
    return true;
}

// Returns 0 for failure, and also for a request of 0 bytes, which is why callers with a possibly
// empty page ask for at least 1. The committed size only grows until the range is released.
std::uint32_t CTwainDriver::CommitPage(std::uint32_t bytes) {
    if (bytes > m_reserveBytes) return 0;
    if (bytes > m_committedBytes) {
        // The commit starts again at the base each time. Windows accepts pages that are already
        // committed and keeps their contents, so rows received earlier survive.
        if (!::VirtualAlloc(m_reserved, bytes, MEM_COMMIT, PAGE_READWRITE)) return 0;
        m_committedBytes = bytes;
    }
    return bytes;
}

// Gives the largest sheet in pixels at the page's resolution, so TakePageGeometry must have run.
// If both feeder limits are readable they count as millimetres: 297 mm at 300 dpi is 297 * 300 /
// 25.4, cut to 3507. Otherwise the physical size is used.
CTwainDriver::PageExtent CTwainDriver::LargestFeederPage() {
    const IMGINFO& image = m_page.image;
    PageExtent largest{0, 0};
    std::int32_t widthMm = 0;
    std::int32_t lengthMm = 0;
    if (GetCapLong(vlmcap::kFeederMaxWidth, TWTY_INT32, widthMm) &&
        GetCapLong(vlmcap::kFeederMaxLength, TWTY_INT32, lengthMm)) {
        largest.width =
            static_cast<std::int64_t>(widthMm * image.xResolution / kMillimetresPerInch);
        largest.length =
            static_cast<std::int64_t>(lengthMm * image.yResolution / kMillimetresPerInch);
    } else {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // The physical size is multiplied by dots per inch, which holds only because MemXferReady
        // has set the units to inches: 8.5 inches at 200 dpi gives 1700 pixels. A side that cannot
        // be read stays 0.
        if (GetCapCurrent(ICAP_PHYSICALWIDTH, TWTY_FIX32, &width))
            largest.width =
                static_cast<std::int64_t>(Fix32ToDouble(Fix32FromBits(width)) * image.xResolution);
        if (GetCapCurrent(ICAP_PHYSICALHEIGHT, TWTY_FIX32, &height))
            largest.length =
                static_cast<std::int64_t>(Fix32ToDouble(Fix32FromBits(height)) * image.yResolution);
    }
    // The announced page is the lower limit, so there is a usable size even when no capability
    // could be read.
    largest.width = std::max<std::int64_t>(largest.width, image.width);
    largest.length = std::max<std::int64_t>(largest.length, image.height);
    return largest;
}

bool CTwainDriver::ReserveAtLeast(std::uint64_t bytes) {
    // The range of the batch's previous page is taken again when it is large enough: its memory
    // is already committed and touched, so the page costs no new mapping.
    if (m_reserved && m_reserveBytes >= bytes) return true;
    // The old range goes first, which also resets the committed count to 0. Otherwise CommitPage
    // would take the new range, which is only reserved, for memory that can already be written.
    ReleasePageBuffer();
    m_reserved = static_cast<std::uint8_t*>(
        ::VirtualAlloc(nullptr, static_cast<SIZE_T>(bytes), MEM_RESERVE, PAGE_NOACCESS));
    if (!m_reserved) return false;
    m_reserveBytes = static_cast<std::uint32_t>(bytes);
    return true;
}

// Returns the number of bytes ready for the image, or 0 on failure. The geometry comes first
// because both the feeder size and the row lengths are computed from it.
std::uint32_t CTwainDriver::MemXferReady(const TW_IMAGEINFO& info) {
    ScanLogLine("MemXferReady");
    m_page.image.lpImage = nullptr;
    m_page.nativeImage = nullptr;
    if (!TakePageGeometry(info)) {
        ReleasePageBuffer();
        return 0;
    }
    SetCapOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);

    // Room for the largest sheet upright or turned a quarter, and a fifth to spare.
    const IMGINFO& image = m_page.image;
    const PageExtent largest = LargestFeederPage();
    const std::int64_t bits =
        static_cast<std::int64_t>(image.bitsPerSample) * image.samplesPerPixel;
    const auto upright = PaddedRowBytes(bits, largest.width);
    const auto turned = PaddedRowBytes(bits, largest.length);
    if (!upright || !turned) {
        MemoryFailure(kReserveFailed);
        return 0;
    }
    // Row padding can make the two orientations differ in size, so the larger one counts. The
    // products are formed in 64 bits so that they cannot wrap before the limit is tested.
    const std::uint64_t page = std::max<std::uint64_t>(std::uint64_t(*upright) * largest.length,
                                                       std::uint64_t(*turned) * largest.width);
    const std::uint64_t reserve = page + page / 5;
    // This bound also keeps the size within the 32-bit counters that ReserveAtLeast and CommitPage
    // work with. A page of 10,000,000 bytes reserves 12,000,000.
    if (reserve == 0 || reserve > kLargestReservation) {
        ReleasePageBuffer();
        MemoryFailure(kReserveFailed);
        return 0;
    }
    if (!ReserveAtLeast(reserve)) {
        MemoryFailure(kReserveFailed);
        return 0;
    }
    const std::uint32_t committed = CommitPage(std::max<std::uint32_t>(image.bufferSize, 1));
    if (committed == 0) {
        MemoryFailure(kCommitFailed);
        ReleasePageBuffer();
        return 0;
    }
    // Set only after the commit, because the row and chunk methods take a non-null lpImage to mean
    // that there is memory to write to.
    m_page.image.lpImage = m_reserved;
    return image.bufferSize ? image.bufferSize : committed;
}

// Takes a new announcement into the range that is already reserved, without asking for the feeder
// size again. It needs an earlier reservation and fails when the page does not fit into it.
std::uint32_t CTwainDriver::MemXferReady2(const TW_IMAGEINFO& info) {
    ScanLogLine("MemXferReady2");
    if (!m_reserved || !TakePageGeometry(info)) return 0;
    const IMGINFO& image = m_page.image;
    ScanLogFormat("\tImageWidth=%d", image.width);
    ScanLogFormat("\tImageHeight=%d", image.height);
    ScanLogFormat("\tSync=%d", image.sync);
    ScanLogFormat("\tCommit Size=%u", image.bufferSize);
    if (CommitPage(std::max<std::uint32_t>(image.bufferSize, 1)) == 0) {
        MemoryFailure(kCommitFailed);
        return 0;
    }
    m_page.image.lpImage = m_reserved;
    return image.bufferSize;
}

// Returns the place of firstRow inside the image, so that rows can be written there without a
// copy. On entry bytes is the size wanted, on return the whole rows that fit. With 100-byte rows,
// first row 10, height 50 and 4096 bytes committed, 3096 bytes are left, so a request for 5000
// becomes 3000.
std::uint8_t* CTwainDriver::RowsInPlace(int firstRow, std::uint32_t rowBytes,
                                        std::uint32_t& bytes) {
    const IMGINFO& image = m_page.image;
    if (!image.lpImage || image.lpImage != m_reserved || firstRow < 0 || firstRow >= image.height ||
        image.sync <= 0 || static_cast<std::uint32_t>(image.sync) != rowBytes)
        return nullptr;
    // Only rows the page announced and whose memory is committed.
    const std::uint64_t start = std::uint64_t(firstRow) * rowBytes;
    const std::uint64_t end =
        std::min<std::uint64_t>(std::uint64_t(image.height) * rowBytes, m_committedBytes);
    if (end < start + rowBytes) return nullptr;
    bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, end - start) / rowBytes *
                                       rowBytes);
    return bytes ? image.lpImage + start : nullptr;
}

// Rows outside the page are dropped but still answered with true, so surplus rows do not count as
// a failure.
bool CTwainDriver::OnRow(int row, const std::uint8_t* data, const TW_IMAGEMEMXFER& record) {
    IMGINFO& image = m_page.image;
    if (!image.lpImage || row < 0 || row >= image.height) return true;
    // A row of the source may be shorter than ours; never read past it.
    const std::size_t bytes =
        std::min<std::size_t>(static_cast<std::size_t>(image.sync), record.BytesPerRow);
    std::uint8_t* target = image.lpImage + static_cast<std::size_t>(row) * image.sync;
    // Uncompressed three-sample rows go through the reversal even when they already lie at their
    // target. Other rows need a copy only if they were received elsewhere.
    if (image.samplesPerPixel == 3 && record.Compression == TWCP_NONE) {
        CopyRowReversingTriples({data, bytes}, {target, bytes});
    } else if (target != data) {
        std::memcpy(target, data, bytes);
    }
    return true;
}

// Adds five chunks' worth of rows to the page, then stores the chunk: 3000 rows and a chunk of 64
// make 3320. The new height is provisional until MemXferPreDone sets the count received.
bool CTwainDriver::MemXferBufferEx(int firstRow, const TW_IMAGEMEMXFER& record) {
    ScanLogLine("MemXferBufferEx");
    IMGINFO& image = m_page.image;
    if (!image.lpImage) {
        ScanLogLine("m_PageInfo.vlinfo.lpImage ***** ERROR *****");
        return false;
    }
    const std::uint64_t used = std::uint64_t(image.sync) * image.height;
    const std::uint64_t needed = std::uint64_t(image.sync) * record.Rows * kGrowthFactor;
    // The first test must come before the subtraction, which is unsigned and would wrap if the
    // page were larger than the reservation. Passing both also means that the new size fits 32
    // bits.
    if (m_reserveBytes < used || m_reserveBytes - used < needed) {
        const std::uint64_t room = m_reserveBytes > used ? m_reserveBytes - used : 0;
        ScanLogFormat("\t\tVirtualAlloc Non ***** ERROR ***** dwExpandRow=%d",
                      static_cast<int>(image.sync ? room / image.sync : 0));
        return false;
    }
    ScanLogFormat("\t\tOld Rows = %d", image.height);
    const std::int32_t grown =
        image.height + static_cast<std::int32_t>(kGrowthFactor * record.Rows);
    const std::uint64_t bytes = std::uint64_t(image.sync) * grown;
    if (CommitPage(static_cast<std::uint32_t>(bytes)) == 0) {
        MemoryFailure("\t\tVirtualAlloc Commit  ***** ERROR *****");
        return false;
    }
    // The height must be raised before the rows are passed on, because OnRow drops any row at or
    // beyond it.
    image.height = grown;
    image.bufferSize = static_cast<std::uint32_t>(bytes);
    ScanLogFormat("\t\tNew Rows = %d", image.height);
    return OnRowsChunk(firstRow, record);
}

// Appends the chunk at m_dataSize but does not advance that count here. The sum is taken in 64
// bits and must stay within committed memory.
bool CTwainDriver::OnJpegChunk(int /*chunk*/, const TW_IMAGEMEMXFER& record) {
    IMGINFO& image = m_page.image;
    if (!image.lpImage || !record.Memory.TheMem) return false;
    if (std::uint64_t(m_dataSize) + record.BytesWritten > m_committedBytes) return false;
    std::memcpy(image.lpImage + m_dataSize, record.Memory.TheMem, record.BytesWritten);
    return true;
}

// Grows by five times the transfer buffer's length, not by the bytes written, and returns that
// growth, or 0 on failure. With 200,000 bytes stored and a 65,536-byte buffer the end moves to
// 527,680.
std::uint32_t CTwainDriver::MemXferBufferExJpeg(int chunk, const TW_IMAGEMEMXFER& record) {
    ScanLogLine("MemXferBufferExJpeg");
    ScanLogFormat("\t\tOld DataSize = %u", m_dataSize);
    const std::uint64_t growth = std::uint64_t(kGrowthFactor) * record.Memory.Length;
    if (!m_reserved || m_reserveBytes < m_dataSize || m_reserveBytes - m_dataSize < growth) {
        ScanLogLine("\t\tVirtualAlloc Non ***** ERROR *****");
        return 0;
    }
    const std::uint32_t end = m_dataSize + static_cast<std::uint32_t>(growth);
    if (CommitPage(end) == 0) {
        MemoryFailure("\t\tVirtualAlloc Commit  ***** ERROR *****");
        return 0;
    }
    m_page.image.bufferSize = end;
    ScanLogFormat("\t\tNew DataSize = %u", end);
    if (!OnJpegChunk(chunk, record)) return 0;
    return static_cast<std::uint32_t>(growth);
}

// Only ever shortens the page: 3320 provisional rows with 3100 received become 3100. The buffer
// size is recomputed in either case, so it matches height times row length.
void CTwainDriver::MemXferPreDone(const TW_IMAGEINFO& /*info*/, const TW_IMAGEMEMXFER& /*record*/,
                                  int rows) {
    IMGINFO& image = m_page.image;
    if (rows < image.height) {
        ScanLogLine("MemXferPreDone");
        ScanLogFormat("\t\tOld Rows = %d", image.height);
        image.height = rows;
        ScanLogFormat("\t\tNew Rows = %d", image.height);
    }
    image.bufferSize =
        static_cast<std::uint32_t>(image.height) * static_cast<std::uint32_t>(image.sync);
}

void CTwainDriver::MemXferPreDoneJpeg(const TW_IMAGEINFO& /*info*/,
                                      const TW_IMAGEMEMXFER& /*record*/, int /*chunks*/) {
    ScanLogLine("MemXferPreDoneJpeg");
    // A JPEG page has no row layout here. The -1 values also keep HandPageToOwner from dividing
    // it, since that needs a positive width and height.
    m_page.image.width = -1;
    m_page.image.height = -1;
    m_page.image.bufferSize = m_dataSize;
}

void CTwainDriver::MemXferDone(bool complete) {
    ScanLogFormat(" Width=%d", m_page.image.width);
    ScanLogFormat(" Height=%d", m_page.image.height);
    ScanLogFormat(" Sync=%d", m_page.image.sync);
    DibReceived(m_page.image.lpImage, complete ? 0 : 1);
}

void CTwainDriver::DibReceived(std::uint8_t* buffer, int failed) {
    ScanLogLine("CTwainDriver::DibReceived");
    m_page.image.lpImage = buffer;
    m_page.nativeImage = nullptr;
    m_page.failed = failed;
    HandPageToOwner(true);
}

void CTwainDriver::ScanPageEnd(HANDLE image, int failed) {
    ScanLogLine("CTwainDriver::ScanPageEnd");
    // A native image replaces the memory page. Releasing the range clears lpImage, so this page is
    // never divided.
    ReleasePageBuffer();
    m_page.nativeImage = image;
    m_page.failed = failed;
    HandPageToOwner(false);
}

// Completes the page record and delivers it whole or in pieces. The last page's bar codes are
// freed before the source is asked, so a page without any cannot carry old ones.
void CTwainDriver::HandPageToOwner(bool memoryPage) {
    m_page.jobSeparation = static_cast<std::int32_t>(m_pendingXfers.EOJ);
    FreeBarcodes();
    m_page.barcodes = nullptr;
    if (IsExtImageInfoWanted() && RequestExtImageInfo()) {
        BuildBarcodeList();
        m_page.barcodes = m_barcodes;
    }
    // A job separator does not count as a sheet side, so the own side counter stands still for it.
    // That counter is used only if the source cannot tell the side.
    if (m_page.jobSeparation == 0) m_side.Next();
    std::int32_t side = 0;
    m_page.side = GetCapLong(vlmcap::kLastPageSide, TWTY_INT32, side) ? side : m_side.Side();

    const bool divide = m_divisionColumns * m_divisionRows > 1 && m_page.image.lpImage &&
                        m_page.image.width > 0 && m_page.image.height > 0;
    const std::int32_t before = m_page.failed;
    if (divide) {
        DeliverDivided();
    } else {
        Deliver(m_page);
        // A failure the owner did not touch is not carried on to the batch end.
        if (memoryPage && m_page.failed == before) m_page.failed = 0;
    }
    ScanThreadProgressMessage(kProgressStep, kTextPageDone, 100, 0);
}

// Works on a copy so that m_page keeps the full image while the pieces go out. A failed page, a
// separator or a failed division is delivered once, undivided.
void CTwainDriver::DeliverDivided() {
    PageRecord copy = m_page;
    std::unique_ptr<CBunkatsu> division;
    if (!copy.failed && copy.jobSeparation == 0) {
        division = std::make_unique<CBunkatsu>(&m_page.image, m_divisionColumns, m_divisionRows,
                                               m_divisionOrder, m_page.side);
        if (division->Divide() != 0) copy.failed = 1;
    }
    if (copy.failed || copy.jobSeparation != 0) {
        Deliver(copy);
    } else {
        for (int i = 0; i < division->Count(); ++i) {
            // Only the image's place and size change from piece to piece; side, bar codes and
            // resolution stay those of the page. If the owner marks one piece as failed, the mark
            // stays on the following ones and comes back to m_page at the end.
            const IMGINFO& piece = division->Piece(i);
            copy.image.lpImage = piece.lpImage;
            copy.image.width = piece.width;
            copy.image.height = piece.height;
            copy.image.sync = piece.sync;
            copy.image.bufferSize = piece.bufferSize;
            Deliver(copy);
        }
    }
    m_page.failed = copy.failed;
}

// SendMessage returns only after the window has handled the message, so the reply can live on the
// stack. The first message lets the owner fill it in; the second returns it with the user's
// answer.
void CTwainDriver::Deliver(PageRecord& page) {
    PageReply reply{};
    ::SendMessageA(m_mainWindow, kPageMessage, reinterpret_cast<WPARAM>(&reply),
                   reinterpret_cast<LPARAM>(&page));
    // The failed flag is read after the first message because the owner may have set it through
    // the pointer; a failed page asks no question.
    if (reply.ask && !page.failed) AskOwnerQuestion(reply);
    ::SendMessageA(m_mainWindow, kPageDoneMessage, reinterpret_cast<WPARAM>(&reply),
                   reinterpret_cast<LPARAM>(&page));
}

void CTwainDriver::ReleaseImage(HANDLE image) {
    // GlobalFree returns null on success, so a non-null result is the error that gets logged.
    if (image && (::GlobalUnlock(image), ::GlobalFree(image) != nullptr))
        ScanLogLine("CTwainDriver:ReleaseImage Error");
    if (image && m_page.nativeImage == image) m_page.nativeImage = nullptr;
    // The page's memory stays reserved for the next page of the batch; the batch end frees it.
    m_page.image.lpImage = nullptr;
    FreeBarcodes();
    m_page.barcodes = nullptr;
}

void CTwainDriver::FreeBarcodes() {
    // The list was allocated on the process heap by BuildBarcodeList and must go back to the same
    // heap.
    if (m_barcodes) ::HeapFree(::GetProcessHeap(), 0, m_barcodes);
    m_barcodes = nullptr;
}

}  // namespace lmr
