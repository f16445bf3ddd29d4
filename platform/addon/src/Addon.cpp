// VlmAddon.dll: endorser and imprinter text drawn by GDI into a mask, then laid into the page in
// the text's colour; bitmaps laid in with their raster operation.

#include <windows.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "addon/VlmAddon.h"

namespace {

// Prints text and bitmaps straight into the pixel buffer of a caller's IMGINFO. Instance keeps
// font settings from call to call and prints in black, while Compose keeps nothing and takes text,
// fonts, colour and bitmaps from one block. Both check the page with Target::Valid and hand text
// to DrawText, which lets GDI draw a mask and sends its set pixels through Target::Paint. Bitmaps
// bypass Paint: LayBitmap combines them with the page itself. Instance reads its settings when it
// prints, so setters must come before the print they are meant for.
constexpr int kNormalPoints = 12, kSmallPoints = 8;

// Borrows the caller's image and owns nothing. Paint relies on Valid having returned true, since
// it checks neither the pointers nor the format again.
struct Target {
    IMGINFO* info;
    bool Valid() const {
        // lSync must hold a full line. A non-zero lRGBOrder counts one sample per pixel, because
        // each colour then has its own line: 100 pixels of 8-bit colour need 100 bytes that way
        // and 300 when interleaved. The +7 rounds 1-bit lines up, so 10 pixels need 2 bytes.
        return info && info->lSize >= sizeof(IMGINFO) && info->lpBuffer && info->lWidth > 0 &&
               info->lHeight > 0 && (info->lBps == 1 || info->lBps == 8) &&
               (info->lSpp == 1 || info->lSpp == 3) &&
               info->lSync >=
                   (info->lWidth * info->lBps * (info->lRGBOrder ? 1 : info->lSpp) + 7) / 8;
    }
    /// Paints pixel (x, y) in `colour` (0x00BBGGRR); 1-bit pages take 1 for a dark colour.
    void Paint(int x, int y, COLORREF colour) const {
        // Pixels off the page are dropped silently, so text may start at a negative position or
        // run over an edge; the band printing depends on this.
        if (x < 0 || y < 0 || x >= static_cast<int>(info->lWidth) ||
            y >= static_cast<int>(info->lHeight))
            return;
        const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
        // In planar colour one page row takes three consecutive lines of lSync bytes, red, green
        // and blue, hence the factor 3 in the line address.
        const bool planar = info->lRGBOrder == 1 && info->lSpp == 3;
        std::uint8_t* line =
            info->lpBuffer + static_cast<std::size_t>(y) * info->lSync * (planar ? 3 : 1);
        if (info->lBps == 1) {
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            // The weights 3, 6 and 1 give the brightness. Pure red gives 255 * 3 / 10 = 76, which
            // is dark and sets the bit; pure green gives 153 and clears it.
            if ((r * 3 + g * 6 + b) / 10 < 128) {
                line[x >> 3] |= mask;
            } else {
                line[x >> 3] &= static_cast<std::uint8_t>(~mask);
            }
        } else if (info->lSpp == 1) {
            line[x] = static_cast<std::uint8_t>((r * 3 + g * 6 + b) / 10);
        } else if (planar) {
            line[x] = static_cast<std::uint8_t>(r);
            line[info->lSync + x] = static_cast<std::uint8_t>(g);
            line[2 * info->lSync + x] = static_cast<std::uint8_t>(b);
        } else {
            line[3 * x] = static_cast<std::uint8_t>(r),
                     line[3 * x + 1] = static_cast<std::uint8_t>(g),
                     line[3 * x + 2] = static_cast<std::uint8_t>(b);
        }
    }
};

struct Font {
    int points = kNormalPoints;
    int resolution = 200;
    int angle = 0;         // counter-clockwise degrees: 0, 90, 180, 270
    bool stacked = false;  // characters one below the other
};

/// Draws `text` with its top left at (x, y), turned by the font's angle about that corner.
void DrawText(const Target& target, int x, int y, const std::string& text, const Font& font,
              COLORREF colour) {
    if (text.empty()) return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    // Points become pixels at the page's resolution: 12 points at 200 dpi give 33. The minus sign
    // makes CreateFontW take the value as character height without the internal leading.
    const int height = -MulDiv(font.points, font.resolution > 0 ? font.resolution : 200, 72);
    // GDI wants angles in tenths of a degree, so 90 becomes 900. Without antialiasing the glyph
    // pixels are fully on or off, which suits a mask.
    HFONT handle = CreateFontW(height, 0, font.angle * 10, font.angle * 10, FW_NORMAL, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    HGDIOBJ oldFont = SelectObject(dc, handle);
    SIZE extent{};
    // Stacked characters each get a cell the size of a "W", so four characters make a column four
    // cells high.
    if (font.stacked) {
        SIZE one{};
        GetTextExtentPoint32A(dc, "W", 1, &one);
        extent = {one.cx, one.cy * static_cast<LONG>(text.size())};
    } else {
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    }
    // GetTextExtentPoint32A measures as if the text were horizontal, whatever the font's angle, so
    // width and height change places for a quarter turn.
    const bool sideways = font.angle == 90 || font.angle == 270;
    const int w = sideways ? extent.cy : extent.cx, h = sideways ? extent.cx : extent.cy;
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, so mask row 0 is the top row of the text. At
    // 32 bits per pixel the rows have no padding, and the pixel at (mx, my) is simply element my *
    // w + mx.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib =
        w > 0 && h > 0 ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (dib) {
        HGDIOBJ oldBitmap = SelectObject(dc, dib);
        // The mask must start black: the text is drawn white on a transparent background, so
        // whatever was there before would count as ink.
        std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(w) * h, 0u);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        // Where the text starts so that the turned text fills the mask.
        const POINT origin = font.angle == 90    ? POINT{0, h}
                             : font.angle == 180 ? POINT{w, h}
                             : font.angle == 270 ? POINT{w, 0}
                                                 : POINT{0, 0};
        if (font.stacked) {
            SIZE one{};
            GetTextExtentPoint32A(dc, "W", 1, &one);
            for (std::size_t i = 0; i < text.size(); ++i)
                TextOutA(dc, 0, static_cast<int>(i) * one.cy, &text[i], 1);
        } else {
            TextOutA(dc, origin.x, origin.y, text.c_str(), static_cast<int>(text.size()));
        }
        // GDI may batch its drawing. The flush makes sure the text has reached the bitmap before
        // its memory is read directly.
        GdiFlush();
        const auto* mask = static_cast<const std::uint32_t*>(bits);
        for (int my = 0; my < h; ++my) {
            for (int mx = 0; mx < w; ++mx) {
                // The mask is black and white, so one channel is enough to tell ink from
                // background; the shift picks the green byte. Background pixels are skipped, which
                // leaves the page visible between the strokes.
                if ((mask[static_cast<std::size_t>(my) * w + mx] >> 8 & 0xFF) > 127)
                    target.Paint(x + mx, y + my, colour);
            }
        }
        // A bitmap or font must not be deleted while selected into a device context, so the old
        // objects go back in first.
        SelectObject(dc, oldBitmap);
        DeleteObject(dib);
    }
    SelectObject(dc, oldFont);
    DeleteObject(handle);
    DeleteDC(dc);
}

// Holds the settings for the next print. The object belongs to whoever created it, until Release.
class Instance final : public IAddonInstance {
public:
    int QX_STDCALL Release() override {
        // The static type here is the final class itself, so the interface needs no virtual
        // destructor, which would add to its slots. The pointer is dead after this call.
        delete this;
        return 0;
    }
    int QX_STDCALL SetOption(std::uint8_t) override { return 0; }
    // Puts a fresh instance's values into this one, so the caller's pointer stays good; the kept
    // band text is lost as well.
    int QX_STDCALL Reset() override {
        *this = Instance();
        return 0;
    }
    int QX_STDCALL SelectAddonType0() override { return Type(0); }
    int QX_STDCALL SelectAddonType1() override { return Type(1); }
    int QX_STDCALL SelectAddonType2() override { return Type(2); }
    int QX_STDCALL SetCharacterOrder1() override { return Order(true); }
    int QX_STDCALL SetCharacterOrder0() override { return Order(false); }
    int QX_STDCALL Reserved9() override { return 0; }
    int QX_STDCALL SetNormalFont() override { return Points(kNormalPoints); }
    int QX_STDCALL SetSmallFont() override { return Points(kSmallPoints); }
    int QX_STDCALL SetTextAngle(int degrees) override {
        // Brings any angle into 0 to 359 and then down to a quarter turn: -90 becomes 270, and 100
        // becomes 90.
        m_textAngle = ((degrees % 360) + 360) % 360 / 90 * 90;
        return 0;
    }
    int QX_STDCALL SetPageAngle0Or180() override { return 0; }
    int QX_STDCALL SetPageAngle90Or270() override { return 0; }
    int QX_STDCALL SetPageAngle0() override { return Page(0); }
    int QX_STDCALL Reserved16() override { return 0; }
    int QX_STDCALL SetPageAngle180() override { return Page(180); }
    int QX_STDCALL SetPageAngle90() override { return Page(90); }
    int QX_STDCALL SetPageAngle270() override { return Page(270); }
    int QX_STDCALL PrintOnPage(IMGINFO* image, int x, int y, const char* text) override {
        return Print(image, x, y, text);
    }
    int QX_STDCALL PrintOnBand(IMGINFO* image, int x, int y, const char* text) override {
        // Kept for PrintOnBandWithoutText even if this print fails. A null text is kept as an
        // empty one, while Print still answers -1 for it.
        m_bandText = text ? text : "";
        return Print(image, x, y, text);
    }
    int QX_STDCALL Reserved22() override { return 0; }
    int QX_STDCALL PrintOnBandWithoutText(IMGINFO* image, int x, int y) override {
        // Draws the whole text again and lets Paint cut off what lies outside this band. Text
        // begun at y = 60 in a band of 64 lines continues with y = -4 in the next one.
        return Print(image, x, y, m_bandText.c_str());
    }
    int QX_STDCALL Reserved24() override { return 0; }
    int QX_STDCALL Finish() override {
        // From here on PrintOnBandWithoutText draws nothing and still answers 0 for a valid image,
        // until PrintOnBand supplies a new text.
        m_bandText.clear();
        return 0;
    }

private:
    int Type(int type) {
        m_type = type;
        return 0;
    }
    int Order(bool stacked) {
        m_stacked = stacked;
        return 0;
    }
    int Points(int points) {
        m_points = points;
        return 0;
    }
    int Page(int angle) {
        m_pageAngle = angle;
        return 0;
    }
    int Print(IMGINFO* image, int x, int y, const char* text) {
        const Target target{image};
        if (!target.Valid() || text == nullptr) return -1;
        Font font;
        font.points = m_points;
        font.resolution = image->lYResolution ? static_cast<int>(image->lYResolution) : 200;
        // Text and page angles add up: 270 and 180 make 450, which is 90. Both are multiples of 90
        // from 0 to 270, so the sum is never negative.
        font.angle = (m_textAngle + m_pageAngle) % 360;
        font.stacked = m_stacked;
        DrawText(target, x, y, text, font, RGB(0, 0, 0));
        return 0;
    }

    int m_type = 0;
    bool m_stacked = false;
    int m_points = kNormalPoints;
    int m_textAngle = 0;
    int m_pageAngle = 0;
    std::string m_bandText;
};

/// Lays a bitmap of the page's format into it: SRCPAINT ORs the samples, any other operation
/// copies them.
bool LayBitmap(const Target& target, const AddonBitmap& item, DWORD rop) {
    const IMGINFO* b = item.bitmap;
    const IMGINFO* t = target.info;
    // There is no conversion between formats: depth, samples and colour order must equal the
    // page's, or nothing is laid in.
    if (b == nullptr || b->lpBuffer == nullptr || b->lBps != t->lBps || b->lSpp != t->lSpp ||
        b->lRGBOrder != t->lRGBOrder) {
        return false;
    }
    const int planes = t->lRGBOrder == 1 && t->lSpp == 3 ? 3 : 1;
    const int samples = t->lRGBOrder == 1 ? 1 : static_cast<int>(t->lSpp);
    for (std::uint32_t y = 0; y < b->lHeight; ++y) {
        const int ty = item.y + static_cast<int>(y);
        if (ty < 0 || ty >= static_cast<int>(t->lHeight)) continue;
        for (int p = 0; p < planes; ++p) {
            const std::uint8_t* in =
                b->lpBuffer + (static_cast<std::size_t>(y) * planes + p) * b->lSync;
            std::uint8_t* out =
                t->lpBuffer + (static_cast<std::size_t>(ty) * planes + p) * t->lSync;
            for (std::uint32_t x = 0; x < b->lWidth; ++x) {
                const int tx = item.x + static_cast<int>(x);
                if (tx < 0 || tx >= static_cast<int>(t->lWidth)) continue;
                if (t->lBps == 1) {
                    const bool bit = (in[x >> 3] >> (7 - (x & 7))) & 1;
                    // The page bit has its own mask because the offset need not be a multiple of
                    // 8: with item.x = 3, the bitmap's first bit goes to mask 0x10.
                    const auto mask = static_cast<std::uint8_t>(0x80 >> (tx & 7));
                    const bool old = out[tx >> 3] & mask;
                    const bool now = rop == SRCPAINT ? (bit || old) : bit;
                    out[tx >> 3] =
                        static_cast<std::uint8_t>(now ? out[tx >> 3] | mask : out[tx >> 3] & ~mask);
                } else {
                    for (int c = 0; c < samples; ++c) {
                        std::uint8_t& o = out[tx * samples + c];
                        const std::uint8_t v = in[x * samples + c];
                        o = rop == SRCPAINT ? static_cast<std::uint8_t>(o | v) : v;
                    }
                }
            }
        }
    }
    return true;
}

// Items are drawn in order, so later ones lie over earlier ones. A bad item ends the run with -1,
// but the items before it are already in the page. No items at all is a success.
int Compose(const AddonComposeBlock* block) {
    if (block == nullptr || block->size < sizeof(AddonComposeBlock) || block->count < 0 ||
        (block->count > 0 && block->items == nullptr)) {
        return -1;
    }
    const Target target{block->target};
    if (!target.Valid()) return -1;
    const COLORREF colour =
        block->header && block->header->size >= sizeof(AddonHeader) ? block->header->color : 0;
    for (int i = 0; i < block->count; ++i) {
        const AddonItem& item = block->items[i];
        // Each record states its own size; a larger one is accepted, a smaller one refused before
        // its other fields are read.
        if (item.size < sizeof(AddonItem) || item.record == nullptr) return -1;
        if (item.kind == addon::kItemText) {
            const auto* text = static_cast<const AddonText*>(item.record);
            if (text->size < sizeof(AddonText) || text->text == nullptr) return -1;
            // Without a usable font record the text is drawn at 12 points and 200 dpi, upright and
            // in a row.
            Font font;
            if (text->font && text->font->size >= sizeof(AddonFont)) {
                font.points = text->font->fontSize > 0 ? text->font->fontSize : kNormalPoints;
                font.resolution = text->font->resolution;
                font.angle = ((text->font->textAngle % 360) + 360) % 360 / 90 * 90;
                font.stacked = text->font->orderAngle == 90 || text->font->orderAngle == 270;
            }
            DrawText(target, text->x, text->y, text->text, font, colour);
        } else if (item.kind == addon::kItemBitmap) {
            const auto* bitmap = static_cast<const AddonBitmap*>(item.record);
            if (bitmap->size < sizeof(AddonBitmap) || !LayBitmap(target, *bitmap, item.rop))
                return -1;
        } else {
            return -1;
        }
    }
    return 0;
}

}  // namespace

extern "C" {

// The caller owns the instance and ends it with Release.
IAddonInstance* QX_CDECL CreateAddonInstance() { return new (std::nothrow) Instance; }

int QX_CDECL ComposeTextAndBitmap(const AddonComposeBlock* block) {
    // No C++ exception, such as a failed allocation, may leave through the C interface; it becomes
    // -1.
    try {
        return Compose(block);
    } catch (...) {
        return -1;
    }
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
