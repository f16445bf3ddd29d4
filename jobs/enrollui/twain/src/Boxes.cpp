#include "Boxes.h"

#include <atomic>

#include "common/CodePage.h"
#include "common/Interaction.h"

namespace lmr {
namespace {
// Installed on the owner's thread, read on the scan thread.
std::atomic<TextLookupFn> g_lookup{nullptr};
}  // namespace

std::wstring Widen(const char* text) { return text ? qx::Widen(text) : std::wstring(); }

int ShowBox(HWND owner, const char* text, const char* caption, UINT type) {
    const std::wstring wideText = Widen(text);
    const std::wstring wideCaption = Widen(caption);
    return qx::ShowMessageBox(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr,
                              type);
}

void SetTextLookup(TextLookupFn lookup) { g_lookup = lookup; }

std::string LookupText(const char* key) {
    if (!key) return {};
    const TextLookupFn lookup = g_lookup.load();
    return lookup ? lookup(key) : std::string(key);
}

}  // namespace lmr
