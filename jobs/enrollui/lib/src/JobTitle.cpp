/*
 * Checks job titles and keeps the user from being warned again on each keystroke. The TitleWarning
 * flag carries that state between calls: 1 means already warned.
 */
#include "JobTitle.h"

#include "DriverSettings.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

bool CheckSingleByteTitle(const CLocalDialog& dialog, int edit, CModelFlags& flags) {
    if (IsSingleByteText(dialog.ItemText(edit), CP_ACP)) {
        flags.SetTitleWarning(0);
        return true;
    }
    if (flags.TitleWarning() == 0) {
        flags.SetTitleWarning(1);
        ShowBox(dialog.Window(), LookupText("Use single character code."), LookupText("Warning"),
                MB_OK | MB_ICONWARNING);
    }
    return false;
}

bool ConfirmJobTitle(const CLocalDialog& dialog, int edit, CModelFlags& flags) {
    if (!flags.SingleByteTitle()) return true;
    if (dialog.ItemText(edit).empty() &&
        ShowBox(dialog.Window(),
                LookupText("The job title is not input in edit box. Are You Sure?"),
                LookupText("Warning"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        ::SetFocus(dialog.Item(edit));
        return false;
    }
    // Without this reset a warning given during typing would leave the flag at 1, and the check
    // would fail silently, so that OK seemed to do nothing.
    flags.SetTitleWarning(0);
    if (!CheckSingleByteTitle(dialog, edit, flags)) {
        ::SetFocus(dialog.Item(edit));
        return false;
    }
    return true;
}

}  // namespace enrollui
