// Text helpers of the driver: the run time's decimal character, dialog texts in the user's
// language and the log callback for the image libraries.

#include <windows.h>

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

void LocaliseWindowText(HWND window, SDKDriverC& driver) {
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    const int length = ::GetWindowTextLengthA(window);
    if (length <= 0) return;
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    ::GetWindowTextA(window, text.data(), length + 1);
    if (!text[0]) return;
    std::int32_t size = 0;
    if (void* translation = QdFindTranslation(text.data(), &size); translation && size > 0) {
        std::vector<char> translated(static_cast<std::size_t>(size) + 1);
        QdCopyTranslation(translation, translated.data(), size);
        ::SetWindowTextA(window, translated.data());
    } else {
        ::SetWindowTextA(window, text.data());
    }
}

void LocaliseDialog(HWND dialog, SDKDriverC& driver) {
    {
        sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
        QdTranslateWindow(dialog);
    }
    LocaliseWindowText(dialog, driver);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        LocaliseWindowText(child, driver);
}

std::int32_t __stdcall WriteDriverLogCallback(const char* text) {
    WriteDriverLog(text ? text : "");
    return 0;
}

}  // namespace model
