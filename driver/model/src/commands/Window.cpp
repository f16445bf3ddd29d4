// The common SET WINDOW: one side's window descriptor from the window parameters and the tags,
// the rectangle remembered for a page that is sent again, and the format values that the image
// READ and the scan flow read back.

#include <algorithm>
#include <cstdlib>

#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/SDKDriverC.h"
#include "tags/FormatTags.h"

namespace model {
namespace {

using model::layout::SetWindowCDB;
using model::layout::SetWindowData;

constexpr std::int32_t kDeskewMarginMm = 10;
constexpr std::uint32_t kKeepWindowSelection = 0x4;  // TagReadPage: the caller chose the window

/// Puts the Window tag back as it was, on every way out.
class WindowTagKeeper {
public:
    explicit WindowTagKeeper(sdk::SDKTagBaseC* window)
        : m_pWindow(window), m_lSaved(window ? window->GetLong(0) : 0) {}
    ~WindowTagKeeper() {
        if (!m_pWindow) return;
        try {
            m_pWindow->SetLong(0, m_lSaved);
        } catch (int) {
            // the selection was valid when it was read
        }
    }
    WindowTagKeeper(const WindowTagKeeper&) = delete;
    WindowTagKeeper& operator=(const WindowTagKeeper&) = delete;
    std::int32_t Saved() const { return m_lSaved; }

private:
    sdk::SDKTagBaseC* m_pWindow;
    std::int32_t m_lSaved;
};

/// The panel's 1 to 7 on the device's 1 to 255.
std::uint32_t ContrastLevel(std::int32_t value) {
    const std::int32_t level = static_cast<std::uint8_t>(value);
    return static_cast<std::uint32_t>((level - 1) * 254 / 6 + 1);
}

struct Window {
    std::int32_t x = 0, y = 0, width = 0, length = 0;
};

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
    const auto tag = [this](const char* name) {
        const sdk::SDKTagBaseC* found = FindTagByName(name);
        return found ? found->GetLong(0) : 0;
    };
    const auto whole = [this](const char* name) {
        const sdk::SDKTagBaseC* found = FindTagByName(name);
        return found ? found->GetRationalAsLong() : 0;
    };
    const bool back = params.side != 0;
    const int side = back ? 1 : 0;

    // The window-indexed tags below read the side's window; the selection is put back after.
    sdk::SDKTagBaseC* windowTag = FindTagByName("Window");
    WindowTagKeeper keeper(windowTag);
    const std::int32_t n = keeper.Saved() == 0 ? 1 : std::abs(keeper.Saved());
    const bool reverse = tag("ReverseScanType") != 0;
    if (windowTag && !(static_cast<std::uint32_t>(tag("TagReadPage")) & kKeepWindowSelection))
        windowTag->SetLong(0, (back != reverse) ? -n : n);

    PageGeometry& geometry = pM->m_PageGeometry[side];
    SetWindowCDB command;
    SetWindowData data;
    const std::int32_t x = params.xResolution != 0 ? params.xResolution : whole("XResolution");
    const std::int32_t y = params.yResolution != 0 ? params.yResolution : whole("YResolution");
    data.XAxisResolution.SetWord(static_cast<std::uint32_t>(x));
    data.YAxisResolution.SetWord(static_cast<std::uint32_t>(y));

    const std::int32_t basic = pM->m_wBasicResolution;
    const bool scanning = pM->m_ScannerState.flags[0] != 0;
    const bool reSampling = pM->m_ReSamplingSwitch.on;
    const bool autoSize = tag("TagAutoSize") != 0;
    const std::int32_t deskewMargin = tag("VlmDeskew") != 0 ? kDeskewMarginMm : 0;
    Window window;
    const auto territory = [&](std::int32_t xForTerritory) {
        PagePixelRecord area;
        GetScanAreaLimit(&area, basic, false);
        ImageTerritory found;
        ImageTerritoryPLUS_Margin(&found, &area, deskewMargin, back, basic,
                                  static_cast<std::uint32_t>(xForTerritory), false);
        window = {found.TrueImageXPositionPLUS, found.TrueImageYPositionPLUS,
                  found.TrueImageWidthPLUS, found.TrueImageLengthPLUS};
    };
    if (!autoSize) {
        // A negative margin asks for the whole page of a re-sampled scan: 0 for this window.
        sdk::SDKTagBaseC* margin = FindTagByName("Marginmm");
        const std::int32_t oldMargin = margin ? margin->GetLong(0) : 0;
        const bool zeroMargin = margin && oldMargin < 0 && reSampling && !scanning;
        if (zeroMargin) margin->SetLong(0, 0);
        try {
            territory(reSampling && !scanning ? 0 : x);
        } catch (...) {
            if (zeroMargin) margin->SetLong(0, oldMargin);
            throw;
        }
        if (zeroMargin) margin->SetLong(0, oldMargin);
        if (basic != 0) {
            geometry.x = window.x * x / basic;
            geometry.y = window.y * y / basic;
            geometry.width = window.width * x / basic;
            geometry.length = window.length * y / basic;
        }
    } else if (geometry.areaKnown) {
        territory(x);
    } else {
        std::int32_t margin = deskewMargin;
        if (margin == 0) {
            margin = tag("Marginmm");
            if (tag("TagAutoSizeMedthod") == 1) margin = std::max(margin, 0);
        }
        window.x = 0;
        window.y = -(margin * 10 * basic / 254);
        window.width = CheckInquiryResolution(basic);
        window.length = GetMaxLengthPixels(basic);
    }
    const auto trace = [&] {
        if (!DriverLogOn()) return;
        WriteDriverLogF(
            "SetWindowData  XAxisUpperLeft=%d, YAxisUpperLeft=%d, WindowWidth=%d, "
            "WindowLength=%d, XAxisResolution=%d, YAxisResolution=%d",
            window.x, window.y, window.width, window.length, x, y);
    };
    trace();

    WindowRect& rect = pM->m_WindowRect[side];
    if (!scanning) {
        rect = {window.x, window.y, window.x + window.width, window.y + window.length};
    } else if (!autoSize || geometry.areaKnown) {
        // A page sent again stays inside the window it was first scanned with.
        window.x = std::min(std::max(window.x, rect.left), rect.right - window.width);
        window.y = std::min(std::max(window.y, rect.top), rect.bottom - window.length);
        trace();
    }
    data.XAxisUpperLeft.SetDword(static_cast<std::uint32_t>(window.x));
    data.YAxisUpperLeft.SetDword(static_cast<std::uint32_t>(window.y));
    data.WindowWidth.SetDword(static_cast<std::uint32_t>(window.width));
    data.WindowLength.SetDword(static_cast<std::uint32_t>(window.length));

    const bool textEnhanced = tag("FilterTextEnhancedEx") != 0;
    const bool enhanceMode2 = tag("FilterTextEnhancedMode") == 2;
    const auto contrastOfWindow = [&] {
        const bool backWindow = back != reverse;
        const char* name =
            backWindow && tag("ContrastBackEnabled") != 0 ? "ContrastBack" : "Contrast";
        return ContrastLevel(tag(name));
    };
    std::uint32_t brightness = 0, contrast = 0;
    if (tag("FilterAsc") != 0) {
        const std::int32_t levels =
            pM->m_lFilterAscBrightnessMax - pM->m_lFilterAscBrightnessMin + 1;
        brightness = levels > 1 ? static_cast<std::uint32_t>(
                                      (tag("FilterAscBrightness") - 1) * 254 / (levels - 1) + 1)
                                : 1;
    } else if (textEnhanced) {
        // The brightness level is taken as it stands: it is rescaled only in mode 1.
        if (enhanceMode2) {
            brightness = static_cast<std::uint32_t>(tag("TextEnhanceBrightness"));
            contrast = static_cast<std::uint32_t>(tag("TextEnhanceContrast"));
        }
    } else {
        brightness = static_cast<std::uint32_t>(params.threshold != 0 ? params.threshold
                                                                      : tag("Brightness"));
        contrast = contrastOfWindow();
    }
    data.Brightness.SetByte(brightness);
    data.Threshold.SetByte(brightness);
    data.Contrast.SetByte(contrast);

    const bool overridden = params.samplesPerPixel != 0 || params.bitsPerSample != 0;
    if (!overridden && tag("BitsPerSample") == 1) {
        if (tag("FilterAsc") == 1)
            data.AEmode.SetBits(1);
        else if (textEnhanced && enhanceMode2)
            data.AEmode.SetBits(3);
    }

    if (overridden) {
        if (params.samplesPerPixel == 1 && params.bitsPerSample == 1) {
            data.ImageComposition.SetByte(0);
            data.BitsPerPixel.SetByte(1);
            const auto manual = static_cast<std::uint32_t>(tag("BrightnessManual"));
            data.Brightness.SetByte(manual);
            data.Threshold.SetByte(manual);
            data.Contrast.SetByte(ContrastLevel(tag("ContrastManual")));
        } else if (params.samplesPerPixel == 1) {
            data.ImageComposition.SetByte(2);
            data.BitsPerPixel.SetByte(static_cast<std::uint32_t>(params.bitsPerSample));
        } else {
            data.ImageComposition.SetByte(5);
            data.BitsPerPixel.SetByte(static_cast<std::uint32_t>(params.bitsPerSample));
        }
    } else if (tag("SamplesPerPixel") == 1 && tag("BitsPerSample") == 1) {
        data.ImageComposition.SetByte(0);
        data.BitsPerPixel.SetByte(1);
        if (pM->m_lPageBitsPerSample == 1) {
            if (tag("FilterTextEnhanced") != 0) {
                data.ImageComposition.SetByte(2);
                data.BitsPerPixel.SetByte(8);
                const auto enhanced = static_cast<std::uint32_t>(GetTextEnhancedBrightness());
                data.Brightness.SetByte(enhanced);
                data.Threshold.SetByte(enhanced);
                data.Contrast.SetByte(ContrastLevel(GetTextEnhancedContrast()));
            } else if (sdk::SDKTagBaseC* dither = FindTagByName("Dither");
                       dither && tags::HasChoiceValue2(*dither)) {
                data.ImageComposition.SetByte(1);
            }
        }
    } else if (tag("SamplesPerPixel") == 1) {
        data.ImageComposition.SetByte(2);
        data.BitsPerPixel.SetByte(8);
    } else {
        data.ImageComposition.SetByte(5);
        data.BitsPerPixel.SetByte(8);
    }

    data.WindowIdentifier.SetByte((back ? 1 : 0) + (scanning ? 2 : 0));
    data.GRC.SetBits(tag("Gamma") != 0 ? 1 : 0);

    const auto rotation = static_cast<std::int32_t>(data.Rotation.GetWord());
    pM->m_lRotation[side] = rotation;
    pM->m_lLastRotation = rotation;
    pM->m_lLastBitsPerPixel = data.BitsPerPixel.GetByte();
    pM->m_lLastImageComposition = data.ImageComposition.GetByte();
    pM->m_lLastCompressionType = data.CompressionType.GetByte();

    ExecWrite(command, data);
    WriteDriverLog("SetWindow");
}

}  // namespace model
