// The page buffers of the data block, and the arithmetic of a side's read plan.

#include <cstdint>
#include <cstring>

#include "model/DriverLog.h"
#include "model/PageImageBuffer.h"
#include "model/ScanRecords.h"

namespace model {

PageImageBufferC::~PageImageBufferC() { DeletePage(); }

void PageImageBufferC::DeletePage() {
    m_bServingImage = false;
    m_dwImageServed = 0;
    if (!pPage) return;
    WriteDriverLogF("delete pPage 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pPage)));
    delete pPage;
    pPage = nullptr;
}

void PageImageBufferC::Clear() {
    vlm::CLargeBuffer::Clear();
    DeletePage();
    dwLineBytes = 0;
    bPageReady = bAllSent = bImageInPage = bJpegPage = false;
    bImageFilterDone = bAutoColorImage = bPrescanned = bTested = false;
    bRewritten = false;
    lRewrittenSync = lRewrittenBps = lReadBrightness = lReadContrast = 0;
    FilterParam.Clear();
    lResolution = 0;
}

void PageImageBufferC::ForgetBytes() {
    // Decommitting would make the next page fault in every one of its pages afresh.
    if (IsFileMode() || !OwnsMemory()) {
        Empty();
    } else {
        const DWORD position = GetPointer();
        vlm::CLargeBuffer::Clear();
        SetPointer(static_cast<LONG>(position), nullptr, FILE_BEGIN);
    }
}

void PageImageBufferC::ServeFromImage() {
    bImageInPage = false;
    if (!pPage) return;
    dwLineBytes = static_cast<std::uint32_t>(pPage->LineBytes());
    m_bServingImage = true;
    m_dwImageServed = 0;
}

DWORD PageImageBufferC::HeldRemaining() const {
    if (m_bServingImage) {
        const DWORD size = pPage ? pPage->BufferSize() : 0;
        return size > m_dwImageServed ? size - m_dwImageServed : 0;
    }
    return GetSize() > GetPointer() ? GetSize() - GetPointer() : 0;
}

void PageImageBufferC::ReadHeld(void* to, DWORD n) {
    if (!m_bServingImage) {
        Read(to, n);
        return;
    }
    if (n > HeldRemaining()) throw vlm::kErrBufferRead;
    if (n != 0) std::memcpy(to, pPage->Buffer() + m_dwImageServed, n);
    m_dwImageServed += n;
}

bool TransferPlan::AddRead(std::int32_t bytes) {
    lBytesDone += bytes;
    const std::int32_t remaining = lTotalBytes - lBytesDone;
    if (lRoundBytes > 0)
        lRoundsLeft = remaining > 0 ? (remaining + lRoundBytes - 1) / lRoundBytes : 0;
    // The last READ takes what is left, even, so that no byte of the page stays unread.
    if (lRoundsLeft == 1 && remaining > lLastRoundBytes) lLastRoundBytes = (remaining + 1) & ~1;
    return IsLastRound();
}

}  // namespace model
