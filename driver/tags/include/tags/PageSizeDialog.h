#pragma once
// The custom page size dialog ("PAGESIZEDIALOG") and the "Custom..." and "Delete" buttons of the
// area dialogs. The module exports each under the name that the dialog engine looks for; these
// are the bodies, one a step of the dialog.

#include <windows.h>

#include <cstdint>

#include "tags/TagDriver.h"

namespace tags {

/// Saves every tag, shows the current size upright and offers it within the driver's limits.
std::int32_t PageSizeDialogStart(ModelTagDriverI& model, HWND dialog);
/// Saves the size under the typed name; -4526 keeps the dialog open.
std::int32_t PageSizeDialogExit(ModelTagDriverI& model, HWND dialog);
/// Puts every tag back.
std::int32_t PageSizeDialogCancel(ModelTagDriverI& model, HWND dialog);
/// Shows the dialog; a full list disables the button.
std::int32_t AddPageSize(ModelTagDriverI& model, HWND button);
/// Deletes the selected size of the user's own, or with Shift held resets the store.
std::int32_t DeletePageSize(ModelTagDriverI& model, HWND button);
/// Scans a document with its size detected and makes that size the custom width and length;
/// every other setting is as before. 0 or the error of the scan.
std::int32_t MeasureCustomPageSize(ModelTagDriverI& model);

}  // namespace tags
