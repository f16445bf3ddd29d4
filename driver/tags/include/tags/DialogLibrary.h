#pragma once
// What the driver gives the maker's dialog library: the header of each dialog record with the
// localisation and help callbacks, the font, and the library itself for the length of one dialog.

#include <windows.h>

#include <cstdint>
#include <string>

#include "tags/TagDriver.h"
#include "vlmdlg/VlmDlg.h"

namespace tags {

/// The context that the library gives back to the callbacks: the driver and the dialog's kind
/// (15 the gamma dialog, 25 the colour dialog).
struct DialogHelpContext {
    ModelTagDriverI* driver;
    std::int32_t kind;
};

inline constexpr std::int32_t kGammaDialogKind = 15;
inline constexpr std::int32_t kColorDialogKind = 25;
/// No dialog library, or no entry of the dialog in it.
inline constexpr std::int32_t PIX_ERR_NODIALOGLIBRARY = -4594;

/// On WM_INITDIALOG puts the dialog's texts through the run time's translation; answers 0.
LRESULT __stdcall LocalizeDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Translates `text` in the context driver's translation scope.
std::int32_t __stdcall LookupLocalizedText(const char* text, char* buffer, std::int32_t size,
                                           void* context);
/// The help of a library dialog: -1 without a driver, else 0.
std::int32_t __stdcall ShowHelpTopic(HWND owner, void* context);

/// Splits "face/size" at the last '/': the face into `face`, the size as the answer; 0 and
/// `face` unchanged without '/'.
std::int32_t ParseFontSpec(const std::string& fontText, std::string& face);

/// Fills a header for a library dialog of `kind` with the driver's callbacks and language.
void FillDialogHeader(vlmdlg::DialogLibraryHeader& header, DialogHelpContext& context,
                      std::uint32_t flags, const char* title);

/// The dialog library, loaded for one dialog and freed afterwards.
class DialogLibrary {
public:
    DialogLibrary();
    ~DialogLibrary();
    DialogLibrary(const DialogLibrary&) = delete;
    DialogLibrary& operator=(const DialogLibrary&) = delete;
    /// The entry, or null when the library or the entry is missing.
    FARPROC Entry(const char* name) const;

private:
    HMODULE m_module;
};

/// The dialog's answer as a driver code: 0, 1223 -4526, 87 -4501, anything else -4433.
std::int32_t DialogResult(std::uint32_t code);

}  // namespace tags
