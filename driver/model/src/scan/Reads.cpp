// A page's image data from the device: READs of at most the maximum transfer (ReadRound), the
// plan of each side's READs, the pass size while the page length is not yet known, the deskew
// size data, and the reading of a whole page into the page buffers.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "FilterProcess/JpegMarkers.h"
#include "ScanSupport.h"
#include "model/FilterThread.h"
#include "model/ReSamplingLayouts.h"

namespace model {
namespace {

using scan::Long;
using scan::On;

constexpr std::int32_t kRgbComposition = 5;
constexpr std::uint32_t kDeskewDataBytes = 40;
constexpr std::int32_t kJpegDeskewMargin = 10;           // mm around a JPEG page when deskew is on
constexpr std::int32_t kReadPageBack = 1;                // TagReadPage: the back side alone
constexpr std::int32_t kReadPageBackSkippingBlanks = 5;  // the same with blank skipping
constexpr std::int32_t kDuplexReadUnsplit = 4;           // GetDuplexReadMode: the sides come apart

bool HoldsPage(const PageImageBufferC* buffer) { return buffer && buffer->HoldsPage(); }

/// Deletes a data block with its trace.
void DeleteBlock(sdk::SDKMsgDataBaseC*& block) {
    if (!block) return;
    scan::TraceDelete("ReadPageImage", "pTemp", block);
    delete block;
    block = nullptr;
}

/// Writes the block into a page buffer; a failure is traced and thrown on.
void WriteInto(PageImageBufferC& buffer, sdk::SDKMsgDataBaseC& block, const char* name) {
    try {
        buffer.Write(block.GetData(), static_cast<DWORD>(block.GetSize()));
    } catch (int code) {
        WriteDriverLogF("pTemp->GetPtr()=0x%08x, pTemp->GetSize()=%d",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block.GetData())),
                        block.GetSize());
        WriteDriverLogF("ReadPageRound : %s Write throw %d (LastError = %d)", name, code,
                        static_cast<int>(::GetLastError()));
        throw;
    }
}

/// The held page is complete: rewound, marked, with its line size.
void MarkHeld(PageImageBufferC& buffer, bool jpeg, std::uint32_t lineBytes, const char* check) {
    buffer.SetPointer(0, nullptr, FILE_BEGIN);
    scan::CheckExpectation(buffer.GetSize() > 0, check);
    buffer.bPageReady = true;
    buffer.bJpegPage = jpeg;
    buffer.dwLineBytes = lineBytes;
}

/// The front buffer's page, else the back one's; none when neither holds one.
PageImageBufferC* HeldPage(const DriverMembersC& members) {
    if (HoldsPage(members.m_pPageFrontImageBuffer)) return members.m_pPageFrontImageBuffer;
    if (HoldsPage(members.m_pPageBackImageBuffer)) return members.m_pPageBackImageBuffer;
    return nullptr;
}

/// The next part of a page held already, in place of a READ; -4522 once all of it was sent.
std::int32_t ServeHeldRound(SDKDriverC& driver, PageImageBufferC& held,
                            sdk::SDKMsgDataBaseC*& block, bool jpeg) {
    held.dwLineBytes = static_cast<std::uint32_t>(driver.GetByteSync(0, false, false, 0, 0));
    sdk::SDKMsgC* part = nullptr;
    driver.ReadHeldPageBlock(&held, &part);
    block = static_cast<sdk::SDKMsgDataBaseC*>(part);
    if (jpeg) held.bJpegPage = true;
    if (!held.bAllSent) return 0;
    held.bAllSent = false;
    return sdk::PIX_ERR_ENDZONE;
}

sdk::SDKMsgDataBaseC* NewRoundBlock(std::int32_t bytes) {
    try {
        return sdk::SDKMsgDataVarC::Create(bytes);
    } catch (const std::bad_alloc&) {
        MODEL_THROW(sdk::PIX_ERR_NOMEM);
    }
}

/// One pass's data and where it goes: the multi-scan destination, or the page buffers when none.
struct PassOutput {
    sdk::SDKMsgDataBaseC& block;
    PageImageBufferC* destination;
    std::int32_t lineBytes;  // at least 1
    bool jpeg;
};

/// TagReadPage's back side alone, with blank skipping or without.
bool ReadsBackOnly(std::int32_t readPage) {
    return readPage == kReadPageBack || readPage == kReadPageBackSkippingBlanks;
}

/// A duplex page whose sides the driver splits from one stream of data.
bool SplitsDuplexPage(SDKDriverC& driver) {
    return driver.pM->m_bDuplexPage && driver.GetDuplexReadMode() != kDuplexReadUnsplit;
}

/// A pass of a page that goes on: onto the destination, or split into the sides with the front
/// buffer taking the data of a back-only read, or into the front buffer.
void StorePass(SDKDriverC& driver, const PassOutput& output) {
    PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
    if (output.destination) {
        WriteInto(*output.destination, output.block, "lpMultiScanImageData");
    } else if (SplitsDuplexPage(driver)) {
        driver.SplitPageBlock(output.block, false);
        if (ReadsBackOnly(Long(driver.ModelTags().m_TagReadPage)))
            WriteInto(front, output.block, "m_pPageFrontImageBuffer");
    } else {
        WriteInto(front, output.block, "m_pPageFrontImageBuffer");
    }
}

/// Uncompressed data keeps whole lines only. The cut is the page's: a pass of a page whose
/// length is not known yet streams at the transfer size, which need not end on a line, so the
/// last pass keeps what completes the lines that `stored`, the bytes the page holds already,
/// began.
void CutToWholeLines(sdk::SDKMsgDataBaseC& block, std::int32_t lineBytes, DWORD stored) {
    const std::int64_t page = std::int64_t{stored} + block.GetSize();
    const std::int64_t keep = page / lineBytes * lineBytes - stored;
    block.SetSize(static_cast<std::int32_t>(std::max<std::int64_t>(keep, 0)));
}

/// The short last pass of a multi-scan read completes the destination's page.
void StoreLastMultiScanPass(SDKDriverC& driver, const PassOutput& output, bool wholeData) {
    if (driver.pM->m_lLastCompressionType == 0 && !wholeData)
        CutToWholeLines(output.block, output.lineBytes, output.destination->GetSize());
    WriteInto(*output.destination, output.block, "lpMultiScanImageData");
    MarkHeld(*output.destination, output.jpeg, static_cast<std::uint32_t>(output.lineBytes),
             "lpMultiScanImageData->GetSize() > 0");
}

/// The short last pass of a page read into the page buffers completes the front page, and the
/// back one of a split duplex read that keeps both sides.
void StoreLastPagePass(SDKDriverC& driver, const PassOutput& output) {
    DriverMembersC& members = *driver.pM;
    PageImageBufferC& front = *members.m_pPageFrontImageBuffer;
    PageImageBufferC& back = *members.m_pPageBackImageBuffer;
    const bool split = SplitsDuplexPage(driver);
    // A split read's passes leave as whole lines of both sides; the front holds the page else.
    if (members.m_lLastCompressionType == 0)
        CutToWholeLines(output.block, output.lineBytes, split ? 0 : front.GetSize());
    const std::int32_t readPage = Long(driver.ModelTags().m_TagReadPage);
    if (split) {
        driver.SplitPageBlock(output.block, true);
        if (readPage == kReadPageBack) WriteInto(front, output.block, "m_pPageFrontImageBuffer");
    } else {
        WriteInto(front, output.block, "m_pPageFrontImageBuffer");
    }
    back.SetPointer(0, nullptr, FILE_BEGIN);
    const auto sync = static_cast<std::uint32_t>(driver.GetByteSync(0, false, false, 0, 0));
    MarkHeld(front, output.jpeg, sync, "pM->m_pPageFrontImageBuffer->GetSize() > 0");
    if (split && driver.GetDuplexReadMode() != 0 && !ReadsBackOnly(readPage))
        MarkHeld(back, output.jpeg, sync, "pM->m_pPageBackImageBuffer->GetSize() > 0");
}

}  // namespace

TransferPlan& SDKDriverC::CurrentPlan() { return pM->m_TransferPlan[pM->m_bVlm_Front ? 0 : 1]; }

bool SDKDriverC::ReadRound(sdk::SDKMsgDataBaseC* block, std::int32_t total, std::int32_t& error,
                           std::int32_t count) {
    if (DriverLogOn())
        WriteDriverLogF("ReadRound  pTemp=0x%08x  trnByteCount=%d  lTransferByteCount=%d",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)), count,
                        count);
    scan::CheckExpectation(ScannerState(scan::state::bParameterSet),
                           "pM->m_ScannerState.bParameterSet");
    scan::CheckExpectation(ScannerState(scan::state::bScan), "pM->m_ScannerState.bScan");
    // The READs land in the block: never more than it holds.
    if (!block || total < 0 || total > block->GetSize()) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);

    const std::int32_t unit = std::max(pM->m_lTransferUnit, 1);
    const std::int32_t maxTransfer = pM->m_MaxTransferBytes;
    std::int32_t used = 0, remaining = total;
    bool ended = false;
    error = 0;
    while (remaining > 0) {
        std::int32_t pass = remaining;
        if (maxTransfer > 0 && remaining >= maxTransfer) pass = maxTransfer / unit * unit;
        if (pass <= 0) pass = remaining;
        std::int32_t code = 0;
        if (ReadImageData(block->GetData() + used, static_cast<std::uint32_t>(pass), &code) != 0) {
            ended = true;
            error = code;
            if (code == scan::kShortRead) {
                // The residue comes from the device's sense data: one below 0 (2^31 or more on
                // the wire) or above the READ's length describes no page end, only a failure.
                const std::int32_t residue = pM->m_lResidue;
                const bool fits = residue >= 0 && residue <= pass;
                scan::CheckExpectation(fits, "pTemp->m_iBytesUsed >= 0");
                if (fits)
                    used += pass - residue;
                else
                    error = sdk::PIX_ERR_SOFTWARE;
            }
            break;
        }
        used += pass;
        remaining -= pass;
    }
    block->SetSize(used);

    const bool readAll = remaining == 0 && !ended;
    if (pM->m_lLastCompressionType == scan::kJpegWindow && (readAll || error == scan::kShortRead) &&
        pM->m_lLastBitsPerPixel != 1 && !ScannerState(scan::state::bStartSCSIReadDataSendDoneYes))
        WriteJpegPageSize(*block);
    if (error == scan::kShortRead) {
        if (ScannerState(scan::state::bReSamplingParameterSet) ||
            ScannerState(scan::state::bReSamplingScan))
            AllReset(0, scan::state::bReSamplingScan | scan::state::bReSamplingParameterSet);
        ReadRoundEnd(true, true);
    }
    return ended;
}

void SDKDriverC::WriteJpegPageSize(sdk::SDKMsgDataBaseC& block) {
    const std::int32_t margin = On(m_pTags->m_VlmDeskew) ? kJpegDeskewMargin : 0;
    ImageTerritory territory;
    PagePixelRecord limit;
    GetScanAreaLimit(&limit, 0, false);
    ImageTerritoryPLUS_Margin(&territory, &limit, margin, !pM->m_bVlm_Front, 0, 0, false);
    vlm::filter::JpegSetImageSize(block.GetData(), block.GetSize(), territory.ImageWidthPLUS,
                                  territory.ImageLengthPLUS, false);
    AllReset(scan::state::bStartSCSIReadDataSendDoneYes, 0);
}

void SDKDriverC::MeasureTransferPlan(TransferPlan& plan) {
    // The device sends the side's area with the margin that deskew needs, line by line.
    const std::int32_t margin = On(m_pTags->m_VlmDeskew) ? kJpegDeskewMargin : 0;
    ImageTerritory territory;
    PagePixelRecord limit;
    GetScanAreaLimit(&limit, 0, false);
    ImageTerritoryPLUS_Margin(&territory, &limit, margin, !pM->m_bVlm_Front, 0, 0, false);
    plan.lLineBytes = GetByteSync(0, false, false, 0, 0);
    const std::int64_t total =
        static_cast<std::int64_t>(plan.lLineBytes) * std::max(0, territory.ImageLengthPLUS);
    // A page that cannot be planned keeps 0, which the plan's set-up refuses.
    plan.lTotalBytes = total > INT32_MAX ? 0 : static_cast<std::int32_t>(total);
}

void SDKDriverC::PrepareTransferPlan(TransferPlan& plan) {
    const bool jpeg = pM->m_lLastCompressionType == scan::kJpegWindow;
    const bool sizeUnknown = On(m_pTags->m_TagAutoSize) && !CurrentSideArea().bSizeNotice;
    const std::int32_t maxTransfer = pM->m_MaxTransferBytes;
    if (jpeg || IsNoDevice() || sizeUnknown) {
        std::int32_t size = pM->m_lNoDefinitionTransferBytes > 0
                                ? std::min(maxTransfer, pM->m_lNoDefinitionTransferBytes)
                                : maxTransfer;
        size &= ~1;
        if (size <= 0) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
        plan.lRoundBytes = plan.lLastRoundBytes = size;
        plan.lRounds = 1;
        // The page's length is known only when its last READ comes back short: what its lines
        // would fill uncompressed counts no passes, and every pass asks for the full size.
        plan.lTotalBytes = 0;
        plan.Reset();
        return;
    }
    const std::int32_t total = plan.lTotalBytes;
    if (total > maxTransfer) {
        if (plan.lLineBytes <= 0 || plan.lLineBytes > maxTransfer)
            MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
        plan.lRoundBytes = maxTransfer / plan.lLineBytes * plan.lLineBytes;
        const std::int32_t rest = total % plan.lRoundBytes;
        plan.lLastRoundBytes = rest != 0 ? rest : plan.lRoundBytes;
    } else {
        if (total <= 0) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
        plan.lRoundBytes = plan.lLastRoundBytes = total;
    }
    plan.lRounds = (total + plan.lRoundBytes - 1) / plan.lRoundBytes;
    plan.Reset();
}

ReadTransferRecord* SDKDriverC::ReadTransferByteCalc(ReadTransferRecord* record,
                                                     std::int32_t maxBytes, std::int32_t resolution,
                                                     bool flagB, bool flagC,
                                                     std::int32_t samplesPerPixel,
                                                     std::int32_t bitsPerSample) {
    std::int32_t lineBytes = GetByteSync(resolution, flagB, flagC, samplesPerPixel, bitsPerSample);
    if (pM->m_bDuplexPage) lineBytes *= 2;
    const std::int32_t unit = std::max(pM->m_lTransferUnit, 1);
    std::int32_t lines = lineBytes > 0 ? maxBytes / lineBytes : 0;
    lines &= ~1;
    while (lines > 0 && (std::int64_t{lines} * lineBytes) % unit != 0) --lines;
    if (lines <= 0) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    *record = {lines, lineBytes, lines * lineBytes};
    return record;
}

std::int32_t SDKDriverC::AdjustRoundSize(std::int32_t bytes) {
    if (pM->m_bUsedVirtualScanner || pM->m_lLastCompressionType == scan::kJpegWindow) return bytes;
    if (!(On(m_pTags->m_TagAutoSize) && !CurrentSideArea().bSizeNotice)) return bytes;
    const TransferPlan& plan = CurrentPlan();
    const bool first = plan.lBytesDone == 0 && plan.lRoundsLeft == 0;
    if (first) ReadDetectedArea();
    const DetectedArea& area = pM->CurrentDetectedArea;
    std::int32_t pixels = (area.width * area.xResolution).ToLong();
    if (pM->m_lLastBitsPerPixel != 8) pixels /= 8;
    pixels = std::max(pixels, 1);
    const std::int32_t lineBytes =
        pM->m_lLastImageComposition == kRgbComposition ? pixels * 3 : pixels;
    const std::int32_t whole = (bytes / lineBytes * lineBytes + 3) / 4 * 4;
    if (!first) return whole;
    const std::int32_t m = whole + 4;
    return m > bytes ? m - 8 : m;
}

void SDKDriverC::ReadDetectedArea() {
    try {
        pM->CurrentDetectedArea.Clear();
        ObjectPosition(scan::kFeedSheet);
        ScsiSizeDetect(pM->CurrentDetectedArea);
        pM->CurrentDetectedArea.xResolution = pM->m_LastSetWindow.lXResolution;
        pM->CurrentDetectedArea.yResolution = pM->m_LastSetWindow.lYResolution;
    } catch (int code) {
        TraceThrow("ReadDetectedArea", __LINE__, code);
        throw;
    }
}

bool SDKDriverC::ImageRotDeskewProccess(bool send) {
    if (!On(m_pTags->m_VlmDeskew)) return true;
    const std::int32_t units = pM->m_lSizeDetectUnits;
    vlm::filter::DeskewInfo& record = pM->m_DeskewInfo[pM->m_bVlm_Front ? 0 : 1];
    try {
        ScsiSizeDetectMargins();
        if (!record.isPrecise) {
            layout::DeskewSizeDetectCDB cdb;
            cdb.TransferIdentification.SetWord(layout::kDeskewSizeDetectId);
            layout::DeskewSizeDetectData data;
            ExecRead(cdb, data, kDeskewDataBytes);
            std::int32_t values[10];
            int i = 0;
            for (const sdk::SDKCmdFieldC* field : data.Fields())
                if (i < 10) values[i++] = static_cast<std::int32_t>(field->GetDword());
            POINT origin{pM->m_LastSetWindow.lLeft, pM->m_LastSetWindow.lTop};
            if (pM->m_ReSamplingSwitch.on) {
                const POINT offset = ReSamplingOffsetUnits();
                origin = {-offset.x, -offset.y};
            }
            record.leftTop = {values[0] - origin.x, values[1] - origin.y};
            record.rightTop = {values[2] - origin.x, values[3] - origin.y};
            record.leftBottom = {values[4] - origin.x, values[5] - origin.y};
            record.rightBottom = {values[6] - origin.x, values[7] - origin.y};
            record.slantVector = {values[8], values[9]};
            record.coordinateDpi = units;
            record.isPrecise = 1;
        }
    } catch (int code) {
        WriteDriverLogF("ImageRotDeskewProccess Error %d", code);
        throw;
    }
    if (send) {
        auto* copy = new (std::nothrow) vlm::filter::DeskewInfo(record);
        if (!copy) MODEL_THROW(sdk::PIX_ERR_NOMEM);
        const std::int32_t window = pM->m_LastSetWindow.lWindowId;
        if (pM->m_ReSamplingSwitch.on && (window == 2 || window == 3)) {
            const POINT offset = ReSamplingOffsetUnits();
            const LONG dx = -(offset.x + pM->m_LastSetWindow.lLeft);
            const LONG dy = -(offset.y + pM->m_LastSetWindow.lTop);
            for (vlm::filter::DeskewPoint* p :
                 {&copy->leftTop, &copy->rightTop, &copy->leftBottom, &copy->rightBottom})
                p->x += dx, p->y += dy;
        }
        // The record travels as the page's deskew parameters, which the filter thread hands to
        // the page's block; the message frees it if nobody takes it.
        std::unique_ptr<vlm::filter::DeskewInfo> owned(copy);
        auto* message = new (std::nothrow) ParameterRecordMessage(
            ParameterRecordMessage::kDeskewParameters, copy,
            [](void* record) { delete static_cast<vlm::filter::DeskewInfo*>(record); });
        if (!message) MODEL_THROW(sdk::PIX_ERR_NOMEM);
        owned.release();
        PutBuffer(m_DriverQueue, message);
    }
    return true;
}

std::int32_t SDKDriverC::ReadPageRound(sdk::SDKMsgDataBaseC*& block, std::int32_t mode,
                                       PageImageBufferC* destination, std::int32_t resolution,
                                       bool wholeData, bool flagB, bool flagC, std::int32_t samples,
                                       std::int32_t bits) {
    const bool jpeg = pM->m_lLastCompressionType == scan::kJpegWindow;
    if (mode == scan::kPrescanRead)
        if (PageImageBufferC* held = HeldPage(*pM))
            return ServeHeldRound(*this, *held, block, jpeg);

    TransferPlan& plan = CurrentPlan();
    if (!pM->m_bTransferInfoSet && !plan.bStarted) {
        MeasureTransferPlan(plan);
        PrepareTransferPlan(plan);
        plan.bStarted = true;
    }
    ReadTransferRecord transfer;
    std::int32_t size = 0;
    if (plan.IsLastRound()) {
        size = plan.lLastRoundBytes;
        transfer.PANLineByte = GetByteSync(resolution, flagB, flagC, samples, bits);
    } else {
        ReadTransferByteCalc(&transfer, plan.lRoundBytes, resolution, flagB, flagC, samples, bits);
        size = transfer.lBytes;
    }
    size = AdjustRoundSize(size);
    block = NewRoundBlock(std::max(plan.lRoundBytes, size));  // at least what this pass reads
    std::int32_t error = 0;
    const bool ended = ReadRound(block, size, error, transfer.PANLineByte);
    plan.AddRead(block->GetSize());
    const PassOutput output{*block, mode == scan::kMultiScanRead ? destination : nullptr,
                            std::max(transfer.PANLineByte, 1), jpeg};
    if (!ended) {
        StorePass(*this, output);
        return 0;
    }
    plan.bStarted = false;
    if (error != scan::kShortRead) {
        DeleteBlock(block);
        MODEL_THROW(error);
    }
    plan.Reset();
    if (output.destination)
        StoreLastMultiScanPass(*this, output, wholeData);
    else
        StoreLastPagePass(*this, output);
    return sdk::PIX_ERR_ENDZONE;
}

void SDKDriverC::ReadPageImage(std::int32_t mode, PageImageBufferC* destination,
                               std::int32_t resolution, bool wholeData, bool flagB, bool flagC,
                               std::int32_t samples, std::int32_t bits) {
    const bool prescan = mode == scan::kPrescanRead;
    if (prescan && HeldPage(*pM)) return;
    // The read-data event sizes its next reads anew, for the page they then read.
    pM->m_bTransferInfoSet = false;
    std::int32_t result = 0;
    while (result == 0) {
        sdk::SDKMsgDataBaseC* block = nullptr;
        try {
            result = ReadPageRound(block, prescan ? scan::kPrescanRead : scan::kMultiScanRead,
                                   destination, resolution, wholeData, flagB, flagC, samples, bits);
        } catch (int) {
            DeleteBlock(block);
            throw;
        }
        DeleteBlock(block);
    }
    if (result == sdk::PIX_ERR_ENDZONE) {
        ImageRotDeskewProccess(false);
        PageImageBufferC* page = prescan ? HeldPage(*pM) : destination;
        if (prescan && !page) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
        FinishHeldPage(page);
        if (pM->m_lLastCompressionType == scan::kJpegWindow) page->bJpegPage = true;
    }
    MODEL_THROW(result);
}

}  // namespace model
