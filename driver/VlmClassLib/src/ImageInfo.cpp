// The record, its buffer and their ownership.

#include "VlmClassLib/ImageInfo.h"

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vlm {
namespace {

// Sizes come from records of 32-bit fields; a product that leaves that range is no memory.
std::uint32_t CheckedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t c = 1) {
    // The limit is divided by a rather than a multiplied by b, because the 64-bit product itself
    // could wrap. With a = b = 70000, limit / a is 61356, so b is over and kErrNoMemory is thrown.
    // A zero factor skips the division and gives 0.
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    if (a != 0 && b > limit / a) throw kErrNoMemory;
    const std::uint64_t ab = a * b;
    if (ab != 0 && c > limit / ab) throw kErrNoMemory;
    return static_cast<std::uint32_t>(ab * c);
}

// Negative values become 0, so that no conversion to unsigned turns -1 into a huge size.
std::uint32_t NonNegative(int value) { return value < 0 ? 0u : static_cast<std::uint32_t>(value); }

}  // namespace

// Bytes of a line rounded up to a multiple of 32 bits. Width 10 at 8 bits with 3 samples is 240
// bits, which rounds to 256 and gives 32 bytes. In line order the callers pass samples = 1, since
// each plane has a line of its own.
int PaddedSync(int width, int bps, int samples) {
    const std::uint64_t bits =
        std::uint64_t{NonNegative(width)} * NonNegative(bps) * NonNegative(samples);
    return static_cast<int>(((bits + 31) & ~std::uint64_t{31}) / 8);
}

// Forgets the record and buffer without releasing them, so it may run only while nothing is owned.
// Here the constructors call it first.
void CImageInfo::ResetFlags() {
    m_record = nullptr;
    m_ownsRecord = false;
    m_ownsBuffer = false;
    m_pagedBuffer = false;
    m_inverted = 0;
}

CImageInfo::CImageInfo() { ResetFlags(); }

// Borrows the caller's record: both ownership flags stay false, so the destructor frees neither
// the record nor its pixels. The caller's lBufferSize is rewritten, however, from sync, planes and
// height.
CImageInfo::CImageInfo(IMGINFO* record) {
    ResetFlags();
    m_record = record;
    if (m_record) SetBufferSize(CheckedProduct(NonNegative(LineBytes()), m_record->lHeight));
}

CImageInfo::CImageInfo(const CImageInfo& other) {
    ResetFlags();
    // The assignment copies the buffer pointer, not the pixels. The new object owns its record but
    // not the buffer, so the pixels must outlive it; Duplicate makes an independent image.
    EnsureRecord() = other.Record();
    m_inverted = other.m_inverted;
}

CImageInfo::CImageInfo(int width, int height, int bps, int spp, int rgbOrder) {
    ResetFlags();
    const int sync = rgbOrder == static_cast<int>(LINE_ORDER) ? PaddedSync(width, bps, 1)
                                                              : PaddedSync(width, bps, spp);
    AllocateBuffer(width, sync, height, bps, spp, rgbOrder);
}

CImageInfo::CImageInfo(int width, int sync, int height, int bps, int spp, int rgbOrder,
                       NewBuffer contents) {
    ResetFlags();
    AllocateBuffer(width, sync, height, bps, spp, rgbOrder, contents);
}

CImageInfo::CImageInfo(int width, int sync, int height, int bps, int spp, int rgbOrder,
                       std::uint8_t* buffer, std::uint32_t bufferSize)
    : CImageInfo(width, sync, height, bps, spp, rgbOrder, buffer, bufferSize, false, false) {}

// Wraps existing pixels in a new record. bufferSize is stored as given, not compared with sync and
// height. When ownsBuffer is true, pagedBuffer must tell which allocator made the block, because
// FreeBuffer chooses between FreePages and FreeHeap by it.
CImageInfo::CImageInfo(int width, int sync, int height, int bps, int spp, int rgbOrder,
                       std::uint8_t* buffer, std::uint32_t bufferSize, bool ownsBuffer,
                       bool pagedBuffer) {
    ResetFlags();
    // A sync of 0 asks for the 32-bit padded line, per plane in line order and for the whole pixel
    // line otherwise.
    if (sync == 0) {
        sync = rgbOrder == static_cast<int>(LINE_ORDER) ? PaddedSync(width, bps, 1)
                                                        : PaddedSync(width, bps, spp);
    }
    IMGINFO& r = EnsureRecord();
    r.lWidth = NonNegative(width);
    r.lSync = NonNegative(sync);
    r.lHeight = NonNegative(height);
    r.lBps = NonNegative(bps);
    r.lSpp = NonNegative(spp);
    r.lRGBOrder = NonNegative(rgbOrder);
    r.lpBuffer = buffer;
    r.lBufferSize = bufferSize;
    m_ownsBuffer = ownsBuffer;
    m_pagedBuffer = pagedBuffer;
}

CImageInfo::CImageInfo(std::uint32_t /*size*/, const std::uint8_t* buffer, std::uint32_t /*x*/,
                       std::uint32_t /*y*/, std::uint32_t width, std::uint32_t height,
                       std::uint32_t sync, std::uint32_t /*bufferSize*/, std::uint32_t bps,
                       std::uint32_t spp, std::uint32_t rgbOrder, std::uint32_t /*xResolution*/,
                       std::uint32_t /*yResolution*/) {
    ResetFlags();
    AllocateBuffer(static_cast<int>(width), static_cast<int>(sync), static_cast<int>(height),
                   static_cast<int>(bps), static_cast<int>(spp), static_cast<int>(rgbOrder));
    // The length copied is the size AllocateBuffer computed, sync x planes x height, so the source
    // must hold at least that many bytes.
    if (buffer) std::memcpy(Buffer(), buffer, BufferSize());
}

CImageInfo::~CImageInfo() {
    // The buffer goes first: FreeBuffer reads its address from the record.
    FreeBuffer();
    if (m_ownsRecord) delete m_record;
}

// Hands out a writable record even from a const object. A record must exist; code that may run
// before there is one goes through EnsureRecord.
IMGINFO& CImageInfo::Record() const {
    DebugAssert(m_record != nullptr, "m_lpImgInfo != NULL");
    return *m_record;
}

// Creates the record on first use, zeroed and owned. A record already present, borrowed or not, is
// returned as it is.
IMGINFO& CImageInfo::EnsureRecord() {
    if (!m_record) {
        m_record = new IMGINFO{};
        m_record->lSize = kImgInfoSize;
        m_ownsRecord = true;
    }
    return *m_record;
}

// In line order a row is stored as one line per sample, so Spp lines follow each other; otherwise
// the samples share a single line.
int CImageInfo::Planes() const { return RGBOrder() == static_cast<int>(LINE_ORDER) ? Spp() : 1; }

// Sets the ownership flags but does not store the address; the caller must put it in the record,
// where FreeBuffer looks for it. On failure it throws before either flag changes.
std::uint8_t* CImageInfo::AllocateMemory(std::size_t bytes, NewBuffer contents) {
    void* block = nullptr;
    if (bytes == 0) {
        // An empty image still gets a one-byte block, so that its pointer is not null and
        // AllocateBuffer does not take it for a failed attempt.
        block = AllocateHeap(1);
        if (!block) throw kErrNoMemory;
        m_pagedBuffer = false;
    } else {
        block =
            contents == NewBuffer::Unfilled ? AllocateUnfilledPages(bytes) : AllocatePages(bytes);
        if (!block) throw kErrNoMemory;
        m_pagedBuffer = true;
    }
    m_ownsBuffer = true;
    return static_cast<std::uint8_t*>(block);
}

// Clearing the pointer makes a second call harmless. m_ownsBuffer is left as it was, so callers
// that go on using the object set it themselves.
void CImageInfo::FreeBuffer() {
    if (!m_ownsBuffer || !m_record || !m_record->lpBuffer) return;
    if (m_pagedBuffer) {
        FreePages(m_record->lpBuffer);
    } else {
        FreeHeap(m_record->lpBuffer);
    }
    m_record->lpBuffer = nullptr;
}

// An image that owns its buffer keeps it and ignores the argument; the returned pointer tells
// which one is in use. Ownership is not taken: m_ownsBuffer stays false.
std::uint8_t* CImageInfo::AttachBuffer(std::uint8_t* buffer) {
    if (!m_ownsBuffer) {
        EnsureRecord().lpBuffer = buffer;
        m_pagedBuffer = true;
    }
    return Buffer();
}

// Passes the duty of freeing to the caller while the record goes on pointing at the pixels. The
// paged flag is cleared too, so the kind of block must be known before the call.
std::uint8_t* CImageInfo::DetachBuffer() {
    if (m_ownsBuffer) {
        m_ownsBuffer = false;
        m_pagedBuffer = false;
    }
    return Buffer();
}

std::uint8_t* CImageInfo::SetBuffer(std::uint8_t* buffer) {
    if (!m_ownsBuffer) EnsureRecord().lpBuffer = buffer;
    return Buffer();
}

// Takes ownership of the new block after releasing the old one, so buffer must not be the block
// already owned. The size in the record is not touched; SetLineAlignment brings it up to date with
// SetSync afterwards.
void CImageInfo::TakeBuffer(std::uint8_t* buffer, bool paged) {
    FreeBuffer();
    EnsureRecord().lpBuffer = buffer;
    m_ownsBuffer = true;
    m_pagedBuffer = paged;
}

// Changes neither sync nor buffer size, which lets the cropping methods narrow an image while its
// lines stay where they are.
int CImageInfo::SetWidth(int width) {
    Record().lWidth = NonNegative(width);
    return Width();
}

// Recomputes the recorded size but never reallocates, so a larger height needs a buffer that
// already has the room.
int CImageInfo::SetHeight(int height) {
    Record().lHeight = NonNegative(height);
    SetBufferSize(CheckedProduct(NonNegative(LineBytes()), m_record->lHeight));
    return Height();
}

// Only the record changes. The pixels must already lie at the new pitch, which is why PackLines
// and SetLineAlignment call this last.
int CImageInfo::SetSync(int sync) {
    Record().lSync = NonNegative(sync);
    SetBufferSize(CheckedProduct(m_record->lSync, NonNegative(Planes()), m_record->lHeight));
    return Sync();
}

int CImageInfo::SetBps(int bps) {
    IMGINFO& r = Record();
    if (NonNegative(bps) != r.lBps) {
        const std::uint64_t oldBps = r.lBps;
        const std::uint64_t oldSync = r.lSync;
        r.lBps = NonNegative(bps);
        if (oldBps != 0) {
            // Scales the line length with the depth and rounds up to 4 bytes: from 8 to 12 bits, a
            // sync of 100 becomes 150 and then 152. The pixels are not converted. With an old
            // depth of 0 there is no ratio, and sync stays.
            const std::uint64_t sync = (r.lBps * oldSync / oldBps + 3) & ~std::uint64_t{3};
            SetSync(static_cast<int>(CheckedProduct(sync, 1)));
        }
    }
    return Bps();
}

void CImageInfo::SetBufferSize(std::uint32_t bytes) { Record().lBufferSize = bytes; }
void CImageInfo::SetRGBOrder(int order) { Record().lRGBOrder = NonNegative(order); }

void CImageInfo::SetResolution(int x, int y) {
    IMGINFO& r = Record();
    r.lXResolution = NonNegative(x);
    // A y of 0 or less keeps the earlier vertical value, whereas x is always written.
    if (y > 0) r.lYResolution = static_cast<std::uint32_t>(y);
}

void CImageInfo::AllocateBuffer(int width, int sync, int height, int bps, int spp, int rgbOrder,
                                NewBuffer contents) {
    const std::uint32_t planes = rgbOrder == static_cast<int>(LINE_ORDER) ? NonNegative(spp) : 1;
    // All sizes are computed before the old buffer is freed, so an overflow throws with the image
    // still intact. With sync 32, height 10 and 3 planes, size is 960, oneLine 96 and total 1056.
    // Only the 960 is recorded; the spare line stays outside lBufferSize.
    const std::uint32_t size = CheckedProduct(NonNegative(sync), NonNegative(height), planes);
    const std::uint32_t oneLine = CheckedProduct(NonNegative(sync), planes);
    const std::uint32_t total = CheckedProduct(std::uint64_t{size} + oneLine, 1);  // one spare line

    FreeBuffer();
    // FreeBuffer leaves this flag set. Cleared here, it stays false if every attempt fails;
    // AllocateMemory sets it again on success.
    m_ownsBuffer = false;
    std::uint8_t* buffer = nullptr;
    int pause = 0;
    int attempts = GetMemoryRetryCount(&pause);
    // Only kErrNoMemory is retried, with a pause after each failure; another int code goes
    // straight to the caller. A retry count of 0 means no attempt at all and ends in kErrNoMemory.
    while (!buffer && attempts > 0) {
        try {
            buffer = AllocateMemory(total, contents);
        } catch (int code) {
            if (code != kErrNoMemory) throw;
            RetryPause(static_cast<std::uint32_t>(pause), "retry CImageInfo::AllocateBuffer\r\n");
            --attempts;
        }
    }
    if (!buffer) throw kErrNoMemory;
    // The caller of an Unfilled buffer writes the pixels but sees only size bytes, so the spare
    // line is cleared here.
    if (contents == NewBuffer::Unfilled) std::memset(buffer + size, 0, oneLine);

    IMGINFO& r = EnsureRecord();
    r.lWidth = NonNegative(width);
    r.lSync = NonNegative(sync);
    r.lHeight = NonNegative(height);
    r.lBps = NonNegative(bps);
    r.lSpp = NonNegative(spp);
    r.lpBuffer = buffer;
    r.lBufferSize = size;
    r.lRGBOrder = NonNegative(rgbOrder);
}

// The caller owns the returned object. Resolution and inversion state are carried over by hand, as
// the constructor does not take them; X and Y start at 0.
CImageInfo* CImageInfo::CreateSameFormat(NewBuffer contents) const {
    auto* copy = new CImageInfo(Width(), Sync(), Height(), Bps(), Spp(), RGBOrder(), contents);
    copy->SetResolution(XResolution(), YResolution());
    copy->m_inverted = m_inverted;
    return copy;
}

CImageInfo* CImageInfo::Duplicate() const {
    CImageInfo* copy = CreateSameFormat(NewBuffer::Unfilled);
    const std::size_t room = copy->BufferSize();
    // The copy's size is computed afresh and may differ from the one recorded in the source, so
    // the smaller bounds the copy and the rest is zeroed. With 900 bytes recorded and room for
    // 960, 60 zeros follow. A source without a buffer gives an all-zero image.
    const std::size_t bytes = Buffer() ? std::min<std::size_t>(BufferSize(), room) : 0;
    if (bytes) std::memcpy(copy->Buffer(), Buffer(), bytes);
    std::memset(copy->Buffer() + bytes, 0, room - bytes);
    return copy;
}

// Compares format and pixels, not padding, so images with different syncs can be equal. Two
// objects without records count as unequal, and the inversion state is not considered.
bool CImageInfo::IsEqual(const CImageInfo& other) const {
    if (!m_record || !other.m_record) return false;
    if (Width() != other.Width() || Height() != other.Height() || Bps() != other.Bps() ||
        Spp() != other.Spp() || RGBOrder() != other.RGBOrder()) {
        return false;
    }
    const int planes = Planes();
    // Meaningful bits of one plane line. At width 10 and 1 bit that is 10, which leaves the last 6
    // bits of the second byte out of the comparison.
    const std::size_t bits = std::size_t(NonNegative(Width())) * NonNegative(Bps()) *
                             (planes == 1 ? NonNegative(Spp()) : 1u);
    for (int y = 0; y < Height(); ++y) {
        for (int p = 0; p < planes; ++p) {
            const std::uint8_t* a =
                Buffer() + std::size_t(y) * LineBytes() + std::size_t(p) * Sync();
            const std::uint8_t* b =
                other.Buffer() + std::size_t(y) * other.LineBytes() + std::size_t(p) * other.Sync();
            if (!EqualBits(a, b, bits)) return false;
        }
    }
    return true;
}

std::uint8_t* CImageInfo::Buffer() const { return Record().lpBuffer; }
std::uint32_t CImageInfo::BufferSize() const { return Record().lBufferSize; }
int CImageInfo::X() const { return static_cast<int>(Record().lX); }
int CImageInfo::Y() const { return static_cast<int>(Record().lY); }
int CImageInfo::Width() const { return static_cast<int>(Record().lWidth); }
int CImageInfo::Height() const { return static_cast<int>(Record().lHeight); }
int CImageInfo::Sync() const { return static_cast<int>(Record().lSync); }
int CImageInfo::Bps() const { return static_cast<int>(Record().lBps); }
int CImageInfo::Spp() const { return static_cast<int>(Record().lSpp); }
int CImageInfo::RGBOrder() const { return static_cast<int>(Record().lRGBOrder); }
int CImageInfo::XResolution() const { return static_cast<int>(Record().lXResolution); }
int CImageInfo::YResolution() const { return static_cast<int>(Record().lYResolution); }
// Distance from one row to the next, all planes included; Sync is the distance between plane
// lines.
int CImageInfo::LineBytes() const { return Sync() * Planes(); }
int CImageInfo::BitsPerPixel() const { return Bps() * Spp(); }

// The bit offset is rounded down to a byte: at 1 bit per sample, x = 10 gives byte 1. No bounds
// are checked.
std::uint8_t* CImageInfo::PixelAddress(int x, int y) const {
    return Buffer() + std::ptrdiff_t(y) * LineBytes() + std::ptrdiff_t(x) * Bps() / 8;
}

ImageRect CImageInfo::GetRect() const { return {X(), Y(), Width(), Height()}; }

// The copied record carries the buffer pointer, but ownership stays with this object.
void CImageInfo::CopyInfo(IMGINFO* out) const {
    if (out) *out = Record();
}

}  // namespace vlm
