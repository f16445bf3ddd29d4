#include "enrollui/base/Errors.h"

#include "common/Format.h"
#include "common/Interaction.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr HRESULT kFirstDispatchError = static_cast<HRESULT>(0x80040200);
constexpr HRESULT kLastDispatchError = static_cast<HRESULT>(0x8004FFFF);

std::string SystemText(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer),
        0, nullptr);
    std::string text = length && buffer ? std::string(buffer, length) : std::string();
    if (buffer) ::LocalFree(buffer);
    return text;
}

}  // namespace

std::string HresultText(HRESULT hr) {
    std::string text = SystemText(static_cast<DWORD>(hr));
    if (!text.empty()) {
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        return text;
    }
    if (hr >= kFirstDispatchError && hr <= kLastDispatchError)
        return qx::Format("IDispatch error #%d", static_cast<int>(hr - kFirstDispatchError));
    return qx::Format("Unknown error 0x%0lX", static_cast<unsigned long>(hr));
}

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return qx::ShowMessageBox(owner, Widen(text).c_str(), Widen(caption).c_str(), type);
}

bool ShowCaughtFailure(HWND owner, const std::string& caption) {
    const std::string title = caption.empty() ? LookupText("Error") : caption;
    try {
        throw;
    } catch (const ValidationFailed&) {
        return false;
    } catch (const TextError& error) {
        ShowBox(owner, error.text, title, MB_OK | MB_ICONWARNING);
    } catch (const ComError& error) {
        ShowBox(owner, HresultText(error.hr), title, MB_OK | MB_ICONWARNING);
    } catch (const std::bad_alloc&) {
        ShowBox(owner, HresultText(E_OUTOFMEMORY), title, MB_OK | MB_ICONWARNING);
    } catch (...) {
        ShowBox(owner, HresultText(E_FAIL), title, MB_OK | MB_ICONWARNING);
    }
    return true;
}

}  // namespace enrollui
