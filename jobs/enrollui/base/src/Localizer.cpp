// The localisation library is bound once per process and never freed: texts looked up from it may
// be in use until the process ends.

#include "enrollui/base/Localizer.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "common/Format.h"

#include "enrollui/base/LibraryHandle.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {

using SetLocaleFn = int(WINAPI*)(LANGID);
using AddFileAFn = int(WINAPI*)(const char*);
using LookupAWFn = const wchar_t*(WINAPI*)(const char*, int*);
using W2AFn = char*(WINAPI*)(char*, const wchar_t*, int);

struct Binding {
    CLibraryHandle library;
    SetLocaleFn setLocale = nullptr;
    FARPROC getLocale = nullptr;
    AddFileAFn addFileA = nullptr;
    FARPROC addFileW = nullptr;
    FARPROC clearFiles = nullptr;
    LookupAWFn lookupAW = nullptr;
    FARPROC lookupWW = nullptr;
    FARPROC a2w = nullptr;
    W2AFn w2a = nullptr;
    FARPROC dialog = nullptr;
};

Binding& Bound() {
    static Binding* binding = new Binding;  // never freed: no unloading at process exit
    return *binding;
}

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

bool LoadLocalizer(CLibraryHandle& library) {
    const std::string folder = HostFolder();
    for (const char* name : {"\\orvloc.dll", "\\vlmloc.dll"})
        if (library.Load((folder + name).c_str())) return true;
    for (const char* name : {"orvloc.dll", "vlmloc.dll"})
        if (library.Load(name)) return true;
    return false;
}

}  // namespace

bool BindLocalizer() {
    Binding& b = Bound();
    if (b.library.Get()) return true;
    if (!LoadLocalizer(b.library)) return false;
    HMODULE module = b.library.Get();
    b.setLocale = Export<SetLocaleFn>(module, "VlmLocalizeSetLocale");
    b.getLocale = Export<FARPROC>(module, "VlmLocalizeGetLocale");
    b.addFileA = Export<AddFileAFn>(module, "VlmLocalizeAddFileA");
    b.addFileW = Export<FARPROC>(module, "VlmLocalizeAddFileW");
    b.clearFiles = Export<FARPROC>(module, "VlmLocalizeClearFiles");
    b.lookupAW = Export<LookupAWFn>(module, "VlmLocalizeLookupAW");
    b.lookupWW = Export<FARPROC>(module, "VlmLocalizeLookupWW");
    b.a2w = Export<FARPROC>(module, "VlmLocalizeA2W");
    b.w2a = Export<W2AFn>(module, "VlmLocalizeW2A");
    b.dialog = Export<FARPROC>(module, "VlmLocalizeDialog");
    return true;
}

std::string LookupText(const char* key) {
    if (!key) return {};
    const Binding& b = Bound();
    if (!b.lookupAW || !b.w2a) return key;
    int bytes = 0;
    const wchar_t* wide = b.lookupAW(key, &bytes);
    if (!wide || bytes <= 0) return key;
    std::vector<char> buffer((static_cast<std::size_t>(bytes) + 3) / 4 * 4 + 4, '\0');
    const char* text = b.w2a(buffer.data(), wide, bytes);
    if (!text) return key;
    return std::string(text, strnlen(text, buffer.size()));
}

std::string LookupFormat(const char* format, ...) {
    const std::string translated = LookupText(format);
    const char* use = qx::SameConversions(translated.c_str(), format) ? translated.c_str() : format;
    va_list args;
    va_start(args, format);
    std::string text = qx::FormatV(use, args);
    va_end(args);
    return text;
}

void SetLocalizerLocale(unsigned short languageId) {
    if (Bound().setLocale) Bound().setLocale(languageId);
}

int AddLocalizationFile(const std::string& path) {
    return Bound().addFileA ? Bound().addFileA(path.c_str()) : 0;
}

}  // namespace enrollui
