// The QX-410's forward tags: before a page's data, the host learns its final geometry and format,
// and the filter thread gets the page's parameters in a forward-tags record. Code that processes
// a page inside the driver gets the same parameters as a filter parameter block.

#include <cstdlib>
#include <memory>

#include "Mirva/MirvaDriverC.h"
#include "model/DriverLog.h"
#include "model/FilterThread.h"
#include "model/PageTags.h"

namespace mirva {
namespace {

using model::page::LongOf;

constexpr int kBadInquiry = -4463;
constexpr int kSoftware = -4433;
constexpr int kNoMemory = -4500;

bool On(MirvaDriverC& driver, const char* name) { return LongOf(driver, name) != 0; }

bool ReSamplingIsOn(const model::DriverMembersC& m) {
    return m.m_ReSamplingSwitch.decided && m.m_ReSamplingSwitch.on;
}

/// A record's address as the record's pointer word (the driver is a 32-bit module).
std::int32_t PointerWord(const void* pointer) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(pointer));
}

constexpr std::int32_t kCompressionNone = 1, kCompressionJpeg = 6;  // the Compression tag
constexpr std::int32_t kCompressedTransfer = 1;                     // TransferMode
constexpr std::int32_t kTransferCompressed = 128;  // the data block's transfer word

constexpr std::int32_t kForwardTagsFilterKind = 6;  // NeedsImageFilter: the forward tags' filters
constexpr std::int32_t kDeskewMarginMm = 10;
constexpr std::int32_t kBorderWholeWidth = 1;         // BorderMode: the scanner's whole width
constexpr std::int32_t kBorderWidthResolution = 600;  // the resolution the widest line is asked at

/// The record's sample form: deskew and text enhancement read grey lines; one sample per pixel
/// travels, the true count beside it.
void FillForwardFormat(MirvaDriverC& d, model::ForwardTags& r) {
    if (On(d, "FilterTextEnhanced") || On(d, "VlmDeskew")) {
        r.lBitsPerSample = 8;
        r.lPhotometricInterpretation = 1;
    }
    r.lSamplesPerPixel = 1;
    if (d.IsImageType(2)) {
        r.lPhotometricInterpretation = 2;
        r.lPlanarConfiguration = 1;
    }
    r.lImaneNegaPosiPolarity = 1;
    r.lScannerState = static_cast<std::int32_t>(d.pM->m_dwScannerState);
    r.lScannerState2 = static_cast<std::int32_t>(d.pM->m_dwScannerState2);
    r.lBrightness = LongOf(d, "Brightness");
    r.lContrast = LongOf(d, "Contrast");
    r.lTrueBitsPerSample = LongOf(d, "BitsPerSample");
    r.lTrueSamplesPerPixel = LongOf(d, "SamplesPerPixel");
}

/// The page's sample form and compression as the filter receives them: deskew and text
/// enhancement read grey lines.
void FillBlockFormat(MirvaDriverC& d, vlm::filter::FLTPARAM& b, bool noTextEnhancement,
                     std::int32_t samples, std::int32_t bits) {
    const bool deskew = On(d, "VlmDeskew");
    const bool textEnhanced = !noTextEnhancement && On(d, "FilterTextEnhanced");
    b.BitsPerSample = b.UsedBitsPerSample = deskew || textEnhanced ? 8 : bits;
    b.SamplesPerPixel = samples;
    if (samples != 1)
        b.Photo = 2;
    else if (bits == 1)
        b.Photo = (On(d, "FilterTextEnhanced") && b.BitsPerSample == 8) || deskew ? 1 : 0;
    else
        b.Photo = 1;
    b.Planar = samples != 1 ? 1 : LongOf(d, "PlanarConfiguration");
    b.Comp = samples == 1 && bits == 1 ? kCompressionNone : LongOf(d, "Compression");
    b.bProcess = 0;
    b.Fillorder = 0;
    b.TrueBitsPerSample = bits;
    b.TrueSamplesPerPixel = samples;
    b.NegaPosi = 1;
    b.NegaPosiJudge = 0;
}

/// The page's size and place: the image territory is the page, the margin territory what is read
/// around it; a resolution of 0 takes the tags'.
void FillBlockGeometry(MirvaDriverC& d, vlm::filter::FLTPARAM& b,
                       const model::ImageTerritory& image, const model::ImageTerritory& margin,
                       std::int32_t resolution) {
    b.ScanPageWidth = image.ImageWidthPLUS;
    b.ScanPageLength = image.ImageLengthPLUS;
    b.Width = margin.ImageWidthPLUS;
    b.Length = margin.ImageLengthPLUS;
    if (resolution != 0) {
        b.XRes = {resolution, 1};
        b.YRes = {resolution, 1};
    } else {
        const sdk::RATIONAL x = model::page::RatOf(d, "XResolution").ToRational();
        const sdk::RATIONAL y = model::page::RatOf(d, "YResolution").ToRational();
        b.XRes = {x.numerator, x.denominator};
        b.YRes = {y.numerator, y.denominator};
    }
    b.TrueWidth = image.ImageWidthPLUS;
    b.TrueLength = image.ImageLengthPLUS;
    b.PresentTransferLine = 1;
    b.XPosition = b.AbsoluteXPosition = std::abs(margin.ImageXPositionPLUS);
    b.YPosition = b.AbsoluteYPosition = std::abs(margin.ImageYPositionPLUS);
    b.Margin = model::page::RatOf(d, "XResolution").ToLong() * 10 * LongOf(d, "Marginmm") / 254;
    b.UpperOffsetLine = b.LowerOffsetLine = 0;
    b.ImageSensorValidWidth = 0;
    b.AddScaleWidth = image.ImageWidthPLUS;
    b.AddScaleLength = image.ImageLengthPLUS;
    b.ImageWidthRatio = {1, 1};
    b.ImageLengthRatio = {1, 1};
}

/// The image settings the filter steps apply: levels, drop-out and emphasis (not on colour),
/// edge emphasis, cropping and text enhancement.
void FillBlockSettings(MirvaDriverC& d, vlm::filter::FLTPARAM& b, std::int32_t samples) {
    const model::DriverMembersC& m = *d.pM;
    b.Brightness = LongOf(d, "Brightness");
    b.Contrast = LongOf(d, "Contrast");
    b.ScannerState = m.m_dwScannerState;
    b.ScannerState2 = m.m_dwScannerState2;
    b.EdgeEmphasis = LongOf(d, "EdgeEmphasisIntensity");
    const bool colour = samples == 3;
    b.FrontDropOut = colour ? 0 : LongOf(d, "DropOutFront");
    b.BackDropOut = colour ? 0 : LongOf(d, "DropOutBack");
    b.ColorEmphasis = colour           ? 0
                      : m.m_bVlm_Front ? LongOf(d, "ColorEmphasisFront")
                                       : LongOf(d, "ColorEmphasisBack");
    // The block points at the data block's gamma and shading data and never owns them; this
    // model keeps none, since the device applies both.
    b.pbGammaData = nullptr;
    b.pFrontBackShadingData = nullptr;
    b.AEFaintAdjustment = m.m_bAEAdjustment ? LongOf(d, "AEAdjustment") : 0;
    b.CropDetect = LongOf(d, "CropDetect");
    b.CropMethod = LongOf(d, "CropMethod");
    b.TransparencyType = LongOf(d, "TransparencyType");
    b.BoderMaginMM = LongOf(d, "BorderMarginMM");
    b.TextEnhancedMode = LongOf(d, "FilterTextEnhancedMode");
    b.TextEnhancedBrightness = d.GetTextEnhanceLevel("TextEnhanceBrightness");
    b.TextEnhancedContrast = LongOf(d, "TextEnhanceContrast");
}

}  // namespace

/// The current side's deskew record as an owned copy, or null when it was not measured. On a
/// re-sampled page read through window 2 or 3 the corners are moved into that window.
std::unique_ptr<vlm::filter::DeskewInfo> MirvaDriverC::CopySideDeskewInfo() {
    const vlm::filter::DeskewInfo& side = pM->m_DeskewInfo[pM->m_bVlm_Front ? 0 : 1];
    if (side.isPrecise == 0) return nullptr;
    std::unique_ptr<vlm::filter::DeskewInfo> copy;
    try {
        copy = std::make_unique<vlm::filter::DeskewInfo>(side);
    } catch (const std::bad_alloc&) {
        MODEL_THROW(kNoMemory);
    }
    const std::int32_t window = pM->m_LastSetWindow.lWindowId;
    if (ReSamplingIsOn(*pM) && (window == 2 || window == 3)) {
        // The record was measured from the re-sampling offset (the read passes); the page read
        // through this window begins at the window's own corner.
        const POINT offset = ReSamplingOffsetUnits();
        const std::int32_t dx = offset.x + pM->m_LastSetWindow.lLeft;
        const std::int32_t dy = offset.y + pM->m_LastSetWindow.lTop;
        for (vlm::filter::DeskewPoint* corner :
             {&copy->leftTop, &copy->rightTop, &copy->leftBottom, &copy->rightBottom}) {
            corner->x -= dx;
            corner->y -= dy;
        }
    }
    return copy;
}

void MirvaDriverC::_ScanForwardTags(std::uint32_t flags) {
    model::WriteDriverLog("ScanForwardTags Start");
    TraceImageArea("ScanForwardTags START");
    sdk::SDKDriverBaseC::ScanForwardTags(flags);
    // The event owns the record and its deskew copy until the pointer message is queued.
    std::unique_ptr<model::ForwardTags, void (*)(void*)> record(nullptr, model::ReleaseForwardTags);
    try {
        record.reset(new model::ForwardTags);
    } catch (const std::bad_alloc&) {
        MODEL_THROW(kNoMemory);
    }
    model::ForwardTags& r = *record;
    r.lBitsPerSample = LongOf(*this, "BitsPerSample");
    r.lSamplesPerPixel = LongOf(*this, "SamplesPerPixel");
    r.lCompression = LongOf(*this, "Compression");
    model::PageImageBufferC* buffer = GetPageBuffer();
    r.lPhotometricInterpretation = GetPhotometric(0, 0, true);
    if (buffer && buffer->pPage && buffer->pPage->BitsPerPixel() == 1)
        buffer->pPage->SetInvert(r.lPhotometricInterpretation == 0 ? 1 : 0);
    r.lPlanarConfiguration = LongOf(*this, "PlanarConfiguration");
    r.lImageWidth = LongOf(*this, "ImageWidth");
    r.lImageLength = LongOf(*this, "ImageLength");
    if (buffer && buffer->bImageFilterDone && !buffer->bAutoColorImage) {
        ForwardFilteredPage(*buffer, r);
        return;
    }
    r.lpDeskewInfo = CopySideDeskewInfo().release();
    FillForwardTags(r);
    QueueForwardTags(r);
    if (NeedsPageTypeDetection()) {
        model::WriteDriverLogF("delete lpForwardTags 0x%08x",
                               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&r)));
    } else {
        PutBuffer(m_DriverQueue,
                  new model::ParameterRecordMessage(model::ParameterRecordMessage::kForwardTags,
                                                    record.release(), model::ReleaseForwardTags));
    }
    TraceForwardTerritory();
    model::WriteDriverLog("ScanForwardTags End");
}

void MirvaDriverC::FillForwardTags(model::ForwardTags& r) {
    const std::int32_t deskewMargin = On(*this, "VlmDeskew") ? kDeskewMarginMm : 0;
    const std::int32_t samples = LongOf(*this, "SamplesPerPixel");
    pM->m_lPageBitsPerSample = LongOf(*this, "BitsPerSample");
    NeedsImageFilter(pM->m_dwScannerState, pM->m_dwScannerState2, kForwardTagsFilterKind, false);
    FillForwardFormat(*this, r);
    const std::int32_t dpi = model::page::RatOf(*this, "XResolution").ToLong();
    r.lMargin = dpi * 10 * LongOf(*this, "Marginmm") / 254;
    r.lFilterEdgeEmphasisIntensity = LongOf(*this, "EdgeEmphasisIntensity");
    r.lFilterCropDetect = LongOf(*this, "CropDetect");
    r.lFilterCropMethod = LongOf(*this, "CropMethod");
    const int side = pM->m_bVlm_Front ? 0 : 1;
    UpdateSideTerritories(side, deskewMargin);
    FillForwardGeometry(r, pM->m_ImageTerritory[side], pM->m_MarginTerritory[side], dpi);
    r.lUpperOffset = 0;  // a duplex page comes as two pages, never as one of both sides
    r.lLowerOffset = 0;
    FillForwardTagSettings(r, samples);
}

void MirvaDriverC::UpdateSideTerritories(int side, std::int32_t margin) {
    // With the same setting on both sides, what was worked out once holds for the batch.
    if (!pM->m_bSameFrontBackSetting || !pM->m_bForwardTagsMark) {
        pM->m_ScanAreaLimit = ScanAreaLimitPixels(0, false);
        pM->m_bForwardTagsMark = true;
    }
    if (pM->m_bSameFrontBackSetting && pM->m_abWindowForwardTagsMark[side]) return;
    const bool front = pM->m_bVlm_Front;
    model::PagePixelRecord area = pM->m_ScanAreaLimit;
    GetPageTerritory(&pM->m_ImageTerritory[side], &area, front, 0, 0);
    area = pM->m_ScanAreaLimit;
    ImageTerritoryPLUS_Margin(&pM->m_MarginTerritory[side], &area, margin, !front, 0, 0, false);
    pM->m_abWindowForwardTagsMark[side] = true;
}

void MirvaDriverC::FillForwardGeometry(model::ForwardTags& r, const model::ImageTerritory& image,
                                       const model::ImageTerritory& marginArea, std::int32_t dpi) {
    const model::InquiryInfo& caps = *Inquiry();
    if (caps.basicXResolution == 0 || caps.basicYResolution == 0) throw kBadInquiry;
    // A page whose size was measured starts where its image starts.
    const bool sizeNotice = CurrentSideArea().bSizeNotice != 0;
    if (LongOf(*this, "BorderMode") == kBorderWholeWidth) {
        r.lScanPageWidth = GetMaxWidthPixels(kBorderWidthResolution) * dpi / caps.basicXResolution;
        r.lScanPageLength = pM->m_ScanAreaLimit.lLength;
        r.lXPosition = sizeNotice ? 0 : image.ImageXPositionPLUS;
        r.lYPosition = 0;
    } else {
        r.lScanPageWidth = image.ImageWidthPLUS;
        r.lScanPageLength = image.ImageLengthPLUS;
        r.lXPosition = sizeNotice ? 0 : std::abs(marginArea.ImageXPositionPLUS);
        r.lYPosition = sizeNotice ? 0 : std::abs(marginArea.ImageYPositionPLUS);
    }
    r.lAbsoluteXPosition = sizeNotice ? 0 : std::abs(marginArea.ImageXPositionPLUS);
    r.lAbsoluteYPosition = sizeNotice ? 0 : std::abs(marginArea.ImageYPositionPLUS);
    r.lTrueImageWidth = image.ImageWidthPLUS;
    r.lTrueImageLength = image.ImageLengthPLUS;
    r.lImageLength = marginArea.ImageLengthPLUS;
    // The filter thread counts a line as this many bytes times the true samples per pixel: the
    // device sends colour line by line, one plane after the other, so this is one plane's line.
    pM->m_lLineBytes = GetByteSyncFor(marginArea.ImageWidthPLUS, 0, 0, 1);
    r.lTransferWidthSync = pM->m_lLineBytes;
    r.lDpiImageSensorValidWidth = 0;
    r.lImageWidth = (marginArea.ImageWidthPLUS + 3) / 4 * 4;
}

void MirvaDriverC::FillForwardTagSettings(model::ForwardTags& r, std::int32_t samples) {
    const bool colour = samples == 3;
    r.lFrontDropOut = colour ? 0 : LongOf(*this, "DropOutFront");
    r.lBackDropOut = colour ? 0 : LongOf(*this, "DropOutBack");
    r.lColorEnhance = colour                   ? 0
                      : On(*this, "FrontBack") ? LongOf(*this, "ColorEmphasisFront")
                                               : LongOf(*this, "ColorEmphasisBack");
    // Where the device does not shade or apply gamma itself, the filter thread does it with its
    // own copies of the data; the record owns them until the filter thread takes them.
    const HardwareFeatures features = GetHardwareFeatures();
    r.lFrontBackShadingPointer =
        features.shading ? 0 : PointerWord(CopyShadingData(&pM->m_ShadingData));
    r.lGammaDataPointer =
        features.gamma
            ? 0
            : PointerWord(CopyGammaData(&pM->m_GammaColorData[pM->m_bVlm_Front ? 0 : 1]));
    r.lAEFaintAdjustment = pM->m_bAEAdjustment ? LongOf(*this, "AEAdjustment") : 0;
    r.lCondenserLensPosition = 0;
    r.lBorderMode = 3;
    r.lTransparencyType = LongOf(*this, "TransparencyType");
    const bool deskew = On(*this, "VlmDeskew");
    r.lUsedBitsPerSample =
        On(*this, "FilterTextEnhanced") || deskew ? 8 : LongOf(*this, "BitsPerSample");
    const model::ImageTerritory& image = pM->m_ImageTerritory[pM->m_bVlm_Front ? 0 : 1];
    r.lAddScaleWidth = image.ImageWidthPLUS;
    r.lAddScaleLength = image.ImageLengthPLUS;
    r.ratImageWidthPercentage[0] = r.ratImageWidthPercentage[1] = 1;
    r.ratImageLengthPercentage[0] = r.ratImageLengthPercentage[1] = 1;
    r.lBorderMaginMM = LongOf(*this, "Marginmm");
    r.lTextEnhancedMode = LongOf(*this, "FilterTextEnhancedMode");
    r.lTextEnhancedBrightness = GetTextEnhanceLevel("TextEnhanceBrightness");
    r.lTextEnhancedContrast = LongOf(*this, "TextEnhanceContrast");
    r.lPagePackingMode = GetSideCount();
    if (LongOf(*this, "TransferMode") == 1)
        r.lCompression = r.lBitsPerSample == 1 && r.lSamplesPerPixel != 0 ? 1 : 6;
    else
        r.lCompression = LongOf(*this, "Compression");
    r.lImageRotate = ImageRotateAngle();
    r.lTrueComp = LongOf(*this, "Compression");
}

std::int32_t MirvaDriverC::ImageRotateAngle() {
    if (On(*this, "RecognizeDirection")) {
        std::int32_t angle = 0;
        GetRotationAngle(&angle, true);
        return angle;
    }
    return LongOf(*this, "VlmScanOrientation") * 90 - 90;
}

void MirvaDriverC::QueueForwardTags(const model::ForwardTags& r) {
    const std::pair<std::uint16_t, std::int32_t> tags[] = {
        {258, r.lBitsPerSample},       {277, r.lSamplesPerPixel},
        {259, r.lCompression},         {262, r.lPhotometricInterpretation},
        {284, r.lPlanarConfiguration}, {256, r.lImageWidth},
        {257, r.lImageLength}};
    for (const auto& [tag, value] : tags)
        PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(tag, value));
}

void MirvaDriverC::TraceForwardTerritory() {
    if (!model::DriverLogOn()) return;
    const model::ImageTerritory& t = pM->m_ImageTerritory[pM->m_bVlm_Front ? 0 : 1];
    model::WriteDriverLogF("ImageTerritory->TrueImageXPositionPLUS = %d[pixl]",
                           t.TrueImageXPositionPLUS);
    model::WriteDriverLogF("ImageTerritory->TrueImageYPositionPLUS = %d[pixl]",
                           t.TrueImageYPositionPLUS);
    model::WriteDriverLogF("ImageTerritory->TrueImageWidthPLUS = %d[pixl]", t.TrueImageWidthPLUS);
    model::WriteDriverLogF("ImageTerritory->TrueImageLengthPLUS = %d[pixl]", t.TrueImageLengthPLUS);
    const sdk::SDKRatC dpi = model::page::RatOf(*this, "XResolution");
    model::WriteDriverLogF("XPosition = %d[pixl]",
                           (model::page::RatOf(*this, "XPositionInch") * dpi).ToLong());
    model::WriteDriverLogF("YPosition = %d[pixl]",
                           (model::page::RatOf(*this, "YPositionInch") * dpi).ToLong());
    model::WriteDriverLogF("Image Length = %d[pixl]",
                           (model::page::RatOf(*this, "ImageLengthInch") * dpi).ToLong());
}

void MirvaDriverC::ForwardFilteredPage(model::PageImageBufferC& buffer, model::ForwardTags& r) {
    model::WriteDriverLog("ScanForwardTags: put tags because lpImageData->bImageFilterDone");
    model::PagePixelRecord limit = ScanAreaLimitPixels(0, false);
    model::ImageTerritory territory;
    GetPageTerritory(&territory, &limit, pM->m_bVlm_Front, 0, 0);
    if (!buffer.pPage) {
        model::WriteDriverLog("lpImageData->pPage is NULL!");
        MODEL_THROW(kSoftware);
    }
    if (!On(*this, "DetectPageType") || !NeedsPageTypeDetection()) {
        r.lImageWidth = buffer.pPage->Width();
        r.lImageLength = buffer.pPage->Height();
        r.lBitsPerSample = buffer.pPage->Bps();
        r.lSamplesPerPixel = buffer.pPage->Spp();
    }
    const std::pair<std::uint16_t, std::int32_t> tags[] = {{256, r.lImageWidth},
                                                           {257, r.lImageLength},
                                                           {258, r.lBitsPerSample},
                                                           {277, r.lSamplesPerPixel},
                                                           {284, 1},
                                                           {262, r.lPhotometricInterpretation}};
    for (const auto& [tag, value] : tags)
        PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(tag, value));
    model::WriteDriverLogF("delete lpForwardTags 0x%08x",
                           static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&r)));
    model::WriteDriverLog("ScanForwardTags End");
}

void MirvaDriverC::MakeForwardTags(vlm::filter::FLTPARAM& block, bool geometry,
                                   std::int32_t resolution, bool noTextEnhancement,
                                   std::int32_t samplesPerPixel, std::int32_t bitsPerSample) {
    if (samplesPerPixel < 1) samplesPerPixel = LongOf(*this, "SamplesPerPixel");
    if (bitsPerSample < 1) bitsPerSample = LongOf(*this, "BitsPerSample");
    // The holder frees a deskew copy that the block still carries from its last use.
    delete block.lpDeskewInfo;
    block = vlm::filter::FLTPARAM{};
    const model::InquiryInfo& caps = *Inquiry();
    if (caps.basicXResolution == 0 || caps.basicYResolution == 0) throw kBadInquiry;
    pM->m_lPageBitsPerSample = LongOf(*this, "BitsPerSample");
    NeedsImageFilter(pM->m_dwScannerState, pM->m_dwScannerState2, 0, noTextEnhancement);
    block.lpDeskewInfo = CopySideDeskewInfo().release();
    const bool deskew = On(*this, "VlmDeskew");
    model::PagePixelRecord limit = ScanAreaLimitPixels(resolution, geometry);
    model::ImageTerritory image;
    model::ImageTerritory margin;
    model::PagePixelRecord area = limit;
    GetPageTerritory(&image, &area, pM->m_bVlm_Front, 0, resolution);
    area = limit;
    ImageTerritoryPLUS_Margin(&margin, &area, deskew ? kDeskewMarginMm : 0, !pM->m_bVlm_Front,
                              resolution, 0, geometry);
    // The whole line with every sample, as the page buffer holds it (the forward tags count one
    // plane); a block that ignores text enhancement counts its bitonal lines as such.
    pM->m_lLineBytes = GetByteSync(resolution, geometry, noTextEnhancement, samplesPerPixel,
                                   deskew ? 8 : bitsPerSample);
    FillParameterBlock(block, image, margin, resolution, noTextEnhancement, samplesPerPixel,
                       bitsPerSample);
    block.TransferWidthSync = pM->m_lLineBytes;
    DumpFilterParams(block);
}

void MirvaDriverC::FillParameterBlock(vlm::filter::FLTPARAM& b, const model::ImageTerritory& image,
                                      const model::ImageTerritory& margin, std::int32_t resolution,
                                      bool noTextEnhancement, std::int32_t samples,
                                      std::int32_t bits) {
    FillBlockFormat(*this, b, noTextEnhancement, samples, bits);
    FillBlockGeometry(*this, b, image, margin, resolution);
    FillBlockSettings(*this, b, samples);
    b.Page_Packing_Mode = GetSideCount();
    b.ImageRotateAngle = ImageRotateAngle();
    if (LongOf(*this, "TransferMode") == kCompressedTransfer &&
        LongOf(*this, "Compression") != kCompressionJpeg && TransferWord() == kTransferCompressed) {
        // A compressed transfer brings JPEG of a page that was not asked as JPEG.
        b.TrueComp = kCompressionNone;
        b.Comp = kCompressionJpeg;
    } else {
        b.TrueComp = b.Comp;
    }
}

std::int32_t MirvaDriverC::TransferWord() { return pM->m_lLastCompressionType; }

}  // namespace mirva
