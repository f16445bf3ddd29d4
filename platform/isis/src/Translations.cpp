// Translation files by context, and the lookup that the driver's texts and dialogs go through.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TranslationTable.h"
#include "common/Format.h"
#include "isis/Qd1.h"

namespace {

constexpr std::int32_t kFailed = -1;
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxWindowText = 1024;

struct Translations {
    std::mutex lock;
    // Tables stay alive until the process ends: found translations are handed out as handles.
    std::map<std::string, std::unique_ptr<isis::TranslationTable>, std::less<>> byContext;
    const isis::TranslationTable* selected = nullptr;
};

Translations& State() {
    static Translations state;
    return state;
}

std::string Upper(std::string text) {
    ::CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string WithoutFolder(const char* path) {
    std::string name = path;
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return Upper(name);
}

std::string WithoutExtension(std::string name) {
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

/// A file's context is its name without folder and without its last extension: "QX410.pxn.loc"
/// serves the module "QX410.PXN", "QXTEST.loc" the name "QXTEST".
std::string ContextOfFile(const char* file) { return WithoutExtension(WithoutFolder(file)); }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() ||
             (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
              read == bytes.size());
    }
    ::CloseHandle(file);
    return ok;
}

/// A bare name is looked for where the caller runs, then beside this library.
bool ReadTranslationFile(const char* file, std::string& bytes) {
    if (ReadWholeFile(file, bytes)) return true;
    const std::string name = file;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    HMODULE self = nullptr;
    ::GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ReadTranslationFile), &self);
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::string folder = path;
    folder.erase(folder.find_last_of('\\') + 1);
    return ReadWholeFile(folder + name, bytes);
}

std::string Translate(const std::string& text) {
    std::int32_t size = 0;
    void* handle = QdFindTranslation(text.c_str(), &size);
    if (!handle) return std::string(isis::VisiblePart(text));
    return *static_cast<const std::string*>(handle);
}

void TranslateText(HWND window) {
    char text[kMaxWindowText] = {};
    if (::GetWindowTextA(window, text, kMaxWindowText) <= 0) return;
    const std::string translated = Translate(text);
    if (translated != text) ::SetWindowTextA(window, translated.c_str());
}

BOOL CALLBACK TranslateChild(HWND child, LPARAM) {
    TranslateText(child);
    return TRUE;
}

}  // namespace

extern "C" {

std::int32_t __stdcall QdLoadTranslations(const char* file) {
    if (!file || !*file) return kFailed;
    std::string bytes;
    if (!ReadTranslationFile(file, bytes)) return 0;  // no file: no translations
    auto table = std::make_unique<isis::TranslationTable>(isis::TranslationTable::Parse(bytes));
    Translations& state = State();
    std::lock_guard guard(state.lock);
    auto& slot = state.byContext[ContextOfFile(file)];
    if (slot) {
        // Keep the older table alive: handles into it may still be held.
        static std::vector<std::unique_ptr<isis::TranslationTable>> retired;
        if (state.selected == slot.get()) state.selected = table.get();
        retired.push_back(std::move(slot));
    }
    slot = std::move(table);
    return 0;
}

std::int32_t __stdcall QdSelectContext(const char* name) {
    Translations& state = State();
    std::lock_guard guard(state.lock);
    state.selected = nullptr;
    if (!name || !*name) return 0;
    // A module selects by its file name; a name may also come without its extension.
    const std::string exact = WithoutFolder(name);
    auto found = state.byContext.find(exact);
    if (found == state.byContext.end()) found = state.byContext.find(WithoutExtension(exact));
    if (found != state.byContext.end()) state.selected = found->second.get();
    return 0;
}

void* __stdcall QdFindTranslation(const char* key, std::int32_t* size) {
    if (!key) {
        if (size) *size = 0;
        return nullptr;
    }
    Translations& state = State();
    std::lock_guard guard(state.lock);
    const std::string* found = state.selected ? state.selected->Find(key) : nullptr;
    if (size) {
        *size = found ? static_cast<std::int32_t>(found->size() + 1)
                      : static_cast<std::int32_t>(isis::VisiblePart(key).size());
    }
    return const_cast<std::string*>(found);
}

std::int32_t __stdcall QdCopyTranslation(void* handle, char* buffer, std::int32_t size) {
    if (!handle || !buffer || size <= 0) return kFailed;
    const auto* text = static_cast<const std::string*>(handle);
    return static_cast<std::int32_t>(
        qx::CopyText({buffer, static_cast<std::size_t>(size)}, text->c_str()));
}

std::int32_t __stdcall QdTranslateWindow(HWND window) {
    if (!::IsWindow(window)) return kFailed;
    TranslateText(window);
    ::EnumChildWindows(window, TranslateChild, 0);
    return 0;
}

}  // extern "C"
