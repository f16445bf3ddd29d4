#pragma once
// vlmdlg.dll: the maker's dialog library, with a gamma dialog and a colour dialog over records
// that the caller fills, and the colour conversions of the drop-out lattice. Every entry is
// __stdcall; the records are 32-bit little-endian, as the 32-bit driver lays them out.
//
// The dialogs answer Windows codes: 0 when the user confirmed, ERROR_CANCELLED (1223) when the
// user cancelled, ERROR_INVALID_PARAMETER (87) for a record that does not hold together, and other
// codes for other failures. They write only the fields marked "in and out".

#include <windows.h>

#include <cstdint>

namespace vlmdlg {

/// Localises a dialog of the library on WM_INITDIALOG; answers 0.
using InitProc = LRESULT(__stdcall*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Translates `text` in the caller's scope: with a buffer copies at most `size` - 1 characters and
/// answers the translation's length, without one answers the length plus 1.
using TextProc = std::int32_t(__stdcall*)(const char* text, char* buffer, std::int32_t size,
                                          void* context);
/// Shows the caller's help for the dialog; answers 0, or -1 when there is none.
using HelpProc = std::int32_t(__stdcall*)(HWND owner, void* context);

/// Header of each dialog record.
struct DialogLibraryHeader {
    std::uint32_t size;  ///< 32
    InitProc init;
    TextProc text;
    HelpProc help;
    void* context;        ///< given back to the callbacks
    std::uint32_t flags;  ///< the caller's: 7 or 15 for the gamma dialog, 1 for the colour dialog
    std::uint32_t language;
    const char* title;
};

/// The gamma dialog's record: `count` curves of `points` levels each.
struct GammaDialogInfo {
    std::uint32_t size;  ///< 56, or 52 without the document flag
    DialogLibraryHeader* header;
    std::uint32_t count;
    const char* const* lplpCurveName;
    std::uint32_t points;          ///< 256
    std::int32_t** lplpGamma;      ///< in and out: `count` tables of `points` levels
    std::uint32_t maximum;         ///< the highest level, 255
    float* lpfGammaParameter;      ///< in and out: the factor of each curve
    float factorMaximum;           ///< 5.0
    float factorMinimum;           ///< 0.2
    std::int32_t gammaOn;          ///< in and out: the curves are used at all
    std::int32_t* lpnGammaMode;    ///< in and out: 1 a drawn curve, 0 a curve of its factor
    const COLORREF* lpGammaColor;  ///< the colour in which each curve is drawn
    std::int32_t document;         ///< 1 for a document setting (only with size 56)
};

/// The colour dialog's record.
struct ColorDialogInfo {
    std::uint32_t size;  ///< 32
    DialogLibraryHeader* header;
    std::int32_t colour;      ///< in and out: red in the low byte
    std::int32_t fixed3;      ///< 3
    std::int32_t fixed36;     ///< 36
    std::int32_t arrayCount;  ///< 3
    std::int32_t zero;
    std::int32_t range;         ///< in and out: the hue width around the colour
    std::int32_t rangeMinimum;  ///< the smallest width
    std::int32_t rangeMaximum;  ///< the largest width
    std::int32_t trailing;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DialogLibraryHeader) == 32);
static_assert(sizeof(GammaDialogInfo) == 56);
static_assert(sizeof(ColorDialogInfo) == 44);
#endif

/// A colour in hue (0 to 359 degrees), saturation and value (0 to 255 each).
struct Hsv {
    std::int32_t hue, saturation, value;
};

using ShowGammaDialogFn = std::uint32_t(__stdcall*)(HWND owner, GammaDialogInfo* info,
                                                    const char* face, std::int32_t points);
using ShowColorDialogFn = std::uint32_t(__stdcall*)(HWND owner, ColorDialogInfo* info,
                                                    const char* face, std::int32_t points);

}  // namespace vlmdlg

extern "C" {
std::uint32_t __stdcall ShowGammaDialogA(HWND owner, vlmdlg::GammaDialogInfo* info,
                                         const char* face, std::int32_t points);
std::uint32_t __stdcall ShowColorDialogA(HWND owner, vlmdlg::ColorDialogInfo* info,
                                         const char* face, std::int32_t points);
/// Reads one 32-bit colour (red in the low byte) and writes an Hsv; answers 0.
int __stdcall ColorRGBtoHSV(const void* source, void* destination);
/// Reads an Hsv and writes one 32-bit colour; answers 0.
int __stdcall ColorHSVtoRGB(const void* source, void* destination);
}
