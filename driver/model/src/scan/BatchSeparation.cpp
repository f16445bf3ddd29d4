// Cutting a batch into jobs while it runs: the request of a separation, its issue at a page, the
// separator of a TWAIN host in the image data, and the one-line separator page.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "ScanSupport.h"

namespace model {
namespace {

using scan::Long;
using scan::Rat;

constexpr std::uint16_t kTagForwardTags = 2099;
constexpr std::int32_t kSeparatorDataOnly = 100;  // the separator page without its image tags
constexpr std::int32_t kPhotometricRgb = 2, kPlanarChunky = 1;
constexpr std::int32_t kPadMessageBytes = 65536;  // zero bytes of one pad message at most

sdk::SDKMsgDataBaseC* ZeroData(std::int32_t bytes) {
    sdk::SDKMsgDataBaseC* message = nullptr;
    try {
        message = sdk::SDKMsgDataVarC::Create(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::memset(message->GetData(), 0, static_cast<std::size_t>(bytes));
    return message;
}

}  // namespace

void SDKDriverC::HandleBatchSep() {
    pM->m_bBatchSepRequested = true;
    if (IsTwainHost()) {
        WriteDriverLog("Set m_bTwainExecBatchSep to true");
        pM->m_bTwainExecBatchSep = true;
    } else {
        pM->m_bIsisBatchSep = true;
    }
}

std::int32_t SDKDriverC::HandleBatchSepAtPage(std::int32_t value) {
    if (value == 0) {
        value = CheckBatchSeparation(0);
        if (value == 0) return 0;
    }
    pM->m_bScanAheadOn = Long(m_pTags->m_ScanAhead) == 1;
    WriteDriverLogF("HandleBatchSep No. %d", Long(m_pTags->m_DetectJobSep));
    HandleBatchSep();
    WriteDriverLog("HandleBatchSep() Issue");
    return value;
}

bool SDKDriverC::TwainExecBatchSep(bool first) {
    WriteDriverLog("TwainExecBatchSep");
    bool pad = false;
    switch (pM->m_lDetectJobSep) {
    case 1:
    case 3:
        if (first) return false;
        break;
    case 2:
    case 4:
    case 5:
    case 6:
        pad = true;
        break;
    default:
        return false;
    }
    m_pTags->m_JobSepDetected.SetLong(0, 1);
    PutBuffer(m_ExtraQueue, new sdk::SDKMsgTagLongC(scan::TagIdOf(tags::TagId::JobSepDetected), 1));
    if (!pad) return true;
    // One line of an inch of the scan, in zeros: the page ends there.
    const std::int32_t width = Rat(m_pTags->m_XResolution).ToLong();
    std::int32_t left = GetByteSyncFor(width, 0, 0, 0);
    if (DriverLogOn()) WriteDriverLogF("HandleBatchSep puts %d bytes of SDKMsgDataC", left);
    while (left > 0) {
        const std::int32_t bytes = std::min(left, kPadMessageBytes);
        sdk::SDKMsgDataBaseC* message = ZeroData(bytes);
        if (!message) {
            TraceThrow("HandleBatchSep", __LINE__, sdk::PIX_ERR_NOMEM);
            throw sdk::PIX_ERR_NOMEM;
        }
        PutBuffer(m_DriverQueue, message);
        left -= bytes;
    }
    TraceThrow("HandleBatchSep", __LINE__, sdk::PIX_ERR_ENDZONE);
    throw sdk::PIX_ERR_ENDZONE;
}

void SDKDriverC::BatchSeparationByCaseColorMode(std::int32_t mode) {
    WriteDriverLog("BatchSeparationByCaseColorMode Start");
    sdk::SDKRatC maxWidth;
    GetMaxPageWidth(&maxWidth);
    const sdk::SDKRatC xResolution = Rat(m_pTags->m_XResolution);
    const std::int32_t width = (maxWidth * xResolution).ToLong();
    const std::int32_t samples = Long(m_pTags->m_SamplesPerPixel);
    const std::int32_t bits = Long(m_pTags->m_BitsPerSample);
    const std::int32_t compression = Long(m_pTags->m_Compression);
    if (mode != kSeparatorDataOnly) {
        PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(kTagForwardTags, 0));
        using tags::TagId;
        const auto put = [this](TagId tag, std::int32_t value) {
            PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(scan::TagIdOf(tag), value));
        };
        const auto putRat = [this](TagId tag, const sdk::SDKRatC& value) {
            PutBuffer(m_DriverQueue, new sdk::SDKMsgTagRatC(scan::TagIdOf(tag), value.Numerator(),
                                                            value.Denominator()));
        };
        put(TagId::ImageWidth, width);
        put(TagId::ImageLength, 1);
        put(TagId::XPosition, Long(m_pTags->m_XPosition));
        put(TagId::YPosition, Long(m_pTags->m_YPosition));
        putRat(TagId::XResolution, xResolution);
        putRat(TagId::YResolution, Rat(m_pTags->m_YResolution));
        put(TagId::BitsPerSample, bits);
        put(TagId::SamplesPerPixel, samples);
        if (IsImageType(2)) {
            put(TagId::PhotoMetric, kPhotometricRgb);
            put(TagId::PlanarConfiguration, kPlanarChunky);
        }
        put(TagId::Compression, compression);
    }
    const std::int32_t lineBytes =
        IsImageType(0) ? ((width + 7) / 8 + 3) / 4 * 4 : (width + 3) / 4 * 4 * samples;
    sdk::SDKMsgDataBaseC* data = compression == scan::kJpegCompressionTag
                                     ? CreateBlankJpegData(width, 1, bits, samples)
                                     : ZeroData(lineBytes);
    if (!data) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    PutBuffer(m_DriverQueue, data);
    WriteDriverLog("BatchSeparationByCaseColorMode End");
}

bool SDKDriverC::SetBatchSeparationRecord(std::int32_t patchCode) {
    BatchSeparationRecord& record = pM->m_BatchSeparation;
    record.bSet = true;
    record.lCode = patchCode;
    if (patchCode == 9 || patchCode == 10 || patchCode == 24) {
        record.bPatchCode = true;
        record.lKind = 2;
    } else if (patchCode == 11 || patchCode == 25 || patchCode == 26) {
        record.bPatchCode = true;
        record.lKind = Long(m_pTags->m_DetectJobSep);
    }
    return record.bPatchCode;
}

}  // namespace model
