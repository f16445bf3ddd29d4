#pragma once
// The property-sheet engine: a sheet of template pages, modal or modeless, with one page
// procedure for every page, a subclass of the sheet's frame for OK, Cancel, Default, Copy, Help
// and the close box, and the pages' exported callbacks.

#include <windows.h>

#include <cstdint>
#include <string>

namespace sdk {

class SDKDriverBaseC;

std::int32_t SDKRunPropertySheet(SDKDriverBaseC& driver, HWND owner, const char* caption,
                                 const char* pages, std::uint32_t flags, bool modeless,
                                 std::int32_t* record);

/// The caption of a sheet: the first "%1", "%s" or "%S" of `format` replaced, as plain text, by
/// `configText` ("%1") or `scannerId` ("%s", "%S"); every other '%' stays.
std::string SDKFormatSheetCaption(const std::string& format, const std::string& configText,
                                  const std::string& scannerId);

/// A template of the dialog module, first as "name_model", then as the plain name; empty when
/// neither exists.
std::string SDKFindTemplate(const std::string& name, std::int32_t model);

INT_PTR CALLBACK SDKPageDlgProc(HWND page, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK SDKSheetFrameProc(HWND sheet, UINT message, WPARAM w, LPARAM l);
int CALLBACK SDKSheetCallback(HWND sheet, UINT message, LPARAM l);

}  // namespace sdk
