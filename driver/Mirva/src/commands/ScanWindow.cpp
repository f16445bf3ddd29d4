// SET WINDOW: the scan of one side as the scanner is told it (area in 1/1200 inch, resolutions,
// brightness and contrast, image form, compression and a few switches), and the fixed window that
// goes before a sheet is fed.

#include <cstdlib>

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/WindowSelector.h"

namespace mirva {
namespace {

using model::layout::SetWindowCDB;
using model::layout::SetWindowData;
using sdk::CMDType;
using sdk::SDKCmdFieldC;

constexpr std::uint8_t kBlackAndWhite = 0, kHalftone = 1, kGray = 2, kColor = 5;
constexpr std::uint8_t kJpeg = 0x80;
constexpr std::int32_t kDeskewMarginMM = 10;
constexpr std::int32_t kAboveUnknownSheetMm = 10;
constexpr std::int32_t kCompressedTransfer = 1;  // TransferMode
constexpr std::int32_t kWindowUnit = 1200;       // the window's area is in 1/1200 inch
/// Windows 0 and 1 are set up before a batch, 2 and 3 during it.
constexpr std::int32_t kBatchWindowBase = 2;
/// The AEmode bits of a binary page.
constexpr std::uint32_t kExposureOff = 0, kExposureAutomatic = 1, kExposureTextEnhanced = 3;
/// ScanWindowParams::binarization.
constexpr std::int32_t kBinarizeTextEnhanced = 1, kBinarizeHalftone = 2;

/// The window sent before a sheet is fed: 100 dpi over the whole scanner, no rotation, speed or
/// exposure fields.
struct DefaultWindowData : sdk::SDKCmdC {
    MODEL_WINDOW_HEAD(100, 100, 10221, 14028);
    SDKCmdFieldC byte37{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PaddingType{CMDType::Bits, "PaddingType", 0, 0x07};
    SDKCmdFieldC RIF{CMDType::Bits, "RIF", 0, 0x80};
    SDKCmdFieldC BitOrdering{CMDType::Word, "BitOrdering", 0};
    SDKCmdFieldC CompressionType{CMDType::Byte, "CompressionType", 0};
    SDKCmdFieldC CompressionArgument{CMDType::Byte, "CompressionArgument", 0};
    SDKCmdFieldC reserved42{CMDType::Reserved, "reserved", 8, nullptr};
    SDKCmdFieldC byte50{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC GRC{CMDType::Bits, "GRC", 0, 0x08};
    SDKCmdFieldC reserved51{CMDType::Reserved, "reserved", 1, nullptr};
    DefaultWindowData() {
        Init("SetWindowData",
             {MODEL_WINDOW_HEAD_FIELDS, &byte37, &PaddingType, &RIF, &BitOrdering, &CompressionType,
              &CompressionArgument, &reserved42, &byte50, &GRC, &reserved51});
    }
};

/// Brightness and threshold are one level for the scanner.
void SetThresholdLevels(SetWindowData& data, std::int32_t level, std::int32_t contrast) {
    data.Brightness.SetByte(static_cast<std::uint32_t>(level));
    data.Threshold.SetByte(static_cast<std::uint32_t>(level));
    data.Contrast.SetByte(static_cast<std::uint32_t>(contrast));
}

struct Area {
    std::int32_t left = 0, top = 0, width = 0, length = 0;
};

void TraceArea(const Area& a, std::int32_t x, std::int32_t y) {
    if (!model::DriverLogOn()) return;
    model::WriteDriverLogF(
        "SetWindowData  XAxisUpperLeft=%d, YAxisUpperLeft=%d, WindowWidth=%d, WindowLength=%d, "
        "XAxisResolution=%d, YAxisResolution=%d",
        a.left, a.top, a.width, a.length, x, y);
}

/// Keeps a window within [low, high): moved, never enlarged; cut when it is larger.
void Bound(std::int32_t& start, std::int32_t& size, std::int32_t low, std::int32_t high) {
    if (size > high - low) size = high - low;
    if (start < low) start = low;
    if (start + size > high) start = high - size;
}

bool TextEnhanceModeWithLevels(MirvaDriverC& d) {
    const std::int32_t mode = TagLong(d, "FilterTextEnhancedMode");
    return mode == 2 || mode == 3;
}

/// Points the Window tag at the side's window: positive for the front, negative for the back,
/// the other way round when the scanner reads the back first. With blank skipping the selection
/// stays as it is.
void SelectSideWindow(MirvaDriverC& d, model::WindowSelector& selector, std::int32_t side) {
    if ((TagLong(d, "TagReadPage") & kReadPageBlankSkip) != 0) return;
    std::int32_t window = std::abs(selector.Saved());
    if (window == 0) window = 1;
    const bool plus = (side == 0) != TagOn(d, "ReverseScanType");
    selector.Select(plus ? window : -window);
}

/// The whole scanner from 10 mm above the sheet, for a page whose size is not known yet.
Area WholeScannerArea(MirvaDriverC& d, std::int32_t unit) {
    return {0, -(kAboveUnknownSheetMm * 10 * unit / 254), d.CheckInquiryResolution(unit),
            d.GetMaxLengthPixels(unit)};
}

/// The page's area in the scanner's window, in 1/`unit` inch, with the margin that deskew or
/// automatic size asks for.
Area PageArea(MirvaDriverC& d, std::int32_t side, std::int32_t x, bool autoSize, bool scanning) {
    const std::int32_t unit = d.pM->m_wBasicResolution;
    const std::int32_t margin =
        TagOn(d, "VlmDeskew") ? kDeskewMarginMM : (autoSize ? TagLong(d, "Margin") : 0);
    model::PagePixelRecord limit;
    d.GetScanAreaLimit(&limit, unit, false);
    model::ImageTerritory territory;
    const model::ReSamplingSwitch& resampling = d.pM->m_ReSamplingSwitch;
    if (!autoSize && !scanning && resampling.decided && resampling.on)
        d.ImageTerritoryPLUS(&territory, &limit, margin, side != 0, unit, 0, false);
    else
        d.ImageTerritoryPLUS_Margin(&territory, &limit, margin, side != 0, unit,
                                    static_cast<std::uint32_t>(x), false);
    // The true half is where the area lies in the scanner's own window, centred in the widest
    // one; the image half is measured from that point and is negative once a margin reaches
    // past the area's left or top edge.
    return {territory.TrueImageXPositionPLUS, territory.TrueImageYPositionPLUS,
            territory.TrueImageWidthPLUS, territory.TrueImageLengthPLUS};
}

/// The side's area in pixels at the window's resolutions, for the page that is read from it.
void RecordSideArea(model::SideScanArea& record, const Area& area, std::int32_t x, std::int32_t y,
                    std::int32_t unit) {
    record.x = area.left * x / unit;
    record.y = area.top * y / unit;
    record.width = area.width * x / unit;
    record.length = area.length * y / unit;
}

/// The brightness, threshold and contrast of a side's window, before the image form has its say.
void SetLevels(MirvaDriverC& d, const model::ScanWindowParams& params, std::int32_t side,
               SetWindowData& data) {
    std::int32_t b = 0, c = 0;
    if (TagOn(d, "FilterAsc")) {
        const std::int32_t steps = d.pM->m_lBrightnessSteps;
        b = sdk::SDKRatC((TagLong(d, "FilterAscBrightness") - 1) * 254, steps - 1).ToLong() + 1;
    } else if (TagOn(d, "FilterTextEnhancedEx")) {
        if (TextEnhanceModeWithLevels(d)) {
            b = d.GetTextEnhanceLevel("TextEnhanceBrightness");
            c = TagLong(d, "TextEnhanceContrast");
        }
    } else {
        const std::int32_t backSide = TagOn(d, "ReverseScanType") ? 0 : 1;
        const bool readsBack = side == backSide;
        b = params.threshold;
        if (b == 0)
            b = TagLong(d, readsBack && TagOn(d, "BrightnessBackEnabled") ? "BrightnessBack"
                                                                          : "Brightness");
        c = ScaledContrast(
            TagLong(d, readsBack && TagOn(d, "ContrastBackEnabled") ? "ContrastBack" : "Contrast"));
    }
    SetThresholdLevels(data, b, c);
}

void SetForm(SetWindowData& data, std::uint8_t composition, std::int32_t bitCount) {
    data.ImageComposition.SetByte(composition);
    data.BitsPerPixel.SetByte(static_cast<std::uint32_t>(bitCount));
}

/// JPEG transfer when the page is kept as JPEG or the transfer mode asks for compressed data.
void SetCompression(MirvaDriverC& d, SetWindowData& data) {
    std::int32_t quality = 0;
    if (d.pM->m_lCompression == kCompressionJpeg)
        quality = TagLong(d, "JpegCompressionFactor");
    else if (TagLong(d, "TransferMode") == kCompressedTransfer)
        quality = TagLong(d, "TransferHighJpegQuality");
    else
        return;
    data.CompressionType.SetByte(kJpeg);
    data.CompressionArgument.SetByte(static_cast<std::uint32_t>(quality));
}

/// Text enhancement works on a grey image that the library binarises.
void SetTextEnhancedGray(MirvaDriverC& d, SetWindowData& data) {
    SetForm(data, kGray, 8);
    const std::int32_t level = d.GetTextEnhancedBrightness();
    SetThresholdLevels(data, level, ScaledContrast(d.GetTextEnhancedContrast()));
}

/// The image form of the tags: black and white (read as grey for deskew and text enhancement,
/// as halftone with a dither), grey or colour; the automatic exposure of a binary page.
void SetImageFormOfTags(MirvaDriverC& d, SetWindowData& data) {
    const std::int32_t samples = TagLong(d, "SamplesPerPixel");
    const std::int32_t bits = TagLong(d, "BitsPerSample");
    if (bits != 1) {
        if (!TagOn(d, "TagPreScan")) SetCompression(d, data);
        SetForm(data, samples == 1 ? kGray : kColor, 8);
        return;
    }
    std::uint32_t exposure = kExposureOff;
    if (TagLong(d, "FilterAsc") == 1)
        exposure = kExposureAutomatic;
    else if (TagOn(d, "FilterTextEnhancedEx") && TextEnhanceModeWithLevels(d))
        exposure = kExposureTextEnhanced;
    data.AEmode.SetBits(exposure);
    if (samples != 1) {
        SetForm(data, kColor, 8);
        return;
    }
    SetForm(data, kBlackAndWhite, 1);
    if (d.pM->m_lPageBitsPerSample != 1) return;
    if (TagOn(d, "FilterTextEnhanced"))
        SetTextEnhancedGray(d, data);
    else if (TagOn(d, "VlmDeskew"))
        SetForm(data, kGray, 8);
    else if (HasChoiceValue2(d.GetTagByName("Dither")))
        data.ImageComposition.SetByte(kHalftone);
}

/// The image form that the caller's window parameters ask for, over the tags.
void SetImageFormOfParams(MirvaDriverC& d, const model::ScanWindowParams& params,
                          SetWindowData& data) {
    const std::int32_t samples = params.samplesPerPixel, bits = params.bitsPerSample;
    if (samples != 1 || bits != 1) {
        if (!TagOn(d, "TagPreScan")) SetCompression(d, data);
        SetForm(data, samples == 1 ? kGray : kColor, bits);
    } else if (params.binarization == kBinarizeTextEnhanced) {
        SetTextEnhancedGray(d, data);
    } else if (TagOn(d, "VlmDeskew")) {
        SetForm(data, kGray, 8);
    } else if (params.binarization == kBinarizeHalftone) {
        SetForm(data, kHalftone, 1);
    } else {
        SetForm(data, kBlackAndWhite, 1);
        SetThresholdLevels(data,
                           params.threshold ? params.threshold : TagLong(d, "BrightnessManual"),
                           ScaledContrast(TagLong(d, "ContrastManual")));
    }
}

/// What the image READ and the scan flow need of the window just built.
void RememberWindow(MirvaDriverC& d, const SetWindowData& data, std::int32_t side, const Area& area,
                    std::int32_t x, std::int32_t y) {
    model::DriverMembersC& m = *d.pM;
    m.m_lRotation[side] = 0;
    m.m_lLastRotation = 0;
    m.m_lLastBitsPerPixel = data.BitsPerPixel.GetByte();
    m.m_lLastImageComposition = data.ImageComposition.GetByte();
    m.m_lLastCompressionType = data.CompressionType.GetByte();
    model::LastWindowValues& last = m.m_LastSetWindow;
    last.lXResolution = x, last.lYResolution = y;
    last.lLeft = area.left, last.lTop = area.top;
    last.lWidth = area.width, last.lLength = area.length;
    last.lWindowId = data.WindowIdentifier.GetByte();
    m.m_SideGeometry[side].Set(x, area.width, area.length, 0, m.m_lLastBitsPerPixel,
                               m.m_lLastImageComposition, kWindowUnit);
}

}  // namespace

void MirvaDriverC::SetWindow(const model::ScanWindowParams& params) {
    const std::int32_t side = params.side == 0 ? 0 : 1;
    model::WindowSelector selector(*this);
    SelectSideWindow(*this, selector, side);
    model::SideScanArea& record = pM->m_SideScanArea[side];
    const bool scanning = pM->m_ScannerState.flags[0] != 0;
    const bool autoSize = TagOn(*this, "TagAutoSize");
    const bool sizeKnown = !autoSize || record.bSizeNotice;
    const std::int32_t x = params.xResolution ? params.xResolution : TagWhole(*this, "XResolution");
    const std::int32_t y = params.yResolution ? params.yResolution : TagWhole(*this, "YResolution");
    const std::int32_t unit = pM->m_wBasicResolution;

    Area area =
        sizeKnown ? PageArea(*this, side, x, autoSize, scanning) : WholeScannerArea(*this, unit);
    if (!autoSize) RecordSideArea(record, area, x, y, unit);
    TraceArea(area, x, y);
    model::WindowRect& rect = pM->m_WindowRect[side];
    if (!scanning) {
        rect = {area.left, area.top, area.left + area.width, area.top + area.length};
    } else if (sizeKnown) {
        // During a batch the window stays inside what the batch started with.
        Bound(area.left, area.width, rect.left, rect.right);
        Bound(area.top, area.length, rect.top, rect.bottom);
        TraceArea(area, x, y);
    }

    SetWindowCDB command;
    SetWindowData data;
    data.XAxisResolution.SetWord(static_cast<std::uint32_t>(x));
    data.YAxisResolution.SetWord(static_cast<std::uint32_t>(y));
    data.XAxisUpperLeft.SetDword(static_cast<std::uint32_t>(area.left));
    data.YAxisUpperLeft.SetDword(static_cast<std::uint32_t>(area.top));
    data.WindowWidth.SetDword(static_cast<std::uint32_t>(area.width));
    data.WindowLength.SetDword(static_cast<std::uint32_t>(area.length));
    SetLevels(*this, params, side, data);
    if (params.samplesPerPixel == 0 && params.bitsPerSample == 0)
        SetImageFormOfTags(*this, data);
    else
        SetImageFormOfParams(*this, params, data);
    data.WindowIdentifier.SetByte(
        static_cast<std::uint32_t>(side + (scanning ? kBatchWindowBase : 0)));
    const bool gammaByScanner =
        TagOn(*this, "Gamma") ||
        (TagOn(*this, "FilterTextEnhanced") && TagLong(*this, "FilterTextEnhancedMode") == 3);
    data.GRC.SetBits(gammaByScanner ? 1 : 0);
    data.HighSpeed.SetBits(TagLong(*this, "TagImageQuality") == 0 ? 1 : 0);

    RememberWindow(*this, data, side, area, x, y);
    ExecWrite(command, data);
    model::WriteDriverLog("SetWindow");
}

void MirvaDriverC::SetDefaultWindow() {
    SetWindowCDB command;
    DefaultWindowData data;
    ExecWrite(command, data);
    model::WriteDriverLog("SetWindow");
}

void MirvaDriverC::InitializeWindow() {
    ModeSelect();
    SetDefaultWindow();
}

}  // namespace mirva
