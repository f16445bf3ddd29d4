// The common SET WINDOW: one side's window descriptor from the window parameters and the tags,
// the rectangle remembered for a page that is sent again, and the format values that the image
// READ and the scan flow read back.

#include <algorithm>
#include <cstdlib>

#include "../scan/ScanSupport.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "tags/FormatTags.h"

namespace model {
namespace {

using model::layout::SetWindowCDB;
using model::layout::SetWindowData;

constexpr std::int32_t kDeskewMarginMm = 10;
constexpr std::int32_t kAutoSizeByImageWidth = 1;  // TagAutoSizeMedthod
constexpr std::int32_t kTextEnhanceByScanner = 2;  // FilterTextEnhancedMode: levels go to it

// ImageComposition of the window descriptor.
constexpr std::uint32_t kLineArt = 0, kDithered = 1, kGray = 2, kColor = 5;
// AEmode: the automatic exposure that a bitonal window asks for.
constexpr std::uint32_t kExposureFilter = 1, kExposureTextEnhance = 3;
// WindowIdentifier: 0 front, 1 back, each 2 higher while a scan is in progress.
constexpr std::uint32_t kBackWindow = 1, kWindowOfScan = 2;

/// Reads the driver's tags by name; a tag this driver lacks reads 0.
class TagReader {
public:
    explicit TagReader(const SDKDriverC& driver) : m_driver(driver) {}
    std::int32_t Long(const char* name) const {
        const sdk::SDKTagBaseC* found = m_driver.FindTagByName(name);
        return found ? found->GetLong(0) : 0;
    }
    bool On(const char* name) const { return Long(name) != 0; }
    /// A rational tag with its fraction dropped.
    std::int32_t Whole(const char* name) const {
        const sdk::SDKTagBaseC* found = m_driver.FindTagByName(name);
        return found ? found->GetRationalAsLong() : 0;
    }

private:
    const SDKDriverC& m_driver;
};

/// What one call of SET WINDOW works from.
struct WindowRequest {
    const ScanWindowParams& params;
    TagReader tags;
    bool back;           // the back side's window
    bool backWindow;     // the back one of the window pair: reversed by ReverseScanType
    std::int32_t x, y;   // resolutions in dots per inch
    std::int32_t basic;  // the device's basic resolution, the unit of window coordinates
    bool scanning;       // a kept page is sent again
    bool autoSize;
    std::int32_t deskewMargin;  // millimetres
    int Side() const { return back ? 1 : 0; }
};

/// A window in basic-resolution units.
struct Window {
    std::int32_t x = 0, y = 0, width = 0, length = 0;
};

/// The panel's 1 to 7 on the device's 1 to 255.
std::uint32_t ContrastLevel(std::int32_t value) {
    const std::int32_t level = static_cast<std::uint8_t>(value);
    return static_cast<std::uint32_t>((level - 1) * 254 / 6 + 1);
}

/// The window-indexed tags read the side's window from here on: +n for the front, -n for the back
/// (n the Window tag's magnitude, 1 for 0); with blank pages skipped the caller has chosen it.
void SelectSideWindow(SDKDriverC& driver, WindowSelector& selector, bool backWindow) {
    const std::int32_t n = selector.Saved() == 0 ? 1 : std::abs(selector.Saved());
    if (scan::SkipsBlankPages(driver.ModelTags())) return;
    selector.Select(backWindow ? -n : n);
}

/// The page territory of the side with `margin` millimetres around it, at the basic resolution.
Window TerritoryWindow(SDKDriverC& driver, const WindowRequest& request,
                       std::int32_t xForTerritory) {
    PagePixelRecord area;
    driver.GetScanAreaLimit(&area, request.basic, false);
    ImageTerritory found;
    driver.ImageTerritoryPLUS_Margin(&found, &area, request.deskewMargin, request.back,
                                     request.basic, static_cast<std::uint32_t>(xForTerritory),
                                     false);
    return {found.TrueImageXPositionPLUS, found.TrueImageYPositionPLUS, found.TrueImageWidthPLUS,
            found.TrueImageLengthPLUS};
}

/// Sets Marginmm to 0 for its lifetime and puts the old value back on every way out.
class MarginZeroed {
public:
    explicit MarginZeroed(sdk::SDKTagBaseC& margin) : m_margin(margin), m_old(margin.GetLong(0)) {
        m_margin.SetLong(0, 0);
    }
    ~MarginZeroed() {
        try {
            m_margin.SetLong(0, m_old);
        } catch (int) {
            // the old value was accepted before
        }
    }
    MarginZeroed(const MarginZeroed&) = delete;
    MarginZeroed& operator=(const MarginZeroed&) = delete;

private:
    sdk::SDKTagBaseC& m_margin;
    std::int32_t m_old;
};

/// The territory of a window without automatic size. Before a re-sampled scan a negative
/// Marginmm asks for the whole page: the margin is 0 for this window, and the territory is taken
/// at the basic resolution alone.
Window FixedWindow(SDKDriverC& driver, const WindowRequest& request) {
    const bool wholePage = driver.pM->m_ReSamplingSwitch.on && !request.scanning;
    sdk::SDKTagBaseC* margin = driver.FindTagByName("Marginmm");
    if (wholePage && margin && margin->GetLong(0) < 0) {
        MarginZeroed zeroed(*margin);
        return TerritoryWindow(driver, request, 0);
    }
    return TerritoryWindow(driver, request, wholePage ? 0 : request.x);
}

/// Before the page is measured, the window spans the scanner and starts the margin above it.
Window UnmeasuredWindow(SDKDriverC& driver, const WindowRequest& request) {
    std::int32_t margin = request.deskewMargin;
    if (margin == 0) {
        margin = request.tags.Long("Marginmm");
        if (request.tags.Long("TagAutoSizeMedthod") == kAutoSizeByImageWidth)
            margin = std::max(margin, 0);
    }
    return {0, -(margin * 10 * request.basic / 254), driver.CheckInquiryResolution(request.basic),
            driver.GetMaxLengthPixels(request.basic)};
}

/// The side's window in pixels at the scan resolutions, for the READ.
void StorePixelGeometry(PageGeometry& geometry, const Window& window,
                        const WindowRequest& request) {
    if (request.basic == 0) return;
    geometry.x = window.x * request.x / request.basic;
    geometry.y = window.y * request.y / request.basic;
    geometry.width = window.width * request.x / request.basic;
    geometry.length = window.length * request.y / request.basic;
}

Window WindowArea(SDKDriverC& driver, const WindowRequest& request) {
    PageGeometry& geometry = driver.pM->m_PageGeometry[request.Side()];
    if (!request.autoSize) {
        const Window window = FixedWindow(driver, request);
        StorePixelGeometry(geometry, window, request);
        return window;
    }
    if (geometry.areaKnown) return TerritoryWindow(driver, request, request.x);
    return UnmeasuredWindow(driver, request);
}

void TraceWindow(const Window& window, const WindowRequest& request) {
    if (!DriverLogOn()) return;
    WriteDriverLogF(
        "SetWindowData  XAxisUpperLeft=%d, YAxisUpperLeft=%d, WindowWidth=%d, "
        "WindowLength=%d, XAxisResolution=%d, YAxisResolution=%d",
        window.x, window.y, window.width, window.length, request.x, request.y);
}

/// Outside a scan the window becomes the side's rectangle; a page sent again during the scan
/// stays inside the rectangle it was first scanned with.
void KeepInsideSideRectangle(Window& window, WindowRect& rect, const WindowRequest& request,
                             bool areaKnown) {
    if (!request.scanning) {
        rect = {window.x, window.y, window.x + window.width, window.y + window.length};
        return;
    }
    if (request.autoSize && !areaKnown) return;
    window.x = std::min(std::max(window.x, rect.left), rect.right - window.width);
    window.y = std::min(std::max(window.y, rect.top), rect.bottom - window.length);
    TraceWindow(window, request);
}

struct Levels {
    std::uint32_t brightness = 0, contrast = 0;
};

/// Brightness and contrast: the filter's level spread over the device's range, text
/// enhancement's own levels, or the block's brightness and the window's contrast tag.
Levels WindowLevels(const SDKDriverC& driver, const WindowRequest& request) {
    const TagReader& tags = request.tags;
    if (tags.On("FilterAsc")) {
        const std::int32_t levels =
            driver.pM->m_lFilterAscBrightnessMax - driver.pM->m_lFilterAscBrightnessMin + 1;
        if (levels <= 1) return {1, 0};
        return {static_cast<std::uint32_t>(
                    (tags.Long("FilterAscBrightness") - 1) * 254 / (levels - 1) + 1),
                0};
    }
    if (tags.On("FilterTextEnhancedEx")) {
        // The brightness level is taken as it stands: it is rescaled only in mode 1.
        if (tags.Long("FilterTextEnhancedMode") != kTextEnhanceByScanner) return {};
        return {static_cast<std::uint32_t>(tags.Long("TextEnhanceBrightness")),
                static_cast<std::uint32_t>(tags.Long("TextEnhanceContrast"))};
    }
    const char* contrast =
        request.backWindow && tags.On("ContrastBackEnabled") ? "ContrastBack" : "Contrast";
    const std::int32_t threshold = request.params.threshold;
    return {static_cast<std::uint32_t>(threshold != 0 ? threshold : tags.Long("Brightness")),
            ContrastLevel(tags.Long(contrast))};
}

void SetLevels(SetWindowData& data, const Levels& levels) {
    data.Brightness.SetByte(levels.brightness);
    data.Threshold.SetByte(levels.brightness);
    data.Contrast.SetByte(levels.contrast);
}

bool FormatOverridden(const ScanWindowParams& params) {
    return params.samplesPerPixel != 0 || params.bitsPerSample != 0;
}

/// The automatic exposure of a bitonal window taken from the tags.
std::uint32_t ExposureMode(const WindowRequest& request) {
    const TagReader& tags = request.tags;
    if (FormatOverridden(request.params) || tags.Long("BitsPerSample") != 1) return 0;
    if (tags.Long("FilterAsc") == 1) return kExposureFilter;
    if (tags.On("FilterTextEnhancedEx") &&
        tags.Long("FilterTextEnhancedMode") == kTextEnhanceByScanner)
        return kExposureTextEnhance;
    return 0;
}

void SetFormat(SetWindowData& data, std::uint32_t composition, std::uint32_t bitsPerPixel) {
    data.ImageComposition.SetByte(composition);
    data.BitsPerPixel.SetByte(bitsPerPixel);
}

/// The caller's format; a line-art override takes the manual levels.
void SetOverriddenFormat(SetWindowData& data, const WindowRequest& request) {
    const ScanWindowParams& params = request.params;
    const auto bits = static_cast<std::uint32_t>(params.bitsPerSample);
    if (params.samplesPerPixel == 1 && params.bitsPerSample == 1) {
        SetFormat(data, kLineArt, 1);
        SetLevels(data, {static_cast<std::uint32_t>(request.tags.Long("BrightnessManual")),
                         ContrastLevel(request.tags.Long("ContrastManual"))});
    } else if (params.samplesPerPixel == 1) {
        SetFormat(data, kGray, bits);
    } else {
        SetFormat(data, kColor, bits);
    }
}

/// The format of the tags. A bitonal page is scanned in grey when the software enhances its text,
/// and dithered when a dither pattern is chosen.
void SetFormatFromTags(SDKDriverC& driver, SetWindowData& data, const WindowRequest& request) {
    const TagReader& tags = request.tags;
    if (tags.Long("SamplesPerPixel") != 1) return SetFormat(data, kColor, 8);
    if (tags.Long("BitsPerSample") != 1) return SetFormat(data, kGray, 8);
    SetFormat(data, kLineArt, 1);
    if (driver.pM->m_lPageBitsPerSample != 1) return;
    if (tags.On("FilterTextEnhanced")) {
        SetFormat(data, kGray, 8);
        SetLevels(data, {static_cast<std::uint32_t>(driver.GetTextEnhancedBrightness()),
                         ContrastLevel(driver.GetTextEnhancedContrast())});
    } else if (sdk::SDKTagBaseC* dither = driver.FindTagByName("Dither");
               dither && tags::HasChoiceValue2(*dither)) {
        data.ImageComposition.SetByte(kDithered);
    }
}

/// What the image READ and the scan flow read back of the last window.
void RememberLastWindow(DriverMembersC& members, SetWindowData& data, int side) {
    const auto rotation = static_cast<std::int32_t>(data.Rotation.GetWord());
    members.m_lRotation[side] = rotation;
    members.m_lLastRotation = rotation;
    members.m_lLastBitsPerPixel = data.BitsPerPixel.GetByte();
    members.m_lLastImageComposition = data.ImageComposition.GetByte();
    members.m_lLastCompressionType = data.CompressionType.GetByte();
}

}  // namespace

void SDKDriverC::SetWindowValues(std::uint8_t back, std::uint8_t flag, std::int32_t composition,
                                 std::int32_t bitsPerPixel, std::int32_t xResolution,
                                 std::int32_t yResolution, std::int32_t unused1,
                                 std::int32_t brightness, std::int32_t unused2) {
    ScanWindowParams params;
    params.side = back;
    params.flag = flag;
    params.samplesPerPixel = composition;
    params.bitsPerSample = bitsPerPixel;
    params.xResolution = xResolution;
    params.yResolution = yResolution;
    params.binarization = unused1;
    params.threshold = brightness;
    params.last = unused2;
    SetWindow(params);
}

void SDKDriverC::SetDefaultWindow() {}
void SDKDriverC::InitializeWindow() {}

void SDKDriverC::SetWindow(const ScanWindowParams& params) {
    const TagReader tags(*this);
    const bool back = params.side != 0;
    const bool backWindow = back != tags.On("ReverseScanType");
    WindowSelector selector(*this);  // puts the selection back on every way out
    SelectSideWindow(*this, selector, backWindow);

    const WindowRequest request{
        params,
        tags,
        back,
        backWindow,
        params.xResolution != 0 ? params.xResolution : tags.Whole("XResolution"),
        params.yResolution != 0 ? params.yResolution : tags.Whole("YResolution"),
        pM->m_wBasicResolution,
        pM->m_ScannerState.flags[0] != 0,
        tags.On("TagAutoSize"),
        tags.On("VlmDeskew") ? kDeskewMarginMm : 0};

    SetWindowCDB command;
    SetWindowData data;
    data.XAxisResolution.SetWord(static_cast<std::uint32_t>(request.x));
    data.YAxisResolution.SetWord(static_cast<std::uint32_t>(request.y));

    Window window = WindowArea(*this, request);
    TraceWindow(window, request);
    KeepInsideSideRectangle(window, pM->m_WindowRect[request.Side()], request,
                            pM->m_PageGeometry[request.Side()].areaKnown);
    data.XAxisUpperLeft.SetDword(static_cast<std::uint32_t>(window.x));
    data.YAxisUpperLeft.SetDword(static_cast<std::uint32_t>(window.y));
    data.WindowWidth.SetDword(static_cast<std::uint32_t>(window.width));
    data.WindowLength.SetDword(static_cast<std::uint32_t>(window.length));

    SetLevels(data, WindowLevels(*this, request));
    data.AEmode.SetBits(ExposureMode(request));
    if (FormatOverridden(params))
        SetOverriddenFormat(data, request);
    else
        SetFormatFromTags(*this, data, request);
    data.WindowIdentifier.SetByte((back ? kBackWindow : 0) +
                                  (request.scanning ? kWindowOfScan : 0));
    data.GRC.SetBits(tags.On("Gamma") ? 1 : 0);
    RememberLastWindow(*pM, data, request.Side());

    ExecWrite(command, data);
    WriteDriverLog("SetWindow");
}

}  // namespace model
