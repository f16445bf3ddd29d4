#include "Boxes.h"

#include "common/CodePage.h"
#include "common/Interaction.h"

namespace lmr {
namespace {
TextLookupFn g_lookup = nullptr;
}

std::wstring Widen(const char* text) { return text ? qx::Widen(text) : std::wstring(); }

int ShowBox(HWND owner, const char* text, const char* caption, UINT type) {
    const std::wstring wideText = Widen(text);
    const std::wstring wideCaption = Widen(caption);
    return qx::ShowMessageBox(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr,
                              type);
}

void SetTextLookup(TextLookupFn lookup) { g_lookup = lookup; }

const char* LookupText(const char* key) {
    if (g_lookup) {
        if (const char* text = g_lookup(key)) return text;
    }
    return key;
}

}  // namespace lmr
