#include "tags/PreferenceTags.h"

namespace tags {

void UserPreferenceC::ClearSelection() {
    if (!m_bClearOn || !HasValues()) return;
    SDKTagAsciiC::SetAscii("");
}

}  // namespace tags
