#include "enrollui/base/LocalDialog.h"

#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr WORD kFontPoints = 9;

std::vector<unsigned char> TemplateWithLocalFont(UINT id) {
    return LocalisedTemplate(ResourceModule(), id, Widen(LookupText("MS Sans Serif")), kFontPoints);
}

}  // namespace

HMODULE ResourceModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ResourceModule), &module);
    return module;
}

INT_PTR CLocalDialog::RunModal(UINT id, HWND owner) {
    const std::vector<unsigned char> dialog = TemplateWithLocalFont(id);
    if (dialog.empty()) return -1;
    m_child = false;
    return ShowModal(ResourceModule(), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner);
}

INT_PTR CLocalDialog::RunModalPlain(UINT id, HWND owner) {
    m_child = false;
    return ShowModal(ResourceModule(), MAKEINTRESOURCEW(id), owner);
}

HWND CLocalDialog::CreateChild(UINT id, HWND parent) {
    const std::vector<unsigned char> dialog = TemplateWithLocalFont(id);
    if (dialog.empty()) return nullptr;
    m_child = true;
    return Create(ResourceModule(), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), parent);
}

void CLocalDialog::End(INT_PTR result) {
    if (m_child) {
        ::DestroyWindow(Window());
    } else {
        ::EndDialog(Window(), result);
    }
}

std::string CLocalDialog::ItemText(int id) const {
    HWND item = Item(id);
    if (!item) return {};
    const int length = ::GetWindowTextLengthA(item);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = ::GetWindowTextA(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void CLocalDialog::SetItemText(int id, const std::string& text) {
    ++m_holding;
    ::SetDlgItemTextA(Window(), id, text.c_str());
    --m_holding;
}

void CLocalDialog::SetLookupText(int id, const char* key) { SetItemText(id, LookupText(key)); }

void CLocalDialog::SetCaption(const std::string& text) { ::SetWindowTextA(Window(), text.c_str()); }

void CLocalDialog::ShowItem(int id, bool show) {
    if (HWND item = Item(id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void CLocalDialog::EnableItem(int id, bool enable) {
    if (HWND item = Item(id)) ::EnableWindow(item, enable);
}

void CLocalDialog::LimitTextBytes(int id, std::size_t maxBytes) {
    // No text of that many bytes has more characters: the edit's own limit stops the rest early.
    if (HWND item = Item(id)) ::SendMessageW(item, EM_LIMITTEXT, maxBytes, 0);
    m_byteLimits[id] = maxBytes;
}

void CLocalDialog::KeepWithinBytes(int id, std::size_t maxBytes) {
    HWND edit = Item(id);
    if (!edit) return;
    const int length = ::GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(edit, text.data(), length + 1)));
    DWORD caret = 0;
    ::SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const std::size_t before = text.size();
    const std::size_t place = FitToBytes(text, caret, maxBytes, CP_ACP);
    if (text.size() == before) return;
    ::SetWindowTextW(edit, text.c_str());
    ::SendMessageW(edit, EM_SETSEL, place, static_cast<LPARAM>(place));
    ::MessageBeep(MB_OK);
}

std::size_t FitToBytes(std::wstring& text, std::size_t caret, std::size_t maxBytes,
                       unsigned codePage) {
    auto bytes = [&] {
        return static_cast<std::size_t>(::WideCharToMultiByte(
            codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr));
    };
    // A character outside the basic plane is two units of the text and goes as one.
    auto startOf = [&](std::size_t end) {
        const bool pair =
            end >= 2 && IS_LOW_SURROGATE(text[end - 1]) && IS_HIGH_SURROGATE(text[end - 2]);
        return end - (pair ? 2 : 1);
    };
    if (caret > text.size()) caret = text.size();
    while (!text.empty() && bytes() > maxBytes) {
        if (caret > 0) {
            const std::size_t start = startOf(caret);
            text.erase(start, caret - start);
            caret = start;
        } else {
            text.erase(startOf(text.size()));
        }
    }
    return caret;
}

void CLocalDialog::UpdateData(bool save) {
    if (!save) ++m_holding;
    try {
        CExchange exchange(*this, save);
        DoDataExchange(exchange);
    } catch (...) {
        if (!save) --m_holding;
        throw;
    }
    if (!save) --m_holding;
}

void CLocalDialog::OnOK() {
    UpdateData(true);
    End(IDOK);
}

void CLocalDialog::OnCancel() { End(IDCANCEL); }

BOOL CLocalDialog::OnInitDialog() {
    try {
        UpdateData(false);
        return OnInit();
    } catch (...) {
        ShowCaughtFailure(Window());
        End(IDABORT);
        return TRUE;
    }
}

bool CLocalDialog::OnCommand(int id, int code) {
    if (HoldingNotifications()) return true;
    try {
        if (id == IDOK && code == BN_CLICKED) {
            OnOK();
            return true;
        }
        if (id == IDCANCEL && code == BN_CLICKED) {
            OnCancel();
            return true;
        }
        if (code == EN_CHANGE) {
            if (const auto limit = m_byteLimits.find(id); limit != m_byteLimits.end())
                KeepWithinBytes(id, limit->second);
        }
        return HandleCommand(id, code);
    } catch (...) {
        ShowCaughtFailure(Window());
        return true;
    }
}

bool CLocalDialog::OnMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) {
    try {
        return HandleMessage(message, w, l, result);
    } catch (...) {
        ShowCaughtFailure(Window());
        return true;
    }
}

}  // namespace enrollui
