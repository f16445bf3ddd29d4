// The two editors of the gamma curves: the curve control that a driver dialog shows in the place
// of its control 1234, with the window procedure of every driver dialog that carries it, and the
// gamma dialog of the maker's dialog library.

#include <windowsx.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "sdk/Errors.h"
#include "tags/DialogLibrary.h"
#include "tags/GammaTags.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr int kCurveControl = 1234;
constexpr std::int32_t kExtendedDialogKind = 4;
constexpr UINT_PTR kRepaintTimer = 0;
constexpr UINT kRepaintDelay = 50;
constexpr const char* kPreviousProc = "VlmPrevWndProc";

/// What the window procedure of the driver dialogs keeps for the whole process.
struct CurveEditState {
    ModelTagDriverI* driver = nullptr;
    bool dragging = false;
    POINT previous{};
    bool previousInside = false;
};
CurveEditState g_curveEdit;

/// A GDI object selected into a device context for one scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
    ~Selected() { ::SelectObject(m_dc, m_old); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

/// An owned GDI object.
struct GdiObject {
    explicit GdiObject(HGDIOBJ object) : handle(object) {}
    ~GdiObject() {
        if (handle) ::DeleteObject(handle);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HGDIOBJ handle;
};

RECT ControlRect(HWND dialog, HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void DrawGammaGrid(HDC dc, int w, int h, int pen, COLORREF gridColour, HPEN textPen) {
    GdiObject grid(::CreatePen(PS_SOLID, pen, gridColour));
    {
        Selected use(dc, grid.handle);
        for (int k = 1; k <= 3; ++k) {
            const int y = k * (h + 1) / 4, x = k * (w + 1) / 4;
            ::MoveToEx(dc, 0, y, nullptr);
            ::LineTo(dc, w, y);
            ::MoveToEx(dc, x, 0, nullptr);
            ::LineTo(dc, x, h);
        }
    }
    Selected use(dc, textPen);
    ::MoveToEx(dc, 0, 0, nullptr);
    ::LineTo(dc, w - 1, 0);
    ::LineTo(dc, w - 1, h - 1);
    ::LineTo(dc, 0, h - 1);
    ::LineTo(dc, 0, 0);
}

void DrawGammaCurveLine(ModelTagDriverI& driver, HDC dc, int w, int h, int pen, COLORREF text,
                        HPEN textPen) {
    Selected usePen(dc, textPen);
    DriverTags& t = driver.ModelTags();
    if (t.m_Gamma.GetLong(0) == 0) {
        ::MoveToEx(dc, 0, h - 1, nullptr);
        ::LineTo(dc, w - 1, 0);
        ::SetPixel(dc, w - 1, 0, text);
        return;
    }
    const GammaChannel channel = SelectGammaCurve(driver);
    if (!channel.curve) return;
    GdiObject brush(::CreateSolidBrush(text));
    Selected useBrush(dc, brush.handle);
    const int wide = w + 1, high = h + 1;
    const std::int32_t n = channel.length->GetLong(0);
    for (std::int32_t i = 0; i < n; ++i) {
        const int x = (wide - 2) * i / n;
        const std::int32_t v = channel.curve->GetLong(i);
        const int y = h - ((high - 2) * v / 256) - 1;
        if (pen <= 1) {
            ::SetPixel(dc, x, y, text);
        } else {
            const int r = pen / 4;
            ::Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
        }
    }
}

void DrawMarker(HDC dc, POINT centre, int diameter, int pen, int colour, POINT shadow) {
    const auto circle = [&](POINT c, int sysColour) {
        GdiObject p(::CreatePen(PS_SOLID, pen, ::GetSysColor(sysColour)));
        GdiObject b(::CreateSolidBrush(::GetSysColor(sysColour)));
        Selected usePen(dc, p.handle);
        Selected useBrush(dc, b.handle);
        ::Ellipse(dc, c.x - diameter / 2, c.y - diameter / 2, c.x - diameter / 2 + diameter,
                  c.y - diameter / 2 + diameter);
    };
    circle({centre.x + shadow.x, centre.y + shadow.y}, COLOR_BTNSHADOW);
    circle(centre, colour);
}

void DrawGammaMarkers(HWND dialog, HWND control, HDC dc, int pen) {
    const int bx = ::GetSystemMetrics(SM_CXBORDER), by = ::GetSystemMetrics(SM_CYBORDER);
    const int d = pen * bx * 5;
    RECT c, w;
    ::GetWindowRect(control, &c);
    ::GetWindowRect(dialog, &w);
    const int l = c.left - w.left - ::GetSystemMetrics(SM_CXEDGE);
    const int top =
        c.top - w.top - ::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYEDGE);
    const int r = c.right - w.left - ::GetSystemMetrics(SM_CXEDGE);
    const int b =
        c.bottom - w.top - ::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYEDGE);
    const POINT shadow{pen * bx, pen * by};
    DrawMarker(dc, {l - d / 2 - pen * bx * 4, top - pen * by}, d, pen, COLOR_WINDOW, shadow);
    DrawMarker(dc, {l - d / 2 - pen * bx * 4, b + d / 2 + pen * by}, d, pen, COLOR_BTNTEXT, shadow);
    DrawMarker(dc, {r, b + d / 2 + pen * by}, d, pen, COLOR_WINDOW, shadow);
}

/// The previous window procedure of a driver dialog.
LRESULT PassOn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(::GetPropA(dialog, kPreviousProc));
    if (!previous) return ::DefWindowProcA(dialog, message, wParam, lParam);
    return ::CallWindowProcA(previous, dialog, message, wParam, lParam);
}

/// Level `i` of the drawn curve gets `value`, where both lie on the curve.
void SetLevel(const GammaChannel& channel, std::int32_t i, std::int32_t value) {
    if (i < 0 || i > 255 || value < 0 || value > 255) return;
    channel.curve->SetLong(i, value);
}

/// A mouse press or drag over the curve control draws the curve, or sets the factor.
void EditCurve(ModelTagDriverI& driver, HWND dialog, LPARAM lParam) {
    HWND control = ::GetDlgItem(dialog, kCurveControl);
    // Nothing is drawn while a scan or the adjustment program runs.
    if (driver.TagBase().IsScanActive() || driver.IsMaintenanceRunning() || !control) return;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::MapWindowPoints(dialog, control, &p, 1);
    RECT client;
    ::GetClientRect(control, &client);
    const bool inside = p.x >= 0 && p.x <= client.right && p.y >= 0 && p.y <= client.bottom;
    CurveEditState& s = g_curveEdit;
    DriverTags& t = driver.ModelTags();
    const std::int32_t mode = t.m_GammaMode.GetLong(0);
    // Outside the control a drag goes on only from a point that was inside.
    if (inside || (s.dragging && s.previousInside)) {
        const int w = client.right + 1, h = client.bottom + 1;
        const std::int32_t xin = p.x * 256 / w, yout = 255 - p.y * 256 / h;
        const GammaChannel channel = SelectGammaCurve(driver);
        if (mode == 0 && channel.curve) {
            std::int32_t x0 = xin, y0 = yout, x1 = (p.x + 1) * 256 / w - 1, y1 = yout;
            if (s.dragging) {
                const std::int32_t py = 255 - s.previous.y * 256 / h;
                if (s.previous.x < p.x) {
                    x0 = s.previous.x * 256 / w, y0 = py;
                } else {
                    x1 = (s.previous.x + 1) * 256 / w - 1, y1 = py;
                }
            }
            if (x1 == x0) {
                SetLevel(channel, x0, y0);
            } else {
                const float slope = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
                for (std::int32_t i = x0; i <= x1; ++i)
                    SetLevel(channel, i, static_cast<std::int32_t>((i - x0) * slope + y0));
            }
            RedrawGammaCurve(driver);
        } else if (mode == 1) {
            t.m_GammaFactor.SetFactorFromPoint(xin, yout);
        }
    }
    if (mode == 0) {
        s.dragging = true;
        s.previous = p;
        s.previousInside = inside;
    } else {
        s.dragging = false;
    }
}

}  // namespace

void PaintGammaCurve(ModelTagDriverI& driver, HWND dialog, HWND control) {
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF grid = ::GetSysColor(COLOR_BTNFACE);
    const RECT r = ControlRect(dialog, control);
    const int height = r.bottom - r.top, width = r.right - r.left;
    const int pen = (height + 1) / 75;
    const int w = width + 2, h = height + 2;

    HDC windowDc = ::GetDC(dialog);
    if (!windowDc) return;
    auto releaseWindow = qx::ScopeExit([&] { ::ReleaseDC(dialog, windowDc); });
    HDC memory = ::CreateCompatibleDC(windowDc);
    if (!memory) return;
    auto releaseMemory = qx::ScopeExit([&] { ::DeleteDC(memory); });
    GdiObject bitmap(::CreateCompatibleBitmap(windowDc, w, h));
    if (!bitmap.handle) return;
    {
        Selected useBitmap(memory, bitmap.handle);
        RECT all{0, 0, w, h};
        ::FillRect(memory, &all, ::GetSysColorBrush(COLOR_BTNFACE));
        GdiObject textPen(::CreatePen(PS_SOLID, pen, text));
        {
            Selected usePen(memory, textPen.handle);
            Selected useBrush(memory, ::GetSysColorBrush(COLOR_WINDOW));
            ::Rectangle(memory, 0, 0, w, h);
        }
        DrawGammaGrid(memory, w, h, pen, grid, static_cast<HPEN>(textPen.handle));
        DrawGammaCurveLine(driver, memory, w, h, pen, text, static_cast<HPEN>(textPen.handle));
        ::BitBlt(windowDc, r.left, r.top, w, h, memory, 0, 0, SRCCOPY);
    }
    DrawGammaMarkers(dialog, control, windowDc, pen);
}

// Every dialog of the open-dialog table, modeless ones included.
void RedrawGammaCurve(ModelTagDriverI& driver) {
    for (HWND dialog : driver.OpenDialogWindows())
        if (HWND control = ::GetDlgItem(dialog, kCurveControl))
            PaintGammaCurve(driver, dialog, control);
}

void SetDialogProcDriver(ModelTagDriverI* driver) {
    g_curveEdit.driver = driver;
    g_curveEdit.dragging = false;
}

LRESULT CALLBACK DriverDialogSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ModelTagDriverI* driver = g_curveEdit.driver;
    try {
        switch (message) {
        case WM_CLOSE:
            if (driver && driver->IsDialogCloseBlocked()) return 0;
            if (!driver || !driver->IsMaintenanceRunning()) {
                ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                return 0;
            }
            break;
        case WM_PAINT:
            if (HWND control = ::GetDlgItem(dialog, kCurveControl); control && driver) {
                ::ShowWindow(control, SW_HIDE);
                PaintGammaCurve(*driver, dialog, control);
                ::SetTimer(dialog, kRepaintTimer, kRepaintDelay, nullptr);
            }
            break;
        case WM_TIMER:
            ::KillTimer(dialog, wParam);
            if (HWND control = ::GetDlgItem(dialog, kCurveControl); control && driver)
                PaintGammaCurve(*driver, dialog, control);
            return 0;
        case WM_LBUTTONDOWN:
            if (driver) EditCurve(*driver, dialog, lParam);
            break;
        case WM_MOUSEMOVE:
            if (driver && (qx::KeyState(VK_LBUTTON) & 0x8000))
                EditCurve(*driver, dialog, lParam);
            else
                g_curveEdit.dragging = false;
            break;
        case WM_LBUTTONUP:
            g_curveEdit.dragging = false;
            break;
        case WM_COMMAND:
            if (driver && LOWORD(wParam) == IDOK &&
                driver->GetOpenDialogKind(dialog) == kExtendedDialogKind)
                driver->SyncBrightnessSettings();
            break;
        default:
            break;
        }
    } catch (int) {
        // A tag error ends the edit; the dialog goes on.
    } catch (const std::bad_alloc&) {
    }
    return PassOn(dialog, message, wParam, lParam);
}

// the library's gamma dialog

namespace {

COLORREF CurveColour(std::int32_t code) {
    switch (code & GammaCurveCode::kChannelMask) {
    case GammaCurveCode::kRed:
        return RGB(255, 0, 0);
    case GammaCurveCode::kGreen:
        return RGB(0, 255, 0);
    case GammaCurveCode::kBlue:
        return RGB(0, 0, 255);
    default:
        return RGB(255, 255, 255);
    }
}

/// The curves as the dialog library gets them; the driver owns every array.
struct GammaRecord {
    std::vector<std::string> pCurveName;
    std::vector<const char*> namePointers;
    std::vector<std::vector<std::int32_t>> tables;
    std::vector<std::vector<std::int32_t>> lpGammaBackup;
    std::vector<std::int32_t*> tablePointers;
    std::vector<float> factors;
    std::vector<std::int32_t> modes;
    std::vector<COLORREF> colours;
    std::vector<std::int32_t> codes;
};

/// Reads every curve through its channel: the stored points (with the channel in drawn mode for
/// the read), the factor, the mode and the drawing colour.
void ReadCurves(ModelTagDriverI& driver, GammaRecord& record) {
    DriverTags& t = driver.ModelTags();
    sdk::SDKChoicePtrC channels = t.m_GammaColor.GetChoice();
    for (std::int32_t i = 0; i < channels->GetCount(); ++i) {
        const std::int32_t code = channels->GetLong(i);
        t.m_GammaColor.SetLongAll(code);
        record.codes.push_back(code);
        record.pCurveName.push_back(t.m_GammaColor.GetChoiceString(i, 0));
        std::vector<std::int32_t> table(kCurvePoints, 0);
        const GammaChannel channel = SelectGammaCurve(driver);
        if (channel.curve) {
            const std::int32_t mode = t.m_GammaMode.GetLong(0);
            t.m_GammaMode.SetLong(0, 0);
            const std::int32_t n = std::clamp(channel.length->GetLong(0), 0, kCurvePoints);
            for (std::int32_t j = 0; j < n; ++j) table[j] = channel.curve->GetLong(j);
            t.m_GammaMode.SetLongAll(mode);
        }
        record.lpGammaBackup.push_back(table);
        record.tables.push_back(std::move(table));
        const sdk::SDKRatC f = t.m_GammaFactor.GetRational(0);
        record.factors.push_back(f.Denominator() == 0 ? 0.0f : static_cast<float>(f.ToDouble()));
        record.modes.push_back(t.m_GammaMode.GetLong(0) == 0 ? 1 : 0);
        record.colours.push_back(CurveColour(code));
    }
    for (const std::string& name : record.pCurveName) record.namePointers.push_back(name.c_str());
    for (auto& table : record.tables) record.tablePointers.push_back(table.data());
}

/// Writes the confirmed curves back: points in drawn mode, the factor in factor mode, then the
/// mode the user chose.
void WriteCurves(ModelTagDriverI& driver, const GammaRecord& record) {
    DriverTags& t = driver.ModelTags();
    for (std::size_t i = 0; i < record.codes.size(); ++i) {
        t.m_GammaColor.SetLongAll(record.codes[i]);
        const GammaChannel channel = SelectGammaCurve(driver);
        if (channel.curve) {
            t.m_GammaMode.SetLong(0, 0);
            const std::int32_t n = std::clamp(channel.length->GetLong(0), 0, kCurvePoints);
            for (std::int32_t j = 0; j < n; ++j) channel.curve->SetLong(j, record.tables[i][j]);
        }
        t.m_GammaMode.SetLong(0, 1);
        t.m_GammaFactor.SetRationalAll(
            sdk::SDKRatC(static_cast<std::int32_t>(record.factors[i] * 10 + 0.5f), 10));
        t.m_GammaMode.SetLong(0, record.modes[i] == 0 ? 1 : 0);
    }
}

}  // namespace

std::int32_t ShowGammaDialog(ModelTagDriverI& driver, HWND owner) {
    DialogLibrary library;
    const auto show = reinterpret_cast<vlmdlg::ShowGammaDialogFn>(
        reinterpret_cast<void*>(library.Entry("ShowGammaDialogA")));
    if (!show) return PIX_ERR_NODIALOGLIBRARY;

    DriverTags& t = driver.ModelTags();
    sdk::SDKDriverBaseC& base = driver.TagBase();
    GammaRecord record;
    {
        t.m_Gamma.SaveValue();
        auto restoreGamma = qx::ScopeExit([&] { t.m_Gamma.RestoreValue(); });
        t.m_Gamma.SetLongAll(1);
        t.m_GammaColor.SaveValue();
        auto restoreColor = qx::ScopeExit([&] { t.m_GammaColor.RestoreValue(); });
        ReadCurves(driver, record);
    }

    const std::string title = base.Localize("Gamma Settings");
    DialogHelpContext context{&driver, kGammaDialogKind};
    vlmdlg::DialogLibraryHeader header;
    FillDialogHeader(header, context, 7 | ((driver.GetModelOptions() & 1) ? 8 : 0), title.c_str());

    const bool document = t.m_E_DocumentTag.IsEnabled();
    vlmdlg::GammaDialogInfo info{};
    info.size = document ? 56 : 52;
    info.header = &header;
    info.count = static_cast<std::uint32_t>(record.codes.size());
    info.lplpCurveName = record.namePointers.data();
    info.points = kCurvePoints;
    info.lplpGamma = record.tablePointers.data();
    info.maximum = 255;
    info.lpfGammaParameter = record.factors.data();
    info.factorMaximum = static_cast<float>(GammaFactorC::GetFactorMaximum().ToDouble());
    info.factorMinimum = static_cast<float>(GammaFactorC::GetFactorMinimum().ToDouble());
    info.gammaOn = t.m_Gamma.GetLong(0) != 0 ? 1 : 0;
    info.lpnGammaMode = record.modes.data();
    info.lpGammaColor = record.colours.data();
    info.document = document && t.m_E_DocumentTag.GetLong(0) == 1 ? 1 : 0;

    std::string face = "MS Sans Serif";
    const std::int32_t points = ParseFontSpec(base.Localize("MS Sans Serif/8"), face);
    const std::int32_t result = DialogResult(show(owner, &info, face.c_str(), points));
    if (result != 0) return result;

    t.m_Gamma.SetLongAll(1);
    t.m_GammaColor.SaveValue();
    {
        auto restoreColor = qx::ScopeExit([&] { t.m_GammaColor.RestoreValue(); });
        WriteCurves(driver, record);
    }
    t.m_Gamma.SetLongAll(info.gammaOn != 0 ? 1 : 0);
    return 0;
}

}  // namespace tags

extern "C" std::int32_t __stdcall SDKGammaDlgFunc(sdk::SDKDriverBaseC* driver, HWND window) {
    auto* model = dynamic_cast<tags::ModelTagDriverI*>(driver);
    if (!model) return sdk::PIX_ERR_PARAM;
    std::int32_t result = 0;
    try {
        result = tags::ShowGammaDialog(*model, window);
    } catch (int code) {
        result = code;
    } catch (const std::bad_alloc&) {
        result = -4500;
    }
    if (result != 0 && result != sdk::PIX_ERR_CANCEL)
        model->ShowErrorBox(window, result, nullptr, MB_ICONEXCLAMATION);
    return result;
}
