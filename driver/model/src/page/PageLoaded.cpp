// The page-loaded event: whether a page can be scanned. It locks and checks the device, takes the
// batch's settings into the data block, shows the scan panel and runs the page scan common to
// every page; on any failure the driver and the panel go back to idle. The geometry self-test
// runs first while its setting asks for it.

#include <windows.h>

#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/PageTags.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using page::LongOf;
using page::SetEvery;

constexpr int kScanLocked = -4404;
constexpr std::uint32_t kBusyPageLoaded = 0x1;

/// Where the self-test's check failed: its text in the driver log, and the test goes on.
void CheckAreaAssert(bool holds, const char* expression, int line) {
    if (!holds)
        WriteDriverLogF("Assertion failed: %s, file %s, line %d", expression, __FILE_NAME__, line);
}
#define CHECK_AREA(expression, text) CheckAreaAssert((expression), text, __LINE__)

}  // namespace

/// Puts DocumentPlace back, and leaves the page-loaded marks, on every way out of the event.
class SDKDriverC::PageLoadedScope {
public:
    explicit PageLoadedScope(SDKDriverC& driver)
        : d(driver), m_lDocumentPlace(LongOf(driver, "DocumentPlace")) {
        d.pM->EventBusyBits |= kBusyPageLoaded;
    }
    ~PageLoadedScope() {
        if (!d.pM->m_bInScanPages) {
            // Also run while the event's own error leaves it: a refusal now must not end the host.
            try {
                SetEvery(d, "DocumentPlace", m_lDocumentPlace);
            } catch (int code) {
                WriteDriverLogF("ScanPageLoaded: DocumentPlace not put back: %d", code);
            }
        }
        d.pM->m_bInPageLoaded = false;
        d.pM->EventBusyBits &= ~kBusyPageLoaded;
    }
    PageLoadedScope(const PageLoadedScope&) = delete;
    PageLoadedScope& operator=(const PageLoadedScope&) = delete;

private:
    SDKDriverC& d;
    std::int32_t m_lDocumentPlace;
};

bool SDKDriverC::ScanPageLoaded(std::uint32_t flags) {
    WriteDriverLogF("ScanPageLoaded START %d", static_cast<int>(flags));
    m_bCancel = false;
    bool result = false;
    PageLoadedScope scope(*this);
    try {
        CheckArea();
        pM->m_bInPageLoaded = true;
        pM->m_lCompression = LongOf(*this, "Compression");
        pM->m_bSameFrontBackSetting = IsSameFrontBackSetting();
        CheckDuplexSameSetting();
        EraseOnChangedParameters();
        VlmDeviceLock();
        // Its answer is not looked at: a scanner that is not ready fails in the page scan, whose
        // failure takes the driver and the panel back to idle.
        TestUnitReadyDelayed(-1, -1);
        const bool scanning = pM->m_ScannerState.flags[0] != 0;
        if (!scanning && IsScanLocked(0)) MODEL_THROW(kScanLocked);
        pM->m_bFilterThreadError = false;
        if (!scanning) SwapPanelCounter(0);
        if (!pM->m_bInScanPages && pM->m_bStopKeyPending && LongOf(*this, "ScanAhead") == 0) {
            pM->m_bStopKeyPending = false;
            MODEL_THROW(sdk::PIX_ERR_NOPAGE);
        }
        result = _ScanPageLoaded(flags);
    } catch (...) {
        VlmDeviceUnlock();
        WriteDriverLog("ScanPageLoaded throw");
        throw;
    }
    if (pM->m_ScannerState.flags[0] == 0) VlmDeviceUnlock();
    WriteDriverLog("ScanPageLoaded END");
    return result;
}

bool SDKDriverC::_ScanPageLoaded(std::uint32_t flags) {
    WriteDriverLogF("_ScanPageLoaded START %d", static_cast<int>(flags));
    TraceImageArea("_ScanPageLoaded START");
    if (pM->m_ScannerState.flags[0] == 0) pM->m_ReSamplingSwitch.Clear();
    pM->m_bTransferInfoSet = false;
    pM->m_bForwardTagsMark = false;
    pM->m_lPagesFinished = 0;
    pM->m_dwScanFlags = flags;
    if (LongOf(*this, "ManualFeedEx") != 2 && LongOf(*this, "DocumentPlace") == 1)
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    if (pM->m_lPreScanMode == 0) pM->m_lPreScanMode = LongOf(*this, "TagPreScan");
    pM->m_lDetectJobSep = LongOf(*this, "DetectJobSep");
    CheckNoPageAfterStop(2);
    CreateScanPanel(0);
    const PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    const PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (!(front && front->bPageReady) && !(back && back->bPageReady))
        pM->m_lScanAheadMaxPages = LongOf(*this, "ScanAheadMaxPages");
    MakeBatchScanSize();
    if (LongOf(*this, "ManualFeedEx") != 0 && LongOf(*this, "PanelMode") != 0 &&
        (GetPanelOptionFlags() & 0x20) == 0)
        ShowScanPanel(8, 0);
    try {
        PageScanCommon(2);
        if (IsNoDevice() && qx::KeyState(VK_SHIFT) < 0) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    } catch (int code) {
        ReturnToIdleAfterPageLoad(code);
        MODEL_THROW(code);
    } catch (...) {
        // Whatever else ends the page scan (memory, say) leaves the driver idle all the same.
        ReturnToIdleAfterPageLoad(sdk::PIX_ERR_NOMEM);
        throw;
    }
    TraceImageArea("_ScanPageLoaded END");
    WriteDriverLog("_ScanPageLoaded END");
    return true;
}

void SDKDriverC::ReturnToIdleAfterPageLoad(std::int32_t code) {
    WriteDriverLogF("ScanPageLoaded throw %d", code);
    NotifyPanelIdle(0);
    SetPanelState(1, false);
    SendSettingsToPanel(0, 4);
    try {
        InitializeScanner();
    } catch (int) {
    }
    ResetReSamplingState();
    pM->m_TextDirection.Clear();
    pM->m_ReSamplingSwitch.Clear();
    if (code == sdk::PIX_ERR_CANCEL) m_bCancel = false;
    FreeBatchScanSize();
}

void SDKDriverC::CheckArea() {
    if (PixProfileC::GetPixProfileInt("Options", "CheckArea", 0) == 0) return;
    const bool recognize = LongOf(*this, "RecognizeDirection") != 0;
    TagSaveValue(0);
    auto walk = [&] {
        SetEvery(*this, "Margin", 1);
        sdk::SDKTagBaseC* pageSize = FindTagByName("PageSize");
        sdk::SDKTagBaseC* resolution = FindTagByName("XResolution");
        sdk::SDKTagBaseC* orientation = FindTagByName("VlmScanOrientation");
        sdk::SDKTagBaseC* margin = FindTagByName("Marginmm");
        if (pageSize && resolution && orientation && margin) {
            const sdk::SDKChoicePtrC sizes = pageSize->GetChoice();
            const sdk::SDKChoicePtrC resolutions = resolution->GetChoice();
            const sdk::SDKChoicePtrC orientations = orientation->GetChoice();
            const sdk::SDKChoicePtrC margins = margin->GetChoice();
            for (std::int32_t s = 0; sizes && s < sizes->GetCount(); ++s) {
                const std::string name = sizes->GetAscii(s);
                pageSize->SetAscii(name.c_str());
                for (std::int32_t r = 0; resolutions && r < resolutions->GetCount(); ++r) {
                    const sdk::SDKRatC dpi = resolutions->GetRational(r);
                    page::SetEveryRational(*this, "XResolution", dpi);
                    page::SetEveryRational(*this, "YResolution", dpi);
                    for (std::int32_t o = 0; orientations && o < orientations->GetCount(); ++o) {
                        const std::int32_t turn = orientations->GetLong(o);
                        SetEvery(*this, "VlmScanOrientation", turn);
                        for (std::int32_t m = 0; margins && m < margins->GetCount(); ++m) {
                            const std::int32_t mm = margins->GetLong(m);
                            SetEvery(*this, "Marginmm", mm);
                            CheckAreaCase(name.c_str(), dpi.ToLong(), turn, mm, recognize);
                        }
                    }
                }
            }
        }
    };
    // The walk sets tags that a host may read next: they come back on every way out.
    try {
        walk();
    } catch (...) {
        TagRestoreValue(0);
        throw;
    }
    TagRestoreValue(0);
}

PagePixelRecord SDKDriverC::ScanAreaLimitPixels(std::int32_t resolution, bool flag) {
    PagePixelRecord pixels;
    GetScanAreaLimit(&pixels, resolution, flag);
    return pixels;
}

void SDKDriverC::CheckAreaCase(const char* name, std::int32_t dpi, std::int32_t turn,
                               std::int32_t mm, bool recognize) {
    WriteDriverLogF("%s  %d dpi  %d  %d", name, dpi, turn, mm);
    PagePixelRecord limit = ScanAreaLimitPixels(0, recognize);
    ImageTerritory t;
    GetPageTerritory(&t, &limit, pM->m_bVlm_Front, recognize, 0);
    CHECK_AREA(t.ImageWidthPLUS == t.TrueImageWidthPLUS,
               "ImageTerritory.ImageWidthPLUS == ImageTerritory.TrueImageWidthPLUS");
    CHECK_AREA(t.ImageLengthPLUS == t.TrueImageLengthPLUS,
               "ImageTerritory.ImageLengthPLUS == ImageTerritory.TrueImageLengthPLUS");
    if (mm != 0) return;
    const std::int32_t width =
        (model::page::RatOf(*this, "ImageWidthInch") * model::page::RatOf(*this, "XResolution"))
            .ToLong();
    const std::int32_t length =
        (model::page::RatOf(*this, "ImageLengthInch") * model::page::RatOf(*this, "YResolution"))
            .ToLong();
    WriteDriverLogF("width %d  length %d", width, length);
    if (turn == 1 || turn == 3) {
        CHECK_AREA(width == t.ImageWidthPLUS, "width == ImageTerritory.ImageWidthPLUS");
        CHECK_AREA(length == t.ImageLengthPLUS, "length == ImageTerritory.ImageLengthPLUS");
    } else {
        CHECK_AREA(length == t.ImageWidthPLUS, "length == ImageTerritory.ImageWidthPLUS");
        CHECK_AREA(width == t.ImageLengthPLUS, "width == ImageTerritory.ImageLengthPLUS");
    }
}

}  // namespace model
