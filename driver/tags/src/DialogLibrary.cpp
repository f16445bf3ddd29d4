/*
 * Prepares calls into the vendor dialog library vlmdlg.dll. A header hands the library callbacks
 * for translation and help together with a context pointer, which the library passes back so that
 * the callbacks can reach the driver. The loader object owns the module for its lifetime, and
 * result codes are mapped to SDK errors.
 */
#include "tags/DialogLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/SharedFiles.h"
#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "sdk/Errors.h"

namespace tags {
namespace {}  // namespace

LRESULT __stdcall LocalizeDialogHook(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) QdTranslateWindow(window);
    return 0;
}

// A null buffer asks for the size needed, terminator included. Otherwise the full length is
// returned even when the text was cut: "Scan" with size 3 stores "Sc" plus the terminator and
// returns 4.
std::int32_t __stdcall LookupLocalizedText(const char* text, char* buffer, std::int32_t size,
                                           void* context) {
    if (!text) return 0;
    auto* help = static_cast<DialogHelpContext*>(context);
    const std::string translated =
        help && help->driver ? help->driver->TagBase().Localize(text) : std::string(text);
    const auto length = static_cast<std::int32_t>(translated.size());
    if (!buffer) return length + 1;
    if (size <= 0) return length;
    const std::size_t copied = std::min<std::size_t>(translated.size(), size - 1);
    std::memcpy(buffer, translated.data(), copied);
    buffer[copied] = '\0';
    return length;
}

std::int32_t __stdcall ShowHelpTopic(HWND owner, void* context) {
    auto* help = static_cast<DialogHelpContext*>(context);
    if (!help || !help->driver) return -1;
    return help->driver->ShowHelpForKind(owner, help->kind);
}

// Splits at the last slash, so "MS Sans Serif/8" gives that face and 8. Without a slash the result
// is 0 and the caller's face stays as it was.
std::int32_t ParseFontSpec(const std::string& fontText, std::string& face) {
    const std::size_t slash = fontText.rfind('/');
    if (slash == std::string::npos) return 0;
    face = fontText.substr(0, slash);
    return std::atoi(fontText.c_str() + slash + 1);
}

// The header keeps the addresses of the context and the title, so both must outlive the library's
// use of it.
void FillDialogHeader(vlmdlg::DialogLibraryHeader& header, DialogHelpContext& context,
                      std::uint32_t flags, const char* title) {
    header = {};
    header.size = sizeof(vlmdlg::DialogLibraryHeader);
    header.init = LocalizeDialogHook;
    header.text = LookupLocalizedText;
    header.help = ShowHelpTopic;
    header.context = &context;
    header.flags = flags;
    header.language = static_cast<std::uint32_t>(QdGetLanguage()) & 0xFFFF;
    header.title = title;
}

DialogLibrary::DialogLibrary() {
    // The callback has to be set before the load below for a failure of that load to be logged.
    if (model::DriverLogOn()) vlm::SetLoadErrorCallback(model::WriteDriverLog);
    m_module = vlm::LoadSharedLibrary("vlmdlg.dll", nullptr, 0);
}

// Pointers obtained through Entry are valid only while this object lives.
DialogLibrary::~DialogLibrary() {
    if (m_module) ::FreeLibrary(m_module);
}

FARPROC DialogLibrary::Entry(const char* name) const {
    return m_module ? ::GetProcAddress(m_module, name) : nullptr;
}

std::int32_t DialogResult(std::uint32_t code) {
    switch (code) {
    case 0:
        return 0;
    case ERROR_CANCELLED:
        return sdk::PIX_ERR_CANCEL;
    case ERROR_INVALID_PARAMETER:
        return sdk::PIX_ERR_PARAM;
    default:
        return sdk::PIX_ERR_SOFTWARE;
    }
}

}  // namespace tags
