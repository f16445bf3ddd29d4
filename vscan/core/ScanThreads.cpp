#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>

#include "Dumps.h"
#include "Host.h"
#include "Trace.h"
#include "VirtualScan.h"
#include "Results.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

namespace {
/// A failure of the page loop: it ends the batch with the unknown-error sense.
struct PageLoopFailure {};

[[noreturn]] void Fail(const char* trace) {
    Trace("%s", trace);
    throw PageLoopFailure{};
}
}  // namespace

bool CVlmVSDessa::PushScan(MsgPtr message) { return message && m_qScanImage.Push(message); }

void CVlmVSDessa::ScanImageThread() {
    Trace("Torva Trace :ScanImageThread(TORVA) start");
    m_bAbort = false;
    m_pageCounter = 1;
    m_bReading = true;
    m_feedTally[0].m_stageId = 1;
    try {
        ControlScanPages();
    } catch (...) {
        Trace("ScanImagethread error : throw unknown error");
        auto error = std::make_unique<CVlmErrorMsg>();
        error->m_sense.SetUnKnownError();
        PushScan(std::move(error));
    }
    m_bReading = false;
    if (PushScan(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_DONE))) {
        Trace("Torva Trace :ScanImageThread(TORVA) end");
    } else {
        Trace("error :m_qScanImage.Push(new CVlmMsg(VLM_MSG_BATCH_DONE))");
    }
}

void CVlmVSDessa::ControlScanPages() {
    if (!PushScan(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_START)))
        Fail("error :m_qScanImage.Push(new CVlmMsg(VLM_MSG_BATCH_START))");
    Trace("CreateFilterObjectMsg() start");
    auto filter = CreateFilterObject();
    if (!filter) Fail("error :m_qScanImage.Push(CreateFilterObjectMsg())");
    Trace("CreateFilterObjectMsg() end");
    if (!PushScan(
            std::make_unique<CVlmTagPtrMsg<CVlmFilter>>(VLM_FILTER_OBJECT, std::move(filter)))) {
        Fail("error :m_qScanImage.Push(CreateFilterObjectMsg())");
    }
    auto semaphore = std::make_shared<CountingSemaphore>(GetPageSemaphoreCount());
    for (;;) {
        // Each side of the page is one entry into the scan stage for the stage counter.
        const int sides = SelectsBothSides(DRIVER) ? 2 : 1;
        const FeedTallyLink& tally = m_feedTally[0];
        tally.EnterThread(sides);
        try {
            Trace("ScanPage pre WaitForSingleObject(semaphore)");
            semaphore->Acquire();
            Trace("ScanPage start(semaphore)");
            if (!ReadImageProcess()) throw PageLoopFailure{};
            bool done = m_bAbort;
            if (!done) {
                if (!PushPageResults()) Fail("error :ControlScanPagesStart(semaphore)");
                done = IsLastPage();
            }
            if (!done && !PushScan(std::make_unique<CVlmSemaphoreMsg>(semaphore)))
                Fail("error :ControlScanPagesEnd(semaphore)");
            tally.LeaveThread(sides);
            if (done) return;
        } catch (...) {
            tally.LeaveThread(sides);
            throw;
        }
    }
}

int CVlmVSDessa::GetPageSemaphoreCount() {
    const bool back = m_ReadControl[SCANNER].Get(P::ScanSide) == 1;
    const W& w = m_WindowData[SCANNER][back ? BACK : FRONT];
    if (w.GetSize() < W::kBasicSize || w.GetField(W::BitsPerPixel) <= 7) return 100;
    const int resolution = std::max(w.GetField(W::XAxisResolution), w.GetField(W::YAxisResolution));
    if (w.GetField(W::ImageComposition) == W::kColour && resolution > 300) {
        return m_ReadControl[SCANNER].Get(P::ScanSide) == 2 ? 1 : 2;
    }
    return 100;
}

bool CVlmVSDessa::IsLastPage() {
    const CVlmDefineScanModeData& page = m_ReadControl[DRIVER];
    if (page.Get(P::BATCH) == 0 || page.Get(P::Platen) == 1) return true;
    const int limit = static_cast<std::int16_t>(page.Get(P::MaximumNumberOfDocumentsInBatchMode));
    if (limit == 0) return false;
    if (m_pageCounter == limit) return true;
    ++m_pageCounter;
    return false;
}

bool CVlmVSDessa::ReadImageProcess() {
    Trace("Torva Trace :ReadImageProcess start");
    GetHost().RefreshSwitches();  // a switch changed since the last page counts from this one
    m_imageStartPending = true;
    for (;;) {
        if (m_bDischarging) {
            if (!AbortScan()) {
                Trace("AbortScan() error");
                return false;
            }
            return true;
        }
        std::unique_ptr<CVlmImageRaster> block;
        try {
            block = CreateImageRasterObject();
        } catch (const std::bad_alloc&) {
            block.reset();
        }
        if (!block || block->Empty()) {
            Trace("CreateImageRasterObject()==NULL error");
            return SendMemoryError();
        }
        CVlmRequestSenseData sense;
        if (ExecReadImage(*block, sense) == 0) {
            if (!ImageData(std::move(block))) {
                Trace("Torva Trace :ImageData(ImageRaster, isImageStart) error");
                return false;
            }
            continue;
        }
        // Judged only by the sense handed over during this read.
        if (sense.IsILISet()) {
            if (m_imageStartPending) {
                if (!ImageDataStart()) {
                    Trace("Torva Trace :ImageDataStart() error");
                    return false;
                }
                Trace("Torva Trace :ImageDataStart in IsILISet");
            }
            if (!ImageDataEnd(std::move(block), sense)) {
                Trace("Torva Trace :ImageDataEnd(ImageRaster) error");
                return false;
            }
        } else if (!ScannerError(sense)) {
            Trace("Torva Trace :ScannerError() error");
            return false;
        }
        Trace("Torva Trace :ReadImageProcess end");
        return true;
    }
}

int CVlmVSDessa::ExecReadImage(CVlmImageRaster& image, CVlmRequestSenseData& sense) {
    const std::size_t size = image.GetSize();
    if (size == 0 || image.GetBuffer() == nullptr) {
        Trace("CVlmVS::ExecReadImage image.GetSize()==0");
        return kNotHandled;
    }
    CVlmReadCDB read;
    read.MakeReadCDB(kReadImage, 0);
    std::size_t done = 0;
    while (done < size) {
        const std::uint32_t chunk = static_cast<std::uint32_t>(
            std::min<std::size_t>(size - done, m_driver.dwMaxTransferLength));
        read.SetField(CVlmReadCDB::TransferLength, chunk);
        const int result =
            ExecDeviceRead(read.GetBuffer(), image.GetBuffer() + done, chunk, &sense);
        if (result != 0) {
            if (sense.IsILISet() && sense.Residue() > chunk) {
                // More left over than this transfer asked for: the count cannot be trusted, and
                // adding the rest of the block could hide it.
                sense = CVlmRequestSenseData();
                sense.SetUnKnownError();
            } else if (sense.IsILISet()) {
                const std::uint64_t residue =
                    std::uint64_t{sense.Residue()} + (size - done - chunk);
                sense.SetInformationBytes(
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(residue, 0xFFFFFFFF)));
            }
            return result;
        }
        done += chunk;
    }
    return 0;
}

bool CVlmVSDessa::ImageDataStart() {
    Trace("m_qScanImage.Push(new CVlmImgMsg(VLM_MSG_IMAGE_START)");
    const int scanSide = m_ReadControl[DRIVER].Get(P::ScanSide);
    const int side = scanSide == 0 ? 0 : (scanSide == 2 || scanSide == 3) ? 2 : 1;
    if (!PushScan(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE_START)) ||
        !PushScan(std::make_unique<CVlmTagLongMsg>(VLM_TAG_SCAN_SIDE, side))) {
        Trace("m_qScanImage.Push(new CVlmImgMsg(VLM_MSG_IMAGE_START) error");
        return false;
    }
    m_rawDump = GetHost().ReadSwitch(Key::General, "RawScanImage", 0) != 0;
    if (m_rawDump) StartRawImageDump();
    m_imageStartPending = false;
    return true;
}

bool CVlmVSDessa::ImageData(std::unique_ptr<CVlmImageRaster> block) {
    if (m_imageStartPending && !ImageDataStart()) return false;
    if (m_rawDump) CVlmTraceLog::Instance()->DumpRawImage(*block);
    if (!PushScan(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, std::move(block)))) {
        Trace("Torva Trace :m_qScanImage.Push((CVlmMsg *)ImgMsg.Detach()) error");
        return false;
    }
    return true;
}

bool CVlmVSDessa::ImageDataEnd(std::unique_ptr<CVlmImageRaster> block,
                               const CVlmRequestSenseData& sense) {
    const std::size_t size = block->GetSize();
    const std::uint32_t residue = sense.Residue();
    if (residue > size) {
        // More left over than was asked for: the device's count cannot be trusted.
        CVlmRequestSenseData unknown;
        unknown.SetUnKnownError();
        return ScannerError(unknown);
    }
    if (residue < size) {
        const std::size_t line = block->Info().LineBytes();
        const std::size_t bytes = size - residue;
        // Only the whole lines that arrived stay.
        bool sized = true;
        if (line == 0) {
            sized = block->rst::CVlmRaster::SetSize(bytes);
        } else {
            block->Info().height = static_cast<int>(bytes / line);
            sized = block->Resize();
        }
        if (!sized) return false;
        if (m_rawDump && !block->Empty()) CVlmTraceLog::Instance()->DumpRawImage(*block);
        if (!block->Empty() &&
            !PushScan(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, std::move(block))))
            return false;
    }
    Trace("m_qScanImage.Push(new CVlmMsg(VLM_MSG_IMAGE_DONE))");
    if (!PushScan(std::make_unique<CVlmMsg>(VLM_MSG_IMAGE_DONE))) return false;
    Trace("ImageDataEnd() end");
    return true;
}

bool CVlmVSDessa::ScannerError(const CVlmRequestSenseData& sense) {
    Trace("ScannerError() start");
    m_bAbort = true;
    auto error = std::make_unique<CVlmErrorMsg>();
    Trace("errMsg->SetSenseData(m_RequestSense[SCANNER])");
    error->SetSenseData(sense);
    Trace("m_qScanImage.Push((CVlmMsg *)errMsg.Detach())");
    if (!PushScan(std::move(error))) {
        Trace("m_qScanImage.Push((CVlmMsg *)errMsg.Detach()) in ScannerError() :error");
        return false;
    }
    Trace("ScannerError() end");
    return true;
}

bool CVlmVSDessa::SendMemoryError() {
    m_bAbort = true;
    Trace("SendMemoryError start");
    auto error = std::make_unique<CVlmErrorMsg>();
    error->m_sense.SetSense(5, 0x55, 0x00);
    if (!PushScan(std::move(error))) {
        Trace("SendMemoryError m_qScanImage.Push((CVlmMsg *)errMsg.Detach() failed.");
        return false;
    }
    return true;
}

bool CVlmVSDessa::AbortScan() {
    m_bAbort = true;
    if (!PushScan(std::make_unique<CVlmMsg>(VLM_MSG_ABORT))) {
        Trace("m_qScanImage.Push(new CVlmMsg(VLM_MSG_ABORT)) error");
        return false;
    }
    return true;
}

bool CVlmVSDessa::PushPageResults() {
    auto results = [&] {
        // A failed result read is judged by the sense of its own call only. The device's last
        // sense is most often the ILI that ended the page just read, and handed on with the error
        // it would end the driver's next page as complete, with none of its bytes.
        m_resultSense = CVlmRequestSenseData();
        m_resultSense.SetUnKnownError();
        const int r = PushDetectResults();
        if (r == 0) return true;
        return ScannerError(m_resultSense);
    };
    if (!results()) return false;
    if (m_bComplexedImage && SelectsBothSides(DRIVER)) {
        if (!PushScan(std::make_unique<CVlmMsg>(VLM_MSG_NEXT_INFORMATION))) return false;
        if (!results()) return false;
        if (!PushScan(std::make_unique<CVlmMsg>(VLM_MSG_NEXT_PAGE))) return false;
    }
    return true;
}

std::unique_ptr<CVlmImageRaster> CVlmVSDessa::CreateImageRasterObject() {
    const W& w = m_WindowData[SCANNER][FRONT];
    const int divisor = GetMeasurementDivisor();
    if (w.GetSize() < W::kBasicSize || divisor == 0) return nullptr;
    int pixels =
        static_cast<int>(std::int64_t{static_cast<std::uint32_t>(w.GetField(W::WindowWidth))} *
                         w.GetField(W::XAxisResolution) / divisor);
    const int bits = w.GetField(W::BitsPerPixel);
    int line = ((bits * pixels + 15) >> 3) & ~1;
    if (line == 0 || static_cast<std::uint32_t>(line) > m_driver.dwMaxTransferLength)
        return nullptr;
    if (SelectsBothSides(DRIVER)) {
        line *= 2;
        pixels *= 2;
    }
    const int spp = w.GetField(W::ImageComposition) == W::kColour ? 3 : 1;
    ImageInfo info{pixels,
                   0,
                   line,
                   bits,
                   spp,
                   Order::Line,
                   w.GetField(W::XAxisResolution),
                   w.GetField(W::YAxisResolution)};
    info.height =
        static_cast<int>(m_driver.dwMaxTransferLength / (static_cast<std::uint32_t>(line) * spp)) *
        10;
    auto raster = std::make_unique<CVlmImageRaster>();
    if (!raster->CreateImageEx(info)) return nullptr;
    return raster;
}

int CVlmVSDessa::PushDetectResults() {
    if (const int r = PushAutoSizeResult(); r != 0) return r;
    return PushMarginResult();
}

std::unique_ptr<CVlmReadData> CVlmVSDessa::NewResult(std::size_t size, const ResultTraces& traces) {
    std::unique_ptr<CVlmReadData> record(new (std::nothrow) CVlmReadData);
    if (!record) {
        Trace("%s", traces.noRecord);
        return nullptr;
    }
    if (!record->SetSize(size)) {
        Trace("%s", traces.noSize);
        return nullptr;
    }
    return record;
}

int CVlmVSDessa::PushResult(int tagId, std::unique_ptr<CVlmReadData> record,
                            const ResultTraces& traces) {
    MsgPtr message(new (std::nothrow) CVlmTagPtrMsg<CVlmReadData>(tagId, nullptr));
    if (!message) {
        Trace("%s", traces.noMessage);
        return kNotHandled;
    }
    static_cast<CVlmTagPtrMsg<CVlmReadData>&>(*message).m_object = std::move(record);
    if (!PushScan(std::move(message))) {
        Trace("%s", traces.noPush);
        return kNotHandled;
    }
    return 0;
}

int CVlmVSDessa::PushDeviceResult(int qualifier, int tagId, const ResultTraces& traces) {
    CVlmReadCDB read;
    read.MakeReadCDB(kReadResults, qualifier);
    auto data = NewResult(read.GetTransferLength(), traces);
    if (!data) return kNotHandled;
    if (const int r = ExecDeviceRead(read.GetBuffer(), data->GetBuffer(), read.GetTransferLength(),
                                     &m_resultSense);
        r != 0)
        return r;
    return PushResult(tagId, std::move(data), traces);
}

int CVlmVSDessa::PushAutoSizeResult() {
    if (m_ReadControl[SCANNER].Get(P::AUTO_SIZE) == 0) return 0;
    static const ResultTraces kTraces{
        "CVlmVSDessa::PushAutoSizeResult readData==NULL",
        "CVlmVSDessa::PushAutoSizeResult readData->SetSize(readCDB.GetTransferLength()) failed",
        "CVlmVSDessa::PushAutoSizeResult msg==NULL",
        "CVlmVSDessa::PushAutoSizeResult m_qScanImage.Push((CVlmMsg *)msg) failed"};
    return PushDeviceResult(kResultAutoSize, VLM_AUTO_SIZE_RESULT, kTraces);
}

int CVlmVSDessa::PushMarginResult() {
    static const ResultTraces kTraces{
        "CVlmVSDessa::PushMarginResult readData==NULL",
        "CVlmVSDessa::PushMarginResult readData->SetSize(readCDB.GetTransferLength()) failed",
        "CVlmVSDessa::PushMarginResult msg==NULL",
        "CVlmVSDessa::PushMarginResult m_qScanImage.Push((CVlmMsg *)msg) failed"};
    return PushDeviceResult(kResultMargin, VLM_MARGIN_RESULT, kTraces);
}

void CVlmVSDessa::EditImageThread() {
    Trace("EditImageThread(MELDANOR) start");
    m_feedTally[1].m_stageId = 2;
    std::unique_ptr<CVlmEditImageProcess> process;
    if (SelectsBothSides(DRIVER) && m_bComplexedImage) {
        Trace("EditImageThread(MELDANOR) complexed Image process");
        process = std::make_unique<CVlmEditComplexedImageProcess>(&m_qDriver, &m_qScanImage);
    } else {
        process = std::make_unique<CVlmEditImageProcess>(&m_qDriver, &m_qScanImage);
    }
    process->ExecuteProcess();
    Trace("EditImageThread(MELDANOR) End");
}

}  // namespace vscan
