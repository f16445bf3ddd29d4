// The read-data events: one page's image data from the device, or from a page buffer that holds
// the page already, onto the image queue. A call puts at most one data message on the queue
// itself (it hands none back through its out-pointer), and the call that puts the page's last
// data ends with -4522; a page that the page-type detection skips gets only its discard tag. The
// first call of a page reads nothing: it writes the held page's debug image, shares the transfer
// plan between the sides and runs a batch separation that a patch code asked for.

#include <windows.h>

#include <algorithm>
#include <memory>

#include "model/DriverLog.h"
#include "model/PageTypeDetector.h"
#include "model/SDKDriverC.h"
#include "ImageDump.h"
#include "model/PageTags.h"
#include "sdk/DataList.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using page::LongOf;

// Of the errors that end a round, this one alone counts as the normal end of a page in
// ReadFromDevice; any other drops the round's message and is thrown on.
constexpr int kShortRead = -4700;
constexpr std::int32_t kJpegCompression = 0x80;
constexpr std::int32_t kHeldBlockBytes = 1048576;
constexpr std::int32_t kReadMessageBytes = 1048576;
constexpr std::uint32_t kBusyFirstRead = 0x8;
constexpr std::uint16_t kTagDiscardPage = 30781;

/// The data message of one read round or held block, owned until it is queued.
using DataMessage = std::unique_ptr<sdk::SDKMsgDataBaseC>;

// Allocation failure becomes a null result here, so each caller has to test the pointer before it
// wraps or fills the message; the callers then turn null into PIX_ERR_NOMEM.
sdk::SDKMsgDataBaseC* MakeDataMessage(std::int32_t bytes) {
    try {
        return sdk::CreateSDKMsgDataC(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Neither parameter is used. The order matters for a separation: the dump and the plan are
// finished before PatchCodeBatchPartitionProc, which may leave by throwing. An error is traced and
// passed on unchanged, and unlike in ScanReadData it is not stored in m_lScanEventError here.
void SDKDriverC::ScanReadDataFirst(sdk::SDKMsgC**, std::uint32_t) {
    page::BusyBit busy(pM->EventBusyBits, kBusyFirstRead);
    try {
        DumpHeldPageImage();
        pM->m_ManualFeedPanelWait.Clear(true);  // the place to put back goes with the wait
        ShareTransferPlan();
        PatchCodeBatchPartitionProc();
    } catch (int code) {
        TraceThrow(__FILE_NAME__, __LINE__, code);
        throw;
    }
}

// With image writing on, this picks the front buffer if its page is ready and otherwise the back
// one, the same preference that _ScanReadData uses. The back buffer's ready flag is not tested, so
// bImageInPage and pPage decide whether there is an image to write.
void SDKDriverC::DumpHeldPageImage() {
    if (!IsWriteImageOn()) return;
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* buffer = front && front->bPageReady ? front : pM->m_pPageBackImageBuffer;
    if (buffer && buffer->bImageInPage && buffer->pPage)
        page::WriteDebugBitmap(*buffer->pPage, "ReadData.bmp");
}

// When the two sides have different settings, the calculated transfer info is dropped, so that the
// next device read works it out again. With equal settings it stays valid from page to page, and a
// duplex page takes the round count and sizes of the opposite side. The started mark is not among
// the copied fields.
void SDKDriverC::ShareTransferPlan() {
    if (!pM->m_bSameFrontBackSetting) {
        pM->m_bTransferInfoSet = false;
        return;
    }
    if (!pM->m_bDuplexPage) return;
    TransferPlan& front = pM->m_TransferPlan[0];
    TransferPlan& back = pM->m_TransferPlan[1];
    TransferPlan& to = pM->m_bVlm_Front ? front : back;
    const TransferPlan& from = pM->m_bVlm_Front ? back : front;
    to.lRoundsLeft = from.lRoundsLeft;
    to.lRounds = from.lRounds;
    to.lRoundBytes = from.lRoundBytes;
    to.lLastRoundBytes = from.lLastRoundBytes;
}

// Wraps _ScanReadData and sorts its exits. The end of a page arrives here as a thrown
// PIX_ERR_ENDZONE, which under a TWAIN host is also the moment to run a separation still waiting.
// An error from that separation replaces the end-of-page code, so the caller sees the separation's
// result instead.
void SDKDriverC::ScanReadData(sdk::SDKMsgC** data, std::uint32_t flags) {
    try {
        _ScanReadData(data, flags);
    } catch (int code) {
        int error = code;
        if (code == sdk::PIX_ERR_ENDZONE && IsTwainHost() && !pM->m_bTwainBatchSepDone) {
            // The state is saved while m_bTwainExecBatchSep still has its old value; saving after
            // the flag is cleared would record 0 for a separation that was pending. Setting the
            // done flag before the call keeps a throwing separation from being started again at
            // the next end of page, until PreScanPageStart clears it.
            SaveTwainSeparationState();
            pM->m_bTwainBatchSepDone = true;
            if (pM->m_bTwainExecBatchSep) {
                try {
                    TwainExecBatchSep(false);
                    pM->m_bTwainExecBatchSep = false;
                } catch (int separation) {
                    error = separation;
                }
            }
        }
        // End of page and batch separation are ordinary outcomes, so they are not recorded as the
        // scan event's error, though they are thrown like the rest.
        if (error != sdk::PIX_ERR_ENDZONE && error != sdk::PIX_ERR_BATCHSEP)
            pM->m_lScanEventError = error;
        throw error;
    }
}

void SDKDriverC::SaveTwainSeparationState() {
    m_SavedState.value = pM->m_bTwainExecBatchSep ? 1u : 0u;
    SaveBufferToInfo();
}

void SDKDriverC::_ScanReadData(sdk::SDKMsgC**, std::uint32_t flags) {
    WriteDriverLog("ScanReadData START");
    TraceImageArea("ScanReadData START");
    pM->m_dwScanFlags = flags;
    // A waiting separation runs before any data is read. If it throws, the state is saved first
    // and only then are the flags changed, so the saved value is 1 and ScanReadData's handler does
    // not run it a second time.
    if (IsTwainHost() && !pM->m_bTwainBatchSepDone && pM->m_bTwainExecBatchSep) {
        try {
            TwainExecBatchSep(true);
        } catch (int) {
            SaveTwainSeparationState();
            pM->m_bTwainBatchSepDone = true;
            pM->m_bTwainExecBatchSep = false;
            throw;
        }
    }
    MeasureAheadonpagescanByScanReadData();
    SkipImageWhenDetected();
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    // A ready front page goes before a ready back page. The device is read only when neither is
    // ready, so a back side kept by KeepBackSideAfterRead is served from memory on later calls.
    PageImageBufferC* held = front && front->bPageReady ? front
                             : back && back->bPageReady ? back
                                                        : nullptr;
    if (held) {
        ServeHeldPage(held);
        return;
    }
    ReadFromDevice();
}

// Applies only with DetectPageType set and a detector present. A page to be skipped gets the
// discard tag with 1, is marked skipped and finished, and then ends through PIX_ERR_ENDZONE, so no
// image data is queued for it. Otherwise the tag goes out with 0, ahead of the image data of this
// call.
void SDKDriverC::SkipImageWhenDetected() {
    if (LongOf(*this, "DetectPageType") == 0 || !pM->m_pcAutoColor) return;
    if (NeedsPageTypeDetection()) {
        WriteDriverLog("ScanReadData ImageSkip ID Send");
        PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(kTagDiscardPage, 1));
        WriteDriverLog("ScanReadData ImageSkip ID Send END");
        pM->m_pcAutoColor->SetPageSkipped();
        PageProcessingDone(0);
        WriteDriverLog("ScanReadData ImageSkip Proc END");
        MODEL_THROW(sdk::PIX_ERR_ENDZONE);
    }
    PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(kTagDiscardPage, 0));
    pM->m_pcAutoColor->SetPageKept();
}

// Sends one block of a held page per call. While data remains the method returns normally; once
// bAllSent is set, EndHeldPage throws PIX_ERR_ENDZONE and the closing log line is not reached.
void SDKDriverC::ServeHeldPage(PageImageBufferC* held) {
    if (held->bImageInPage) {
        // Plain lines go out of the image as they stand; copying them into the store first
        // would only be read out again.
        if (PageCompressionType() == 0) {
            held->ServeFromImage();
        } else {
            MoveImageIntoStore(*held);
        }
    }
    sdk::SDKMsgC* block = nullptr;
    ReadHeldPageBlock(held, &block);
    if (block) {
        auto* data = static_cast<sdk::SDKMsgDataBaseC*>(block);
        // The debug dump has to come before PutBuffer, because the message belongs to the queue
        // from then on.
        const bool jpeg = !held->bAllSent && PageCompressionType() == kJpegCompression;
        page::DumpBinaryImage(IsWriteImageOn(), data->GetData(), data->GetSize(), held->bAllSent,
                              jpeg);
        PutBuffer(m_DriverQueue, block);
    }
    if (held->bAllSent) {
        const bool isFront = held == pM->m_pPageFrontImageBuffer;
        EndHeldPage(isFront, !isFront, held);
    }
    WriteDriverLog("ScanReadData END");
}

// Copies the page image into the buffer's byte store, from which the following block reads are
// served, and rewinds it before writing.
void SDKDriverC::MoveImageIntoStore(PageImageBufferC& held) {
    vlm::CImageInfo* image = held.pPage;
    if (image) {
        const std::uint8_t* bytes = image->Buffer();
        DWORD count = image->BufferSize();
        // A JPEG page in its byte store keeps the store's size, but never more than the image has.
        if (PageCompressionType() == kJpegCompression && count >= 2 && bytes[0] == 0xFF &&
            bytes[1] == 0xFF && held.GetSize() != 0)
            count = std::min<DWORD>(count, held.GetSize());
        // The store then holds this image alone: what it held before (the page as read) goes.
        held.vlm::CLargeBuffer::Clear();
        held.SetPointer(0, nullptr, FILE_BEGIN);
        held.Write(bytes, count, true);
        held.dwLineBytes = static_cast<std::uint32_t>(image->LineBytes());
    }
    // Cleared even when there was no image. If it stayed set, the next call would copy the page
    // again and start over from its first block.
    held.bImageInPage = false;
}

// Performs one read round. The plan is measured once per run of rounds, and only while no transfer
// info is set; after that the stored info gives the size. A round that does not end the page
// returns normally, while the last one queues its data first and then throws PIX_ERR_ENDZONE.
void SDKDriverC::ReadFromDevice() {
    TransferPlan& plan = CurrentPlan();
    if (!pM->m_bTransferInfoSet && !plan.bStarted) {
        MeasureTransferPlan(plan);
        PrepareTransferPlan(plan);
        plan.bStarted = true;
    }
    DataMessage message(CreateReadMessage(nullptr));
    if (!message) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    if (!pM->m_bTransferInfoSet) {
        ReadTransferByteCalc(&pM->m_TransferInfo, message->GetSize(), 0, false, false, 0, 0);
        pM->m_bTransferInfoSet = true;
    }
    // The exact size of the last round is used only when the 10-byte command form is forced; other
    // reads ask for the usual round size. This must be decided before AddRead moves the plan on.
    const bool exactLast = plan.IsLastRound() && IsCdb10Forced();
    const std::int32_t size =
        AdjustRoundSize(exactLast ? plan.lLastRoundBytes : pM->m_TransferInfo.lBytes);
    // The read goes straight into the message, so it must hold the whole round.
    if (size > message->GetSize()) {
        message.reset(MakeDataMessage(size));
        if (!message) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    }
    message->SetSize(size);
    std::int32_t error = 0;
    const bool ended = ReadRound(message.get(), size, error, pM->m_TransferInfo.PANLineByte);
    // Counts the message's size after the read, not the size that was asked for.
    plan.AddRead(message->GetSize());
    if (!ended) {
        // Ownership leaves the smart pointer here because SplitDuplexData takes the pointer's
        // address and may change it; what comes back is what gets queued.
        sdk::SDKMsgC* out = message.release();
        if (pM->m_bDuplexPage) SplitDuplexData(&out, false, false, true, 0);
        QueueReadData(static_cast<sdk::SDKMsgDataBaseC*>(out), false);
        WriteDriverLog("ScanReadData END");
        return;
    }
    plan.bStarted = false;
    if (error != kShortRead) {
        WriteDriverLog("delete pTemp");
        message.reset();
        MODEL_THROW(error);
    }
    plan.Reset();
    const std::int32_t lineBytes = pM->m_TransferInfo.PANLineByte;
    // Uncompressed data is cut to whole lines: 10000 bytes at 3000 bytes a line become 9000.
    // Compressed data has no fixed line size and is left as it is. The cut comes before the duplex
    // split, so the split also sees whole lines.
    if (PageCompressionType() == 0 && lineBytes > 0)
        message->SetSize(message->GetSize() / lineBytes * lineBytes);
    sdk::SDKMsgC* out = message.release();
    if (pM->m_bDuplexPage) SplitDuplexData(&out, true, false, true, 0);
    QueueReadData(static_cast<sdk::SDKMsgDataBaseC*>(out), true);
    if (pM->m_bDuplexPage) KeepBackSideAfterRead();
    PageEndHook();
    PageProcessingDone(0);
    WriteDriverLog("ScanReadData PIX_ERR_ENDZONE");
    MODEL_THROW(sdk::PIX_ERR_ENDZONE);
}

std::int32_t SDKDriverC::PageCompressionType() { return pM->m_lLastCompressionType; }

// Only an STI connection is asked; for any other connection, or without an I/O object, the answer
// is false.
bool SDKDriverC::IsCdb10Forced() {
    transport::ScsiIoTypeSTI* io = m_bStiConnection ? GetIoType() : nullptr;
    return io && io->IsCdb10Forced();
}

void SDKDriverC::QueueReadData(sdk::SDKMsgDataBaseC* data, bool last) {
    page::DumpBinaryImage(IsWriteImageOn(), data->GetData(), data->GetSize(), last, false);
    PutBuffer(m_DriverQueue, data);
}

// After a duplex read both buffers are rewound. With TagReadPage at 1 the back buffer is cleared;
// otherwise, unless the duplex read mode is 4, it is marked ready with its line size, which makes
// the next _ScanReadData serve it as a held page. The front buffer is cleared last in either case.
void SDKDriverC::KeepBackSideAfterRead() {
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (front) {
        front->ForgetBytes();
        front->SetPointer(0, nullptr, FILE_BEGIN);
    }
    if (back) back->SetPointer(0, nullptr, FILE_BEGIN);
    if (LongOf(*this, "TagReadPage") == 1) {
        ClearPageBuffers(false, true);
    } else if (GetDuplexReadMode() != 4 && back) {
        back->bPageReady = true;
        back->dwLineBytes = static_cast<std::uint32_t>(GetByteSync(0, false, false, 0, 0));
    }
    ClearPageBuffers(true, false);
}

// With the forced 10-byte command the message is made exactly as large as the current round,
// otherwise 1 MiB. A caller that passes an error pointer gets the failure through it and a null
// result; one that passes null gets an exception.
sdk::SDKMsgDataBaseC* SDKDriverC::CreateReadMessage(std::int32_t* error) {
    std::int32_t bytes = kReadMessageBytes;
    if (IsCdb10Forced()) {
        const TransferPlan& plan = CurrentPlan();
        bytes = plan.IsLastRound() ? plan.lLastRoundBytes : plan.lRoundBytes;
    }
    sdk::SDKMsgDataBaseC* message = MakeDataMessage(bytes);
    if (message) return message;
    if (error) {
        *error = sdk::PIX_ERR_NOMEM;
        return nullptr;
    }
    MODEL_THROW(sdk::PIX_ERR_NOMEM);
}

void SDKDriverC::ReadHeldPageBlock(PageImageBufferC* buffer, sdk::SDKMsgC** out) {
    if (!buffer || !out) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    DataMessage message(MakeDataMessage(kHeldBlockBytes));
    if (!message) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    const DWORD remaining = buffer->HeldRemaining();
    const std::int32_t compression = PageCompressionType();
    if (compression == kJpegCompression) {
        // For JPEG the block is a plain cut of the byte stream. 2500000 bytes go out as 1048576,
        // 1048576 and 402848. The test includes equality, so a remainder of exactly one block is
        // already the last and no empty block follows.
        DWORD count = kHeldBlockBytes;
        if (remaining <= static_cast<DWORD>(kHeldBlockBytes)) {
            buffer->bAllSent = true;
            count = remaining;
        }
        buffer->ReadHeld(message->GetData(), count);
        message->SetSize(static_cast<std::int32_t>(count));
        *out = message.release();
        return;
    }
    if (compression != 0) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    ReadHeldLines(*buffer, *message, remaining);
    *out = message.release();
}

// Fills the message with whole lines, each padded with zeros to the model's alignment. Example:
// 2550-byte lines with alignment 4 pad to 2552; with 3 samples a group is 7656 bytes, 136 groups
// fit, so a block is 1041216 bytes or 408 lines.
void SDKDriverC::ReadHeldLines(PageImageBufferC& buffer, sdk::SDKMsgDataBaseC& message,
                               DWORD remaining) {
    const std::int32_t lineBytes = static_cast<std::int32_t>(buffer.dwLineBytes);
    const std::int32_t alignment = std::max(1, GetModelValue(3300, 1));
    const std::int32_t padded = (lineBytes + alignment - 1) / alignment * alignment;
    const std::int32_t samples = std::max(1, LongOf(*this, "SamplesPerPixel"));
    // A line size of 0, or one that no block holds, would never end the page.
    if (lineBytes <= 0 || padded * samples > kHeldBlockBytes) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    std::int32_t block = kHeldBlockBytes / (padded * samples) * (padded * samples);
    std::int32_t lines = block / padded;
    // The remainder is counted in unpadded bytes, so it is compared with lines times lineBytes.
    // With 255000 bytes left at 2550 a line, 100 lines remain and the padded block is 255200
    // bytes. The division drops an incomplete last line.
    if (static_cast<std::int64_t>(lines) * lineBytes >= remaining) {
        lines = static_cast<std::int32_t>(remaining) / lineBytes;
        block = lines * padded;
        buffer.bAllSent = true;
    }
    std::uint8_t* to = message.GetData();
    // Without padding the lines lie back to back and one read does for the block; otherwise each
    // line is read to its padded position.
    if (padded == lineBytes) {
        buffer.ReadHeld(to, static_cast<DWORD>(block));
    } else {
        for (std::int32_t line = 0; line < lines; ++line) {
            buffer.ReadHeld(to + static_cast<std::size_t>(line) * padded,
                            static_cast<DWORD>(lineBytes));
            std::fill(to + static_cast<std::size_t>(line) * padded + lineBytes,
                      to + static_cast<std::size_t>(line + 1) * padded, std::uint8_t{0});
        }
    }
    message.SetSize(block);
}

// Always leaves by throwing PIX_ERR_ENDZONE, so nothing after a call to it runs. With
// TagSpreadSize set, the end of the front page also discards the back buffer, which would
// otherwise still be served as a page of its own.
void SDKDriverC::EndHeldPage(bool front, bool back, PageImageBufferC* buffer) {
    if (buffer) {
        buffer->ForgetBytes();
        if (buffer->pPage) WriteDriverLogF("%s delete lpImageBuffer->pPage", __FILE_NAME__);
        buffer->DeletePage();
    }
    ClearPageBuffers(front, back);
    WriteDriverLog("ScanReadData PIX_ERR_ENDZONE");
    if (LongOf(*this, "TagSpreadSize") != 0 && front) {
        if (PageImageBufferC* other = pM->m_pPageBackImageBuffer) other->ForgetBytes();
        ClearPageBuffers(false, true);
    }
    PageEndHook();
    PageProcessingDone(0);
    WriteDriverLog("ScanReadData PIX_ERR_ENDZONE");
    MODEL_THROW(sdk::PIX_ERR_ENDZONE);
}

}  // namespace model
