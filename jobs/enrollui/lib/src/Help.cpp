#include "Help.h"

#include "enrollui/base/Services.h"

namespace enrollui {

namespace {

WinHelpFn& Replacement() {
    static WinHelpFn fn;
    return fn;
}

}  // namespace

const char* HelpFileFor(const std::string& language) {
    const auto at = [&](std::size_t i) { return i < language.size() ? language[i] : '\0'; };
    if (language == "0411") return "JOB_KITJP.HLP";
    if (at(2) == '0' && at(3) == 'a') return "JOB_KITSP.HLP";
    if (at(2) == '0' && at(3) == 'c') return "JOB_KITFR.HLP";
    if (at(2) == '0' && at(3) == '7') return "JOB_KITGE.HLP";
    if (at(2) == '1' && at(3) == '0') return "JOB_KITIT.HLP";
    if (at(1) == '8' && at(2) == '0' && at(3) == '4') return "JOB_KITCH.HLP";
    if (at(2) == '1' && at(3) == '3') return "JOB_KITDU.HLP";
    return "JOB_KITEN.HLP";
}

void SetWinHelpFn(WinHelpFn fn) { Replacement() = std::move(fn); }

void OpenHelp(HWND window) {
    const std::string folder = HostFolder();
    char language[8] = {};
    ::GetLocaleInfoA(::GetThreadLocale(), LOCALE_ILANGUAGE, language, sizeof(language));
    for (char& c : language) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    const std::string path = (folder.empty() ? "" : folder + "\\") + HelpFileFor(language);
    if (Replacement()) {
        Replacement()(window, path);
    } else {
        ::WinHelpA(window, path.c_str(), HELP_FINDER, 0);
    }
}

}  // namespace enrollui
