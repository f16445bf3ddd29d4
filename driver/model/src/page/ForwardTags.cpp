// What the family's driver gives the model's forward tags: the event's bookkeeping, the page's
// filter feature words, the process-this-page switch, the page buffers' clearing and the trace
// of a filter parameter block.

#include "model/DriverLog.h"
#include "model/FilterThread.h"
#include "model/SDKDriverC.h"
#include "model/PageTags.h"
#include "tags/FormatTags.h"
#include "tags/ModelTags.h"

namespace model {
namespace {

using page::LongOf;

constexpr std::uint32_t kBusyForwardTags = 0x10;

bool On(SDKDriverC& driver, const char* name) { return LongOf(driver, name) != 0; }

/// Automatic exposure for brightness: the model offers it and BrightnessAuto is on.
bool IsBrightnessAuto(SDKDriverC& driver) {
    return driver.pM->m_bAEAdjustment && LongOf(driver, "BrightnessAuto") != 0;
}

}  // namespace

void SDKDriverC::ScanForwardTags(std::uint32_t flags) {
    page::BusyBit busy(pM->EventBusyBits, kBusyForwardTags);
    try {
        _ScanForwardTags(flags);
    } catch (int code) {
        pM->m_lScanEventError = code;
        TraceThrow(__FILE_NAME__, __LINE__, code);
        throw;
    }
    std::fill(std::begin(pM->m_AddonParam), std::end(pM->m_AddonParam), 0);
}

void SDKDriverC::PutProcessPageTag(std::int32_t flag) {
    PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(kTagProcessThisPage, (flag & 0xFF) ? 1 : 0));
}

void SDKDriverC::NeedsImageFilter(std::uint32_t& state, std::uint32_t& state2, std::int32_t kind,
                                  bool noTextEnhancement) {
    state = 0;
    state2 = 0;
    const bool deskew = On(*this, "VlmDeskew");
    const bool autoSize = On(*this, "TagAutoSize");
    const bool textEnhanced = On(*this, "FilterTextEnhanced");
    const std::int32_t readPage = LongOf(*this, "TagReadPage");
    if (deskew) state |= 0x1 | 0x2;
    if (autoSize && LongOf(*this, "TagAutoSizeMedthod") == 1) {
        const bool deskewSized = deskew && LongOf(*this, "TagAutoSizeOption") == 0;
        if (kind != 6 || deskewSized || IsDirectionNoticeNeeded()) state |= 0x8;
    }
    if (On(*this, "TagPreScan")) state |= 0x10;
    if (readPage & 0x4) state |= 0x20;
    if (On(*this, "ContrastAuto")) state |= 0x40;
    if (IsBrightnessAuto(*this)) state |= 0x80;
    if (On(*this, "Margin")) state |= 0x100;
    if (On(*this, "TagNotchErase")) state |= 0x200;
    if (On(*this, "TagGomiErase")) state |= 0x400;
    if (pM->m_bVlm_Front) state |= 0x800;
    if (pM->m_lPageBitsPerSample == 1 && tags::HasChoiceValue2(m_pTags->m_Dither) &&
        (noTextEnhancement || !textEnhanced))
        state |= 0x1000;
    if (On(*this, "Gamma")) state |= 0x2000;
    if (On(*this, "MedianFilter")) state |= 0x20000;
    if (!noTextEnhancement && textEnhanced) state |= 0x40000;
    if (On(*this, "FilterEnhancedColorInternal")) state |= 0x200000;
    if (IsRotationPage()) state |= 0x400000;
    if (On(*this, "TagSpreadSize")) state |= 0x800000;
    const HardwareFeatures features = GetHardwareFeatures();
    if (features.shading) state |= 0x1000000;
    if (features.gamma) state |= 0x2000000;
    if (features.third) state |= 0x4000000;
    if (features.fourth) state |= 0x8000000;
    if (readPage & 0x4) state2 |= 0x1;
    if (On(*this, "TagPreScan")) state2 |= 0x2;
    if (On(*this, "FilterIncreaseThinLine")) state2 |= 0x4;
    if (On(*this, "TagDeleteHole")) state2 |= 0x10;
    if (IsBlankSkipOn(false)) state2 |= 0x20;
    if (deskew && GetDropOutFlag()) state2 |= 0x40;
}

void SDKDriverC::DumpFilterParams(const vlm::filter::FLTPARAM& b) {
    if (!DriverLogOn()) return;
    auto line = [](const char* format, auto... values) { WriteDriverLogF(format, values...); };
    auto address = [](const void* p) {
        return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
    };
    WriteDriverLog("Parameters are");
    line("  ScanPageWidth=%d", b.ScanPageWidth);
    line("  ScanPageLength=%d", b.ScanPageLength);
    line("  BitsPerSample=%d", b.BitsPerSample);
    line("  SamplesPerPixel=%d", b.SamplesPerPixel);
    line("  Photo=%d", b.Photo);
    line("  Planar=%d", b.Planar);
    line("  Comp=%d", b.Comp);
    line("  bProcess=%d", b.bProcess);
    line("  TransferWidthSync=%d", b.TransferWidthSync);
    line("  Width=%d", b.Width);
    line("  Length=%d", b.Length);
    line("  XRes=%d/%d", b.XRes.numerator, b.XRes.denominator);
    line("  YRes=%d/%d", b.YRes.numerator, b.YRes.denominator);
    line("  Fillorder=%d", b.Fillorder);
    line("  TrueWidth=%d", b.TrueWidth);
    line("  TrueLength=%d", b.TrueLength);
    line("  TrueBitsPerSample=%d", b.TrueBitsPerSample);
    line("  TrueSamplesPerPixel=%d", b.TrueSamplesPerPixel);
    line("  NegaPosi=%d", b.NegaPosi);
    line("  NegaPosiJudge=%d", b.NegaPosiJudge);
    line("  Brightness=%d", b.Brightness);
    line("  Contrast=%d", b.Contrast);
    line("  ScannerState=0x%08x", b.ScannerState);
    line("  ScannerState2=0x%08x", b.ScannerState2);
    line("  PresentTransferLine=%d", b.PresentTransferLine);
    line("  XPosition=%d", b.XPosition);
    line("  YPosition=%d", b.YPosition);
    line("  Margin=%d", b.Margin);
    line("  UpperOffsetLine=%d", b.UpperOffsetLine);
    line("  LowerOffsetLine=%d", b.LowerOffsetLine);
    line("  EdgeEmphasis=%d", b.EdgeEmphasis);
    line("  FrontDropOut=%d", b.FrontDropOut);
    line("  BackDropOut=%d", b.BackDropOut);
    line("  ColorEmphasis=%d", b.ColorEmphasis);
    line("  pbGammaData=0x%08x", address(b.pbGammaData));
    line("  pFrontBackShadingData=0x%08x", address(b.pFrontBackShadingData));
    line("  CondenserLensPosition=%d", b.CondenserLensPosition);
    line("  UsedBitsPerSample=%d", b.UsedBitsPerSample);
    line("  AEFaintAdjustment=%d", b.AEFaintAdjustment);
    line("  BorderMode=%d", b.BorderMode);
    line("  ImageSensorValidWidth=%d", b.ImageSensorValidWidth);
    line("  AbsoluteXPosition=%d", b.AbsoluteXPosition);
    line("  AbsoluteYPosition=%d", b.AbsoluteYPosition);
    line("  CropDetect=%d", b.CropDetect);
    line("  CropMethod=%d", b.CropMethod);
    line("  TransparencyType=%d", b.TransparencyType);
    line("  AddScaleWidth=%d", b.AddScaleWidth);
    line("  AddScaleLength=%d", b.AddScaleLength);
    line("  BoderMaginMM=%d", b.BoderMaginMM);
    line("  lpDetectBarcodeInfo=0x%08x", address(b.lpDetectBarcodeInfo));
    line("  lpOcrArea=0x%08x", address(b.lpOcrArea));
    line("  ImageWidthRatio=%d/%d", b.ImageWidthRatio.numerator, b.ImageWidthRatio.denominator);
    line("  ImageLengthRatio=%d/%d", b.ImageLengthRatio.numerator, b.ImageLengthRatio.denominator);
    line("  TextEnhancedMode=%d", b.TextEnhancedMode);
    line("  TextEnhancedBrightness=%d", b.TextEnhancedBrightness);
    line("  Page_Packing_Mode=%d", b.Page_Packing_Mode);
    line("  lpAddonInfo=0x%08x", address(b.lpAddonInfo));
    line("  FilterIndex=%d", b.FilterIndex);
    line("  ImageRotateAngle=%d", b.ImageRotateAngle);
    line("  TrueComp=%d", b.TrueComp);
}

}  // namespace model
