/*
 * Shows a message box after widening both strings byte by byte, with no code page conversion;
 * neither may be null.
 */
#include "common/Interaction.h"

#include <string>

namespace vlm::filter {

void ShowSystemFilterBox(const char* text, const char* caption) {
    const std::string t(text), c(caption);
    const std::wstring wideText(t.begin(), t.end()), wideCaption(c.begin(), c.end());
    qx::ShowMessageBox(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK);
}

}  // namespace vlm::filter
