#pragma once
// How failures travel inside the GUI library. A handler raises a text (TextError), a job-store
// result (ComError) or a validation failure whose prompt was already shown (ValidationFailed);
// the handler that catches one shows it with ShowCaughtFailure.

#include <windows.h>

#include <string>

namespace enrollui {

/// A text exception: a message for the user, in the system's code page.
struct TextError {
    std::string text;
};

/// A failed COM or job-store call.
struct ComError {
    HRESULT hr;
};

/// The data exchange refused a field and has already told the user.
struct ValidationFailed {};

/// Raises a ComError when `hr` is a failure; answers `hr` otherwise (success codes pass).
inline HRESULT Check(HRESULT hr) {
    if (FAILED(hr)) throw ComError{hr};
    return hr;
}

/// The text shown for a COM result: the system's message without its final line break;
/// "IDispatch error #%d" for 0x80040200 to 0x8004FFFF; "Unknown error 0x%0lX" without either.
std::string HresultText(HRESULT hr);

/// A message box over byte-string texts, through the replaceable box of common/Interaction.h.
int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

/// Call inside a catch block: shows the failure being handled in a warning box captioned with
/// `caption` (LookupText("Error") when empty). A ValidationFailed shows nothing; anything
/// unknown shows the text of E_FAIL. Answers false for a ValidationFailed, else true.
bool ShowCaughtFailure(HWND owner, const std::string& caption = {});

}  // namespace enrollui
