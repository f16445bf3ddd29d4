// The colour dialog and the colour conversions.

#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Common.h"
#include "vlmdlg/Controls.h"

namespace vlmdlg {
namespace {

// The dialog's working state. The caller's record is changed in Accept alone, so cancelling leaves
// its colour and range as they were.
struct ColorEdit {
    ColorDialogInfo* info;
    COLORREF colour;
    std::int32_t range;
    DialogLook look;
    HBRUSH swatch = nullptr;
    // Kept here so that custom colours mixed in the system's chooser are still there when it is
    // opened again from the same dialog.
    COLORREF custom[16] = {};
};

constexpr std::uint32_t kColorRecordSize = 32;  // what the caller writes in the record's size

// The order matters: the memory is probed before any field is read. The size field must hold 32,
// which is not sizeof(ColorDialogInfo), while the probe covers the whole structure. The limits
// must be in order because std::clamp requires it.
bool ColorRecordUsable(const ColorDialogInfo* info) {
    if (!Readable(info, sizeof(*info))) return false;
    if (info->size != kColorRecordSize || !HeaderUsable(info->header)) return false;
    return info->rangeMinimum <= info->rangeMaximum;
}

void ShowColour(HWND dialog, const ColorEdit& e) {
    ::SetDlgItemInt(dialog, IDC_RED, GetRValue(e.colour), FALSE);
    ::SetDlgItemInt(dialog, IDC_GREEN, GetGValue(e.colour), FALSE);
    ::SetDlgItemInt(dialog, IDC_BLUE, GetBValue(e.colour), FALSE);
    ::InvalidateRect(::GetDlgItem(dialog, IDC_SWATCH), nullptr, TRUE);
}

// Empty or unreadable text counts as 0. The cap comes before the cast to BYTE, which would
// otherwise turn 300 into 44 instead of 255.
BYTE Component(HWND dialog, int id) {
    BOOL ok = FALSE;
    const UINT v = ::GetDlgItemInt(dialog, id, &ok, FALSE);
    return static_cast<BYTE>(std::min<UINT>(ok ? v : 0, 255));
}

void ReadColour(HWND dialog, ColorEdit& e) {
    e.colour =
        RGB(Component(dialog, IDC_RED), Component(dialog, IDC_GREEN), Component(dialog, IDC_BLUE));
}

void ReadRange(HWND dialog, ColorEdit& e) {
    BOOL ok = FALSE;
    const UINT v = ::GetDlgItemInt(dialog, IDC_RANGE, &ok, FALSE);
    // Text that is not a number keeps the range held so far; a number outside the caller's limits
    // moves to the nearer one.
    if (ok)
        e.range =
            std::clamp(static_cast<std::int32_t>(v), e.info->rangeMinimum, e.info->rangeMaximum);
}

void StartColorDialog(HWND dialog, ColorEdit& e) {
    e.look.Apply(dialog, *e.info->header);
    ShowColour(dialog, e);
    ::SetDlgItemInt(dialog, IDC_RANGE, static_cast<UINT>(e.range), FALSE);
    // Two 32-bit numbers of up to 11 characters each, with the punctuation, fit easily.
    char limits[48];
    std::snprintf(limits, sizeof limits, "(%d - %d)", static_cast<int>(e.info->rangeMinimum),
                  static_cast<int>(e.info->rangeMaximum));
    ::SetDlgItemTextA(dialog, IDC_RANGE_LIMITS, limits);
}

void DrawSwatch(const ColorEdit& e, const DRAWITEMSTRUCT& item) {
    // The brush lives for this one painting, so the swatch follows the colour of the moment and no
    // brush is left behind.
    HBRUSH brush = ::CreateSolidBrush(e.colour);
    ::FillRect(item.hDC, &item.rcItem, brush);
    ::DeleteObject(brush);
    ::FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

/// The system's colour chooser, started at the current colour.
void ChooseColour(HWND dialog, ColorEdit& e) {
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = e.colour;
    choose.lpCustColors = e.custom;
    // CC_RGBINIT makes the chooser start from rgbResult; CC_FULLOPEN opens it with the custom
    // colour part unfolded.
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Zero means cancelled or failed, and the current colour stays.
    if (!::ChooseColorA(&choose)) return;
    e.colour = choose.rgbResult;
    ShowColour(dialog, e);
}

// Reads the fields once more, then copies the colour and the range into the caller's record before
// closing with IDOK, which RunDialog answers as 0.
void Accept(HWND dialog, ColorEdit& e) {
    ReadColour(dialog, e);
    ReadRange(dialog, e);
    e.info->colour = static_cast<std::int32_t>(e.colour);
    e.info->range = e.range;
    ::EndDialog(dialog, IDOK);
}

BOOL ColorCommand(HWND dialog, ColorEdit& e, WORD id, WORD code) {
    switch (id) {
    case IDC_RED:
    case IDC_GREEN:
    case IDC_BLUE:
        // The fields are not rewritten here: a typed 300 stays in view while the colour uses 255.
        if (code == EN_CHANGE) {
            ReadColour(dialog, e);
            ::InvalidateRect(::GetDlgItem(dialog, IDC_SWATCH), nullptr, TRUE);
        }
        return TRUE;
    case IDC_CHOOSE:
        ChooseColour(dialog, e);
        return TRUE;
    case IDOK:
        Accept(dialog, e);
        return TRUE;
    default:
        return CommonCommand(dialog, id, *e.info->header) ? TRUE : FALSE;
    }
}

INT_PTR CALLBACK ColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ColorEdit* e = EditOf<ColorEdit>(dialog, message, lParam);
    // Messages that arrive before WM_INITDIALOG have no edit record yet and are left to the
    // system.
    if (!e) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        StartColorDialog(dialog, *e);
        // TRUE lets the system give the keyboard focus to the first control.
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_SWATCH) return FALSE;
        DrawSwatch(*e, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return ColorCommand(dialog, *e, LOWORD(wParam), HIWORD(wParam));
    default:
        return FALSE;
    }
}

}  // namespace
}  // namespace vlmdlg

extern "C" std::uint32_t __stdcall ShowColorDialogA(HWND owner, vlmdlg::ColorDialogInfo* info,
                                                    const char* face, std::int32_t points) {
    using namespace vlmdlg;
    if (!ColorRecordUsable(info)) return ERROR_INVALID_PARAMETER;
    // The mask keeps the three colour bytes and drops the top one, and the range starts inside the
    // limits. The dialog is modal, so this local record outlives every message that uses it.
    ColorEdit edit{info, static_cast<COLORREF>(info->colour) & 0xFFFFFF,
                   std::clamp(info->range, info->rangeMinimum, info->rangeMaximum),
                   DialogLook(face, points)};
    return RunDialog(owner, IDD_COLOR, ColorProc, &edit);
}

// Hue comes from the largest component, which picks a base of 0, 120 or 240 degrees, plus an
// offset of up to 60 either way from the other two. Red 255, green 128, blue 0 gives hue 30,
// saturation 255, value 255.
extern "C" int __stdcall ColorRGBtoHSV(const void* source, void* destination) {
    if (!source || !destination) return ERROR_INVALID_PARAMETER;
    const std::uint32_t colour = *static_cast<const std::uint32_t*>(source);
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    const int high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
    // Black would divide by zero, so its saturation is set to 0. Greys have no span and keep hue
    // 0.
    vlmdlg::Hsv hsv{0, high == 0 ? 0 : span * 255 / high, high};
    if (span != 0) {
        double h = 0;
        if (high == r)
            h = 60.0 * (g - b) / span;
        else if (high == g)
            h = 60.0 * (b - r) / span + 120.0;
        else
            h = 60.0 * (r - g) / span + 240.0;
        // Red with more blue than green comes out negative: (255, 0, 128) gives about -30, stored
        // as 330.
        if (h < 0) h += 360.0;
        // Rounding can reach 360, as with (255, 0, 1) at 359.76; the remainder brings that back to
        // 0.
        hsv.hue = static_cast<std::int32_t>(std::lround(h)) % 360;
    }
    *static_cast<vlmdlg::Hsv*>(destination) = hsv;
    return 0;
}

extern "C" int __stdcall ColorHSVtoRGB(const void* source, void* destination) {
    if (!source || !destination) return ERROR_INVALID_PARAMETER;
    const auto& hsv = *static_cast<const vlmdlg::Hsv*>(source);
    // Any hue is brought into one turn first, so -30 counts as 330, then split into six sectors of
    // 60 degrees: 330 becomes 5.5.
    const double h = ((hsv.hue % 360) + 360) % 360 / 60.0;
    const double s = std::clamp(hsv.saturation, 0, 255) / 255.0;
    const double v = std::clamp(hsv.value, 0, 255);
    // `c` is the spread between the largest and smallest component, `x` the middle one above the
    // smallest, and `m` the smallest, added to all three at the end. Hue 30 with full saturation
    // and value gives c = 255, x = 127.5, m = 0, hence (255, 128, 0).
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    // The sector decides which component is largest and which lies between; the third stays at 0
    // until `m` is added.
    switch (static_cast<int>(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    const auto byte = [m](double part) {
        return static_cast<std::uint32_t>(std::clamp<long>(std::lround(part + m), 0, 255));
    };
    *static_cast<std::uint32_t*>(destination) = byte(r) | (byte(g) << 8) | (byte(b) << 16);
    return 0;
}
