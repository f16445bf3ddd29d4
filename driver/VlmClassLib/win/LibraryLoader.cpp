#include "VlmClassLib/LibraryLoader.h"

#include "VlmClassLib/DriverLog.h"
#include "common/SharedFiles.h"
#include "common/Format.h"
#include "common/Interaction.h"

#include <string>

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

}  // namespace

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
    m_hModule = LoadSharedLibrary(name, nullptr, 0);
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
