#pragma once
// Records of one page on its way from the device to the host: the forward-tags record that tells
// the filter thread what the page will look like, and the operation panel's record.

#include <cstddef>
#include <cstdint>

#include "FilterProcess/FltPara.h"
#include "FilterProcess/Shading.h"

namespace model {

/// The page's parameters for the filter thread, sent behind the pointer tag as kind 1. The
/// field names are those of its trace dump; misspellings included.
struct ForwardTags {
    std::int32_t lKind = 1;
    std::int32_t lImageWidth = 0;
    std::int32_t lImageLength = 0;
    std::int32_t lBitsPerSample = 0;
    std::int32_t lSamplesPerPixel = 0;
    std::int32_t lDetectBarcodeInfo = 0;
    std::int32_t lOcrStrPointer = 0;
    std::int32_t lImaneNegaPosiPolarity = 0;
    std::int32_t lScannerState = 0;
    std::int32_t lScannerState2 = 0;
    std::int32_t lBrightness = 0;
    std::int32_t lContrast = 0;
    std::int32_t lTrueImageWidth = 0;
    std::int32_t lTrueImageLength = 0;
    std::int32_t lTrueBitsPerSample = 0;
    std::int32_t lTrueSamplesPerPixel = 0;
    std::int32_t lMargin = 0;
    std::int32_t lFilterEdgeEmphasisIntensity = 0;
    std::int32_t lFilterCropDetect = 0;
    std::int32_t lFilterCropMethod = 0;
    std::int32_t lPhotometricInterpretation = 0;
    std::int32_t lPlanarConfiguration = 0;
    std::int32_t lTransferWidthSync = 0;
    std::int32_t lScanPageWidth = 0;
    std::int32_t lScanPageLength = 0;
    std::int32_t lXPosition = 0;
    std::int32_t lAbsoluteXPosition = 0;
    std::int32_t lYPosition = 0;
    std::int32_t lAbsoluteYPosition = 0;
    std::int32_t lDpiImageSensorValidWidth = 0;
    std::int32_t lUpperOffset = 0;
    std::int32_t lLowerOffset = 0;
    std::int32_t lFrontDropOut = 0;
    std::int32_t lBackDropOut = 0;
    std::int32_t lColorEnhance = 0;
    std::int32_t lFrontBackShadingPointer = 0;
    std::int32_t lGammaDataPointer = 0;
    std::int32_t lAEFaintAdjustment = 0;
    std::int32_t lCondenserLensPosition = 0;
    std::int32_t lBorderMode = 0;
    std::int32_t lTransparencyType = 0;
    std::int32_t lUsedBitsPerSample = 0;
    std::int32_t lAddScaleWidth = 0;
    std::int32_t lAddScaleLength = 0;
    std::int32_t ratImageWidthPercentage[2] = {0, 0};  // numerator, denominator
    std::int32_t ratImageLengthPercentage[2] = {0, 0};
    std::int32_t lBorderMaginMM = 0;
    std::int32_t lTextEnhancedMode = 0;
    std::int32_t lTextEnhancedBrightness = 0;
    std::int32_t lTextEnhancedContrast = 0;
    std::int32_t lPagePackingMode = 0;
    std::int32_t lCompression = 0;
    std::int32_t lImageRotate = 0;
    std::int32_t lTrueComp = 0;
    vlm::filter::DeskewInfo* lpDeskewInfo = nullptr;  // an owned copy of the side's record, or null
};
static_assert(sizeof(ForwardTags) == 57 * 4);
static_assert(offsetof(ForwardTags, ratImageWidthPercentage) == 176);
static_assert(offsetof(ForwardTags, ratImageLengthPercentage) == 184);

/// Frees a forward-tags record with the copies it still owns: the deskew record and, for a model
/// that shades or applies gamma in software, the page's shading and gamma data (a parameter
/// record's release).
void ReleaseForwardTags(void* record);

/// Frees a page's copy of the shading record, or of a gamma record, with all its planes.
void DeleteShadingCopy(vlm::filter::ShadingDataBlock* copy);
void DeleteGammaCopy(vlm::filter::GammaRecord* copy);

/// The model's operation-panel record.
struct PanelRecord {
    std::int32_t lPanelCounter = 0;
    std::int32_t lStartLED = 0;
    std::int32_t lStartKey = 0;  // the pressed job button's job is SCANNER_START
    std::int32_t lStopKey = 0;   // ... SCANNER_STOP
    std::int32_t lSeparationKey = 0;
    std::int32_t lCountOnlyKey = 0;
    std::int32_t lMFKey = 0;
};
static_assert(sizeof(PanelRecord) == 28);

/// Key word of the panel poll and the wait step.
inline constexpr std::uint32_t kPanelKeyStart = 0x10000;
inline constexpr std::uint32_t kPanelKeyStop = 0x20000;
inline constexpr std::uint32_t kPanelKeySeparation = 0x40000;

}  // namespace model
