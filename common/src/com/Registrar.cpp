// A small reader and runner of registry scripts, see Registrar.h for the format.

#include "common/com/Registrar.h"

#include <oleauto.h>

#include <cwctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"

namespace qx::com {
namespace {

enum class Removal { Normal, NoRemove, ForceRemove };

struct ScriptValue {
    std::wstring name;
    DWORD type = REG_SZ;
    std::wstring text;
    DWORD number = 0;
};

struct ScriptKey {
    Removal removal = Removal::Normal;
    std::wstring name;
    std::optional<ScriptValue> defaultValue;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> keys;
};

struct ScriptRoot {
    HKEY root;
    std::vector<ScriptKey> keys;
};

// Splits a script into words, quoted texts and braces.
class Tokens {
public:
    explicit Tokens(std::wstring text) : m_text(std::move(text)) {}

    std::optional<std::wstring> Next(bool* quoted = nullptr) {
        while (m_at < m_text.size() && std::iswspace(m_text[m_at])) ++m_at;
        if (m_at >= m_text.size()) return std::nullopt;
        if (quoted) *quoted = false;
        const wchar_t c = m_text[m_at];
        if (c == L'{' && !LooksLikeGuid()) return std::wstring(1, m_text[m_at++]);
        if (c == L'}' || c == L'=') return std::wstring(1, m_text[m_at++]);
        if (c == L'\'') {
            if (quoted) *quoted = true;
            std::wstring word;
            for (++m_at; m_at < m_text.size(); ++m_at) {
                if (m_text[m_at] == L'\'') {
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == L'\'') {
                        word += L'\'';
                        ++m_at;
                        continue;
                    }
                    ++m_at;
                    return word;
                }
                word += m_text[m_at];
            }
            return std::nullopt;  // an open quote
        }
        std::wstring word;
        while (m_at < m_text.size()) {
            const wchar_t ch = m_text[m_at];
            if (std::iswspace(ch) || ch == L'=' || (ch == L'{' && !word.empty())) break;
            if (ch == L'}') {
                // The brace that closes a GUID belongs to the word; any other closes a block.
                if (!word.empty() && word.front() == L'{') {
                    word += ch;
                    ++m_at;
                }
                break;
            }
            word += ch;
            ++m_at;
        }
        return word;
    }

    std::optional<std::wstring> Peek() {
        const std::size_t saved = m_at;
        auto token = Next();
        m_at = saved;
        return token;
    }

private:
    // A key named by a GUID starts with a brace too.
    bool LooksLikeGuid() const {
        return m_at + 37 < m_text.size() && m_text[m_at + 37] == L'}' && m_text[m_at + 9] == L'-';
    }

    std::wstring m_text;
    std::size_t m_at = 0;
};

class Parser {
public:
    Parser(std::wstring text, std::wstring modulePath)
        : m_tokens(std::move(text)), m_module(std::move(modulePath)) {}

    std::optional<std::vector<ScriptRoot>> Parse() {
        std::vector<ScriptRoot> roots;
        while (auto word = m_tokens.Next()) {
            HKEY root = RootKey(*word);
            if (!root || m_tokens.Next() != L"{") return std::nullopt;
            ScriptRoot block{root, {}};
            if (!Block(block.keys, nullptr)) return std::nullopt;
            roots.push_back(std::move(block));
        }
        return roots;
    }

private:
    static HKEY RootKey(const std::wstring& word) {
        if (word == L"HKCR" || word == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
        if (word == L"HKCU" || word == L"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
        if (word == L"HKLM" || word == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
        return nullptr;
    }

    // Reads keys and values up to the closing brace of the block.
    bool Block(std::vector<ScriptKey>& keys, std::vector<ScriptValue>* values) {
        for (;;) {
            auto word = m_tokens.Next();
            if (!word) return false;
            if (*word == L"}") return true;
            if (*word == L"val") {
                if (!values) return false;
                auto value = NamedValue();
                if (!value) return false;
                values->push_back(std::move(*value));
                continue;
            }
            ScriptKey key;
            if (*word == L"NoRemove" || *word == L"ForceRemove") {
                key.removal = *word == L"NoRemove" ? Removal::NoRemove : Removal::ForceRemove;
                word = m_tokens.Next();
                if (!word) return false;
            }
            key.name = *word;
            if (m_tokens.Peek() == L"=") {
                m_tokens.Next();
                auto value = Data();
                if (!value) return false;
                key.defaultValue = std::move(*value);
            }
            if (m_tokens.Peek() == L"{") {
                m_tokens.Next();
                if (!Block(key.keys, &key.values)) return false;
            }
            keys.push_back(std::move(key));
        }
    }

    std::optional<ScriptValue> NamedValue() {
        auto name = m_tokens.Next();
        if (!name || m_tokens.Next() != L"=") return std::nullopt;
        auto value = Data();
        if (value) value->name = *name;
        return value;
    }

    std::optional<ScriptValue> Data() {
        auto kind = m_tokens.Next();
        auto text = m_tokens.Next();
        if (!kind || !text) return std::nullopt;
        ScriptValue value;
        if (*kind == L"s") {
            value.type = REG_SZ;
            value.text = Expanded(*text);
        } else if (*kind == L"d") {
            value.type = REG_DWORD;
            value.number = static_cast<DWORD>(std::wcstoul(text->c_str(), nullptr, 10));
        } else {
            return std::nullopt;
        }
        return value;
    }

    std::wstring Expanded(std::wstring text) const {
        const std::wstring token = L"%MODULE%";
        for (std::size_t at; (at = text.find(token)) != std::wstring::npos;)
            text.replace(at, token.size(), m_module);
        return text;
    }

    Tokens m_tokens;
    std::wstring m_module;
};

LSTATUS SetValue(HKEY key, const ScriptValue& value) {
    const wchar_t* name = value.name.empty() ? nullptr : value.name.c_str();
    if (value.type == REG_DWORD)
        return ::RegSetValueExW(key, name, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&value.number), sizeof(DWORD));
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                            static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS Install(HKEY parent, const ScriptKey& key) {
    if (key.removal == Removal::ForceRemove) ::RegDeleteTreeW(parent, key.name.c_str());
    UniqueKey opened;
    if (LSTATUS status =
            ::RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, opened.Put(), nullptr)) {
        return status;
    }
    if (key.defaultValue) {
        if (LSTATUS status = SetValue(opened.Get(), *key.defaultValue)) return status;
    }
    for (const auto& value : key.values) {
        if (LSTATUS status = SetValue(opened.Get(), value)) return status;
    }
    for (const auto& child : key.keys) {
        if (LSTATUS status = Install(opened.Get(), child)) return status;
    }
    return ERROR_SUCCESS;
}

void Remove(HKEY parent, const ScriptKey& key) {
    if (key.removal != Removal::NoRemove) {
        ::RegDeleteTreeW(parent, key.name.c_str());
        ::RegDeleteKeyW(parent, key.name.c_str());
        return;
    }
    UniqueKey opened;
    if (::RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, opened.Put()) != ERROR_SUCCESS)
        return;
    for (const auto& value : key.values) ::RegDeleteValueW(opened.Get(), value.name.c_str());
    for (const auto& child : key.keys) Remove(opened.Get(), child);
}

std::wstring ModulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::optional<std::wstring> ScriptText(HMODULE module, UINT id) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
    if (!found) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
    if (!bytes) return std::nullopt;
    std::wstring text(size, L'\0');
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), text.data(),
                                             static_cast<int>(size));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

HRESULT RunRegistryScript(HMODULE module, UINT id, bool install) noexcept {
    try {
        auto text = ScriptText(module, id);
        if (!text) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
        auto roots = Parser(std::move(*text), ModulePath(module)).Parse();
        if (!roots) return E_UNEXPECTED;
        for (const auto& root : *roots) {
            for (const auto& key : root.keys) {
                if (!install) {
                    Remove(root.root, key);
                } else if (LSTATUS status = Install(root.root, key)) {
                    return HRESULT_FROM_WIN32(status);
                }
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT RegisterModuleTypeLibrary(HMODULE module, bool install) noexcept {
    try {
        const std::wstring path = ModulePath(module);
        ITypeLib* library = nullptr;
        HRESULT hr = ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
        if (FAILED(hr)) return hr;
        if (install) {
            hr = ::RegisterTypeLib(library, const_cast<wchar_t*>(path.c_str()), nullptr);
        } else {
            TLIBATTR* attributes = nullptr;
            hr = library->GetLibAttr(&attributes);
            if (SUCCEEDED(hr)) {
                hr = ::UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                                         attributes->wMinorVerNum, attributes->lcid,
                                         attributes->syskind);
                library->ReleaseTLibAttr(attributes);
            }
        }
        library->Release();
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RegisterServer(HMODULE module, std::initializer_list<UINT> scripts) noexcept {
    if (HRESULT hr = RegisterModuleTypeLibrary(module, true); FAILED(hr)) return hr;
    for (UINT script : scripts) {
        if (HRESULT hr = RunRegistryScript(module, script, true); FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT UnregisterServer(HMODULE module, std::initializer_list<UINT> scripts) noexcept {
    HRESULT result = S_OK;
    for (UINT script : scripts) {
        if (HRESULT hr = RunRegistryScript(module, script, false); FAILED(hr)) result = hr;
    }
    if (HRESULT hr = RegisterModuleTypeLibrary(module, false); FAILED(hr) && SUCCEEDED(result))
        result = hr;
    return result;
}

}  // namespace qx::com
