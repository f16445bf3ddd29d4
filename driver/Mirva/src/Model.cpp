// The QX-410's driver object: its capability values, its still-image device and its start.

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"

namespace mirva {
namespace {

// GetDeviceList hands out the bare pointer without a count, so the closing entry must stay last
// and new devices go ahead of it.
constexpr model::DeviceListEntry kDevices[] = {
    {"VELMO QX-410 USB", 150, 2},
    {"", 0, 0},
};

/// The largest transfer the scanner takes in one READ.
constexpr std::uint32_t kModelTransferCap = 0x400000;

/// Brightness and contrast: their ranges, presets and automatic settings, per side and kind.
void SetBrightnessAndContrast(model::DriverMembersC& m) {
    m.m_abAutoBrightness[0] = true, m.m_abAutoBrightness[1] = true, m.m_abAutoBrightness[2] = true;
    m.m_lBrightnessAutoMax = 1;
    m.m_lBrightnessMax = 255;
    // The high and low presets lie 32 above and 32 below the default of 128.
    m.m_lBrightnessPresetHigh = 160;
    m.m_lBrightnessDefault = 128;
    m.m_lBrightnessPresetLow = 96;
    m.m_abAutoContrast[0] = true, m.m_abAutoContrast[1] = true, m.m_abAutoContrast[2] = true;
    m.m_lContrastAutoMax = 0;
    m.m_lContrastMax = 7;
    m.m_aAutoBrightness[0] = {true, 0, 1, 0};
    m.m_aAutoBrightness[1] = {false, 0, 1, 0};
    m.m_aAutoBrightness[2] = {false, 0, 1, 0};
    m.m_bBrightnessPerSide = true;
    m.m_bContrastPerSide = true;
    m.m_bBrightnessKinds = true;
    m.m_bContrastKinds = true;
    m.m_bContrastBitonalPlain = true, m.m_bContrastBitonalDither = true;
}

/// Text enhancement and its automatic brightness scale.
void SetTextEnhancement(model::DriverMembersC& m) {
    m.m_bContrastTextEnhanced = false;
    m.m_bAdvancedTextEnhance = false;
    m.m_lFilterAscBrightnessMin = 1;
    m.m_lFilterAscBrightnessMax = 9;
    m.m_lFilterAscBrightnessDefault = 5;
    // Lies outside the range of 1 to 9, so it cannot be mistaken for a chosen brightness. The
    // default of 5 is the middle of that range.
    m.m_lFilterAscBrightnessDisabled = 0;
    m.m_abTextEnhanceModes[0] = false, m.m_abTextEnhanceModes[1] = true;
    m.m_bTextEnhanced = true;
    m.m_bAdvancedTextEnhanceII = true;
}

/// Drop-out, emphasis, deskew and the other image features of the scanner and the library.
void SetImageFeatures(model::DriverMembersC& m) {
    m.m_lGammaDialog = 1;
    m.m_bHardwareHasUserGamma = true;
    m.m_bDropOutCapable = true;
    m.m_bDropOutFront = m.m_bDropOutBack = true;
    m.m_bDropOutPerWindow = true;
    m.m_bCustomDropOut = false;
    m.m_bColorEffect = false;
    m.m_lEdgeEmphasisChoices = 1;
    m.m_bEdgeEmphasisAvailable = true;
    m.m_bEmphasisRed = true, m.m_bEmphasisGreen = false, m.m_bEmphasisBlue = false;
    m.m_bEmphasisPerWindow = true;
    m.m_bEmphasisCustom = false;
    m.m_bGomiEraseAvailable = false;
    m.m_lGomiEraseModeDefault = 2;
    m.m_bNotchEraseAvailable = false;
    m.m_bVlmDeskewAvailable = true;
    m.m_bAutoDeskewAvailable = false;
    m.m_bImageQuality = false;
    m.m_bTransparentAndGroundColorRemove = true;
    m.m_bSmoothingGray = m.m_bSmoothingColor = false;
    m.m_bMoireRemove = true;
    m.m_lMoireRemoveMaxResolution = 300;
}

/// Orientation, margins, automatic size and the scanner's windows.
void SetPageGeometry(model::DriverMembersC& m) {
    m.m_bScanOrientationChoices = false;
    m.m_bDataOrientationChoices = true;
    m.m_bReverseScanAvailable = false;
    m.m_lMarginChoices = 1;
    m.m_bMarginAvailable = true;
    m.m_bAutoSizeMethodAvailable = false;
    m.m_lAutoSizeMethodDisabled = 1;
    m.m_bSpreadSizeAvailable = true;
    // Copies the member set on the line before, so the two must stay in this order.
    m.m_bSpreadSizeSupported = m.m_bSpreadSizeAvailable;
    // Up to two windows on each side. ObjectPosition relies on the count of the current side to
    // recognise the last one.
    m.m_nWindowCountFrontMax = 2;
    m.m_nWindowCountBackMax = 2;
    m.m_bFixedWindowCount = true;
}

/// The operation panel and the scanner's buttons.
void SetPanel(model::DriverMembersC& m) {
    m.m_abPanelCaptions[0] = m.m_abPanelCaptions[1] = true;
    m.m_dwPanelFlags = 0;
    m.m_bPanelNone = false, m.m_bPanelTypeNormal = false, m.m_bPanelTypeSimple = true;
    m.m_bPanelModeNever = true, m.m_bPanelModeAuto = true, m.m_bPanelModeAlways = false;
    m.m_PanelCounterRange.bAvailable = false;
    m.m_bPanelPartitionAvailable = true;
    m.m_bHasScannerButtons = true;
}

/// The feeder, double-feed detection and the transfer from the virtual scanner.
void SetFeedingAndTransfer(model::DriverMembersC& m) {
    m.m_bVerifyCountAvailable = false;
    m.m_bDetectDoubleFeedThicknessAvailable = false;
    m.m_bDetectDoubleFeedLengthAvailable = true;
    m.m_bDetectDoubleFeedUltrasonicAvailable = false;
    m.m_bDetectStapleAvailable = false;
    m.m_bBatchSepDialogAvailable = true;
    m.m_abFeedOption[0] = m.m_abFeedOption[1] = false;
    m.m_bFeederJamlessAvailable = true;
    m.m_bTransferModeAvailable = false;
    m.m_lTransferUnit = 2;
    m.m_lMaxTime = 1500;
    m.m_bUsedVirtualScanner = true;
    m.m_lScanAheadMemoryFactor = 3;
}

/// Blank-page skipping and page-type detection.
void SetBlankSkipAndPageType(model::DriverMembersC& m) {
    m.m_bBlankSkipModeSelectable = false;
    m.m_bBlankSkipModeOn = true;
    m.m_lBlankPageLimit = 1931188;
    m.m_lWhitePaperLimit = 40087;
    // The slider runs from 0 to 100 in steps of 1 and starts at 10.
    m.m_lBlankSkipSliderMax = 100, m.m_lBlankSkipSliderMin = 0;
    m.m_lBlankSkipSliderStep = 1, m.m_lBlankSkipSliderDefault = 10;
    // Seven rows in ascending order of their first value; the second stays 0.0 up to 240 and grows
    // from 300 on. The size comes from kBlankPageWeights: a smaller constant would not compile
    // with these rows, and a larger one would leave zero rows at the end.
    const model::BlankPageWeight weights[model::kBlankPageWeights] = {
        {100, 0.0}, {150, 0.0}, {200, 0.0}, {240, 0.0}, {300, 0.8}, {400, 1.1}, {600, 1.8}};
    for (int i = 0; i < model::kBlankPageWeights; ++i) m.m_BlankPageTable[i] = weights[i];
    m.m_PageTypeThresholdRange = {true, 1, 7, 2, 2, 1, 1};
    m.m_PageTypeAmountRange = {true, 1, 7, 2, 2, 1, 1};
    m.m_bDetectPageTypeAvailable = true;
}

}  // namespace

// Overwrites only the members named in the helpers; all others keep the values they had before the
// call. No member is set by two helpers and none reads what another has written, so the order of
// the calls is free. Keep it that way when adding a member, or the later call decides its value.
void SetModelCapabilities(model::DriverMembersC& m) {
    SetBrightnessAndContrast(m);
    SetTextEnhancement(m);
    SetImageFeatures(m);
    SetPageGeometry(m);
    SetPanel(m);
    SetFeedingAndTransfer(m);
    SetBlankSkipAndPageType(m);
}

MirvaDriverC::MirvaDriverC() = default;

MirvaDriverC::~MirvaDriverC() = default;

// The common driver goes first: the model's values are meant to lie over its defaults, and in the
// reverse order the base call could put those defaults back. pM is also dereferenced here, so it
// must point to the members by the time the base call returns.
void MirvaDriverC::NewDriver() {
    model::SDKDriverC::NewDriver();
    SetModelCapabilities(*pM);
    m_bVertexColorReceived = false;
}

// Runs the common start outside the try block, so an error from it still reaches the caller.
void MirvaDriverC::StartDriver() {
    model::SDKDriverC::StartDriver();
    // A failed inquiry does not stop the start: the next caller asks again.
    try {
        // Fills the shared capability cache early; if an earlier driver object has already filled
        // it, the scanner is not asked again. A failure leaves the cache unfilled, which is why a
        // later Inquiry repeats the read. It also skips SwapPanelCounter. Only int codes are
        // swallowed here; an exception of another type passes on.
        Inquiry();
        SwapPanelCounter(0);
    } catch (int) {
    }
}

// The table is constant and lives as long as the module, so the caller must not free or change it.
const model::DeviceListEntry* MirvaDriverC::GetDeviceList() { return kDevices; }

sdk::SDKModelEntry* MirvaDriverC::GetModelTable() { return model::SDKDriverC::GetModelTable(); }

// Only the value 3 of ManualFeedEx means waiting for a manual feed; every other value, and a
// missing tag, answers false.
bool MirvaDriverC::IsManualFeedWait() {
    sdk::SDKTagBaseC* tag = FindTagByName("ManualFeedEx");
    return tag && tag->GetLong(0) == 3;
}

// The smaller of the common driver's limit and the model's cap of 0x400000 bytes, which is 4 MiB.
// A common limit of 8 MiB becomes 4 MiB, while one of 1 MiB is kept, so the model can lower the
// limit for an adapter but never raise it.
std::uint32_t MirvaDriverC::GetMaxTransferBytes(std::int32_t adapter) {
    const std::uint32_t common = model::SDKDriverC::GetMaxTransferBytes(adapter);
    return common < kModelTransferCap ? common : kModelTransferCap;
}

}  // namespace mirva
