// Text helpers of the driver: the run time's decimal character and the log callback for the
// image libraries.

#include <windows.h>

#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"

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

}  // namespace model
