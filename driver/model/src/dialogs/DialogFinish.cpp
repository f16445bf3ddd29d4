// The finishing touches of the model's dialog callbacks: placement, control fixes, slider ticks,
// the sheet's buttons and size, the pictograms beside the sliders.

#include "DialogFinish.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "VlmClassLib/Overlay.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "sdk/Choices.h"
#include "sdk/DialogEngine.h"
#include "sdk/Errors.h"

/// The sheet's help, exported beside the dialogs' own help function.
extern "C" std::int32_t __stdcall SheetHelp(sdk::SDKDriverBaseC* base, HWND sheet);

namespace model {
namespace {

constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kDefaultId = 6;
constexpr int kHelpId = 9;
constexpr int kApplyId = 12321;
constexpr int kAreaButtonId = 1243;
// While this bit is set in the driver's m_dwDialogFlags, HideAreaButton leaves the button alone; a
// clear bit hides it.
constexpr std::uint32_t kFlagAreaButton = 0x2;
// The SS_ETCHEDHORZ static type, compared against the low five style bits only, since the higher
// bits hold unrelated flags.
constexpr LONG_PTR kEtchedHorizontal = 0x10;

// A failed call leaves the zeroed buffer, so the result is then empty and matches none of the
// class names compared below.
std::string ClassOf(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

// Holds at most 255 bytes; a longer text comes back cut off, which also limits what TextWidth
// measures.
std::string TextOf(HWND window) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// The window's outer rectangle in the parent's client coordinates, the system MoveWindow expects
// for a child. The two corners of the RECT are mapped as two points in one call.
RECT RectIn(HWND window, HWND parent) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Visits direct children only, in z-order. The next sibling is looked up after the visit, so a
// visitor must neither destroy the child nor move it in the z-order, or the walk would stop early
// or skip windows.
template <typename Visit>
void ForEachChild(HWND parent, Visit visit) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        visit(child);
}

HWND TabControlOf(HWND sheet) {
    return ::FindWindowExA(sheet, nullptr, "SysTabControl32", nullptr);
}

/// A subclass that keeps the replaced procedure in a window property.
LRESULT PassOn(const char* property, HWND window, UINT message, WPARAM w, LPARAM l) {
    // Without the property there is no procedure to go back to, so the message gets the system's
    // default handling.
    auto previous = reinterpret_cast<WNDPROC>(::GetPropA(window, property));
    return previous ? ::CallWindowProcA(previous, window, message, w, l)
                    : ::DefWindowProcA(window, message, w, l);
}

// Returns false for a null window and for one that already has the property. The second test
// matters: subclassing twice would store the new procedure as its own predecessor, and PassOn
// would then call it without end.
bool Subclass(HWND window, const char* property, WNDPROC procedure) {
    if (!window || ::GetPropA(window, property)) return false;
    const auto previous =
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    ::SetPropA(window, property, reinterpret_cast<HANDLE>(previous));
    return true;
}

// Keeps the ticks in step with the trackbar: enabling, disabling or a new range makes
// SetSliderTicks lay them out again. The messages that SetSliderTicks sends to the track are
// neither of these two, so the procedure does not set itself off again.
LRESULT CALLBACK SliderTrackProc(HWND track, UINT message, WPARAM w, LPARAM l) {
    // The trackbar handles the message first, so the ticks are laid over the range it has already
    // taken on.
    const LRESULT answer = PassOn("SliderOriginalProc", track, message, w, l);
    if (message == WM_ENABLE || message == TBM_SETRANGE) {
        try {
            SetSliderTicks(::GetParent(track));
        } catch (int) {
            // the slider has lost its tag; its ticks stay as they were
        }
    }
    return answer;
}

// The subclasses below let go of what they keep only after the window's last message has gone
// on: the procedures beneath them still have their own end to do at WM_NCDESTROY.

LRESULT CALLBACK DefaultButtonProc(HWND button, UINT message, WPARAM w, LPARAM l) {
    // The focus moves to the button before the command goes on, so whatever control had it gets
    // its focus-lost message ahead of the command's handling.
    if (message == WM_COMMAND) ::SetFocus(button);
    const LRESULT answer = PassOn("OrigProcForLostFocus", button, message, w, l);
    if (message == WM_NCDESTROY) ::RemovePropA(button, "OrigProcForLostFocus");
    return answer;
}

/// What "MainTabProcChangeWind" holds.
struct SheetTabsRecord {
    SDKDriverC* driver;
    WNDPROC previous;
};

LRESULT CALLBACK SheetTabsProc(HWND sheet, UINT message, WPARAM w, LPARAM l) {
    auto* record = static_cast<SheetTabsRecord*>(::GetPropA(sheet, "MainTabProcChangeWind"));
    // Copied out before the call, because the call can destroy the sheet: a nested WM_NCDESTROY
    // then deletes the record, and the outer call must not read it again. The outer call touches
    // it later only if its own message is WM_NCDESTROY.
    WNDPROC previous = record ? record->previous : nullptr;
    const LRESULT answer = previous ? ::CallWindowProcA(previous, sheet, message, w, l)
                                    : ::DefWindowProcA(sheet, message, w, l);
    if (message == WM_NCDESTROY && record) {
        ::RemovePropA(sheet, "MainTabProcChangeWind");
        delete record;
    }
    return answer;
}

/// The size of the colour bitmap of the icon a static shows.
bool IconSize(HWND statik, SIZE& size) {
    auto icon = reinterpret_cast<HICON>(::SendMessageA(statik, STM_GETICON, 0, 0));
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return false;
    BITMAP bitmap{};
    const bool known = info.hbmColor && ::GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    if (known) size = {bitmap.bmWidth, bitmap.bmHeight};
    // GetIconInfo hands out fresh copies of both bitmaps, so they are deleted here on success and
    // failure alike, or each call would leak GDI objects.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return known;
}

/// The size of the bitmap a static shows.
bool BitmapSize(HWND statik, SIZE& size) {
    // Unlike the bitmaps from GetIconInfo, this handle still belongs to the static and must not be
    // deleted here.
    auto shown = reinterpret_cast<HBITMAP>(::SendMessageA(statik, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP bitmap{};
    if (!shown || !::GetObjectA(shown, sizeof bitmap, &bitmap)) return false;
    size = {bitmap.bmWidth, bitmap.bmHeight};
    return true;
}

// Width in pixels of the window's text in its own font, or 0 when no device context is to be had.
int TextWidth(HWND window) {
    const std::string text = TextOf(window);
    HDC dc = ::GetDC(window);
    if (!dc) return 0;
    // A fresh device context carries the system font, so the control's font has to be selected
    // before measuring. The old one goes back in before the context is released.
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

}  // namespace

// The untyped pointer must point to the SDKDriverBaseC part of the object, because the first cast
// takes that on trust; only the second checks the real type. Null in gives null out.
SDKDriverC* ModelOf(void* driver) {
    return dynamic_cast<SDKDriverC*>(static_cast<sdk::SDKDriverBaseC*>(driver));
}

// The scope has to stay open during the look-up; the text is returned by value and so outlives it.
std::string Translate(SDKDriverC& driver, const char* key) {
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    return driver.Localize(key);
}

void BringDialogToTop(HWND window) {
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE;
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
}

// Each axis is handled by itself, and a window already inside is not touched. With a desktop 1920
// wide, a window from 1700 to 2100 is 400 wide and moves to left = 1920 - 400 = 1520. If both
// edges stick out, the left or top one wins, so the caption's start stays in view.
void ClampToDesktop(HWND window) {
    RECT desk{}, rect{};
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    if (!::GetWindowRect(window, &rect)) return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int left = rect.left, top = rect.top;
    if (rect.left < desk.left)
        left = desk.left;
    else if (rect.right > desk.right)
        left = desk.right - width;
    if (rect.top < desk.top)
        top = desk.top;
    else if (rect.bottom > desk.bottom)
        top = desk.bottom - height;
    if (left != rect.left || top != rect.top) ::MoveWindow(window, left, top, width, height, FALSE);
}

void FixDialogControls(HWND dialog) {
    static const char* const kTextFromChild[] = {"SDKCheckBox", "SDKComboBox",      "SDKPushButton",
                                                 "SDKRadio",    "SDKPreviewButton", "SDKStatic",
                                                 "SDKPushDlg",  "SDKPushFunc"};
    ForEachChild(dialog, [&](HWND child) {
        const std::string name = ClassOf(child);
        if (std::any_of(std::begin(kTextFromChild), std::end(kTextFromChild),
                        [&](const char* c) { return name == c; })) {
            // These controls wrap a real child window that carries the text; the wrapper takes it
            // over unless it is empty, in which case the wrapper keeps its own.
            if (HWND inner = ::GetWindow(child, GW_CHILD)) {
                const std::string text = TextOf(inner);
                if (!text.empty()) ::SetWindowTextA(child, text.c_str());
            }
        } else if (::lstrcmpiA(name.c_str(), "Static") == 0) {
            const LONG_PTR style = ::GetWindowLongPtrA(child, GWL_STYLE);
            const RECT rect = RectIn(child, dialog);
            // An etched line is drawn as a dark row and a light row, so one pixel of height would
            // show just half of it.
            if ((style & 0x1F) == kEtchedHorizontal && rect.bottom - rect.top == 1)
                ::SetWindowPos(child, nullptr, 0, 0, rect.right - rect.left, 2,
                               SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
        FitEditToSpinner(child);
    });
}

// Works only on the exact arrangement of an "SDKEdit" whose first child is an edit box with an
// up-down control right behind it in the z-order; anything else is left as it is. It has no effect
// when repeated, so FixDialogControls and FixSliderTicks may both call it on the same control.
void FitEditToSpinner(HWND control) {
    if (ClassOf(control) != "SDKEdit") return;
    HWND edit = ::GetWindow(control, GW_CHILD);
    if (!edit || ::lstrcmpiA(ClassOf(edit).c_str(), "Edit") != 0) return;
    HWND spinner = ::GetWindow(edit, GW_HWNDNEXT);
    if (!spinner || ClassOf(spinner) != "msctls_updown32") return;
    RECT box = RectIn(edit, control);
    const RECT spin = RectIn(spinner, control);
    // The edit box reaches two pixels under the spinner so that no gap shows: with the spinner at
    // 60, its right edge goes to 62.
    box.right = spin.left + 2;
    ::MoveWindow(edit, box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
}

// Clears the track's ticks and sets new ones at positions counted from 0, whatever value the tag's
// range starts at. A slider without a track child returns quietly before the tag is looked up, so
// it never throws.
void SetSliderTicks(HWND slider) {
    const std::string text = TextOf(slider);
    double interval = 0;
    if (const auto comma = text.find(','); comma != std::string::npos) {
        // Parsing stops at the first character that is not a digit. Zero, a negative number or
        // plain text leaves the interval at 0, which selects the automatic spacing below.
        const long given = std::strtol(text.c_str() + comma + 1, nullptr, 10);
        if (given > 0) interval = static_cast<double>(given);
    }
    HWND track = ::GetWindow(slider, GW_CHILD);
    if (!track) return;
    const LONG_PTR style = ::GetWindowLongPtrA(track, GWL_STYLE);
    if (!(style & TBS_TOP)) ::SetWindowLongPtrA(track, GWL_STYLE, style | TBS_TOP);
    sdk::SDKDialogEngineC* engine = sdk::GetDialogEngine();
    sdk::SDKTagBaseC* tag = engine ? engine->BoundTag(slider) : nullptr;
    if (!tag) {
        TraceThrow(__FILE__, __LINE__, sdk::PIX_ERR_SOFTWARE);
        throw sdk::PIX_ERR_SOFTWARE;
    }
    std::int32_t n = 0;
    try {
        const sdk::SDKChoicePtrC choice = tag->GetChoice();
        if (!choice) throw sdk::PIX_ERR_SOFTWARE;
        // Both ends of the range count: first 0 and last 255 give n = 256.
        n = static_cast<std::int32_t>(choice->GetLong(sdk::kItemLast)) -
            static_cast<std::int32_t>(choice->GetLong(sdk::kItemFirst)) + 1;
    } catch (int) {
        // Whatever integer error the tag or its choice raised, callers see the same code, so
        // SliderTrackProc and others have one case to handle.
        TraceThrow(__FILE__, __LINE__, sdk::PIX_ERR_SOFTWARE);
        throw sdk::PIX_ERR_SOFTWARE;
    }
    // About ten ticks, or one per value for short ranges. n = 256 gives 25.6 and ticks at 0, 25,
    // 51 and so on to 230; n = 7 gives 1 and seven ticks. For n = 0 this is a floating-point 0/0,
    // which does not trap, and the test below returns before the result is used.
    if (interval <= 0) interval = static_cast<double>(n) / (n < 10 ? n : 10);
    ::SendMessageA(track, TBM_CLEARTICS, TRUE, 0);
    if (n <= 0 || interval <= 0) return;
    // Each tick from its own multiple: a running sum of an interval such as 25.6 falls short of
    // the range's end and puts one tick too many on its last position.
    for (int i = 0;; ++i) {
        const double x = i * interval;
        if (x >= n) break;  // a whole n: x's whole part lies below it exactly when x does
        ::SendMessageA(track, TBM_SETTIC, 0, static_cast<LPARAM>(static_cast<std::int32_t>(x)));
    }
}

// An error from SetSliderTicks passes through to the caller and ends the walk, so the sliders
// after that one are not reached.
void FixSliderTicks(SDKDriverC& driver, HWND dialog) {
    if (!dialog) return;
    sdk::SDKTagModelC::AllTagsScope unchecked(driver);  // a disabled tag still has its range
    ForEachChild(dialog, [&](HWND child) {
        if (ClassOf(child) == "SDKHSlider") {
            // Repeated calls are harmless, as Subclass refuses a track that already has the
            // property; the ticks are still set anew.
            Subclass(::GetWindow(child, GW_CHILD), "SliderOriginalProc", SliderTrackProc);
            SetSliderTicks(child);
        }
        FitEditToSpinner(child);
    });
}

// Widens the tab control until the page's rightmost child fits, then sizes the sheet around it.
// The tab never becomes narrower and its height is kept. Nothing changes unless the tab control,
// OK and Cancel are all present, since their positions supply the margins.
void SizeSheetToPage(HWND page) {
    HWND sheet = ::GetParent(page);
    HWND tab = sheet ? TabControlOf(sheet) : nullptr;
    HWND ok = sheet ? ::GetDlgItem(sheet, kOkId) : nullptr;
    HWND cancel = sheet ? ::GetDlgItem(sheet, kCancelId) : nullptr;
    if (!tab || !ok || !cancel) return;
    const RECT tabRect = RectIn(tab, sheet);
    const RECT okRect = RectIn(ok, sheet);
    const RECT cancelRect = RectIn(cancel, sheet);
    const int buttonHeight = okRect.bottom - okRect.top;
    // The space between OK and Cancel serves as the margin beyond the page's outermost children.
    const int gap = cancelRect.left - okRect.right;
    int right = 0, bottom = 0;
    ForEachChild(page, [&](HWND child) {
        const RECT rect = RectIn(child, page);
        right = std::max<int>(right, rect.right);
        bottom = std::max<int>(bottom, rect.bottom);
    });
    RECT display{0, 0, right + gap, bottom + gap};
    ::SendMessageA(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
    const int tabWidth = std::max<int>(tabRect.right - tabRect.left, display.right - display.left);
    const int tabHeight = tabRect.bottom - tabRect.top;
    ::SetWindowPos(tab, nullptr, 0, 0, tabWidth, tabHeight,
                   SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The tab's offset is reused as the margin on both sides, above the tab, between tab and
    // buttons, and below the buttons. A tab at (6, 7) of 400 by 300 with buttons 23 high needs 400
    // + 12 = 412 by 21 + 300 + 23 = 344. AdjustWindowRectEx then adds the frame and title bar.
    RECT client{0, 0, tabWidth + 2 * tabRect.left, 3 * tabRect.top + tabHeight + buttonHeight};
    ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongPtrA(sheet, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(sheet, GWL_EXSTYLE)));
    ::SetWindowPos(sheet, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

// Looks at the dialog flag alone, whereas SetupSheetButtons also asks for a TWAIN host before it
// says "Scan".
void SetScanOrOkCaption(SDKDriverC& driver, HWND window) {
    HWND ok = ::GetDlgItem(window, kOkId);
    if (!ok) return;
    ::SetWindowTextA(ok, Translate(driver, driver.GetDialogFlag() ? "OK" : "Scan").c_str());
}

void SetupSheetButtons(SDKDriverC& driver, HWND sheet) {
    if (!sheet) return;
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    // From here on the driver's dialog window is the tab control, not the sheet itself.
    if (HWND tab = TabControlOf(sheet)) driver.m_Dialog.m_hDialogWnd = tab;
    const auto caption = [&](int id, const char* key) {
        if (HWND button = ::GetDlgItem(sheet, id))
            ::SetWindowTextA(button, driver.Localize(key).c_str());
    };
    caption(kOkId, driver.IsTwainHost() && !driver.GetDialogFlag() ? "Scan" : "OK");
    caption(kCancelId, "Cancel");
    caption(kDefaultId, "&Default~tab");
    caption(kHelpId, "&Help");
    if (HWND help = ::GetDlgItem(sheet, kHelpId)) ::ShowWindow(help, SW_SHOW);
    // The property marks a sheet that already has SheetHelpProc. Replacing the procedure again
    // would save SheetHelpProc as its own predecessor and make it call itself forever.
    if (!::GetPropA(sheet, "SDK_DRIVERC")) {
        const auto previous =
            ::SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetHelpProc));
        ::SetPropA(sheet, "VlmWindowProc", reinterpret_cast<HANDLE>(previous));
        ::SetPropA(sheet, "SDK_DRIVERC", static_cast<HANDLE>(&driver));
    }
    if (HWND apply = ::GetDlgItem(sheet, kApplyId)) ::DestroyWindow(apply);
}

// For a child window the z-order is also the tab order: inserted behind Cancel, the button comes
// right after it for the Tab key. Position and size stay.
void PlaceDefaultButton(HWND sheet) {
    HWND button = ::GetDlgItem(sheet, kDefaultId);
    HWND cancel = ::GetDlgItem(sheet, kCancelId);
    if (button && cancel)
        ::SetWindowPos(button, cancel, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SubclassDefaultButton(HWND button) {
    Subclass(button, "OrigProcForLostFocus", DefaultButtonProc);
}

void SubclassSheetTabs(HWND sheet, SDKDriverC& driver) {
    if (!sheet || ::GetPropA(sheet, "MainTabProcChangeWind")) return;
    // The property is set before the procedure is replaced, so SheetTabsProc finds its record from
    // its first message on.
    auto* record = new SheetTabsRecord{&driver, nullptr};
    ::SetPropA(sheet, "MainTabProcChangeWind", record);
    record->previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetTabsProc)));
}

// The button is disabled as well as hidden, because a hidden but enabled control can still be
// triggered by its keyboard mnemonic.
void HideAreaButton(SDKDriverC& driver, HWND dialog) {
    if (driver.m_Dialog.m_dwDialogFlags & kFlagAreaButton) return;
    if (HWND button = ::GetDlgItem(dialog, kAreaButtonId)) {
        ::ShowWindow(button, SW_HIDE);
        ::EnableWindow(button, FALSE);
    }
}

// The overlay is not kept here and must not be used after Attach, which may already have deleted
// it.
void AttachPictogram(SDKDriverC&, HWND window, int control, int kind) {
    if (!window) return;
    vlm::COverlayStatic* overlay = vlm::CreateOverlay(kind);
    if (!overlay) return;
    // Attach deletes the overlay itself when the control is missing.
    overlay->Attach(window, control, 0);
}

void AttachPictograms(SDKDriverC& driver, HWND dialog) {
    if (!dialog) return;
    static const struct {
        int control, kind;
    } kPictograms[] = {{1239, 0}, {1250, 0}, {1237, 1}, {1246, 1},
                       {1241, 2}, {1240, 3}, {1258, 2}, {1257, 3}};
    for (const auto& p : kPictograms) {
        // Testing for the control first avoids creating an overlay that Attach would only delete
        // again.
        if (::GetDlgItem(dialog, p.control)) AttachPictogram(driver, dialog, p.control, p.kind);
    }
    LayoutSliderRow(dialog, 1253, 1255, 1256);
}

// Shrinks or grows both labels to their text and gives the middle control the room between them.
// The left label keeps its left edge, the right one its right edge. With a border of 1, a left
// label at 10 with 30 pixels of text ends at 40 and the middle starts at 48; a right label
// starting at 160 ends the middle at 152.
void LayoutSliderRow(HWND dialog, int middleId, int leftId, int rightId) {
    HWND middle = ::GetDlgItem(dialog, middleId);
    HWND left = ::GetDlgItem(dialog, leftId);
    HWND right = ::GetDlgItem(dialog, rightId);
    if (!middle || !left || !right) return;
    const int border = ::GetSystemMetrics(SM_CXBORDER);
    RECT l = RectIn(left, dialog), r = RectIn(right, dialog), m = RectIn(middle, dialog);
    l.right = l.left + TextWidth(left);
    r.left = r.right - TextWidth(right);
    m.left = l.right + 8 * border;
    m.right = r.left - 8 * border;
    ::MoveWindow(left, l.left, l.top, l.right - l.left, l.bottom - l.top, TRUE);
    ::MoveWindow(right, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ::MoveWindow(middle, m.left, m.top, std::max<int>(0, m.right - m.left), m.bottom - m.top, TRUE);
}

// Gives each image static the size of its picture. A text static whose style has one of the tested
// bits, such as a centred one, answers with no image and so keeps its size.
void SizeImageStatics(HWND dialog) {
    ForEachChild(dialog, [&](HWND child) {
        if (::lstrcmpiA(ClassOf(child).c_str(), "Static") != 0) return;
        const LONG_PTR style = ::GetWindowLongPtrA(child, GWL_STYLE);
        SIZE size{};
        // A bitmap static's style also has bit 1 set: without an icon it is sized as a bitmap.
        const bool sized =
            ((style & 0x3) && IconSize(child, size)) || ((style & 0xC) && BitmapSize(child, size));
        if (sized && size.cx > 0 && size.cy > 0)
            ::SetWindowPos(child, nullptr, 0, 0, size.cx, size.cy,
                           SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    });
}

LRESULT CALLBACK SheetHelpProc(HWND sheet, UINT message, WPARAM w, LPARAM l) {
    // The whole of w is compared, so the notification code in its high word must be 0, a plain
    // click; other notifications of the button do not open the help.
    if (message == WM_COMMAND && w == kHelpId) {
        // The help of the page in front, by the dialog kind of the sheet's first child.
        if (auto* driver = static_cast<SDKDriverC*>(::GetPropA(sheet, "SDK_DRIVERC")))
            SheetHelp(driver, sheet);
    }
    // The command goes on to the sheet's former procedure even after the help was shown.
    auto previous = reinterpret_cast<WNDPROC>(::GetPropA(sheet, "VlmWindowProc"));
    return previous ? ::CallWindowProcA(previous, sheet, message, w, l) : 0;
}

}  // namespace model
