#pragma once
// Tests on a job's stored driver settings: the text of "Name=value" lines that the scanner's driver
// writes, read up to its first zero byte or its end.

#include <string_view>

namespace enrollui {

/// True when the settings scan one bit per pixel with one sample. The window-indexed names decide
/// when both occur, else the plain ones (defaults: 3 samples, 8 bits).
bool IsBinarySettingsText(std::string_view text);
/// True when "DetectPageTypeApp", or else "DetectPageType", is set to a value other than 0.
bool IsPageTypeDetectionText(std::string_view text);

/// True when no two adjacent bytes of `text` form a double-byte character of `codePage`.
bool IsSingleByteText(std::string_view text, unsigned codePage);

}  // namespace enrollui
