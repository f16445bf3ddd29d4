// The user-facing front and back brightness and contrast copied into every window, when a
// settings dialog closes.

#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"
#include "sdk/Choices.h"

namespace model {
namespace {

// Spreads the user's brightness and contrast over the windows of both sides.
// SyncBrightnessSettings reads all its sources before it selects the first window, then writes
// them window by window. The helpers put up with a missing tag: reads and counts give 0, and
// writes do nothing.
std::int32_t UserValue(SDKDriverC& driver, const char* name) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag && tag->HasValues() ? tag->UserGetLong(0) : 0;
}

void UserSet(SDKDriverC& driver, const char* name, std::int32_t value) {
    if (sdk::SDKTagBaseC* tag = driver.FindTagByName(name); tag && tag->HasValues())
        tag->UserSetLong(0, value);
}

std::int32_t LastCount(SDKDriverC& driver, const char* name) {
    sdk::SDKTagBaseC* tag = driver.FindTagByName(name);
    const sdk::SDKChoicePtrC choice = tag ? tag->GetChoice() : sdk::SDKChoicePtrC();
    // Takes the last choice offered, not the current count, so windows that are not in use now are
    // set too.
    return choice ? static_cast<std::int32_t>(choice->GetLong(sdk::kItemLast)) : 0;
}

}  // namespace

void SDKDriverC::SyncBrightnessSettings() {
    const std::int32_t frontManual = UserValue(*this, "BrightnessManualFront");
    const std::int32_t frontAuto = UserValue(*this, "BrightnessAutoFront");
    const bool backOwn = UserValue(*this, "BrightnessBackEnabled") != 0;
    // Unless the back has its own brightness enabled, it follows the front.
    const std::int32_t backManual =
        backOwn ? UserValue(*this, "BrightnessManualBack") : frontManual;
    const std::int32_t backAuto = backOwn ? UserValue(*this, "BrightnessAutoBack") : frontAuto;
    const std::int32_t contrastManual = UserValue(*this, "ContrastManualUser");
    const std::int32_t contrastAuto = UserValue(*this, "ContrastAutoUser");
    WindowSelector selector(*this);  // Window goes back on every way out
    const std::int32_t first = -LastCount(*this, "WindowCountBack");
    const std::int32_t last = LastCount(*this, "WindowCountFront");
    // Back windows are the negative numbers: with two a side the loop runs from -2 to 2. Window 0
    // is included and takes the front values.
    for (std::int32_t w = first; w <= last; ++w) {
        selector.Select(w);
        UserSet(*this, "BrightnessManual", w < 0 ? backManual : frontManual);
        // Automatic brightness is written only under m_bAEAdjustment. Contrast has no separate
        // back value, so both sides get the same.
        if (pM->m_bAEAdjustment) UserSet(*this, "BrightnessAuto", w < 0 ? backAuto : frontAuto);
        UserSet(*this, "ContrastManual", contrastManual);
        UserSet(*this, "ContrastAuto", contrastAuto);
    }
}

}  // namespace model
