// The gamma dialog: one curve at a time, drawn with the mouse or made from a factor.

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Common.h"
#include "vlmdlg/Controls.h"

namespace vlmdlg {
namespace {

/// The record's curves, edited in copies until the user confirms.
struct GammaEdit {
    GammaDialogInfo* info;
    // One table of `points` levels per curve. It is kept while the curve follows its factor, so
    // going back to drawing brings the drawn levels back.
    std::vector<std::vector<std::int32_t>> tables;
    std::vector<float> factors;
    std::vector<std::int32_t> modes;  // 1 drawn, 0 factor
    bool gammaOn = false;
    int current = 0;
    // Set by Draw once a stroke has begun inside the curve area; `last` has a meaning only while
    // this is true.
    bool dragging = false;
    POINT last{};
    DialogLook look;
};

/// The gamma record's sizes: without the document flag, and the whole record.
constexpr std::uint32_t kGammaRecordBytes = 52, kGammaRecordBytesLong = sizeof(GammaDialogInfo);
// Upper limits for what a record may ask to have copied and drawn.
constexpr std::uint32_t kMaxCurves = 64, kMaxPoints = 4096;

bool GammaRecordUsable(const GammaDialogInfo* info) {
    // Only the 52 bytes that both record sizes share are probed, as a short record may end there.
    if (!Readable(info, kGammaRecordBytes)) return false;
    if (info->size != kGammaRecordBytes && info->size != kGammaRecordBytesLong) return false;
    if (!HeaderUsable(info->header)) return false;
    if (info->count == 0 || info->count > kMaxCurves || info->points == 0 ||
        info->points > kMaxPoints)
        return false;
    if (!info->lplpCurveName || !info->lplpGamma || !info->lpfGammaParameter ||
        !info->lpnGammaMode || info->maximum == 0)
        return false;
    // Written as a negation so that a minimum that is not a number is refused too. A positive
    // minimum keeps 1 / factor finite for typed factors, and ordered limits are what std::clamp
    // needs.
    if (!(info->factorMinimum > 0) || info->factorMinimum > info->factorMaximum) return false;
    for (std::uint32_t i = 0; i < info->count; ++i)
        if (!info->lplpGamma[i]) return false;
    return true;
}

/// The level of a factor curve, as the scanner makes it from the factor.
std::int32_t FactorLevel(const GammaEdit& e, std::uint32_t i, float factor) {
    // With 256 points and factor 2, point 64 gives 256 * sqrt(0.25) = 128; factor 1 gives the
    // point's own number. A factor above 1 lifts the middle of the curve.
    const double n = e.info->points;
    // The caller's factors are taken over unclamped, so zero or less can arrive here; it counts as
    // a straight line.
    if (factor <= 0) return static_cast<std::int32_t>(i);
    const double v = n * std::pow(i / n, 1.0 / factor);
    return std::clamp(static_cast<std::int32_t>(v), 0, static_cast<std::int32_t>(e.info->maximum));
}

// The curve as it is used: computed afresh from the factor in mode 0, read from the table in mode
// 1.
std::int32_t LevelAt(const GammaEdit& e, std::uint32_t i) {
    if (e.modes[e.current] == 0) return FactorLevel(e, i, e.factors[e.current]);
    return e.tables[e.current][i];
}

// The curve area in the dialog's client coordinates, the same ones in which the dialog receives
// the mouse.
RECT AreaRect(HWND dialog) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog, IDC_CURVE_AREA), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ShowCurrent(HWND dialog, GammaEdit& e) {
    ::CheckRadioButton(dialog, IDC_DRAWN, IDC_FACTOR_MODE,
                       e.modes[e.current] == 1 ? IDC_DRAWN : IDC_FACTOR_MODE);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", e.factors[e.current]);
    ::SetDlgItemTextA(dialog, IDC_FACTOR, text);
    ::EnableWindow(::GetDlgItem(dialog, IDC_FACTOR), e.modes[e.current] == 0);
    ::InvalidateRect(::GetDlgItem(dialog, IDC_CURVE_AREA), nullptr, TRUE);
}

// Takes the typed factor into the current curve, so it has to run before `current` changes. A
// decimal comma is accepted: "2,2" is read as 2.2. With limits 0.2 and 5.0, a typed 9 becomes 5.
void ReadFactor(HWND dialog, GammaEdit& e) {
    char text[32] = {};
    ::GetDlgItemTextA(dialog, IDC_FACTOR, text, sizeof text);
    for (char& c : text)
        if (c == ',') c = '.';
    char* end = nullptr;
    const double f = std::strtod(text, &end);
    // Nothing could be read as a number, so the curve keeps its factor.
    if (end == text) return;
    e.factors[e.current] = static_cast<float>(std::clamp(
        f, static_cast<double>(e.info->factorMinimum), static_cast<double>(e.info->factorMaximum)));
}

void DrawCurve(const GammaEdit& e, const DRAWITEMSTRUCT& item) {
    const RECT& r = item.rcItem;
    HDC dc = item.hDC;
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    HPEN grid = ::CreatePen(PS_DOT, 1, RGB(192, 192, 192));
    HGDIOBJ old = ::SelectObject(dc, grid);
    // Dotted lines at each quarter of the width and height.
    for (int k = 1; k < 4; ++k) {
        ::MoveToEx(dc, r.left + k * w / 4, r.top, nullptr);
        ::LineTo(dc, r.left + k * w / 4, r.bottom);
        ::MoveToEx(dc, r.left, r.top + k * h / 4, nullptr);
        ::LineTo(dc, r.right, r.top + k * h / 4);
    }
    // The caller may leave out the colours; the curves are then black.
    const COLORREF colour = e.info->lpGammaColor ? e.info->lpGammaColor[e.current] : RGB(0, 0, 0);
    // A white curve would not show on the white area.
    HPEN pen = ::CreatePen(PS_SOLID, 2, colour == RGB(255, 255, 255) ? RGB(0, 0, 0) : colour);
    ::SelectObject(dc, pen);
    const std::uint32_t n = e.info->points;
    const double top = e.info->maximum;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Spreads the points over the full width: in an area 300 pixels wide, point 255 of 256
        // falls on pixel 299. The inner choice avoids dividing by zero for a single point.
        const int x =
            r.left + static_cast<int>(static_cast<double>(i) * (w - 1) / (n - 1 ? n - 1 : 1));
        // Screen rows count downwards, so level 0 lies on the bottom row and the maximum on the
        // top row.
        const int y = r.bottom - 1 - static_cast<int>(LevelAt(e, i) * (h - 1) / top);
        if (i == 0)
            ::MoveToEx(dc, x, y, nullptr);
        else
            ::LineTo(dc, x, y);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
    ::DeleteObject(grid);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

/// Sets the drawn curve under the mouse, joining it to the last point while dragging.
void Draw(HWND dialog, GammaEdit& e, POINT p) {
    // A curve made from its factor ignores the mouse.
    if (e.modes[e.current] != 1) return;
    const RECT r = AreaRect(dialog);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 1 || h <= 1) return;
    const bool inside = ::PtInRect(&r, p) != FALSE;
    // A stroke must begin inside the area, but once begun it may leave it; the two conversions
    // below then hold it at the edges.
    if (!inside && !e.dragging) return;
    const std::int32_t n = static_cast<std::int32_t>(e.info->points);
    const std::int32_t top = static_cast<std::int32_t>(e.info->maximum);
    const auto level = [&](POINT q) {
        // Pixel column to point number: column 150 of 300 with 256 points gives 128.
        return std::clamp<std::int32_t>((q.x - r.left) * n / w, 0, n - 1);
    };
    const auto value = [&](POINT q) {
        // Pixel row to level, counted from the top: with height 256 and maximum 255, row 0 gives
        // 255 and row 255 gives 0.
        return std::clamp<std::int32_t>(top - (q.y - r.top) * (top + 1) / h, 0, top);
    };
    // The first point of a stroke joins to itself and sets a single entry.
    POINT from = e.dragging ? e.last : p;
    std::int32_t x0 = level(from), y0 = value(from), x1 = level(p), y1 = value(p);
    // The loop runs from left to right, so a stroke to the left has both its ends exchanged.
    if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
    std::vector<std::int32_t>& table = e.tables[e.current];
    // The mouse can skip points between two messages; they are filled in along a straight line.
    // From level 100 at point 10 to level 120 at point 14, point 11 gets 105.
    for (std::int32_t x = x0; x <= x1; ++x)
        table[x] = x1 == x0 ? y1 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    e.dragging = true;
    e.last = p;
    ::InvalidateRect(::GetDlgItem(dialog, IDC_CURVE_AREA), nullptr, FALSE);
}

// Writes back every curve, not just the one on view. Each table has exactly `points` levels, the
// size of the caller's table.
void Confirm(GammaEdit& e) {
    GammaDialogInfo& info = *e.info;
    for (std::uint32_t i = 0; i < info.count; ++i) {
        std::copy(e.tables[i].begin(), e.tables[i].end(), info.lplpGamma[i]);
        info.lpfGammaParameter[i] = e.factors[i];
        info.lpnGammaMode[i] = e.modes[i];
    }
    info.gammaOn = e.gammaOn ? 1 : 0;
}

void StartGammaDialog(HWND dialog, GammaEdit& e) {
    e.look.Apply(dialog, *e.info->header);
    HWND list = ::GetDlgItem(dialog, IDC_CURVE_LIST);
    for (std::uint32_t i = 0; i < e.info->count; ++i) {
        const char* name = e.info->lplpCurveName[i];
        ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
    }
    ::SendMessageA(list, CB_SETCURSEL, 0, 0);
    ::CheckDlgButton(dialog, IDC_GAMMA_ON, e.gammaOn ? BST_CHECKED : BST_UNCHECKED);
    // Comes last, when the look and the list are ready, and fills in the controls that depend on
    // the curve.
    ShowCurrent(dialog, e);
}

/// Keeps the factor typed for the curve left, then shows the curve chosen in the list.
void SelectCurve(HWND dialog, GammaEdit& e) {
    // Must come before `current` changes, or the typed factor would go to the newly chosen curve.
    ReadFactor(dialog, e);
    const auto selected =
        static_cast<int>(::SendDlgItemMessageA(dialog, IDC_CURVE_LIST, CB_GETCURSEL, 0, 0));
    // A negative answer means that nothing is selected, and the current curve stays.
    if (selected >= 0) e.current = selected;
    ShowCurrent(dialog, e);
}

// Changes the mode of the current curve alone. Its table is not filled from the factor, so the
// levels drawn earlier come back unchanged.
void SetMode(HWND dialog, GammaEdit& e, bool drawn) {
    ReadFactor(dialog, e);
    e.modes[e.current] = drawn ? 1 : 0;
    ShowCurrent(dialog, e);
}

/// Makes the current curve the identity, drawn and by factor.
void Straighten(HWND dialog, GammaEdit& e) {
    std::vector<std::int32_t>& table = e.tables[e.current];
    const std::uint32_t n = e.info->points, maximum = e.info->maximum;
    // Spreads the levels evenly over the points: 256 points up to 255 give each point its own
    // number, while with 4096 points 16 neighbours share a level. The mode is left as it is.
    for (std::uint32_t i = 0; i < n; ++i)
        table[i] = static_cast<std::int32_t>(
            std::min<std::uint64_t>(std::uint64_t{i} * (maximum + 1) / n, maximum));
    e.factors[e.current] = 1.0f;
    ShowCurrent(dialog, e);
}

void Accept(HWND dialog, GammaEdit& e) {
    // Pressing Enter can confirm while the factor field still has the focus, so its text is read
    // here as well.
    ReadFactor(dialog, e);
    e.gammaOn = ::IsDlgButtonChecked(dialog, IDC_GAMMA_ON) == BST_CHECKED;
    Confirm(e);
    ::EndDialog(dialog, IDOK);
}

BOOL GammaCommand(HWND dialog, GammaEdit& e, WORD id, WORD code) {
    switch (id) {
    case IDC_CURVE_LIST:
        if (code == CBN_SELCHANGE) SelectCurve(dialog, e);
        return TRUE;
    case IDC_DRAWN:
    case IDC_FACTOR_MODE:
        SetMode(dialog, e, id == IDC_DRAWN);
        return TRUE;
    case IDC_FACTOR:
        // Waits until the field is left, so half-typed numbers are not corrected under the user's
        // hands; the clamped factor is then shown.
        if (code == EN_KILLFOCUS) {
            ReadFactor(dialog, e);
            ShowCurrent(dialog, e);
        }
        return TRUE;
    case IDC_STRAIGHT:
        Straighten(dialog, e);
        return TRUE;
    case IDOK:
        Accept(dialog, e);
        return TRUE;
    default:
        return CommonCommand(dialog, id, *e.info->header) ? TRUE : FALSE;
    }
}

// The macros keep the sign. With the mouse captured, a position left of the window can be -5,
// which a plain LOWORD would turn into 65531.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

INT_PTR CALLBACK GammaProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    GammaEdit* e = EditOf<GammaEdit>(dialog, message, lParam);
    if (!e) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        StartGammaDialog(dialog, *e);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_CURVE_AREA) return FALSE;
        DrawCurve(*e, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        // Cleared first, so a new stroke is not joined to the end of the last one.
        e->dragging = false;
        // Draw sets `dragging` only for a drawn curve clicked inside its area, so moves after any
        // other click do nothing. The capture that follows keeps the moves coming when the mouse
        // leaves the dialog.
        Draw(dialog, *e, PointOf(lParam));
        ::SetCapture(dialog);
        return TRUE;
    case WM_MOUSEMOVE:
        // The button is tested too, in case its release never reached the dialog.
        if (e->dragging && (wParam & MK_LBUTTON)) Draw(dialog, *e, PointOf(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        e->dragging = false;
        ::ReleaseCapture();
        return TRUE;
    case WM_COMMAND:
        return GammaCommand(dialog, *e, LOWORD(wParam), HIWORD(wParam));
    default:
        return FALSE;
    }
}

}  // namespace
}  // namespace vlmdlg

extern "C" std::uint32_t __stdcall ShowGammaDialogA(HWND owner, vlmdlg::GammaDialogInfo* info,
                                                    const char* face, std::int32_t points) {
    using namespace vlmdlg;
    if (!GammaRecordUsable(info)) return ERROR_INVALID_PARAMETER;
    GammaEdit edit{info, {}, {}, {}, info->gammaOn != 0, 0, false, {}, DialogLook(face, points)};
    // Copies every curve, so that cancelling leaves the caller's tables, factors and modes
    // untouched.
    for (std::uint32_t i = 0; i < info->count; ++i) {
        const std::int32_t* table = info->lplpGamma[i];
        edit.tables.emplace_back(table, table + info->points);
        edit.factors.push_back(info->lpfGammaParameter[i]);
        // Any mode other than 1 counts as a factor curve.
        edit.modes.push_back(info->lpnGammaMode[i] == 1 ? 1 : 0);
    }
    return RunDialog(owner, IDD_GAMMA, GammaProc, &edit);
}
