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
using sdk::CMDType;
using sdk::SDKCmdFieldC;

constexpr std::uint8_t kBlackAndWhite = 0, kHalftone = 1, kGray = 2, kColor = 5;
constexpr std::uint8_t kJpeg = 0x80;
constexpr std::int32_t kCompressionJpeg = 6;  // the Compression tag's JPEG value
constexpr std::int32_t kDeskewMarginMM = 10;

struct SetWindowData : sdk::SDKCmdC {
    MODEL_WINDOW_HEAD(300, 300, 2544, 3300);
    SDKCmdFieldC byte37{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC PaddingType{CMDType::Bits, "PaddingType", 0, 0x07};
    SDKCmdFieldC RGBFormat{CMDType::Bits, "RGBFormat", 2, 0x70};
    SDKCmdFieldC RIF{CMDType::Bits, "RIF", 0, 0x80};
    SDKCmdFieldC BitOrdering{CMDType::Word, "BitOrdering", 0};
    SDKCmdFieldC CompressionType{CMDType::Byte, "CompressionType", 0};
    SDKCmdFieldC CompressionArgument{CMDType::Byte, "CompressionArgument", 0};
    SDKCmdFieldC reserved42{CMDType::Reserved, "reserved", 6, nullptr};
    SDKCmdFieldC Rotation{CMDType::Word, "Rotation", 0};
    SDKCmdFieldC byte50{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC HighSpeed{CMDType::Bits, "HighSpeed", 0, 0x80};
    SDKCmdFieldC GRC{CMDType::Bits, "GRC", 0, 0x08};
    SDKCmdFieldC AEmode{CMDType::Bits, "AEmode", 0, 0x03};
    SDKCmdFieldC reserved51{CMDType::Reserved, "reserved", 1, nullptr};
    SetWindowData() {
        Init("SetWindowData", {MODEL_WINDOW_HEAD_FIELDS, &byte37, &PaddingType, &RGBFormat, &RIF,
                               &BitOrdering, &CompressionType, &CompressionArgument, &reserved42,
                               &Rotation, &byte50, &HighSpeed, &GRC, &AEmode, &reserved51});
    }
};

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

}  // namespace

void MirvaDriverC::SetWindow(const model::ScanWindowParams& params) {
    const std::int32_t side = params.side == 0 ? 0 : 1;
    model::WindowSelector selector(*this);
    {
        std::int32_t w = std::abs(selector.Saved());
        if (w == 0) w = 1;
        if ((TagLong(*this, "TagReadPage") & 0x4) == 0) {
            const bool reverse = TagOn(*this, "ReverseScanType");
            const bool plus = (side == 0) != reverse;
            selector.Select(plus ? w : -w);
        }
    }
    model::SideScanArea& record = pM->m_SideScanArea[side];
    const bool scanning = pM->m_ScannerState.flags[0] != 0;

    const std::int32_t x = params.xResolution ? params.xResolution : TagWhole(*this, "XResolution");
    const std::int32_t y = params.yResolution ? params.yResolution : TagWhole(*this, "YResolution");
    const std::int32_t unit = pM->m_wBasicResolution;
    SetWindowCDB command;
    SetWindowData data;
    data.XAxisResolution.SetWord(static_cast<std::uint32_t>(x));
    data.YAxisResolution.SetWord(static_cast<std::uint32_t>(y));

    Area area;
    const bool autoSize = TagOn(*this, "TagAutoSize");
    const bool deskew = TagOn(*this, "VlmDeskew");
    if (autoSize && !record.bSizeNotice) {
        // The whole scanner, from 10 mm above the sheet: the page's size is not known yet.
        area.left = 0;
        area.top = -(10 * 10 * unit / 254);
        area.width = CheckInquiryResolution(unit);
        area.length = GetMaxLengthPixels(unit);
    } else {
        const std::int32_t margin =
            deskew ? kDeskewMarginMM : (autoSize ? TagLong(*this, "Margin") : 0);
        model::PagePixelRecord limit;
        GetScanAreaLimit(&limit, unit, false);
        model::ImageTerritory territory;
        const bool resampling =
            !autoSize && !scanning && pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on;
        if (resampling)
            ImageTerritoryPLUS(&territory, &limit, margin, side != 0, unit, 0, false);
        else
            ImageTerritoryPLUS_Margin(&territory, &limit, margin, side != 0, unit,
                                      static_cast<std::uint32_t>(x), false);
        // The true half is where the area lies in the scanner's own window, centred in the widest
        // one; the image half is measured from that point and is negative once a margin
        // reaches past the area's left or top edge.
        area = {territory.TrueImageXPositionPLUS, territory.TrueImageYPositionPLUS,
                territory.TrueImageWidthPLUS, territory.TrueImageLengthPLUS};
        if (!autoSize) {
            record.x = area.left * x / unit;
            record.y = area.top * y / unit;
            record.width = area.width * x / unit;
            record.length = area.length * y / unit;
        }
    }
    TraceArea(area, x, y);

    model::WindowRect& rect = pM->m_WindowRect[side];
    if (!scanning) {
        rect = {area.left, area.top, area.left + area.width, area.top + area.length};
    } else if (!autoSize || record.bSizeNotice) {
        // During a batch the window stays inside what the batch started with.
        Bound(area.left, area.width, rect.left, rect.right);
        Bound(area.top, area.length, rect.top, rect.bottom);
        TraceArea(area, x, y);
    }
    data.XAxisUpperLeft.SetDword(static_cast<std::uint32_t>(area.left));
    data.YAxisUpperLeft.SetDword(static_cast<std::uint32_t>(area.top));
    data.WindowWidth.SetDword(static_cast<std::uint32_t>(area.width));
    data.WindowLength.SetDword(static_cast<std::uint32_t>(area.length));

    SetWindowLevels(params, side, data.Brightness, data.Threshold, data.Contrast);
    SetWindowImageForm(params, data.ImageComposition, data.BitsPerPixel, data.Brightness,
                       data.Threshold, data.Contrast, data.CompressionType,
                       data.CompressionArgument, data.AEmode);

    data.WindowIdentifier.SetByte(static_cast<std::uint32_t>(side + (scanning ? 2 : 0)));
    const bool textEnhanced = TagOn(*this, "FilterTextEnhanced");
    data.GRC.SetBits(TagOn(*this, "Gamma") ||
                             (textEnhanced && TagLong(*this, "FilterTextEnhancedMode") == 3)
                         ? 1
                         : 0);
    data.HighSpeed.SetBits(TagLong(*this, "TagImageQuality") == 0 ? 1 : 0);

    // What the image READ and the scan flow need of the window just built.
    pM->m_lRotation[side] = 0;
    pM->m_lLastRotation = 0;
    pM->m_lLastBitsPerPixel = data.BitsPerPixel.GetByte();
    pM->m_lLastImageComposition = data.ImageComposition.GetByte();
    pM->m_lLastCompressionType = data.CompressionType.GetByte();
    model::LastWindowValues& last = pM->m_LastSetWindow;
    last.lXResolution = x, last.lYResolution = y;
    last.lLeft = area.left, last.lTop = area.top;
    last.lWidth = area.width, last.lLength = area.length;
    last.lWindowId = data.WindowIdentifier.GetByte();
    pM->m_SideGeometry[side].Set(x, area.width, area.length, 0, pM->m_lLastBitsPerPixel,
                                 pM->m_lLastImageComposition, 1200);

    ExecWrite(command, data);
    model::WriteDriverLog("SetWindow");
}

void MirvaDriverC::SetWindowLevels(const model::ScanWindowParams& params, std::int32_t side,
                                   sdk::SDKCmdFieldC& brightness, sdk::SDKCmdFieldC& threshold,
                                   sdk::SDKCmdFieldC& contrast) {
    std::int32_t b = 0, c = 0;
    if (TagOn(*this, "FilterAsc")) {
        const std::int32_t steps = pM->m_lBrightnessSteps;
        b = sdk::SDKRatC((TagLong(*this, "FilterAscBrightness") - 1) * 254, steps - 1).ToLong() + 1;
    } else if (TagOn(*this, "FilterTextEnhancedEx")) {
        if (TextEnhanceModeWithLevels(*this)) {
            b = GetTextEnhanceLevel("TextEnhanceBrightness");
            c = TagLong(*this, "TextEnhanceContrast");
        }
    } else {
        const std::int32_t backSide = TagOn(*this, "ReverseScanType") ? 0 : 1;
        const bool readsBack = side == backSide;
        b = params.threshold;
        if (b == 0)
            b = TagLong(*this, readsBack && TagOn(*this, "BrightnessBackEnabled") ? "BrightnessBack"
                                                                                  : "Brightness");
        c = ScaledContrast(TagLong(
            *this, readsBack && TagOn(*this, "ContrastBackEnabled") ? "ContrastBack" : "Contrast"));
    }
    brightness.SetByte(static_cast<std::uint32_t>(b));
    threshold.SetByte(static_cast<std::uint32_t>(b));
    contrast.SetByte(static_cast<std::uint32_t>(c));
}

void MirvaDriverC::SetWindowImageForm(const model::ScanWindowParams& params,
                                      sdk::SDKCmdFieldC& composition, sdk::SDKCmdFieldC& bits,
                                      sdk::SDKCmdFieldC& brightness, sdk::SDKCmdFieldC& threshold,
                                      sdk::SDKCmdFieldC& contrast,
                                      sdk::SDKCmdFieldC& compressionType,
                                      sdk::SDKCmdFieldC& compressionArgument,
                                      sdk::SDKCmdFieldC& aeMode) {
    const auto form = [&](std::uint8_t kind, std::int32_t bitCount) {
        composition.SetByte(kind);
        bits.SetByte(static_cast<std::uint32_t>(bitCount));
    };
    const auto compress = [&] {
        if (pM->m_lCompression == kCompressionJpeg) {
            compressionType.SetByte(kJpeg);
            compressionArgument.SetByte(
                static_cast<std::uint32_t>(TagLong(*this, "JpegCompressionFactor")));
        } else if (TagLong(*this, "TransferMode") == 1) {
            compressionType.SetByte(kJpeg);
            compressionArgument.SetByte(
                static_cast<std::uint32_t>(TagLong(*this, "TransferHighJpegQuality")));
        }
    };
    // Text enhancement works on a grey image that the library binarises.
    const auto textEnhancedGray = [&] {
        form(kGray, 8);
        const auto level = static_cast<std::uint32_t>(GetTextEnhancedBrightness());
        brightness.SetByte(level);
        threshold.SetByte(level);
        contrast.SetByte(static_cast<std::uint32_t>(ScaledContrast(GetTextEnhancedContrast())));
    };
    const bool prescan = TagOn(*this, "TagPreScan");
    const bool deskew = TagOn(*this, "VlmDeskew");
    const std::int32_t s = params.samplesPerPixel, b = params.bitsPerSample;

    if (s == 0 && b == 0) {
        const std::int32_t tagSamples = TagLong(*this, "SamplesPerPixel");
        const std::int32_t tagBits = TagLong(*this, "BitsPerSample");
        if (tagBits != 1 && !prescan) compress();
        if (tagBits == 1) {
            std::uint32_t mode = 0;
            if (TagLong(*this, "FilterAsc") == 1)
                mode = 1;
            else if (TagOn(*this, "FilterTextEnhancedEx") && TextEnhanceModeWithLevels(*this))
                mode = 3;
            aeMode.SetBits(mode);
        }
        if (tagSamples == 1 && tagBits == 1) {
            form(kBlackAndWhite, 1);
            if (pM->m_lPageBitsPerSample == 1) {
                if (TagOn(*this, "FilterTextEnhanced"))
                    textEnhancedGray();
                else if (deskew)
                    form(kGray, 8);
                else if (HasChoiceValue2(GetTagByName("Dither")))
                    composition.SetByte(kHalftone);
            }
        } else if (tagSamples == 1) {
            form(kGray, 8);
        } else {
            form(kColor, 8);
        }
    } else if (s == 1 && b == 1) {
        if (params.binarization == 1) {
            textEnhancedGray();
        } else if (deskew) {
            form(kGray, 8);
        } else if (params.binarization == 2) {
            form(kHalftone, 1);
        } else {
            form(kBlackAndWhite, 1);
            const std::int32_t level =
                params.threshold ? params.threshold : TagLong(*this, "BrightnessManual");
            brightness.SetByte(static_cast<std::uint32_t>(level));
            threshold.SetByte(static_cast<std::uint32_t>(level));
            contrast.SetByte(
                static_cast<std::uint32_t>(ScaledContrast(TagLong(*this, "ContrastManual"))));
        }
    } else {
        if (!prescan) compress();
        form(s == 1 ? kGray : kColor, b);
    }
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
