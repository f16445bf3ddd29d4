#pragma once
// The controls that show a tag's value as a position among its choice's items: the scroll bars,
// the slider and the edit with its spin and drop-down forms.

#include <optional>
#include <string>

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kHScrollClass;
extern const SDKControlClass kVScrollClass;
extern const SDKControlClass kHSliderClass;
extern const SDKControlClass kEditClass;
extern const SDKControlClass kEditSliderClass;

/// The leading integer of a text: blanks and a sign, then digits; 0 without digits.
std::int32_t LeadingInteger(const std::string& text);

/// The item of the tag's choice whose display text is the tag's value text; none when no item
/// matches. Evenly spaced numbers are found by a guess before the items are scanned.
std::optional<std::int32_t> ChoicePosition(SDKTagBaseC& tag, std::uint32_t mask);

/// Shows a setter's error as the message handler would: the code in the high word, the host's
/// extended error word in the low word.
void ShowPackedError(SDKCustCtrlC& control, std::int32_t code);

}  // namespace sdk
