#pragma once
// What a scanner of the family can do, as the tags, dialogs and the scan flow ask it. The common
// driver's start values are the initialisers below; a model's NewDriver writes its own values over
// them once, before any host request, and nothing changes them afterwards.
//
// Image-type arrays are ordered bitonal, gray, colour.

#include <cstdint>

#include "sdk/Values.h"

namespace model {

/// A range setting: whether it is offered, its limits, default, value while not offered, step and
/// default length.
struct TagRangeInfo {
    bool bAvailable = false;
    std::int32_t lMin = 0;
    std::int32_t lMax = 0;
    std::int32_t lDefault = 0;
    std::int32_t lDisabled = 0;
    std::int32_t lStep = 1;
    std::int32_t lLength = 1;
};

/// An automatic-brightness range of one image type.
struct AutoBrightnessRange {
    bool bEnabled = true;
    std::int32_t lMin = 0;
    std::int32_t lMax = 1;
    std::int32_t lDefault = 0;
};

/// A counter tag's record: offered, minimum, maximum, default, value while not offered.
struct CounterRange {
    bool bAvailable = false;
    std::int32_t lMin = 0;
    std::int32_t lMax = 0;
    std::int32_t lDefault = 0;
    std::int32_t lDisabled = 0;
};

/// One row of the blank-page table: a resolution and its weight.
struct BlankPageWeight {
    std::int32_t lResolution = 0;
    double dValue = 0.0;
};

inline constexpr int kDoubleFeedZones = 9;
inline constexpr int kBlankPageWeights = 7;

struct ModelCapabilities {
    // ---- windows ----
    std::int32_t m_nWindowCountFrontMax = 1;
    std::int32_t m_nWindowCountBackMax = 1;
    bool m_bFixedWindowCount = false;

    // ---- brightness and contrast ----
    bool m_abAutoBrightness[3] = {true, true, true};
    std::int32_t m_lBrightnessAutoMax = 0;
    std::int32_t m_lBrightnessMax = 255;
    std::int32_t m_lBrightnessPresetHigh = 150;
    std::int32_t m_lBrightnessDefault = 128;
    std::int32_t m_lBrightnessPresetLow = 115;
    bool m_abAutoContrast[3] = {false, true, true};
    std::int32_t m_lContrastAutoMax = 0;
    std::int32_t m_lContrastMax = 255;
    AutoBrightnessRange m_aAutoBrightness[3] = {};
    bool m_bBrightnessPerSide = false;
    bool m_bContrastPerSide = false;
    bool m_bContrastBitonalPlain = false;
    bool m_bContrastBitonalDither = true;
    bool m_bContrastTextEnhanced = false;
    /// Brightness kinds and contrast kinds offered (index tags, back-side tags, the panel).
    bool m_bBrightnessKinds = false;
    bool m_bContrastKinds = false;
    /// The operation panel's brightness level with its scale, and its automatic switch (this
    /// model's panel shows neither).
    bool m_bPanelBrightnessScale = false;
    std::int32_t m_lPanelBrightnessMin = 0;
    std::int32_t m_lPanelBrightnessMax = 0;
    bool m_bPanelAutoBrightness = false;
    bool m_bAEAdjustment = false;
    std::int32_t m_lAEAdjustmentMin = 0;
    std::int32_t m_lAEAdjustmentMax = 0;
    std::int32_t m_lAEAdjustmentDefault = 0;

    // ---- text enhancement ----
    bool m_bTextEnhanced = false;
    bool m_bFilterAsc = false;
    std::int32_t m_lFilterAscBrightnessMin = 0;
    std::int32_t m_lFilterAscBrightnessMax = 0;
    std::int32_t m_lFilterAscBrightnessDefault = 0;
    std::int32_t m_lFilterAscBrightnessDisabled = 0;
    bool m_bIncreaseThinLine = false;
    bool m_bHiSpeedTextEnhance = false;
    bool m_bAdvancedTextEnhanceII = false;
    /// Set while the resolution last set is below 400 dpi; then two device flags.
    bool m_bLowResolution = false;
    bool m_bHardTextEnhanceFlag2 = false;
    bool m_bHardTextEnhanceFlag3 = false;
    /// The advanced text enhancement switch: FilterTextEnhancedEx, ModeEx and the dispatch.
    bool m_bAdvancedTextEnhance = false;
    /// The two text-enhancement mode switches (FilterTextEnhancedMode, ModeEx, ACDBinaryMode).
    bool m_abTextEnhanceModes[2] = {false, false};
    /// Two further capability ranges of the brightness form; either one set lets the dispatch
    /// redirect Brightness to TextEnhanceBrightness.
    bool m_abTextEnhanceRanges[2] = {false, false};

    // ---- orientation and feeding ----
    bool m_bScanOrientationChoices = false;
    bool m_bDataOrientationChoices = false;
    std::int32_t m_lFeederAlignment = 0;
    bool m_bDuplexOrientationAvailable = false;
    std::int32_t m_lDuplexOrientationDefault = 1;
    std::int32_t m_lDuplexOrientationDisabled = 1;
    std::int32_t m_lVlmScanOrientationDefault = 1;
    bool m_bReverseScanAvailable = true;
    bool m_bVerifyCountAvailable = false;
    bool m_bDetectDoubleFeedThicknessAvailable = false;
    bool m_bDetectDoubleFeedLengthAvailable = false;
    bool m_bDetectDoubleFeedUltrasonicAvailable = false;
    bool m_bDetectStapleAvailable = false;
    std::int32_t m_alDoubleFeedZoneMin[kDoubleFeedZones] = {};
    std::int32_t m_alDoubleFeedZoneMax[kDoubleFeedZones] = {};
    std::int32_t m_alDoubleFeedZoneStep[kDoubleFeedZones] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::int32_t m_alDoubleFeedZoneDefault[kDoubleFeedZones] = {};
    bool m_bAutoDeskewAvailable = false;
    std::int32_t m_lAutoDeskewDefault = 0;
    std::int32_t m_lAutoDeskewDisabled = 0;
    bool m_bScanMixtureAvailable = false;
    std::int32_t m_lScanMixtureDefault = 1;
    std::int32_t m_lScanMixtureDisabled = 1;
    bool m_bFeederJamlessAvailable = false;
    bool m_bTransferModeAvailable = false;
    bool m_bBackgroundColorAvailable = false;
    std::int32_t m_lBackgroundColorDisabled = 0;
    /// Feed option switches; the first also decides whether the model reads the operation panel.
    bool m_abFeedOption[2] = {false, false};
    bool m_bScanWaitAvailable = true;
    std::int32_t m_lScanWaitMin = 0;
    std::int32_t m_lScanWaitMax = 60;
    std::int32_t m_lScanWaitDefault = 0;
    std::int32_t m_lMaxTime = 10;

    // ---- blank skip ----
    bool m_bBlankSkipAvailable = true;
    sdk::SDKRatC m_ratBlankSkipSliceMin{0, 1000};
    sdk::SDKRatC m_ratBlankSkipSliceMax{200, 1000};
    sdk::SDKRatC m_ratBlankSkipSliceDefault{2, 1000};
    bool m_bBlankSkipModeSelectable = true;
    bool m_bBlankSkipModeOn = false;
    std::int32_t m_lBlankSkipSliderMin = 0;
    std::int32_t m_lBlankSkipSliderMax = 100;
    std::int32_t m_lBlankSkipSliderStep = 1;
    std::int32_t m_lBlankSkipSliderDefault = 10;
    std::int32_t m_lBlankPageLimit = 0;
    std::int32_t m_lWhitePaperLimit = 0;  // the blank test's threshold at level 100
    BlankPageWeight m_BlankPageTable[kBlankPageWeights] = {};

    // ---- page size, margins, borders ----
    bool m_bAutoSizeMethodAvailable = false;
    std::int32_t m_lAutoSizeMethodDefault = 1;
    std::int32_t m_lAutoSizeMethodDisabled = 1;
    bool m_bAutoSizeOptionAvailable = false;
    std::int32_t m_lAutoSizeOptionDefault = 0;
    std::int32_t m_lAutoSizeOptionDisabled = 0;
    bool m_bMarginAvailable = false;
    std::int32_t m_lMarginChoices = 0;
    std::int32_t m_lMarginDefault = 1;
    std::int32_t m_lMarginmmMin = -10;
    std::int32_t m_lMarginmmMax = 10;
    std::int32_t m_lMarginmmDefault = 0;
    std::int32_t m_lMarginmmDisabled = 0;
    std::int32_t m_lBorderMarginMin = 0;
    std::int32_t m_lBorderMarginMax = 0;
    std::int32_t m_lBorderMarginDefault = 0;
    bool m_bSpreadSizeAvailable = false;
    bool m_bSpreadSizeSupported = false;

    // ---- image filters ----
    bool m_bGomiEraseAvailable = false;
    std::int32_t m_lGomiEraseModeDefault = 0;
    bool m_bNotchEraseAvailable = false;
    bool m_bVlmDeskewAvailable = false;
    bool m_bEdgeEmphasisAvailable = false;
    std::int32_t m_lEdgeEmphasisChoices = 0;
    std::int32_t m_lEdgeEmphasisDefault = 1;
    std::int32_t m_lEdgeEmphasisIntensityMin = 1;
    std::int32_t m_lEdgeEmphasisIntensityMax = 5;
    std::int32_t m_lEdgeEmphasisIntensityDefault = 3;
    bool m_bSmoothingGray = false;
    bool m_bSmoothingColor = false;
    std::int32_t m_lEnhancedColorDefault = 0;
    std::int32_t m_lEnhancedColorFlatbedDefault = 0;
    std::int32_t m_lEnhancedColorDisabled = 0;
    bool m_bMoireRemove = false;
    std::int32_t m_lMoireRemoveMaxResolution = 300;
    bool m_bImageQuality = false;
    bool m_bTransparentAndGroundColorRemove = false;
    bool m_bDetectPageTypeAvailable = false;
    /// The page-type detection's threshold and amount; the common driver's values until the
    /// model writes its own.
    TagRangeInfo m_PageTypeThresholdRange{false, 1, 3, 1, 1, 1, 1};
    TagRangeInfo m_PageTypeAmountRange{false, 1, 3, 1, 1, 1, 1};

    // ---- drop-out and colour ----
    bool m_bDropOutFront = false;
    bool m_bDropOutBack = false;
    bool m_bDropOutPerWindow = false;
    bool m_bCustomDropOut = false;
    bool m_bCustomColorByButton = false;
    bool m_bColorEffect = false;
    bool m_bEmphasisRed = false;
    bool m_bEmphasisGreen = false;
    bool m_bEmphasisBlue = false;
    bool m_bEmphasisCustom = false;
    bool m_bEmphasisPerWindow = false;
    bool m_bEmbossEnhance = false;
    std::int32_t m_lEmbossEnhanceDefault = 0;
    std::int32_t m_lEmbossEnhanceDisabled = 0;
    /// The device can drop out colours itself (GetDropOutFlag).
    bool m_bDropOutCapable = false;
    bool m_bHardwareHasUserGamma = false;
    std::int32_t m_lGammaDialog = 0;

    // ---- panel, counters, jobs ----
    bool m_bPanelNone = false;
    bool m_bPanelTypeNormal = false;
    bool m_bPanelTypeSimple = false;
    bool m_bPanelModeNever = false;
    bool m_bPanelModeAuto = false;
    bool m_bPanelModeAlways = false;
    bool m_abPanelCaptions[2] = {false, false};
    std::uint32_t m_dwPanelFlags = 0;
    bool m_bHasScannerButtons = false;
    bool m_bPanelPartitionAvailable = true;
    bool m_bAutoPartitionAvailable = true;
    CounterRange m_PanelCounterRange{false, 0, 99999, 0, 0};
    CounterRange m_TotalCounterRange{true, 0, 2147483647, 0, 0};
    std::int32_t m_lJpegQualityDefault = 75;
    bool m_bBatchSepDialogAvailable = false;
    bool m_bMultistreamAvailable = false;

    // ---- scan modes of the ModeEx list ----
    /// The smoothing variants of grey and colour may be offered at all.
    bool m_bSmoothing = true;

    // ---- memory ----
    std::int32_t m_lScanAheadMemoryFactor = 0;
};

}  // namespace model
