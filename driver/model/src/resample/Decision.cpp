// Whether a page is read again from the scanner's memory, which windows need nothing of it but the
// page size, and the first scan of a re-sampled page.

#include <cstring>
#include <iterator>
#include <memory>

#include "../scan/ScanSupport.h"

namespace model {

using scan::Long;
using scan::On;

namespace {

/// The page's own filter block with a list of the sets its filters need.
struct PageFilterList {
    vlm::filter::CFltParam block;
    std::unique_ptr<vlm::filter::CFilterParams> list;
};

}  // namespace

bool SDKDriverC::DecideReSampling(vlm::filter::CFilterParams* list) {
    UsedVirtualScanner();
    ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    bool imageCount = false;
    if (list) {
        if (resampling.decided) return resampling.decided && resampling.on;
        std::int32_t sets = list->GetCount();
        if (list->HasKey(scan::kAutoSizeKey)) --sets;
        if (IsBlankSkipOn(false) && list->HasKey(vlm::filter::kDeleteHoleKey)) --sets;
        sets += Long(m_pTags->m_WindowCountFront);
        if (pM->m_bDuplexPage) sets += Long(m_pTags->m_WindowCountBack);
        const std::int32_t sides = pM->m_bDuplexPage ? 2 : 1;
        imageCount = sides < sets;
    }
    if (On(m_pTags->m_DetectPageType) && !pM->m_pcAutoColor) CreateAutoColor();

    const auto switchOn = [&resampling] { resampling.decided = true, resampling.on = true; };
    const bool blankSkip = scan::SkipsBlankPages(*m_pTags);
    if (imageCount || On(m_pTags->m_RecognizeDirection)) {
        WriteDriverLog("ReSampling On");
        if (imageCount) WriteDriverLog("FilterImageCount On");
        switchOn();
    } else if (On(m_pTags->m_FilterEnhancedColor) || On(m_pTags->m_TagPreScan)) {
        if (On(m_pTags->m_FilterEnhancedColor)) WriteDriverLog("FilterEnhancedColor On");
        if (On(m_pTags->m_TagPreScan)) WriteDriverLog("TagPreScan On");
        switchOn();
    } else if ((pM->m_lCompression == 6 || Long(m_pTags->m_TransferMode) == 1) && blankSkip) {
        WriteDriverLog("ReSampling On");
        switchOn();
    } else if (On(m_pTags->m_TagAutoSize) || blankSkip) {
        if (Long(m_pTags->m_TagAutoSizeOption) == 1) {
            if (!pM->m_SideScanArea[0].bSizeNotice && !pM->m_SideScanArea[1].bSizeNotice) {
                WriteDriverLog("ReSampling On");
                switchOn();
            }
        } else if (resampling.on || !CanSkipReSampling() ||
                   (!pM->m_bPageScanAhead && ScannerState(scan::state::bPreScanDoneYes))) {
            WriteDriverLog("ReSampling On");
            switchOn();
        }
        if (blankSkip) {
            WriteDriverLog("BlankSkip On");
            switchOn();
        }
    }
    if (!resampling.decided && Long(m_pTags->m_ScanType) == scan::kScanTypeDuplex &&
        SidesDifferInSettings()) {
        WriteDriverLog("ReSampling On");
        switchOn();
    }
    if (!resampling.decided) {
        resampling.decided = true, resampling.on = false;
        WriteDriverLog("ReSampling Off");
    }
    SetReSamplingAutoSizeOnly();
    return resampling.decided && resampling.on;
}

bool SDKDriverC::SidesDifferInSettings() {
    WindowSelector window(*this);
    std::int32_t values[2][2];
    sdk::SDKRatC resolutions[2][2];
    for (int i = 0; i < 2; ++i) {
        window.Select(i == 0 ? 1 : -1);
        values[i][0] = Long(m_pTags->m_ModeEx);
        values[i][1] = Long(m_pTags->m_Compression);
        resolutions[i][0] = scan::Rat(m_pTags->m_XResolution);
        resolutions[i][1] = scan::Rat(m_pTags->m_YResolution);
    }
    return values[0][0] != values[1][0] || values[0][1] != values[1][1] ||
           resolutions[0][0] != resolutions[1][0] || resolutions[0][1] != resolutions[1][1];
}

void SDKDriverC::SetReSamplingAutoSizeOnly() {
    const std::int32_t front = Long(m_pTags->m_WindowCountFront);
    const bool blankSkip = On(m_pTags->m_TagBlankSkip);
    const std::int32_t back = blankSkip ? front
                              : Long(m_pTags->m_ScanType) == scan::kScanTypeDuplex
                                  ? Long(m_pTags->m_WindowCountBack)
                                  : 0;
    std::uint8_t(&marks)[50] = pM->m_bMulti_ReSamplingAutoSizeOnly;
    std::memset(marks, 0xCD, sizeof marks);
    // Without a window to visit the selection, and the SubWindow that every selection clears,
    // stays untouched.
    if (front + back <= 0) return;
    WindowSelector window(*this);
    const bool savedFront = pM->m_bVlm_Front;
    struct RestoreSide {
        bool& flag;
        bool value;
        ~RestoreSide() { flag = value; }
    } restore{pM->m_bVlm_Front, savedFront};
    const bool reverse = On(m_pTags->m_ReverseScanType);
    for (std::int32_t i = 1; i <= front + back && i <= static_cast<std::int32_t>(std::size(marks));
         ++i) {
        const bool frontWindow = i <= front;
        window.Select(frontWindow ? i : blankSkip ? i - front : front - i);
        pM->m_bVlm_Front = frontWindow != reverse;
        std::uint8_t value = 0;
        if (On(m_pTags->m_TagAutoSize)) {
            PageFilterList page;
            page.list = std::make_unique<vlm::filter::CFilterParams>();
            MakeForwardTags(*page.block.operator->(), false, 0, true, 0, 0);
            vlm::filter::PrepareDeleteHole(page.block, page.list.get(), this);
            if (page.list->GetCount() == 0 && !On(m_pTags->m_RecognizeDirection) &&
                !scan::SkipsBlankPages(*m_pTags))
                value = 1;
        }
        marks[i - 1] = value;
    }
}

void SDKDriverC::ReSamplingPageSetup() {
    m_pTags->m_FrontBack.GetLong(0);  // reading it selects the side
    HEAVYIMAGEINFO heaviest{};
    GetHeavistImageMulti(heaviest);
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    PageFilterList page;
    MakeForwardTags(*page.block.operator->(), false, 0, true, 0, 0);
    if (DriverLogOn())
        WriteDriverLogF("new CFilterParams is 0x%08x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&page.block)));
    page.list = std::make_unique<vlm::filter::CFilterParams>();
    vlm::filter::PrepareDeleteHole(page.block, page.list.get(), this);
    if (DecideReSampling(page.list.get()) && !ScannerState(scan::state::bScan)) {
        ImageRequirement requirement{};
        GetHeavistImageScan(heaviest, page.list.get(), requirement);
        ReScanConditionSetup(&requirement, 0, nullptr, -1, false);
    }
}

}  // namespace model
