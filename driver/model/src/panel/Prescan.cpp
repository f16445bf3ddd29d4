// The prescan through the scan panel: the panel library shows one page filtered with the present
// settings, lets the user change brightness and contrast while watching, and ends with the
// user's choice. It drives the work in phases on a thread of its own while the scan thread waits
// here; the phases share the prescan lock with the panel's setting traffic.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "FilterProcess/FilterParams.h"
#include "FilterProcess/PageImages.h"
#include "../scan/ScanSupport.h"
#include "ModelPanel.h"
#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
using page::LongOf;
namespace {

constexpr std::int32_t kRestoreSettings = -4704;
constexpr std::int32_t kBadPhase = -4403;
constexpr std::int32_t kBadPreview = -4463;
constexpr std::uint32_t kStop = 0x20000;
constexpr std::uint32_t kViewRefresh = 0x2;
constexpr std::uint32_t kInterleaved = vlm::filter::kStateInterleaved;
constexpr std::uint32_t kSoftwareGammaOff = vlm::filter::kStateDeviceGamma;
constexpr std::int32_t kDeviceJpeg = 0x80;  // the compression type of the device's window
constexpr std::int32_t kBorderMargin = 3;
constexpr std::int32_t kNeutralBrightness = 128;
constexpr std::int32_t kNeutralContrast = 4;
constexpr std::uint32_t kPreviewRecordSize = 52;

const char* PhaseName(int phase) {
    switch (phase) {
    case vlmpanel::kPrescanReadImage:
        return "VLM_PRESCAN_READIMAGE";
    case vlmpanel::kPrescanFilterImage:
        return "VLM_PRESCAN_FILTERIMAGE";
    case vlmpanel::kPrescanTimer:
        return "VLM_PRESCAN_TIMER";
    case vlmpanel::kPrescanViewFinish:
        return "VLM_PRESCAN_VIEWFINISH";
    default:
        return "VLM_PRESCAN_UNKNOWN";
    }
}

/// The filter block of the last preview: an unchanged brightness and contrast reuse its image.
struct LastPreview {
    bool valid = false;
    std::int32_t brightness = 0, contrast = 0, faint = 0;
};
LastPreview g_lastPreview;

/// While it lives the calling thread counts as the driver's scan thread.
class ScanThreadScope {
public:
    explicit ScanThreadScope(SDKDriverC& driver) : m_driver(driver) {
        m_previous = m_driver.ExchangeScanThreadId(::GetCurrentThreadId());
    }
    ~ScanThreadScope() { m_driver.ExchangeScanThreadId(m_previous); }
    ScanThreadScope(const ScanThreadScope&) = delete;
    ScanThreadScope& operator=(const ScanThreadScope&) = delete;

private:
    SDKDriverC& m_driver;
    std::uint32_t m_previous;
};

/// This model sets brightness and contrast in the device, so the page held for the prescan
/// carries the levels it was read with and the filters leave the levels alone. A preview for
/// other levels has the filters apply the difference, so that it shows what a scan would give.
void ApplyLevelChange(const PageImageBufferC& buffer, vlm::filter::FLTPARAM& block) {
    if (!(block.ScannerState & kSoftwareGammaOff)) return;  // the filters apply the levels anyway
    const bool levels = block.Brightness > 0 && buffer.lReadBrightness > 0;
    if (!levels ||
        (block.Brightness == buffer.lReadBrightness && block.Contrast == buffer.lReadContrast))
        return;
    block.ScannerState &= ~kSoftwareGammaOff;
    block.Brightness =
        std::clamp(kNeutralBrightness + block.Brightness - buffer.lReadBrightness, 1, 255);
    const std::int32_t readContrast =
        buffer.lReadContrast > 0 ? buffer.lReadContrast : kNeutralContrast;
    const std::int32_t wanted = block.Contrast > 0 ? block.Contrast : kNeutralContrast;
    block.Contrast = std::max(1, kNeutralContrast + wanted - readContrast);
}

/// What was detected on the prescanned page goes, so that the next page starts afresh.
void ClearDetection(SDKDriverC& driver) {
    driver.pM->m_ReSamplingSwitch.Clear();
    driver.ResetReSamplingState();
    driver.pM->m_SpreadDetectedArea[0].Clear();
    driver.pM->m_SpreadDetectedArea[1].Clear();
    driver.pM->m_TextDirection.Clear();
    driver.pM->m_ScannerSeparation = kSeparationNone;
    WriteDriverLog("m_ScannerSeparation.SetNone");
}

/// The page's buffers back at their beginning.
void RewindBuffers(SDKDriverC& driver) {
    for (PageImageBufferC* buffer :
         {driver.pM->m_pPageFrontImageBuffer, driver.pM->m_pPageBackImageBuffer})
        if (buffer) buffer->SetPointer(0, nullptr, FILE_BEGIN);
}

void EraseHeldPages(SDKDriverC& driver, bool reset) {
    if (PageImageBufferC* front = driver.pM->m_pPageFrontImageBuffer; front && front->bPageReady) {
        driver.DataErase(0, true, false);
        if (reset) driver.AllReset(0, 256);
    }
    if (PageImageBufferC* back = driver.pM->m_pPageBackImageBuffer; back && back->bPageReady) {
        driver.DataErase(0, false, true);
        if (reset) driver.AllReset(0, 256);
    }
}

/// The raw out parameter of a call that hands a list out before it may still fail: whatever the
/// parameter holds when the scope ends, also through an exception, goes to its owner.
class HandedOutList {
public:
    explicit HandedOutList(std::unique_ptr<vlm::filter::CFilterParams>& owner) : m_owner(owner) {}
    HandedOutList(const HandedOutList&) = delete;
    HandedOutList& operator=(const HandedOutList&) = delete;
    ~HandedOutList() { m_owner.reset(m_list); }
    vlm::filter::CFilterParams*& Parameter() { return m_list; }

private:
    std::unique_ptr<vlm::filter::CFilterParams>& m_owner;
    vlm::filter::CFilterParams* m_list = nullptr;
};

/// The panel library takes 1-bit previews only in their inverted form.
void ShowBlackOnWhite(vlm::CImageInfo& image) {
    if (image.BitsPerPixel() == 1 && !image.IsInverted()) image.InvertBuffer();
}

}  // namespace

void SDKDriverC::PanelPrescan() {
    if (IsNoDevice()) PrepareSimulationImage();
    m_bStop = false;
    std::int32_t result = 0;
    if (vlm::VlmPanelC* panel = pM->m_pVlmPanel) {
        pM->m_bPanelPrescan = true;
        WriteDriverLog("m_pVlmPanel->Prescan start");
        result = panel->Prescan(&SDKDriverC::DriverPrescanProc, true);
        WriteDriverLog("m_pVlmPanel->Prescan finish");
        pM->m_bPanelPrescan = false;
        pM->m_dwPrescanThreadId = 0;
    }
    RewindBuffers(*this);
    if (result == kRestoreSettings) {
        TagRestoreFile(GetSettingsSection().c_str(), pM->m_szPrescanFile);
        return;
    }
    if (result == sdk::PIX_ERR_CANCEL) {
        ObjectPosition(0);
        ClearDetection(*this);
        EraseHeldPages(*this, false);
        pM->m_ScannerState.flags[6] = 0;  // bParameterSet
        MODEL_THROW(scan::kPrescanCancel);
    }
    if (result != 0) {
        ClearDetection(*this);
        MODEL_THROW(result);
    }
    EraseHeldPages(*this, true);
}

int WINAPI SDKDriverC::DriverPrescanProc(void* context, void* image, int phase, void* argument,
                                         void* output) {
    auto* driver = static_cast<SDKDriverC*>(static_cast<sdk::SDKDriverBaseC*>(context));
    if (!driver) return sdk::PIX_ERR_PARAM;
    const auto locked = driver->pM->PrescanLock.Lock();
    WriteDriverLogF("DriverPrescanProc(%s) Start", PhaseName(phase));
    std::int32_t result = 0;
    try {
        switch (phase) {
        case vlmpanel::kPrescanReadImage:
            driver->pM->m_dwPrescanThreadId = ::GetCurrentThreadId();
            break;
        case vlmpanel::kPrescanFilterImage:
            result =
                driver->PrescanFilterPhase(image, static_cast<std::uint32_t*>(argument), output);
            break;
        case vlmpanel::kPrescanTimer:
            result = driver->PrescanTimer(static_cast<std::uint32_t*>(output));
            break;
        case vlmpanel::kPrescanViewFinish:
            if (reinterpret_cast<std::uintptr_t>(argument) & kViewRefresh)
                driver->SetPanelState(4, true);
            break;
        default:
            result = kBadPhase;
            break;
        }
    } catch (int code) {
        result = code;
    } catch (const std::bad_alloc&) {
        result = sdk::PIX_ERR_NOMEM;
    }
    WriteDriverLogF("DriverPrescanProc(%s) End", PhaseName(phase));
    return result;
}

std::int32_t SDKDriverC::PrescanFilterPhase(void* image, std::uint32_t* word, void* output) {
    pM->m_dwPrescanThreadId = ::GetCurrentThreadId();
    PrescanReSamplingSetup();
    // The page size of the side in front is found from the kept page first, unless it is known.
    if (!CurrentSideArea().bSizeNotice) ReScanDispatch(nullptr, 200, true);
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (front && front->bPageReady && !front->bPrescanned) {
        DataErase(0, true, false);
        AllReset(0, 256);
    } else if (back && back->bPageReady && !back->bPrescanned) {
        DataErase(0, false, true);
        AllReset(0, 256);
    }
    ReScanDirectionNotice(0);
    // The hole-removal and spread re-reads register their sets in a list of their own.
    std::unique_ptr<vlm::filter::CFilterParams> list;
    if (LongOf(*this, "TagDeleteHole") != 0 || LongOf(*this, "TagSpreadSize") != 0) {
        ScanThreadScope scanThread(*this);
        HandedOutList made(list);
        DeleteHoleProc(made.Parameter());
    }
    // The page's own pass: a re-scan of a started re-sampled page, else its windows and SCAN.
    ReScanConditionSetup(nullptr, 0, nullptr, -1, false);
    const std::int32_t read = PrescanFilterImage(image, output);
    if (read != 0) return read;  // a failed read marks nothing; the list goes with it
    if (front) front->bPrescanned = true;
    if (word) *word = 0;
    // The spread reads the list but keeps it with us, so it goes here on every way out.
    const std::int32_t result = PrescanPreviewImage(output, list.get());
    if (list)
        WriteDriverLogF("delete CFilterParams 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(list.get())));
    return result;
}

void SDKDriverC::PrescanReSamplingSetup() {
    // Only a re-sampled automatic-feed page that the scanner has not started yet issues its scan
    // here, with the one image that serves every window of the page.
    if (ScannerState(scan::state::bScan) || LongOf(*this, "ScanType") != 2 ||
        LongOf(*this, "ManualFeedEx") != 2 || !pM->m_ReSamplingSwitch.IsOn())
        return;
    auto list = std::make_unique<vlm::filter::CFilterParams>();
    vlm::filter::CFltParam block;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    MakeForwardTags(*block.operator->(), false, 0, true, 0, 0);
    vlm::filter::PrepareDeleteHole(block, list.get(), this);
    HEAVYIMAGEINFO heaviest{};
    GetHeavistImageMulti(heaviest);
    ImageRequirement requirement{};
    GetHeavistImageScan(heaviest, list.get(), requirement);
    ReScanConditionSetup(&requirement, 0, nullptr, -1, false);
    WriteDriverLogF("delete CFilterParams 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(list.get())));
}

std::int32_t SDKDriverC::PrescanFilterImage(void*, void*) {
    for (PageImageBufferC* buffer : {pM->m_pPageFrontImageBuffer, pM->m_pPageBackImageBuffer})
        if (buffer && buffer->bPageReady) return 0;  // the page was read already
    pM->m_lRotation[0] = LongOf(*this, "TagRotationPage");
    pM->m_lPreScanMode = 1;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    vlm::filter::CFltParam block;
    MakeForwardTags(*block.operator->(), false, 0, true, 0, 0);
    try {
        ReadPageImage(5, pM->m_pPageFrontImageBuffer);
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) return code;
    }
    return 0;
}

namespace {

/// The settings as they stand before the user plays with the preview, for a "restore" at the end.
void KeepSettingsForRestore(SDKDriverC& driver) {
    const auto conditions = driver.pM->ScanConditionLock.Lock();
    driver.TagSaveFile(driver.GetSettingsSection().c_str(), driver.pM->m_szPrescanFile);
}

/// The preview goes to the panel and stays with the side's buffer, which owns it from now on.
void HandOutPreview(SDKDriverC& driver, PageImageBufferC& buffer, vlm::CImageInfo& preview,
                    IMGINFO& output) {
    ShowBlackOnWhite(preview);
    preview.CopyInfo(&output);
    buffer.pPage = &preview;
    buffer.bImageFilterDone = true;
    driver.pM->m_bPrescanPreviewReady = true;
}

/// The two sides joined into one spread: its front page is the preview.
std::int32_t PreviewSpread(SDKDriverC& driver, IMGINFO& output, vlm::filter::CFilterParams* list) {
    PageImageBufferC* front = driver.pM->m_pPageFrontImageBuffer;
    for (PageImageBufferC* side : {front, driver.pM->m_pPageBackImageBuffer})
        if (side) side->DeletePage();
    driver.SpreadSizeProc(1, list, true);
    if (!front || !front->pPage) return sdk::PIX_ERR_SOFTWARE;
    HandOutPreview(driver, *front, *front->pPage, output);
    return 0;
}

/// The side whose page was read for the preview, the front first; null when neither was.
PageImageBufferC* ReadSide(SDKDriverC& driver) {
    for (PageImageBufferC* buffer :
         {driver.pM->m_pPageFrontImageBuffer, driver.pM->m_pPageBackImageBuffer})
        if (buffer && buffer->bPageReady) return buffer;
    return nullptr;
}

bool IsLastPreview(const vlm::filter::FLTPARAM& block, bool faintCounts) {
    return g_lastPreview.valid && block.Brightness == g_lastPreview.brightness &&
           block.Contrast == g_lastPreview.contrast &&
           (!faintCounts || block.AEFaintAdjustment == g_lastPreview.faint);
}

/// A page that was filtered for an earlier preview holds its filtered bytes: the block describes
/// those, and only the change of levels is left to apply.
void DescribeRewrittenPage(const PageImageBufferC& buffer, vlm::filter::FLTPARAM& block) {
    block.BitsPerSample = buffer.lRewrittenBps;
    block.TransferWidthSync = buffer.lRewrittenSync;
    block.ScannerState &= ~kInterleaved;
    block.UsedBitsPerSample = 8;
    ApplyLevelChange(buffer, block);
}

/// The first preview of a page filters the raw read once and writes the result back over it, with
/// the levels it was made with, so that later previews start from there. The filtered image;
/// null when the filters gave none.
std::unique_ptr<vlm::CImageInfo> RewriteFilteredPage(SDKDriverC& driver, PageImageBufferC& buffer,
                                                     std::unique_ptr<vlm::CImageInfo> image,
                                                     vlm::filter::FLTPARAM& block) {
    const std::int32_t brightness = block.Brightness, contrast = block.Contrast;
    image->SetLineAlignment(4, 0);
    std::unique_ptr<vlm::CImageInfo> filtered(
        driver.FilterImageInfo(image.release(), &block, nullptr));
    if (!filtered) return nullptr;
    buffer.SetPointer(0, nullptr, FILE_BEGIN);
    const IMGINFO* info = filtered->GetInfo();
    try {
        buffer.Write(info->lpBuffer, info->lBufferSize, true);
    } catch (int code) {
        WriteDriverLogF("%s(%d) : lpScanDataPointer->Write throw %d (LastError = %d)", __FILE__,
                        __LINE__, code, static_cast<int>(::GetLastError()));
        throw;
    }
    buffer.lRewrittenSync = filtered->Sync();
    buffer.lRewrittenBps = filtered->Bps();
    buffer.lReadBrightness = brightness;
    buffer.lReadContrast = contrast;
    return filtered;
}

void RememberPreviewLevels(SDKDriverC& driver, std::int32_t brightness, std::int32_t contrast,
                           std::int32_t faint) {
    g_lastPreview = {true, brightness, contrast, faint};
    driver.pM->m_bPreviewAvailable = true;
    driver.pM->m_lPreviewBrightness = brightness;
    driver.pM->m_lPreviewContrast = contrast;
}

/// With a margin asked for, the preview shows it as a border (the block's margin is in dots).
void ApplyPreviewMargin(SDKDriverC& driver, vlm::filter::FLTPARAM& block) {
    if (LongOf(driver, "Margin") == 0 || block.Margin < 0) return;
    const std::int32_t dpi = driver.FindTagByName("XResolution")->GetRational(0).ToLong();
    block.BorderMode = kBorderMargin;
    if (dpi > 0) block.BoderMaginMM = block.Margin * 1000 / dpi * 255 / 10000;
}

}  // namespace

std::int32_t SDKDriverC::PrescanPreviewImage(void* out, vlm::filter::CFilterParams* list) {
    KeepSettingsForRestore(*this);
    auto* output = static_cast<IMGINFO*>(out);
    if (!output || output->lSize < kPreviewRecordSize) return sdk::PIX_ERR_PARAM;
    if (LongOf(*this, "TagSpreadSize") != 0) return PreviewSpread(*this, *output, list);
    PageImageBufferC* buffer = ReadSide(*this);
    if (!buffer) return sdk::PIX_ERR_PARAM;
    const bool rewritten = buffer->bRewritten;

    vlm::filter::FLTPARAM block{};
    MakeForwardTags(block, true, 0, false, 0, 0);
    if (buffer->pPage && IsLastPreview(block, pM->m_bAEAdjustment)) {
        buffer->pPage->CopyInfo(output);
        return 0;
    }
    buffer->DeletePage();
    pM->m_lPreScanMode = 1;
    block.Comp =
        pM->m_lLastCompressionType == kDeviceJpeg ? vlm::filter::kCompJpeg : vlm::filter::kCompNone;
    const std::int32_t brightness = block.Brightness, contrast = block.Contrast;
    if (rewritten) DescribeRewrittenPage(*buffer, block);
    if (block.TransferWidthSync == 0 || block.TrueSamplesPerPixel == 0) return kBadPreview;
    buffer->SetPointer(0, nullptr, FILE_BEGIN);
    std::unique_ptr<vlm::CImageInfo> image(
        vlm::filter::CreateImageInfoFromPage(*buffer, block, *this));
    if (!image) return sdk::PIX_ERR_NOMEM;
    if (pM->m_bWriteImage) image->WriteBitmapFile((GetTempFolder() + "prescan.bmp").c_str());
    vlm::filter::FilterPassScope pass(*this, &block);
    if (!rewritten) {
        image = RewriteFilteredPage(*this, *buffer, std::move(image), block);
        if (!image) return sdk::PIX_ERR_SOFTWARE;
    }
    block.UsedBitsPerSample = 8;
    block.ScannerState &= ~kInterleaved;
    KeepScanSide();
    RememberPreviewLevels(*this, brightness, contrast, block.AEFaintAdjustment);
    ApplyPreviewMargin(*this, block);
    vlm::CImageInfo* preview = PageFilterProcess(image.release(), &block, 0, list);
    buffer->bRewritten = true;
    if (!preview) return sdk::PIX_ERR_SOFTWARE;
    HandOutPreview(*this, *buffer, *preview, *output);
    return 0;
}

std::int32_t SDKDriverC::PrescanTimer(std::uint32_t* keys) {
    if (pM->m_bEndingDriver || pM->m_bFilterThreadError) {
        if (keys) *keys = kStop;
        return sdk::PIX_ERR_CANCEL;
    }
    return 0;
}

}  // namespace model
