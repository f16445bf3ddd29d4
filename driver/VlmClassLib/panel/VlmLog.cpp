#include "common/SharedFiles.h"
#include "VlmClassLib/VlmPanel.h"
#include "common/Format.h"

namespace vlm {
namespace {

constexpr DWORD kLogMaxSize = 0x80000;

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                  : nullptr;
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    return length < MAX_PATH ? path : "";
}

const char* FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

VlmLogC::VlmLogC() { Start(ModulePath(nullptr).c_str()); }
VlmLogC::VlmLogC(const char* path) { Start(path ? path : ""); }
VlmLogC::VlmLogC(HMODULE module) { Start(ModulePath(module).c_str()); }

VlmLogC::~VlmLogC() {
    if (m_hModule) ::FreeLibrary(m_hModule);
}

void VlmLogC::Start(const char* path) {
    m_szHost = ModulePath(nullptr);
    m_hModule = LoadSharedLibrary(kPanelLibrary, nullptr, 0);
    m_getLogMaxSize = Entry<decltype(m_getLogMaxSize)>(m_hModule, "GetLogMaxSize");
    m_setLogMaxSize = Entry<decltype(m_setLogMaxSize)>(m_hModule, "SetLogMaxSize");
    m_getLogFile = Entry<decltype(m_getLogFile)>(m_hModule, "GetLogFileA");
    m_setLogFile = Entry<decltype(m_setLogFile)>(m_hModule, "SetLogFileA");
    m_writeLog = Entry<decltype(m_writeLog)>(m_hModule, "WriteLogA");
    m_writeMemoryLog = Entry<decltype(m_writeMemoryLog)>(m_hModule, "WriteMemoryLog");
    m_getConstantString = Entry<decltype(m_getConstantString)>(m_hModule, "GetConstantStringA");
    m_writeHandleMessageLog =
        Entry<decltype(m_writeHandleMessageLog)>(m_hModule, "WriteHandleMessageLog");
    m_vmMap = Entry<decltype(m_vmMap)>(m_hModule, "VMMap");
    if (m_setLogFile) m_setLogFile(FileNamePart(path));
    if (m_setLogMaxSize) m_setLogMaxSize(kLogMaxSize);
    m_bWriting = false;
    char line[MAX_PATH + 32];
    qx::FormatInto(line, "\tin\t\tInitialize\t%s", m_szHost.c_str());
    WriteLog(line);  // writing is still off: the line goes nowhere
}

void VlmLogC::Terminate() {
    char line[MAX_PATH + 32];
    qx::FormatInto(line, "\tout\t\tTerminate\t%s", m_szHost.c_str());
    WriteLog(line);
    if (m_hModule) ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_writeLog = nullptr;
    m_writeMemoryLog = nullptr;
    m_writeHandleMessageLog = nullptr;
    m_getConstantString = nullptr;
    m_vmMap = nullptr;
}

int VlmLogC::WriteLog(const char* text) {
    if (!m_writeLog) return -1;
    return m_bWriting ? m_writeLog(text) : 0;
}

int VlmLogC::WriteMemoryLog(const void* data, DWORD length, const char* title) {
    if (!m_writeMemoryLog) return -1;
    return m_bWriting ? m_writeMemoryLog(data, length, title) : 0;
}

int VlmLogC::WriteHandleMessageLog(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_writeHandleMessageLog) return -1;
    return m_bWriting ? m_writeHandleMessageLog(window, message, wParam, lParam) : 0;
}

int VlmLogC::GetConstantString(int id, char* buffer, int size, int category, int extra) {
    return m_getConstantString ? m_getConstantString(id, buffer, size, category, extra) : -1;
}

void VlmLogC::VMMap(VMMapProc callback, DWORD processId, DWORD option) {
    if (m_vmMap) m_vmMap(callback, processId ? processId : ::GetCurrentProcessId(), option);
}

ApplicationCheck GetApplicationInformation() {
    ApplicationCheck check;
    check.information.size = sizeof check.information;
    HMODULE module = LoadSharedLibrary("vlmchkap.dll", nullptr, 0);
    if (auto entry =
            Entry<decltype(&::GetApplicationInformationA)>(module, "GetApplicationInformationA")) {
        check.result = entry(&check.information);
    }
    if (module) ::FreeLibrary(module);
    return check;
}

namespace {

int CallCheck(const char* name, int value) {
    HMODULE module = LoadSharedLibrary("vlmchkap.dll", nullptr, 0);
    if (!module) return static_cast<int>(::GetLastError());
    auto entry = Entry<decltype(&::SetMultiStreamApp)>(module, name);
    if (!entry) return static_cast<int>(::GetLastError());
    return entry(value);  // the library stays for the application's sake
}

}  // namespace

int SetMultiStreamApp(int value) { return CallCheck("SetMultiStreamApp", value); }
int SetBatchSepApp(int value) { return CallCheck("SetBatchSepApp", value); }

std::string FindHelpPath(const char* name, int language) {
    std::string base = name ? name : "";
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find('\\', dot) == std::string::npos) base.erase(dot);
    const std::string plain = base + ".HLP";

    HKEY key = nullptr;
    char folder[MAX_PATH] = {};
    DWORD size = sizeof folder;
    DWORD type = 0;
    const bool found =
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                        KEY_READ, &key) == ERROR_SUCCESS &&
        ::RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(folder),
                           &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    if (key) ::RegCloseKey(key);
    if (!found) return plain;
    folder[size < sizeof folder ? size : sizeof folder - 1] = '\0';

    for (int id : {language, language & 0x3FF, 9}) {
        char path[MAX_PATH];
        const int length = qx::FormatInto(path, "%s\\%s\\Help\\%04x\\%s.HLP", folder,
                                          "Velmo Electronics", id, base.c_str());
        if (length < MAX_PATH - 1 && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            return path;
    }
    return plain;
}

}  // namespace vlm
