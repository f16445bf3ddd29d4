#pragma once
// What the two preview image windows share: their window procedure, and the host application's
// paint callback, through which the application paints its picture and trades values with the
// window under TIFF-like tag numbers.

#include <windows.h>

#include <cstdint>

#include "dialogs/Preview.h"

namespace sdk::host_paint {

/// The class background of both image windows, a system colour index plus one. Their paint
/// fills the whole client area, so it shows only where the host's picture leaves a gap.
constexpr int kImageBackground = COLOR_INACTIVEBORDER + 1;

/// Codes of the paint callback that carry no tag.
enum Code : std::int32_t { kAttach = 1, kDetach = 2, kPaintBlock = 5 };

// Tags the window asks the application for: its picture's resolution and size in pixels.
constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
// Tags the window sets: the scroll offsets of the picture, the zoom as a packed rational of the
// reference width, and two words that close every zoom update. What the application does with
// them is its own; only the values sent are fixed.
constexpr std::uint16_t kXPosition = 286;
constexpr std::uint16_t kYPosition = 287;
constexpr std::uint16_t kZoom = 4096;
constexpr std::uint16_t kZoomDoneKind = 4098;
constexpr std::uint16_t kZoomDoneFlag = 4099;
constexpr std::int32_t kZoomDoneKindValue = 4;
constexpr std::int32_t kZoomDoneFlagValue = 1;

/// The block handed with `kPaintBlock`: the device context and the rectangles to paint, in
/// client pixels. The size field holds 40 whatever the word size, as the 32-bit layout has.
struct PaintBlock {
    std::uint32_t size = 40;
    HDC dc = nullptr;
    RECT client{};
    RECT clip{};
};
static_assert(sizeof(PaintBlock) == 40 || sizeof(void*) != 4);

/// The application's picture, as it answers the four asks.
struct HostImage {
    RATIONAL xr{}, yr{};
    std::int32_t width = 0, length = 0;
};

/// Calls the installed callback; 0 when none is installed.
inline std::int32_t Call(SDKDriverBaseC& driver, std::int32_t code, std::int32_t parameter) {
    return driver.m_lpfnPaint ? driver.m_lpfnPaint(code, parameter, driver.m_lPaintData) : 0;
}

/// A pointer as the callback's 32-bit parameter; the callback lives in the same process.
inline std::int32_t Pointer(const void* pointer) {
    return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(pointer));
}

/// Asks for a tag's value into `answer`, which the application fills.
inline void Ask(SDKDriverBaseC& driver, std::uint16_t tag, void* answer) {
    Call(driver, static_cast<std::int32_t>((std::uint32_t{tag} << 16) | 3), Pointer(answer));
}

inline void Set(SDKDriverBaseC& driver, std::uint16_t tag, std::int32_t value) {
    Call(driver, static_cast<std::int32_t>((std::uint32_t{tag} << 16) | 4), value);
}

/// Asks for the picture's resolutions and size, in that order.
inline HostImage AskImage(SDKDriverBaseC& driver) {
    HostImage image;
    Ask(driver, kXResolution, &image.xr);
    Ask(driver, kYResolution, &image.yr);
    Ask(driver, kImageWidth, &image.width);
    Ask(driver, kImageLength, &image.length);
    return image;
}

/// The zoom at which the reference page of x resolution `reference` fills `clientWidth`, rounded;
/// a picture resolution of 0 counts as 1.
inline std::int64_t FitZoom(std::int64_t clientWidth, const SDKRatC& reference,
                            const RATIONAL& pictureX) {
    std::int64_t a = std::int64_t{reference.Denominator()} * pictureX.numerator;
    if (a == 0) a = 1;
    return (clientWidth * reference.Numerator() * pictureX.denominator + a / 2) / a;
}

/// Hands the application the block to paint; where it answers that it did not paint, the
/// client is filled grey.
inline void PaintPicture(SDKDriverBaseC& driver, HDC dc, const RECT& client) {
    PaintBlock block;
    block.dc = dc;
    block.client = client;
    ::GetClipBox(dc, &block.clip);
    if (Call(driver, kPaintBlock, Pointer(&block)) != 0)
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
}

/// Sets the closing words of a zoom update.
inline void FinishZoom(SDKDriverBaseC& driver) {
    Set(driver, kZoomDoneKind, kZoomDoneKindValue);
    Set(driver, kZoomDoneFlag, kZoomDoneFlagValue);
}

/// The window procedure of both image windows: the object comes as the creation parameter, is
/// kept in the window's user data, and loses its window when the window goes.
LRESULT CALLBACK ImageWndProc(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace sdk::host_paint
