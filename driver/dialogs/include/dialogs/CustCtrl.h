#pragma once
// SDKCustCtrlC: the base of every tag-bound control of the driver's dialogs. A control is a
// window of one of the "SDK..." classes placed in a dialog template; its window text (the control
// text) names the tag it shows. The control window holds one standard Windows control as its child
// (m_hWnd) and keeps the object in its user data; the object binds itself to its tag in the driver
// that is opening the dialog, joins that driver's list of live controls and is refreshed by every
// SDKDriverBaseC::UpdateControls.
//
// A control class has its own window procedure and hands what it does not handle to
// SDKCustCtrlWndProc. Its WM_CREATE makes the object and calls SDKCreateControl, which creates the
// child and runs the base's binding and the first Refresh.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/ControlText.h"
#include "sdk/Driver.h"

namespace sdk {

inline constexpr std::uint32_t kNoTagColor = 0xFF010101;

/// The context bit of a system key message that says Alt is held.
inline constexpr LPARAM kAltHeld = 1 << 29;

class SDKCustCtrlC {
public:
    SDKCustCtrlC();
    /// Brings the windows in line with the tag: value, choices, visibility, enabled state.
    virtual void Refresh() = 0;
    virtual ~SDKCustCtrlC();
    SDKCustCtrlC(const SDKCustCtrlC&) = delete;
    SDKCustCtrlC& operator=(const SDKCustCtrlC&) = delete;

    virtual void ParseText(const char* text);
    /// Whether `text` is an allowed value of the bound tag (with the control's bit mask).
    virtual bool Create(const char* text);
    /// The control's action for a click of its child, or for Enter when QueryCommand says so.
    virtual void OnCommand() {}
    virtual bool QueryCommand() { return false; }
    virtual bool GetFileVersion(const char* file, int& major, int& minor);
    virtual bool IsFileVersionAtLeast(const char* file, int major, int minor);
    virtual std::optional<std::string> FindPropertyBlock(const char* text, int count,
                                                         char separator);
    virtual std::optional<std::string> FindKeyword(const char* text, const char* name, int count,
                                                   char separator);
    virtual void ShowLinkedControls(bool show);
    virtual COLORREF GetTextColor();
    virtual COLORREF GetBackColor();
    virtual void RefreshColors();
    virtual bool ApplyProperties(const char* text);

    /// The value of the property whose name begins with `name`, or none.
    const char* GetProperty(const char* name) const;
    static COLORREF ParseColor(const char* text);

    static SDKCustCtrlC* FromWindow(HWND window);

    // ---- shared by the control classes ----
    /// The display form of a text of the control text (translation key in, shown text out).
    std::string Localized(const std::optional<std::string>& text) const;
    /// The enabling rule: the class's own condition, the tag enabled, no scan, no window lock,
    /// the profile gate open.
    bool MayEnable(bool classCondition) const;
    /// Enables, shows or hides the child and the control window alike.
    void EnableWindows(bool enable);
    void ShowWindows(bool show);
    /// At creation: `text` in the child and the control window, both hidden and disabled while
    /// the tag is invisible.
    void ShowCreatedText(const std::string& text);
    /// The caption in the tag-information display: "Tag#id", or `nameKind` and the name in
    /// brackets for a tag without an id; at most 159 characters.
    std::string TagInfoCaption(const char* nameKind) const;
    /// A value text as the lists show it: "[tag#id] text" or "[tag<name>] text" in the
    /// tag-information display, else the text itself.
    std::string WithTagInfo(const std::string& text) const;
    /// Shows an error code thrown while the control worked.
    void ShowError(std::int32_t code) const;
    /// The code as the message handler reports it: high word the code, low word the extended word.
    std::int32_t PackedError(std::int32_t code) const;
    bool IsBound() const { return m_pTag != nullptr; }
    /// Sets the colours on a child's device context and answers the brush of the back colour, so
    /// that the whole control shows one background.
    LRESULT PaintColors(HDC dc);
    /// The dialog that holds the control (the control window's parent).
    HWND Dialog() const { return m_hControl ? ::GetParent(m_hControl) : nullptr; }

    SDKCustCtrlC* m_pNext = nullptr;  // newer
    SDKCustCtrlC* m_pPrev = nullptr;  // older
    std::int32_t m_lValue = 0;        // free for the control classes
    HFONT m_hFont = nullptr;
    HWND m_hWnd = nullptr;      // the standard control inside the control window
    HWND m_hControl = nullptr;  // the control window
    std::optional<std::string> m_pszTag;
    std::optional<std::string> m_pszText1;
    std::optional<std::string> m_pszText2;
    COLORREF m_crText;
    COLORREF m_crBack;
    std::uint32_t m_dwFlags = 0;
    std::int32_t m_nWindow = -1;
    std::int32_t m_nIndex = -1;
    bool m_bRefresh = true;
    SDKTagBaseC* m_pTag = nullptr;
    SDKDriverBaseC* m_pDriver = nullptr;
    SDKControlProperties m_Properties;

private:
    HBRUSH m_hBackBrush = nullptr;
    COLORREF m_crBrush = 0;
};

/// The base window procedure of every control class.
LRESULT CALLBACK SDKCustCtrlWndProc(HWND window, UINT message, WPARAM w, LPARAM l);

/// The common creation at WM_CREATE: takes `object`, applies the properties of the creation text
/// when asked, creates the child of `childClass` over the whole control window, stores the object
/// and passes WM_CREATE to SDKCustCtrlWndProc. Answers that procedure's answer (-1: not created).
LRESULT SDKCreateControl(HWND window, LPARAM createStruct, SDKCustCtrlC* object,
                         const char* childClass, DWORD childStyle, bool applyProperties,
                         DWORD childExStyle = 0, int childId = -1, int extraWidth = 0);

/// The keys, clicks and focus of a picture control that works as a button: Space or one of the
/// two click notifications runs its command, a focus change draws the focus frame around it in
/// its dialog. Empty for any other message, and for a notification that it leaves to
/// SDKCustCtrlWndProc; an unbound control answers -1 to commands.
std::optional<LRESULT> SDKPictureButtonMessage(SDKCustCtrlC* control, HWND window, UINT message,
                                               WPARAM w, WORD click, WORD secondClick);

/// The driver that is opening the current dialog; the controls created now bind to it.
SDKDriverBaseC* SDKCurrentDialogDriver();
void SDKSetCurrentDialogDriver(SDKDriverBaseC* driver);

/// The module whose templates, strings and exports the dialogs use.
HINSTANCE SDKDialogModule();

/// The translation of a text (the text itself when there is none), in the driver's scope.
std::string SDKLocalizeText(SDKDriverBaseC& driver, const std::string& text);

/// A control window class, as the registration table of the dialog library lists it.
struct SDKControlClass {
    const char* name;
    WNDPROC procedure;
    int background;  // a system colour index + 1, or 0
    UINT style = 0;
    int windowExtra = 0;
    LPCSTR cursor = nullptr;  // a system cursor, or none
    int stockBrush = -1;      // a stock brush as the background instead, or none
};

}  // namespace sdk
