// Text helpers of the driver: the run time's decimal character, the log callback for the image
// libraries and the localisation of a dialog's texts.

#include <windows.h>

#include <string>
#include <vector>

#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"
#include "model/SDKDriverC.h"

namespace model {

std::int32_t GetLocaleDecimalChar() {
    const LCID locale = MAKELCID(static_cast<LANGID>(QdGetLanguage()), SORT_DEFAULT);
    char separator[8] = {};
    if (::GetLocaleInfoA(locale, LOCALE_SDECIMAL, separator, sizeof separator) == 0 ||
        separator[0] == 0)
        return -1;
    return static_cast<signed char>(separator[0]);
}

std::int32_t __stdcall WriteDriverLogCallback(const char* text) {
    WriteDriverLog(text ? text : "");
    return 0;
}

void LocaliseWindowText(HWND window, SDKDriverC& driver) {
    const int length = window ? ::GetWindowTextLengthA(window) : 0;
    if (length <= 0) return;
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    ::GetWindowTextA(window, text.data(), length + 1);
    if (!text[0]) return;
    // Localize answers the text itself when it has no translation.
    ::SetWindowTextA(window, driver.Localize(text.data()).c_str());
}

void LocaliseDialog(HWND dialog, SDKDriverC& driver) {
    if (!dialog) return;
    {
        sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
        QdTranslateWindow(dialog);
    }
    LocaliseWindowText(dialog, driver);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        LocaliseWindowText(child, driver);
}

}  // namespace model
