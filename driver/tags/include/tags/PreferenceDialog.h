#pragma once
// The dialog that saves a user preference ("PREFERENCEDIALOG") and the "Save..." and "Delete"
// buttons beside the preference list. The module exports each under the name that the dialog
// engine looks for; these are the bodies.

#include <windows.h>

#include <cstdint>

#include "tags/TagDriver.h"

namespace tags {

/// The edit control of the preference name.
inline constexpr int kPreferenceNameControl = 1167;

std::int32_t PreferenceDialogStart(ModelTagDriverI& model, HWND dialog);
/// Saves the settings under the typed name and selects it; -4526 keeps the dialog open.
std::int32_t PreferenceDialogExit(ModelTagDriverI& model, HWND dialog);
std::int32_t PreferenceDialogCancel(ModelTagDriverI& model, HWND dialog);
std::int32_t AddPreference(ModelTagDriverI& model, HWND button);
std::int32_t DeletePreference(ModelTagDriverI& model, HWND button);

}  // namespace tags
