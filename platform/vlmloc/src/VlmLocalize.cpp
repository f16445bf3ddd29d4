// A stand-in for the maker's localisation library. A localisation file is plain UTF-8 text, one
// entry a line: the English key, a tab, the translation. Of the ten exports the four that the job
// registration library calls do work: setting the locale, adding a file, looking a key up and
// converting the answer to the system's code page. The others answer that they did nothing.

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace {

struct Catalogue {
    std::mutex lock;
    LANGID locale = 0;
    std::map<std::string, std::wstring> texts;  // key in the system's code page
};

Catalogue& Texts() {
    static Catalogue catalogue;
    return catalogue;
}

std::wstring FromUtf8(const std::string& text) {
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string ToCodePage(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

/// Reads the entries of one file; answers how many it added.
int AddEntries(const std::string& contents) {
    Catalogue& catalogue = Texts();
    std::lock_guard<std::mutex> guard(catalogue.lock);
    int added = 0;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        const std::string key = ToCodePage(FromUtf8(line.substr(0, tab)));
        catalogue.texts[key] = FromUtf8(line.substr(tab + 1));
        ++added;
    }
    return added;
}

}  // namespace

extern "C" {

int WINAPI VlmLocalizeSetLocale(LANGID language) {
    std::lock_guard<std::mutex> guard(Texts().lock);
    Texts().locale = language;
    return 1;
}

LANGID WINAPI VlmLocalizeGetLocale() { return 0; }

/// Adds the entries of a localisation file; answers 0 when it cannot be read.
int WINAPI VlmLocalizeAddFileA(const char* path) {
    if (!path) return 0;
    HANDLE file =
        ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    std::string contents(::GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    const BOOL ok =
        contents.empty() ||
        ::ReadFile(file, contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr);
    ::CloseHandle(file);
    if (!ok) return 0;
    if (contents.compare(0, 3, "\xEF\xBB\xBF") == 0) contents.erase(0, 3);
    return AddEntries(contents) > 0 ? 1 : 0;
}

int WINAPI VlmLocalizeAddFileW(const wchar_t*) { return 0; }
int WINAPI VlmLocalizeClearFiles() { return 0; }

/// The translation of a key, or null; `bytes` gets the translation's size in bytes with its
/// terminator. The text stays valid until the process ends.
const wchar_t* WINAPI VlmLocalizeLookupAW(const char* key, int* bytes) {
    if (!key) return nullptr;
    Catalogue& catalogue = Texts();
    std::lock_guard<std::mutex> guard(catalogue.lock);
    const auto found = catalogue.texts.find(key);
    if (found == catalogue.texts.end()) return nullptr;
    if (bytes) *bytes = static_cast<int>((found->second.size() + 1) * sizeof(wchar_t));
    return found->second.c_str();
}

const wchar_t* WINAPI VlmLocalizeLookupWW(const wchar_t*, int*) { return nullptr; }
wchar_t* WINAPI VlmLocalizeA2W(wchar_t*, const char*, int) { return nullptr; }

/// Converts `text` into `out` of `bytes` bytes in the system's code page, always terminated.
char* WINAPI VlmLocalizeW2A(char* out, const wchar_t* text, int bytes) {
    if (!out || bytes <= 0) return nullptr;
    out[0] = '\0';
    if (!text) return out;
    const int written = ::WideCharToMultiByte(CP_ACP, 0, text, -1, out, bytes, nullptr, nullptr);
    if (written == 0) out[bytes - 1] = '\0';
    return out;
}

int WINAPI VlmLocalizeDialog(HWND) { return 0; }

}  // extern "C"
