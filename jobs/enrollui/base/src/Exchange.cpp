#include <cerrno>
#include <cstdlib>

#include "enrollui/base/Errors.h"
#include "enrollui/base/LocalDialog.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {

bool ParseInt(const std::string& text, int& out) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (!*begin) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    while (*end == ' ' || *end == '\t') ++end;
    if (*end || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool IsRadio(HWND window) {
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof(name));
    if (lstrcmpiA(name, "Button") != 0) return false;
    const LONG type = ::GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsComboBox(HWND window) {
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof(name));
    return lstrcmpiA(name, "ComboBox") == 0;
}

}  // namespace

[[noreturn]] void CExchange::Refuse(int id, const std::string& prompt) {
    ShowBox(m_dialog.Window(), prompt, ApplicationName(), MB_OK | MB_ICONEXCLAMATION);
    if (HWND item = m_dialog.Item(id)) {
        ::SetFocus(item);
        ::SendMessageA(item, EM_SETSEL, 0, -1);
    }
    throw ValidationFailed{};
}

void CExchange::Text(int id, std::string& value) {
    if (m_save) {
        value = m_dialog.ItemText(id);
    } else {
        m_dialog.SetItemText(id, value);
    }
}

void CExchange::Text(int id, std::string& value, std::size_t maxBytes) {
    if (!m_save) {
        Text(id, value);
        return;
    }
    std::string text = m_dialog.ItemText(id);
    if (text.size() > maxBytes)
        Refuse(id, LookupFormat("Enter no more than %d characters.", static_cast<int>(maxBytes)));
    value = std::move(text);
}

void CExchange::Int(int id, int& value) {
    if (!m_save) {
        m_dialog.SetItemText(id, std::to_string(value));
        return;
    }
    int parsed = 0;
    if (!ParseInt(m_dialog.ItemText(id), parsed)) Refuse(id, LookupText("Enter an integer."));
    value = parsed;
}

void CExchange::Int(int id, int& value, int min, int max) {
    if (!m_save) {
        Int(id, value);
        return;
    }
    int parsed = 0;
    if (!ParseInt(m_dialog.ItemText(id), parsed) || parsed < min || parsed > max)
        Refuse(id, LookupFormat("Enter an integer between %d and %d.", min, max));
    value = parsed;
}

void CExchange::Check(int id, int& value) {
    HWND item = m_dialog.Item(id);
    if (!item) return;
    if (m_save) {
        value = static_cast<int>(::SendMessageA(item, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessageA(item, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void CExchange::Radio(int firstId, int& value) {
    HWND first = m_dialog.Item(firstId);
    if (!first) return;
    if (m_save) value = -1;
    int index = 0;
    for (HWND button = first; button; button = ::GetWindow(button, GW_HWNDNEXT)) {
        if (button != first && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP)) break;
        if (!IsRadio(button)) continue;
        if (m_save) {
            if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void CExchange::ListIndex(int id, int& value) {
    HWND item = m_dialog.Item(id);
    if (!item) return;
    const bool combo = IsComboBox(item);
    if (m_save) {
        value = static_cast<int>(::SendMessageA(item, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    } else {
        ::SendMessageA(item, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(value), 0);
    }
}

}  // namespace enrollui
