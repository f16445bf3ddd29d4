// The preference dialog and its buttons; see PreferenceDialog.h.

#include "tags/PreferenceDialog.h"

#include <string>

#include "common/ScopeGuard.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr int kNameLimit = 32;
constexpr std::uint32_t kModalFlag = 0x80;
constexpr const char* kCaption = "Save User Preference";

bool SameName(const std::string& a, const std::string& b) {
    return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | NORM_IGNOREWIDTH, a.c_str(), -1,
                            b.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace

std::int32_t PreferenceDialogStart(ModelTagDriverI& model, HWND dialog) {
    model.OnDialogStart(dialog, 0);
    ::SendDlgItemMessageA(dialog, kPreferenceNameControl, EM_LIMITTEXT, kNameLimit, 0);
    ::SetDlgItemTextA(dialog, kPreferenceNameControl, "");
    return 0;
}

std::int32_t PreferenceDialogExit(ModelTagDriverI& model, HWND dialog) {
    model.OnDialogExit(dialog);
    sdk::SDKDriverBaseC& driver = model.TagBase();
    UserPreferenceC& preference = model.ModelTags().m_UserPreference;
    const HWND owner = ::GetActiveWindow();
    const std::string caption = driver.Localize(kCaption);
    char text[kNameLimit + 1] = {};
    ::GetDlgItemTextA(dialog, kPreferenceNameControl, text, sizeof text);
    const std::string name = TrimBlanks(text);
    if (name.empty() || name.find('\\') != std::string::npos) {
        ShowBox(owner, driver.Localize("Invalid name."), caption.c_str(), MB_ICONEXCLAMATION);
        return sdk::PIX_ERR_CANCEL;
    }
    const sdk::SDKChoicePtrC names = preference.GetChoice();
    for (std::int32_t i = 0; i < names->GetCount(); ++i) {
        const std::string existing = names->GetAscii(i);
        if (!SameName(existing, name)) continue;
        const std::string question = LocalFormat(
            preference, "The '%s' setting already exists.\n\nDo you want to overwrite it?",
            name.c_str());
        if (ShowBox(owner, question, caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return sdk::PIX_ERR_CANCEL;
        preference.DeletePreference(existing.c_str());
        break;
    }
    if (const std::int32_t error = preference.SavePreference(name.c_str()); error != 0) {
        const std::string message =
            LocalFormat(preference, "Could not save user preference. (Code %d)", error);
        ShowBox(owner, message, caption.c_str(), MB_ICONEXCLAMATION);
        return 0;
    }
    // The new preference is selected without being loaded again.
    const sdk::SDKChoicePtrC saved = preference.GetChoice();
    for (std::int32_t i = 1; i < saved->GetCount(); ++i) {
        if (saved->GetAscii(i) != name) continue;
        preference.EnableLoad(false);
        auto loadOn = qx::ScopeExit([&preference] { preference.EnableLoad(true); });
        preference.SetAscii(name.c_str());
        break;
    }
    return 0;
}

std::int32_t PreferenceDialogCancel(ModelTagDriverI& model, HWND dialog) {
    model.OnDialogExit(dialog);
    return 0;
}

std::int32_t AddPreference(ModelTagDriverI& model, HWND button) {
    sdk::SDKDriverBaseC& driver = model.TagBase();
    driver.ShowDialog(::GetActiveWindow(), "PREFERENCEDIALOG",
                      driver.m_Dialog.m_dwDialogFlags & ~kModalFlag);
    if (!model.ModelTags().m_AddUserPreferenceEnabled.IsEnabled()) driver.UpdateControls(1);
    if (HWND next = button ? ::GetWindow(button, GW_HWNDNEXT) : nullptr) ::SetFocus(next);
    return 0;
}

std::int32_t DeletePreference(ModelTagDriverI& model, HWND button) {
    sdk::SDKDriverBaseC& driver = model.TagBase();
    UserPreferenceC& preference = model.ModelTags().m_UserPreference;
    if (preference.GetChoice()->GetCount() <= 1) return 0;
    const std::string name = preference.GetAscii();
    if (name.empty()) return 0;
    const std::string question =
        LocalFormat(preference, "Are you sure you want to delete '%s'?", name.c_str());
    const HWND parent = button ? ::GetParent(button) : nullptr;
    if (ShowBox(parent, question, driver.Localize("Confirm User Preference Deletion").c_str(),
                MB_YESNO | MB_ICONWARNING) == IDYES) {
        if (const std::int32_t error = preference.DeletePreference(name.c_str()); error != 0) {
            const std::string message =
                LocalFormat(preference, "Could not delete the specified setting. (Code %d)", error);
            ShowBox(button, message, nullptr, MB_ICONWARNING);
        }
        preference.OnSettingChanged();
    }
    driver.UpdateControls(1);
    if (HWND previous = button ? ::GetWindow(button, GW_HWNDPREV) : nullptr) ::SetFocus(previous);
    return 0;
}

}  // namespace tags

extern "C" {

std::int32_t __stdcall PREFERENCEDIALOG_start(sdk::SDKDriverBaseC* driver, HWND dialog) {
    return tags::PreferenceDialogStart(tags::ModelOf(driver), dialog);
}

std::int32_t __stdcall PREFERENCEDIALOG_exit(sdk::SDKDriverBaseC* driver, HWND dialog) {
    return tags::PreferenceDialogExit(tags::ModelOf(driver), dialog);
}

std::int32_t __stdcall PREFERENCEDIALOG_exitcancel(sdk::SDKDriverBaseC* driver, HWND dialog) {
    return tags::PreferenceDialogCancel(tags::ModelOf(driver), dialog);
}

std::int32_t __stdcall SDKAddPreference(sdk::SDKDriverBaseC* driver, HWND button) {
    return tags::AddPreference(tags::ModelOf(driver), button);
}

std::int32_t __stdcall SDKDeletePreference(sdk::SDKDriverBaseC* driver, HWND button) {
    return tags::DeletePreference(tags::ModelOf(driver), button);
}

}  // extern "C"
