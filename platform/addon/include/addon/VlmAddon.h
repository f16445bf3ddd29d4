#pragma once
// VlmAddon.dll: prints the endorser or imprinter text, and a bitmap, into a page image. Two
// interfaces: an instance object (stdcall operations in slot order) and ComposeTextAndBitmap
// (cdecl), which composes a whole page at once. Text is drawn through GDI.

#include <cstdint>

#include <common/CallingConventions.h>
#include <vlmip/vlmip.h>

/// The instance; each operation answers 0 for success.
struct IAddonInstance {
    virtual int QX_STDCALL Release() = 0;
    virtual int QX_STDCALL SetOption(std::uint8_t value) = 0;
    virtual int QX_STDCALL Reset() = 0;
    virtual int QX_STDCALL SelectAddonType0() = 0;
    virtual int QX_STDCALL SelectAddonType1() = 0;
    virtual int QX_STDCALL SelectAddonType2() = 0;
    virtual int QX_STDCALL SetCharacterOrder1() = 0;
    virtual int QX_STDCALL SetCharacterOrder0() = 0;
    virtual int QX_STDCALL Reserved9() = 0;
    virtual int QX_STDCALL SetNormalFont() = 0;
    virtual int QX_STDCALL SetSmallFont() = 0;
    virtual int QX_STDCALL SetTextAngle(int degrees) = 0;
    virtual int QX_STDCALL SetPageAngle0Or180() = 0;
    virtual int QX_STDCALL SetPageAngle90Or270() = 0;
    virtual int QX_STDCALL SetPageAngle0() = 0;
    virtual int QX_STDCALL Reserved16() = 0;
    virtual int QX_STDCALL SetPageAngle180() = 0;
    virtual int QX_STDCALL SetPageAngle90() = 0;
    virtual int QX_STDCALL SetPageAngle270() = 0;
    /// x and y in pixels of the image; `text` zero-terminated.
    virtual int QX_STDCALL PrintOnPage(IMGINFO* image, int x, int y, const char* text) = 0;
    /// As PrintOnPage into one band; y is relative to the band's first line.
    virtual int QX_STDCALL PrintOnBand(IMGINFO* image, int x, int y, const char* text) = 0;
    virtual int QX_STDCALL Reserved22() = 0;
    /// Continues the text of the last PrintOnBand into the next band.
    virtual int QX_STDCALL PrintOnBandWithoutText(IMGINFO* image, int x, int y) = 0;
    virtual int QX_STDCALL Reserved24() = 0;
    virtual int QX_STDCALL Finish() = 0;
};

struct AddonHeader {
    std::uint32_t size;                     ///< 28
    std::uint32_t color;                    ///< 0x00BBGGRR
    std::uint32_t rop;                      ///< raster operation of the covered area (SRCPAINT)
    std::int32_t left, top, right, bottom;  ///< covered rectangle, pixels
};
static_assert(sizeof(AddonHeader) == 28);

struct AddonFont {
    std::uint32_t size;     ///< 24
    std::int32_t fontSize;  ///< points
    std::int32_t fontSize2;
    std::int32_t resolution;  ///< dots per inch of the font size
    std::int32_t textAngle;   ///< 0, 90, 180, 270, counter-clockwise
    std::int32_t orderAngle;  ///< 90 or 270: characters stacked; 0: in a row
};
static_assert(sizeof(AddonFont) == 24);

struct AddonText {
    std::uint32_t size;  ///< 20
    const char* text;
    std::int32_t x, y;
    const AddonFont* font;
};
static_assert(sizeof(void*) != 4 || sizeof(AddonText) == 20);

struct AddonBitmap {
    std::uint32_t size;  ///< 16
    const IMGINFO* bitmap;
    std::int32_t x, y;
};
static_assert(sizeof(void*) != 4 || sizeof(AddonBitmap) == 16);

namespace addon {
inline constexpr std::int32_t kItemText = 1;
inline constexpr std::int32_t kItemBitmap = 2;
}  // namespace addon

struct AddonItem {
    std::uint32_t size;  ///< 16
    std::int32_t kind;   ///< addon::kItem...
    const void* record;  ///< AddonText or AddonBitmap
    std::uint32_t rop;   ///< SRCCOPY for text, SRCPAINT for a bitmap
};
static_assert(sizeof(void*) != 4 || sizeof(AddonItem) == 16);

struct AddonComposeBlock {
    std::uint32_t size;  ///< 24
    std::int32_t reserved;
    IMGINFO* target;
    const AddonHeader* header;
    std::int32_t count;
    const AddonItem* items;
};
static_assert(sizeof(void*) != 4 || sizeof(AddonComposeBlock) == 24);

extern "C" {

/// A new instance, or null.
IAddonInstance* QX_CDECL CreateAddonInstance();
/// Draws the items into the target. 0 on success, -1 for a bad block.
int QX_CDECL ComposeTextAndBitmap(const AddonComposeBlock* block);

}  // extern "C"
