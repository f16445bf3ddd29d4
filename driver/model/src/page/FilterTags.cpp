// The filter thread's reading of a processed page's tag messages: each value goes into the page's
// filter parameter block, and the message is either spent here or travels on to the application.

#include <memory>

#include "model/FilterThread.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

using vlm::filter::FLTPARAM;

using LongField = std::int32_t FLTPARAM::*;

/// A long tag and the block field it fills; `travels` keeps the message for the application.
struct LongTagRow {
    std::uint16_t tag;
    LongField field;
    bool travels;
};

constexpr LongTagRow kLongTags[] = {
    {256, &FLTPARAM::Width, false},
    {257, &FLTPARAM::Length, false},
    {258, &FLTPARAM::BitsPerSample, false},
    {259, &FLTPARAM::Comp, true},
    {262, &FLTPARAM::Photo, false},
    {266, &FLTPARAM::Fillorder, true},
    {277, &FLTPARAM::SamplesPerPixel, false},
    {284, &FLTPARAM::Planar, false},
    {1821, &FLTPARAM::CropDetect, false},
    {1823, &FLTPARAM::ColorEmphasis, false},
    {2099, &FLTPARAM::bProcess, false},
    {2100, &FLTPARAM::TrueWidth, false},
    {2102, &FLTPARAM::TrueBitsPerSample, false},
    {2103, &FLTPARAM::TrueSamplesPerPixel, false},
    {2104, &FLTPARAM::Brightness, false},
    {2105, &FLTPARAM::Contrast, false},
    {2110, &FLTPARAM::Margin, false},
    {2111, &FLTPARAM::ScanPageWidth, false},
    {2112, &FLTPARAM::ScanPageLength, false},
    {2113, &FLTPARAM::XPosition, false},
    {2114, &FLTPARAM::YPosition, false},
    {2115, &FLTPARAM::TransferWidthSync, false},
    {2116, &FLTPARAM::UpperOffsetLine, false},
    {2117, &FLTPARAM::LowerOffsetLine, false},
    {2124, &FLTPARAM::FrontDropOut, false},
    {2125, &FLTPARAM::BackDropOut, false},
    {2127, &FLTPARAM::AEFaintAdjustment, false},
    {2129, &FLTPARAM::UsedBitsPerSample, false},
    {2130, &FLTPARAM::CondenserLensPosition, false},
    {2132, &FLTPARAM::BorderMode, false},
    {2134, &FLTPARAM::ImageSensorValidWidth, false},
    {2138, &FLTPARAM::AbsoluteXPosition, false},
    {2139, &FLTPARAM::AbsoluteYPosition, false},
    {2144, &FLTPARAM::AddScaleWidth, false},
    {2145, &FLTPARAM::AddScaleLength, false},
    {2146, &FLTPARAM::BoderMaginMM, false},
    {2162, &FLTPARAM::TrueLength, false},
    {2167, &FLTPARAM::TextEnhancedMode, false},
    {2168, &FLTPARAM::Page_Packing_Mode, false},
    {4194, &FLTPARAM::CropMethod, false},
    {4736, &FLTPARAM::TransparencyType, false},
    {5142, &FLTPARAM::EdgeEmphasis, false},
};

constexpr std::uint16_t kTagNegaPosi = 2101;
constexpr std::uint16_t kTagScannerState = 2106;
constexpr std::uint16_t kTagGammaPointer = 2126;
constexpr std::uint16_t kTagShadingPointer = 2128;
constexpr std::uint16_t kTagBarcodeInfo = 2148;
constexpr std::uint16_t kTagOcrPointer = 2155;
constexpr std::uint16_t kTagScannerState2 = 2163;

template <typename T>
T* AsPointer(std::int32_t value) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(value));
}

}  // namespace

void ReleaseForwardTags(void* record) {
    auto* tags = static_cast<ForwardTags*>(record);
    if (!tags) return;
    delete tags->lpDeskewInfo;
    DeleteShadingCopy(AsPointer<vlm::filter::ShadingDataBlock>(tags->lFrontBackShadingPointer));
    DeleteGammaCopy(AsPointer<vlm::filter::GammaRecord>(tags->lGammaDataPointer));
    delete tags;
}

bool SDKDriverC::ProcessFilterTag(sdk::SDKMsgC* message, FLTPARAM& block) {
    if (!message) return true;
    switch (message->GetType()) {
    case sdk::SDK_MSG_TAG_LONG:
        return ProcessFilterTagLong(message, block) == nullptr;
    case sdk::SDK_MSG_ERROR:
        return ProcessFilterError(message, block) == nullptr;
    case sdk::SDK_MSG_TAG_ASCII:
        return ProcessFilterTagAscii(message, block) == nullptr;
    case sdk::SDK_MSG_TAG_RAT:
        return ProcessFilterTagRational(message, block) == nullptr;
    default:
        return false;
    }
}

sdk::SDKMsgC* SDKDriverC::ProcessFilterTagLong(sdk::SDKMsgC* message, FLTPARAM& block) {
    auto* tag = static_cast<sdk::SDKMsgTagLongC*>(message);
    const std::int32_t value = tag->lValue;
    for (const LongTagRow& row : kLongTags) {
        if (row.tag != tag->wTag) continue;
        block.*row.field = value;
        return row.travels ? message : nullptr;
    }
    switch (tag->wTag) {
    case kTagNegaPosi:
        block.NegaPosi = value;
        block.NegaPosiJudge = value == 2 ? 0 : value;
        return nullptr;
    case kTagScannerState:
        block.ScannerState = static_cast<std::uint32_t>(value);
        if (value & 0x2) SetFilterPageMode(true);
        return nullptr;
    case kTagScannerState2:
        block.ScannerState2 = static_cast<std::uint32_t>(value);
        return nullptr;
    case kTagGammaPointer:
        block.pbGammaData = AsPointer<vlm::filter::GammaRecord>(value);
        return nullptr;
    case kTagShadingPointer:
        block.pFrontBackShadingData = AsPointer<void>(value);
        return nullptr;
    case kTagBarcodeInfo:
        block.lpDetectBarcodeInfo = AsPointer<void>(value);
        return nullptr;
    case kTagOcrPointer:
        block.lpOcrArea = AsPointer<void>(value);
        return nullptr;
    case kTagParameterRecord:
        TakeParameterRecord(message, block);
        return nullptr;
    default:
        return message;
    }
}

void SDKDriverC::TakeParameterRecord(sdk::SDKMsgC* message, FLTPARAM& block) {
    auto* record = dynamic_cast<ParameterRecordMessage*>(message);
    if (!record || !record->m_pRecord) return;
    switch (record->lValue) {
    case ParameterRecordMessage::kForwardTags: {
        auto* tags = static_cast<ForwardTags*>(record->m_pRecord);
        CopyForwardTags(*tags, block);
        // The copies belong to the block now; the message frees the rest.
        tags->lpDeskewInfo = nullptr;
        tags->lFrontBackShadingPointer = 0;
        tags->lGammaDataPointer = 0;
        break;
    }
    case ParameterRecordMessage::kAddonParameters:
        block.lpAddonInfo = record->m_pRecord;
        record->m_pRecord = nullptr;
        break;
    case ParameterRecordMessage::kDeskewParameters:
        delete block.lpDeskewInfo;
        block.lpDeskewInfo = static_cast<vlm::filter::DeskewInfo*>(record->m_pRecord);
        record->m_pRecord = nullptr;
        break;
    default:
        break;
    }
}

sdk::SDKMsgC* SDKDriverC::ProcessFilterTagRational(sdk::SDKMsgC* message, FLTPARAM& block) {
    auto* tag = static_cast<sdk::SDKMsgTagRatC*>(message);
    const vlm::filter::FltRational value{tag->lNumerator, tag->lDenominator};
    switch (tag->wTag) {
    case 282:
        block.XRes = value;
        return message;
    case 283:
        block.YRes = value;
        return message;
    case 2160:
        block.ImageWidthRatio = value;
        return nullptr;
    case 2161:
        block.ImageLengthRatio = value;
        return nullptr;
    default:
        return message;
    }
}

sdk::SDKMsgC* SDKDriverC::ProcessFilterTagAscii(sdk::SDKMsgC* message, FLTPARAM&) {
    return message;
}

sdk::SDKMsgC* SDKDriverC::ProcessFilterError(sdk::SDKMsgC* message, FLTPARAM&) { return message; }

void SDKDriverC::CopyForwardTags(const ForwardTags& r, FLTPARAM& block) {
    block.Width = r.lImageWidth;
    block.Length = r.lImageLength;
    block.BitsPerSample = r.lBitsPerSample;
    block.SamplesPerPixel = r.lSamplesPerPixel;
    block.lpDetectBarcodeInfo = AsPointer<void>(r.lDetectBarcodeInfo);
    block.lpOcrArea = AsPointer<void>(r.lOcrStrPointer);
    block.NegaPosi = r.lImaneNegaPosiPolarity;
    block.ScannerState = static_cast<std::uint32_t>(r.lScannerState);
    block.ScannerState2 = static_cast<std::uint32_t>(r.lScannerState2);
    block.Brightness = r.lBrightness;
    block.Contrast = r.lContrast;
    block.TrueWidth = r.lTrueImageWidth;
    block.TrueLength = r.lTrueImageLength;
    block.TrueBitsPerSample = r.lTrueBitsPerSample;
    block.TrueSamplesPerPixel = r.lTrueSamplesPerPixel;
    block.Margin = r.lMargin;
    block.EdgeEmphasis = r.lFilterEdgeEmphasisIntensity;
    block.CropDetect = r.lFilterCropDetect;
    block.CropMethod = r.lFilterCropMethod;
    block.Photo = r.lPhotometricInterpretation;
    block.Planar = r.lPlanarConfiguration;
    block.TransferWidthSync = r.lTransferWidthSync;
    block.ScanPageWidth = r.lScanPageWidth;
    block.ScanPageLength = r.lScanPageLength;
    block.XPosition = r.lXPosition;
    block.AbsoluteXPosition = r.lAbsoluteXPosition;
    block.YPosition = r.lYPosition;
    block.AbsoluteYPosition = r.lAbsoluteYPosition;
    block.ImageSensorValidWidth = r.lDpiImageSensorValidWidth;
    block.UpperOffsetLine = r.lUpperOffset;
    block.LowerOffsetLine = r.lLowerOffset;
    block.FrontDropOut = r.lFrontDropOut;
    block.BackDropOut = r.lBackDropOut;
    block.ColorEmphasis = r.lColorEnhance;
    block.pFrontBackShadingData = AsPointer<void>(r.lFrontBackShadingPointer);
    block.pbGammaData = AsPointer<vlm::filter::GammaRecord>(r.lGammaDataPointer);
    block.AEFaintAdjustment = r.lAEFaintAdjustment;
    block.CondenserLensPosition = r.lCondenserLensPosition;
    block.BorderMode = r.lBorderMode;
    block.TransparencyType = r.lTransparencyType;
    block.UsedBitsPerSample = r.lUsedBitsPerSample;
    block.AddScaleWidth = r.lAddScaleWidth;
    block.AddScaleLength = r.lAddScaleLength;
    block.ImageWidthRatio = {r.ratImageWidthPercentage[0], r.ratImageWidthPercentage[1]};
    block.ImageLengthRatio = {r.ratImageLengthPercentage[0], r.ratImageLengthPercentage[1]};
    block.BoderMaginMM = r.lBorderMaginMM;
    block.TextEnhancedMode = r.lTextEnhancedMode;
    block.TextEnhancedBrightness = r.lTextEnhancedBrightness;
    block.TextEnhancedContrast = r.lTextEnhancedContrast;
    block.Page_Packing_Mode = r.lPagePackingMode;
    block.Comp = r.lCompression;
    block.ImageRotateAngle = r.lImageRotate;
    block.TrueComp = r.lTrueComp;
    // The deskew copy moves to the block, which frees it; an earlier one of the page goes first.
    if (block.lpDeskewInfo != r.lpDeskewInfo) delete block.lpDeskewInfo;
    block.lpDeskewInfo = r.lpDeskewInfo;
}

}  // namespace model
