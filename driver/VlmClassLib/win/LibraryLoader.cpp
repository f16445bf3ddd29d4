#include "VlmClassLib/LibraryLoader.h"

#include "VlmClassLib/DriverLog.h"
#include "common/SharedFiles.h"
#include "common/Format.h"
#include "common/Interaction.h"

#include <string>
#include <utility>

namespace vlm {
namespace {

void ShowLibraryBox(const char* text) {
    std::wstring wide;
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length > 0) {
        wide.resize(static_cast<std::size_t>(length));
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    }
    qx::ShowMessageBox(nullptr, wide.c_str(), nullptr, MB_OK | MB_TOPMOST);
}

// A plain pointer: a thread-local object with a destructor is freed too late on this run time.
thread_local HeldLibraries* t_held = nullptr;

/// The module that the thread keeps for `name`, with a reference of its own; null when it keeps
/// none or the module is gone.
HMODULE TakeThreadLibrary(const char* name) {
    HMODULE kept = t_held ? t_held->Find(name) : nullptr;
    HMODULE module = nullptr;
    if (!kept || !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                       reinterpret_cast<LPCWSTR>(kept), &module))
        return nullptr;
    return module;
}

}  // namespace

HeldLibraries* SetThreadLibraries(HeldLibraries* held) { return std::exchange(t_held, held); }

void SystemErrorText(DWORD code, char* text, DWORD size) {
    if (!text || size == 0) return;
    text[0] = '\0';
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, size, nullptr);
    text[length < size ? length : size - 1] = '\0';
}

CLibraryLoader::~CLibraryLoader() {
    if (m_hModule) {
        DriverLogF("FreeLibrary(0x%08x)",
                   static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_hModule)));
        ::FreeLibrary(m_hModule);
    }
}

HMODULE CLibraryLoader::Load(const char* name) {
    if (m_hModule) return m_hModule;
    if (!name) name = GetLibraryName();
    if (DriverLogOn()) SetLoadErrorCallback(DriverLogCallback);
    m_hModule = TakeThreadLibrary(name);
    if (!m_hModule) m_hModule = LoadSharedLibrary(name, nullptr, 0);
    if (m_hModule) {
        DriverLogF("LoadLibrary(\"%s\") return 0x%08x", name,
                   static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_hModule)));
        return m_hModule;
    }
    const DWORD error = ::GetLastError();
    char reason[512];
    SystemErrorText(error, reason, sizeof reason);
    char text[1024];
    qx::FormatInto(text, "A required .DLL file, %s, was not found.\r\n%s\r\n(%u)", name, reason,
                   static_cast<unsigned>(error));
    DriverLogLine(text);
    ShowLibraryBox(text);
    throw kErrLibraryMissing;
}

FARPROC CLibraryLoader::GetProc(const char* entry, bool required) {
    if (!m_hModule) throw kErrUnknown;
    if (FARPROC proc = ::GetProcAddress(m_hModule, entry)) return proc;
    if (!required) return nullptr;
    const DWORD error = ::GetLastError();
    char reason[512];
    SystemErrorText(error, reason, sizeof reason);
    char text[1024];
    qx::FormatInto(text, "Illegal library : %s (%s)\r\n%s\r\n(%u)", GetLibraryName(), entry, reason,
                   static_cast<unsigned>(error));
    DriverLogLine(text);
    ShowLibraryBox(text);
    throw kErrEntryMissing;
}

}  // namespace vlm
