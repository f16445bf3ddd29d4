// The page buffers of the data block, and the arithmetic of a side's read plan.

#include <cstdint>

#include "model/DriverLog.h"
#include "model/PageImageBuffer.h"
#include "model/ScanRecords.h"

namespace model {

PageImageBufferC::~PageImageBufferC() { DeletePage(); }

void PageImageBufferC::DeletePage() {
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
