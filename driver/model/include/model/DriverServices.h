#pragma once
// Small services of the model driver that need no driver object, or only one as an argument: the
// settings file of a TWAIN host, the settings keys, the maker's dialog library, the model's page
// sizes and a few text helpers.

#include <windows.h>

#include <cstdint>
#include <string>

#include "sdk/Values.h"

namespace model {

class SDKDriverC;

// ---- settings files ----
/// The settings file of the TWAIN host program under the user's local application data
/// ("Velmo Electronics\Twain\<program>.ini"), when "TwainSettingFile" asks for one; null
/// otherwise. The text lives until the next call.
const char* GetPerHostSettingsPath(SDKDriverC& driver);
/// The base name of a settings key ("Window(1)" is "Window"), its first index and whether it is
/// a ".Length" key.
std::string SplitSettingsKey(const char* key, std::int32_t* index, bool* isLength);
/// The user's local application data folder, as the shell names it; false without one.
bool GetLocalAppDataFolder(std::string& folder);

// ---- the maker's dialog library ----
/// The library's colour conversions, given both pointers as they are; -4538 is thrown when the
/// library or the conversion is missing.
std::int32_t CallColorRGBtoHSV(const void* source, void* destination);
std::int32_t CallColorHSVtoRGB(const void* source, void* destination);

// ---- page sizes of the model definition table ----
/// The page size of that name (case-sensitive) among keys 3001, 3002, ... of the model table.
bool FindModelPageSize(SDKDriverC& driver, const char* name, sdk::SDKRatC* width,
                       sdk::SDKRatC* length);
/// Two measure texts ("21.0cm", "11in"); a text without a unit counts in `unit`.
void ParseSizePair(const char* widthText, const char* lengthText, sdk::SDKRatC* width,
                   sdk::SDKRatC* length, std::int32_t unit);

// ---- texts ----
/// The first byte of the decimal separator of the run time's language, as a signed character; -1
/// when the locale has none.
std::int32_t GetLocaleDecimalChar();
/// The callback that hands a line to the driver log; 0.
std::int32_t __stdcall WriteDriverLogCallback(const char* text);
/// The window's text, when it has one, through the run time's translations of the driver; a text
/// without a translation is set again as it is.
void LocaliseWindowText(HWND window, SDKDriverC& driver);
/// The run time localises the dialog, then the dialog's own text and those of its direct child
/// windows in their Z order go through `LocaliseWindowText`.
void LocaliseDialog(HWND dialog, SDKDriverC& driver);

}  // namespace model
