// The scan conditions of a batch and the device's preparation for a page: windows and scan mode,
// the paper feed, the start of the page's scan, and the erasing of pages kept when the image
// parameters changed since the last batch.

#include <bit>
#include <cstdint>

#include "common/Interaction.h"
#include "ScanSupport.h"

namespace model {
namespace {

using scan::Long;
using scan::On;
using scan::Rat;

// The words of an image-parameter record.
enum ImageParameterWord {
    kSamples,
    kBits,
    kMode,
    kResolution,
    kWidthNumerator,
    kWidthDenominator,
    kLengthNumerator,
    kLengthDenominator,
    kScanSide,
    kScanAhead,
    kSpreadSize,
    kRotation,
    kFrontWindows,
    kBackWindows,
    kPreScan,
    kDeleteHole,
    kDirection,
    kCompression,
};

constexpr std::int32_t kScanSideUndecided = 32;  // a last ScanSide of 32 changes nothing

/// a/b against c/d by cross products.
bool SameRatio(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return std::int64_t{a} * d == std::int64_t{c} * b;
}

bool Changed(const ImageParameter& now, const ImageParameter& last) {
    const auto& n = now.values;
    const auto& l = last.values;
    if (!SameRatio(n[kLengthNumerator], n[kLengthDenominator], l[kLengthNumerator],
                   l[kLengthDenominator]) ||
        !SameRatio(n[kWidthNumerator], n[kWidthDenominator], l[kWidthNumerator],
                   l[kWidthDenominator]))
        return true;
    for (int word : {kMode, kResolution, kScanAhead, kSpreadSize, kRotation})
        if (n[word] != l[word]) return true;
    if (l[kPreScan] == 0 && n[kPreScan] != 0) return true;
    for (int word : {kDeleteHole, kFrontWindows, kBackWindows, kDirection, kCompression})
        if (n[word] != l[word]) return true;
    if (l[kScanSide] == kScanSideUndecided) return false;
    return n[kScanSide] != l[kScanSide];
}

}  // namespace

bool SDKDriverC::ScannerState(std::uint32_t mask) const {
    return mask != 0 && pM->m_ScannerState.flags[ScannerStateFlags::IndexOf(mask)] != 0;
}

std::int32_t SDKDriverC::GetScanTypeClass() {
    const std::int32_t type = Long(m_pTags->m_ScanType);
    if (type == scan::kScanTypeFlatbed) return scan::kFlatbedClass;
    if (type >= scan::kScanTypeFeeder && type <= scan::kScanTypeBackOnly) return scan::kFeederClass;
    return 0;
}

void SDKDriverC::ScanConditionSetup() {
    WriteDriverLog("ScanConditionSetup start");
    m_pTags->m_FrontBack.GetLong(0);
    if (!ScannerState(scan::state::bScan)) {
        ScanReadPanel();
        if (!On(m_pTags->m_TagSpreadSize)) pM->m_bDuplexPage = scan::ReadsBothSides(*m_pTags);
        CheckUnitReady();
        ModeSelect();
    }
    ScanWindowParams window;
    if (pM->m_bDuplexPage) {
        window.side = 0;
        SetWindow(window);
        window.side = 1;
        SetWindow(window);
    } else {
        window.side = pM->m_bVlm_Front ? 0 : 1;
        SetWindow(window);
    }
    DefineScanMode(Long(m_pTags->m_ScanAhead), 0, 0, 0, 0, 0);
    pM->m_bScanAheadOn = On(m_pTags->m_ScanAhead);
    AllReset(scan::state::bParameterSet, 0);
    WriteDriverLog("ScanConditionSetup finish");
}

void SDKDriverC::LoadPaper(std::int32_t, std::int32_t, std::int32_t) {
    bool manualFeed = false;
    GetFeedState(manualFeed);
    if (pM->m_pcAutoColor) {
        const std::int32_t window = Long(m_pTags->m_Window);
        const std::int32_t last =
            pM->m_bVlm_Front ? Long(m_pTags->m_WindowCountFront) : Long(m_pTags->m_WindowCountBack);
        if ((window < 0 ? -window : window) == last)
            return;  // already in place for its last window
    }
    const bool scanning = ScannerState(scan::state::bScan);
    if (!scanning && Long(m_pTags->m_ManualFeedEx) == scan::kAutomaticFeeding &&
        !GetReadPaperCheck())
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    if (GetScanTypeClass() == scan::kFlatbedClass) return;  // no paper to feed
    if (manualFeed && !scanning) {
        InitializeWindow();
        ObjectPosition(scan::kPositionSheet);
    } else {
        ObjectPosition(scan::kFeedSheet);
    }
    pM->m_bPaperFed = true;
    // Without a device the Ctrl key stands for a sheet in the manual feeder.
    if (IsNoDevice() && Long(m_pTags->m_ManualFeedEx) != 0 && qx::KeyState(VK_CONTROL) >= 0)
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
}

std::int32_t SDKDriverC::PageProcessingSet(bool duplex, bool front) {
    if (Long(m_pTags->m_Gamma) == 1) {
        SendGammaForScan();
    } else if ((On(m_pTags->m_FilterTextEnhanced) &&
                Long(m_pTags->m_FilterTextEnhancedMode) == 3) ||
               On(m_pTags->m_E_DocumentTag)) {
        SendDefaultGamma();
    }
    Inquiry();
    StartScan(duplex, front);
    if (duplex) {
        WriteDriverLog("Duplex Page Processing Set");
        pM->m_PageSidesPending.SetBoth();
    } else if (front) {
        WriteDriverLog("Front Page Processing Set");
        pM->m_PageSidesPending = {true, false};
    } else {
        WriteDriverLog("Back Page Processing Set");
        pM->m_PageSidesPending = {false, true};
    }
    AllReset(scan::state::bScan, 0);
    return 0;
}

void SDKDriverC::EraseSide(bool front) {
    PageImageBufferC* buffer = front ? pM->m_pPageFrontImageBuffer : pM->m_pPageBackImageBuffer;
    WriteDriverLog(front ? "DataErase  -->>  Front Data Erase"
                         : "DataErase  -->>  Back Data Erase");
    if (!buffer) return;
    buffer->vlm::CLargeBuffer::Clear();
    if (buffer->pPage)
        scan::TraceDelete(
            "DataErase",
            front ? "pM->m_pPageFrontImageBuffer->pPage" : "pM->m_pPageBackImageBuffer->pPage",
            buffer->pPage);
    delete buffer->pPage;
    buffer->pPage = nullptr;
    ClearPageBuffers(front, !front);
}

std::int32_t SDKDriverC::DataErase(std::int32_t compare, bool front, bool back) {
    const std::int32_t result = compare ? CompareImageParameters() : 1;
    if (front && result) EraseSide(true);
    if (back && result) EraseSide(false);
    if (compare && result) ObjectPosition(scan::kDischargeSheet);
    return result;
}

std::int32_t SDKDriverC::CompareImageParameters() {
    // Assigning the geometry its own values holds it against its choices.
    for (sdk::SDKTagBaseC* tag : {static_cast<sdk::SDKTagBaseC*>(&m_pTags->m_XPositionInch),
                                  static_cast<sdk::SDKTagBaseC*>(&m_pTags->m_YPositionInch),
                                  static_cast<sdk::SDKTagBaseC*>(&m_pTags->m_ImageWidthInch),
                                  static_cast<sdk::SDKTagBaseC*>(&m_pTags->m_ImageLengthInch)})
        tag->SetRational(0, tag->GetRational(0));
    ImageParameter& now = pM->m_NowImageParameter;
    auto& v = now.values;
    v[kSamples] = Long(m_pTags->m_SamplesPerPixel);
    v[kBits] = Long(m_pTags->m_BitsPerSample);
    v[kMode] = Long(m_pTags->m_ModeEx);
    v[kResolution] = Rat(m_pTags->m_XResolution).ToLong();
    const sdk::SDKRatC width = Rat(m_pTags->m_ImageWidthInch);
    const sdk::SDKRatC length = Rat(m_pTags->m_ImageLengthInch);
    v[kWidthNumerator] = width.Numerator();
    v[kWidthDenominator] = width.Denominator();
    v[kLengthNumerator] = length.Numerator();
    v[kLengthDenominator] = length.Denominator();
    v[kScanSide] = Long(m_pTags->m_ScanSide);
    v[kScanAhead] = Long(m_pTags->m_ScanAhead);
    v[kSpreadSize] = Long(m_pTags->m_TagSpreadSize);
    v[kRotation] = Long(m_pTags->m_TagRotationPage);
    v[kFrontWindows] = Long(m_pTags->m_WindowCountFront);
    v[kBackWindows] = Long(m_pTags->m_WindowCountBack);
    v[kPreScan] = Long(m_pTags->m_TagPreScan);
    v[kDeleteHole] = Long(m_pTags->m_TagDeleteHole);
    v[kDirection] = Long(m_pTags->m_RecognizeDirection);
    v[kCompression] = pM->m_lCompression;
    WriteDriverLogF("DataErase pM->m_NowImageParameter.nScanSide = %d", v[kScanSide]);
    WriteDriverLogF("DataErase pM->m_LastImageParameter.nScanSide = %d",
                    pM->m_LastImageParameter.values[kScanSide]);
    const bool changed = Changed(now, pM->m_LastImageParameter);
    pM->m_LastImageParameter = now;
    return changed ? 1 : 0;
}

void SDKDriverC::InitializeVariable() {
    pM->m_bDuplexPage = false;
    pM->m_bVlm_Front = true;
    pM->m_bBlankPage = pM->m_bEraseAtBatchEnd = pM->m_bStopRequest = false;
    pM->m_lPreScanMode = 0;
    pM->m_bPageLoadedMark = pM->m_bForwardTagsMark = false;
    pM->m_abBlankSkipDone[0] = pM->m_abBlankSkipDone[1] = false;
    pM->m_bTransferInfoSet = false;
    for (bool front : {true, false}) {
        PageImageBufferC* buffer = front ? pM->m_pPageFrontImageBuffer : pM->m_pPageBackImageBuffer;
        if (!buffer) continue;
        buffer->vlm::CLargeBuffer::Clear();
        if (buffer->pPage)
            scan::TraceDelete(
                "InitializeVariable",
                front ? "pM->m_pPageFrontImageBuffer->pPage" : "pM->m_pPageBackImageBuffer->pPage",
                buffer->pPage);
        delete buffer->pPage;
        buffer->pPage = nullptr;
    }
    ClearPageBuffers(true, true);
    AllReset(0, scan::state::kAll);
}

bool SDKDriverC::CheckDuplexSameSetting() {
    bool same = true;
    if (Long(m_pTags->m_WindowCountFront) > 1 || Long(m_pTags->m_WindowCountBack) > 1) {
        same = false;
    } else if (Long(m_pTags->m_ScanType) == scan::kScanTypeDuplex) {
        WindowSelector window(*this);
        struct Setting {
            std::int32_t mode, compression;
            sdk::SDKRatC x, y;
        } sides[2];
        for (int i = 0; i < 2; ++i) {
            window.Select(i == 0 ? 1 : -1);
            sides[i] = {Long(m_pTags->m_ModeEx), Long(m_pTags->m_Compression),
                        Rat(m_pTags->m_XResolution), Rat(m_pTags->m_YResolution)};
        }
        same = sides[0].mode == sides[1].mode && sides[0].compression == sides[1].compression &&
               sides[0].x == sides[1].x && sides[0].y == sides[1].y;
    }
    pM->m_bDuplexSameSetting = same;
    return same;
}

std::int32_t SDKDriverC::GetScanLockState(bool recompute) {
    if (recompute) pM->m_lScanLockState = 2 | (pM->m_bScanLocked ? 0 : 1);
    return pM->m_lScanLockState;
}

void SDKDriverC::ClearPageBuffers(bool front, bool back) {
    if (front && pM->m_pPageFrontImageBuffer) pM->m_pPageFrontImageBuffer->Clear();
    if (back && pM->m_pPageBackImageBuffer) pM->m_pPageBackImageBuffer->Clear();
}

}  // namespace model
