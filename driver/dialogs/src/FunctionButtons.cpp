// Buttons that call an exported function of the driver module, open a property sheet, or ask the
// host for a preview; and the driver's own push functions.

#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/ScopeGuard.h"
#include "dialogs/Buttons.h"
#include "dialogs/Text.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

// Implements dialog buttons that start an action instead of showing a value, and the exported
// functions some of them call. Each window procedure creates its object on WM_CREATE, lets SetUp
// give it a caption and first state, and turns clicks into OnCommand. A function button finds its
// target by name among the module's exports through SDKFindPushFunction, which also finds the
// functions at the end. Failures are thrown as ints and shown by the button or its window
// procedure.
constexpr std::size_t kMaxFunctionName = 124;
constexpr std::size_t kMaxTitleFormat = 127;
constexpr std::uint32_t kFlagPreviewImage = 0x8;

using PushFn = std::int32_t(__stdcall*)(SDKDriverBaseC* driver, HWND window);
using PreviewFn = std::int32_t(__stdcall*)(void* instance, HWND window, std::int32_t mode);

/// Splits "first,second,rest": the rest keeps its commas.
void SplitThree(const std::string& text, std::string& first, std::optional<std::string>& second,
                std::optional<std::string>& rest) {
    // "Fn,Text,a,b" gives "Fn", "Text" and "a,b". Parts that are missing leave their optional
    // untouched, so a caller can tell a missing part from an empty one.
    const std::size_t a = text.find(',');
    first = text.substr(0, a);
    if (a == std::string::npos) return;
    const std::size_t b = text.find(',', a + 1);
    second = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) rest = text.substr(b + 1);
}

// Outside profile mode the gate is open, and so it is for a bound tag that is no advanced setting.
// Otherwise the gate tag decides, and a driver without that tag counts as open. The control must
// have a driver.
bool ProfileGateOpen(const SDKCustCtrlC& control) {
    SDKDriverBaseC& driver = *control.m_pDriver;
    if (!driver.m_Dialog.m_bProfileMode) return true;
    if (control.m_pTag && !control.m_pTag->IsAdvancedSetting()) return true;
    SDKTagBaseC* gate = driver.FindTagByName("ProfileUseAdvancedConfig");
    return !gate || gate->GetLong(0) != 0;
}

/// The refresh of a button without a value: the tag's visibility and the enabling rule, or,
/// unbound, the profile gate and no scan.
void RefreshActionButton(SDKCustCtrlC& control) {
    if (!control.m_pDriver) return;
    try {
        if (!control.m_pTag) {
            control.ShowWindows(true);
            control.EnableWindows(ProfileGateOpen(control) && !control.m_pDriver->IsScanActive());
            return;
        }
        if (!control.m_pTag->IsVisible()) {
            // Disabled as well as hidden, so that the button cannot be used while its tag is
            // invisible.
            control.EnableWindows(false);
            control.ShowWindows(false);
            control.ShowLinkedControls(false);
            return;
        }
        control.ShowWindows(true);
        control.EnableWindows(control.MayEnable(true));
        control.ShowLinkedControls(true);
    } catch (int code) {
        control.ShowError(code);
    }
}

// BM_SETSTATE with a non-zero WPARAM marks the button as pressed. On a panel the action therefore
// starts with the press and does not wait for BN_CLICKED.
bool PressedOnPanel(HWND window, UINT message, WPARAM w) {
    return message == BM_SETSTATE && w &&
           GetClassNameString(::GetParent(window)) == "SDKDialogPanel";
}

// ---- the function buttons ----

class SDKPushFuncC : public SDKCustCtrlC {
public:
    explicit SDKPushFuncC(bool isStatic) : m_bStatic(isStatic) {}
    // BM_SETIMAGE does not hand the bitmap over to the button, so this object keeps it and must
    // delete it.
    ~SDKPushFuncC() override {
        if (m_hBitmap) ::DeleteObject(m_hBitmap);
    }
    void Refresh() override { RefreshActionButton(*this); }
    void ParseText(const char* text) override {
        std::optional<std::string> tag;
        // The text reads "function,caption,tag". An existing `m_pszTag` is replaced only when the
        // third part is there.
        SplitThree(text ? text : "", m_szFunction, m_pszText2, tag);
        if (tag) m_pszTag = tag;
    }
    void OnCommand() override {
        ::SetFocus(m_hWnd);
        // The export is looked up anew at each press. If it is missing, nothing is called, but the
        // controls are still updated.
        if (FARPROC found = SDKFindPushFunction(m_szFunction)) {
            try {
                reinterpret_cast<PushFn>(reinterpret_cast<void*>(found))(m_pDriver, m_hControl);
            } catch (int code) {
                // Caught here and not in the window procedure, so that UpdateControls runs after a
                // failed call too; the function may have changed tags before it threw.
                ShowError(PackedError(code));
            }
        }
        m_pDriver->UpdateControls(1);
    }
    bool QueryCommand() override { return true; }

    // Must run with a driver set, as the locale scope dereferences it; the WM_CREATE handler
    // checks that first.
    void SetUp(HINSTANCE module, DWORD templateStyle) {
        SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
        // For a button with BS_BITMAP the second part of the text names a bitmap resource. In the
        // other cases it is the caption, with the function name standing in when it is missing or
        // empty.
        if (m_pszText2 && !m_pszText2->empty() && !m_bStatic && (templateStyle & BS_BITMAP)) {
            m_hBitmap =
                static_cast<HBITMAP>(::LoadImageA(module, m_pszText2->c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
            ::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hBitmap));
        } else {
            const std::string caption = SDKLocalizeText(
                *m_pDriver, m_pszText2 && !m_pszText2->empty() ? *m_pszText2 : m_szFunction);
            ::SetWindowTextA(m_hWnd, caption.c_str());
            ::SetWindowTextA(m_hControl, caption.c_str());
        }
        // A button whose function cannot be found starts out disabled. Disabling the host is
        // enough to keep the mouse from the inner window.
        if (m_szFunction.empty() || !SDKFindPushFunction(m_szFunction))
            ::EnableWindow(m_hControl, FALSE);
    }

    std::string m_szFunction;
    HBITMAP m_hBitmap = nullptr;

private:
    bool m_bStatic;
};

/// The same function call, shown as a static text that reacts to a click.
class SDKStaticPushFuncC : public SDKPushFuncC {
public:
    SDKStaticPushFuncC() : SDKPushFuncC(true) {}
};

// Serves both forms. A real button reports BN_CLICKED through WM_COMMAND, while the static form
// acts as soon as the mouse button goes down.
LRESULT FunctionButtonProc(HWND window, UINT message, WPARAM w, LPARAM l, bool isStatic) {
    auto* object = static_cast<SDKPushFuncC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKPushFuncC(isStatic);
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
            const DWORD style = static_cast<DWORD>(create->style);
            // The static form takes the template's style as a whole; the button form keeps only
            // the visible, group, tab stop and bitmap bits of it.
            const LRESULT answer =
                isStatic
                    ? SDKCreateControl(window, l, created, "STATIC",
                                       style | WS_CHILD | WS_VISIBLE | WS_TABSTOP, true)
                    : SDKCreateControl(
                          window, l, created, "BUTTON",
                          WS_CHILD | (style & (WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_BITMAP)),
                          false);
            if (answer < 0) return -1;
            // The object is used only after the result has been tested, and SetUp only with a
            // driver.
            if (created->m_pDriver) created->SetUp(create->hInstance, style);
            return answer;
        }
        case WM_COMMAND:
            if (!isStatic && object && HIWORD(w) == BN_CLICKED) object->OnCommand();
            break;
        case WM_LBUTTONDOWN:
            if (isStatic && object) object->OnCommand();
            break;
        case WM_CTLCOLORSTATIC:
            if (isStatic && object) {
                return object->PaintColors(reinterpret_cast<HDC>(w));
            }
            break;
        default:
            if (!isStatic && object && PressedOnPanel(window, message, w)) object->OnCommand();
            break;
        }
    } catch (int code) {
        // PackedError is a method of the control, so without an object the bare code is shown.
        SDKShowError(object ? object->m_pDriver : nullptr,
                     object ? object->PackedError(code) : code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

LRESULT CALLBACK SDKPushFuncWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return FunctionButtonProc(window, message, w, l, false);
}
LRESULT CALLBACK SDKStaticPushFuncWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return FunctionButtonProc(window, message, w, l, true);
}

// ---- the property-sheet button ----

class SDKPushPropertiesC : public SDKCustCtrlC {
public:
    void Refresh() override {
        // Without a tag the state that SetUp chose stays as it is; the profile gate and the scan
        // are not asked.
        if (m_pTag) RefreshActionButton(*this);
    }
    void ParseText(const char* text) override {
        const std::string whole = text ? text : "";
        std::string fields[4];
        bool present[4] = {};
        std::size_t from = 0;
        // The order is pages, caption, tag, title, and the title keeps its commas:
        // "P1,Setup,TagA,One, two" ends with the title "One, two". A trailing comma, as in "P1,",
        // counts as a present but empty caption, because `from` may equal the size.
        for (int i = 0; i < 4 && from <= whole.size(); ++i) {
            const std::size_t comma = i < 3 ? whole.find(',', from) : std::string::npos;
            fields[i] =
                whole.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            present[i] = true;
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        // Fields that are absent keep their defaults, above all the title format; a title that is
        // present but empty replaces it.
        if (present[0]) m_szPages = fields[0];
        if (present[1]) m_pszText2 = fields[1];
        if (present[2]) m_pszTag = fields[2];
        if (present[3]) m_szTitle = fields[3].substr(0, kMaxTitleFormat);
    }
    void OnCommand() override {
        m_pDriver->ShowPropertySheet(Dialog(), m_szTitle.c_str(), m_szPages.c_str(),
                                     m_pDriver->m_Dialog.m_dwDialogFlags, false, nullptr);
    }

    void SetUp() {
        SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
        std::string caption;
        // Tag information comes before the template's caption; with neither, the button is left
        // without text.
        if (m_pDriver->m_Dialog.m_bShowTagInfo && m_pTag) {
            caption = TagInfoCaption("tag");
        } else if (m_pszText2) {
            caption = SDKLocalizeText(*m_pDriver, *m_pszText2);
        }
        ::SetWindowTextA(m_hWnd, caption.c_str());
        ::SetWindowTextA(m_hControl, caption.c_str());
        const bool usable = !m_szPages.empty();
        // Without pages the button is disabled and shown only if its host is visible right now.
        // IsWindowVisible also looks at the parents, so in a dialog that is not yet on screen the
        // answer is no.
        ShowWindows(usable || ::IsWindowVisible(m_hControl));
        EnableWindows(usable);
    }

    std::string m_szPages;
    std::string m_szTitle = "Properties for %s";
};

LRESULT CALLBACK SDKPushPropertiesWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* object = static_cast<SDKPushPropertiesC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKPushPropertiesC;
            const LRESULT answer = SDKCreatePushButton(window, l, created);
            if (answer < 0) return -1;
            ::SetWindowLongPtrA(created->m_hWnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(created));
            if (created->m_pDriver) created->SetUp();
            return answer;
        }
        case WM_COMMAND:
            if (object && HIWORD(w) == BN_CLICKED) object->OnCommand();
            break;
        default:
            if (object && PressedOnPanel(window, message, w)) object->OnCommand();
            break;
        }
    } catch (int code) {
        SDKShowError(object ? object->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

// ---- the preview button ----

class SDKPreviewButtonC : public SDKCustCtrlC {
public:
    void Refresh() override {
        if (!m_pDriver) return;
        // Only the dialog flag decides here; neither a tag nor a running scan is considered.
        EnableWindows((m_pDriver->m_Dialog.m_dwDialogFlags & kFlagPreviewImage) != 0);
    }
    void ParseText(const char* text) override {
        const std::string whole = text ? text : "";
        // The text reads "mode,caption", split at the first comma, so the caption may contain more
        // of them.
        const std::size_t comma = whole.find(',');
        m_pszText1 = whole.substr(0, comma);
        if (comma != std::string::npos) m_pszText2 = whole.substr(comma + 1);
    }
    bool QueryCommand() override { return true; }
    void OnCommand() override {
        ::SetFocus(m_hWnd);
        SDKDriverBaseC& driver = *m_pDriver;
        // The host's callback travels as a number in a 32-bit tag. Zero means that there is none,
        // and the press then ends without any update.
        const std::int32_t address = driver.GetTagByName("PreviewCallback").GetLong(0);
        if (address == 0) return;
        auto preview = reinterpret_cast<PreviewFn>(static_cast<INT_PTR>(address));
        // A mode that is missing or does not start with a number becomes 0.
        const std::int32_t mode = std::atoi(m_pszText1.value_or("0").c_str());
        // Any result other than 0 is shown as an error code.
        if (const std::int32_t result = preview(driver.Instance(), m_hControl, mode); result != 0) {
            // The box belongs to the dialog whatever dialog runs, so the flag is forced on.
            const bool ownedBefore = driver.m_Dialog.m_bDialogOpen;
            driver.m_Dialog.m_bDialogOpen = true;
            // Restores the flag even if showing the error throws.
            const auto restore =
                qx::ScopeExit([&] { driver.m_Dialog.m_bDialogOpen = ownedBefore; });
            SDKShowError(&driver, result);
        }
        // Done after a failed preview as well, so the controls are brought up to date either way.
        driver.m_Dialog.m_bPreviewRefresh = true;
        driver.ClearScanActive();
        driver.UpdateControls(1);
    }

    void SetUp() {
        SDKDriverBaseC::SDKLocaleScopeC scope(*m_pDriver);
        // Without a caption the mode text is shown in its place.
        const std::string caption =
            SDKLocalizeText(*m_pDriver, m_pszText2 ? *m_pszText2 : m_pszText1.value_or(""));
        ::SetWindowTextA(m_hWnd, caption.c_str());
        EnableWindows(true);
    }
};

LRESULT CALLBACK SDKPreviewButtonWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* object = static_cast<SDKPreviewButtonC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKPreviewButtonC;
            const LRESULT answer = SDKCreatePushButton(window, l, created, false);
            if (answer < 0) return -1;
            if (created->m_pDriver) created->SetUp();
            return answer;
        }
        case WM_COMMAND:
            if (object && HIWORD(w) == BN_CLICKED) object->OnCommand();
            break;
        default:
            if (object && PressedOnPanel(window, message, w)) object->OnCommand();
            break;
        }
    } catch (int code) {
        SDKShowError(object ? object->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

FARPROC SDKFindPushFunction(const std::string& name) {
    // Longer names are refused: 124 characters plus the "_" and "@8" added below make 127.
    if (name.empty() || name.size() > kMaxFunctionName) return nullptr;
    HMODULE module = SDKDialogModule();
    if (FARPROC plain = ::GetProcAddress(module, name.c_str())) return plain;
    // 32-bit __stdcall exports may carry a decorated name whose number is the size of the
    // arguments; a PushFn takes two of 4 bytes each. SDKDefaultFunc, for example, is then found as
    // "_SDKDefaultFunc@8".
    return ::GetProcAddress(module, ("_" + name + "@8").c_str());
}

const SDKControlClass kPushFuncClass = {"SDKPushFunc", SDKPushFuncWndProc, 6};
const SDKControlClass kStaticPushFuncClass = {"SDKStaticPushFunc", SDKStaticPushFuncWndProc, 6};
const SDKControlClass kPushPropertiesClass = {"SDKPushProperties", SDKPushPropertiesWndProc, 16};
const SDKControlClass kPreviewButtonClass = {"SDKPreviewButton", SDKPreviewButtonWndProc, 6};

}  // namespace sdk

// ---- the driver's own push functions ----
// They throw the driver's errors to the button that called them, as every push function does.

using sdk::SDKDriverBaseC;
using sdk::SDKTagBaseC;

extern "C" std::int32_t __stdcall SDKDefaultFunc(SDKDriverBaseC* driver, HWND) {
    // Saved around the reset so that this one setting survives it. It is put back before
    // UpdateControls, so the controls show the kept value. A driver without the tag simply skips
    // both steps.
    SDKTagBaseC* keep = driver->FindTagByName("UseOldAffects");
    if (keep) keep->SaveValue();
    driver->TagSetDefault(0);
    if (keep) keep->RestoreValue();
    driver->UpdateControls(1);
    return 0;
}

namespace {

// The tag that goes with a gamma table lies 16 IDs below it: table 1387 belongs with 1371. Without
// the table's tag nothing is loaded and the answer is still 0; the second tag is passed on even if
// it was not found.
std::int32_t ReadGamma(SDKDriverBaseC* driver, HWND window, std::uint16_t table) {
    if (SDKTagBaseC* tag = driver->FindTagByID(table))
        driver->LoadGammaFile(tag, driver->FindTagByID(static_cast<std::uint16_t>(table - 16)),
                              window);
    return 0;
}

// Works like ReadGamma with two related tags, 48 and 16 IDs below the pattern: for 1352 they are
// 1304 and 1336, for 1353 they are 1305 and 1337.
std::int32_t ReadDither(SDKDriverBaseC* driver, HWND window, std::uint16_t pattern) {
    if (SDKTagBaseC* tag = driver->FindTagByID(pattern))
        driver->LoadDitherFile(tag, driver->FindTagByID(static_cast<std::uint16_t>(pattern - 48)),
                               driver->FindTagByID(static_cast<std::uint16_t>(pattern - 16)),
                               window);
    return 0;
}

}  // namespace

// The mono table has the highest of the four IDs; red, green and blue take 1384 to 1386.
extern "C" std::int32_t __stdcall SDKGammaMonoReadFunc(SDKDriverBaseC* driver, HWND window) {
    return ReadGamma(driver, window, 1387);
}
extern "C" std::int32_t __stdcall SDKGammaRedReadFunc(SDKDriverBaseC* driver, HWND window) {
    return ReadGamma(driver, window, 1384);
}
extern "C" std::int32_t __stdcall SDKGammaGreenReadFunc(SDKDriverBaseC* driver, HWND window) {
    return ReadGamma(driver, window, 1385);
}
extern "C" std::int32_t __stdcall SDKGammaBlueReadFunc(SDKDriverBaseC* driver, HWND window) {
    return ReadGamma(driver, window, 1386);
}
extern "C" std::int32_t __stdcall SDKDitherAReadFunc(SDKDriverBaseC* driver, HWND window) {
    return ReadDither(driver, window, 1352);
}
extern "C" std::int32_t __stdcall SDKDitherBReadFunc(SDKDriverBaseC* driver, HWND window) {
    return ReadDither(driver, window, 1353);
}
