// The library's switches in the registry of the current user, under its own key and its "General"
// and "Filter" subkeys. Keys are opened on first use and kept open. A switch's value, or its
// absence, is kept from its first read until the next refresh: the filter steps ask for the same
// switches for every piece of a page, and each registry read is a round trip to the system.
#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Host.h"
#include "common/FaultGuard.h"
#include "common/Format.h"
#include "common/Interaction.h"
#include "common/SharedFiles.h"

namespace vscan {
namespace {

const int g_anchor = 0;  // an address inside this library

class RegistryHost : public Host {
public:
    // Only a pointer is stored while the library loads; keys are opened on first use.
    RegistryHost() { SetHost(this); }
    ~RegistryHost() override {
        SetHost(nullptr);
        if (m_imaging != nullptr) FreeLibrary(m_imaging);
        for (HKEY key : m_keys) {
            if (key != nullptr) RegCloseKey(key);
        }
    }

    std::uint32_t ReadSwitch(Key which, const char* name, std::uint32_t fallback) override {
        SwitchName switchName{which, name};
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(m_switchLock);
            if (const auto it = m_switches.find(switchName); it != m_switches.end())
                return it->second.value_or(fallback);
            generation = m_generation;
        }
        const std::optional<std::uint32_t> value = QuerySwitch(which, name);
        std::lock_guard lock(m_switchLock);
        // A refresh or a write while the registry was asked makes this answer older than what
        // they asked for: it is used once and not kept.
        if (generation == m_generation) m_switches.emplace(std::move(switchName), value);
        return value.value_or(fallback);
    }

    void WriteSwitch(Key which, const char* name, std::uint32_t value) override {
        std::lock_guard lock(m_switchLock);
        ++m_generation;
        m_switches.erase({which, name});  // read afresh: the write may have failed
        if (HKEY key = Open(which)) {
            const DWORD v = value;
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        }
    }

    void RefreshSwitches() override {
        std::lock_guard lock(m_switchLock);
        ++m_generation;
        m_switches.clear();
    }

    // Loaded on first use (never under the loader lock) and kept for the library's life, so that
    // the filters of every scan share one reference.
    void* ImagingEntry(const char* name) override {
        std::lock_guard lock(m_lock);
        if (m_imaging == nullptr && !m_imagingTried) {
            m_imagingTried = true;
            m_imaging = vlm::LoadSharedLibrary("vlmip.dll", nullptr, 0);
        }
        return m_imaging == nullptr ? nullptr
                                    : reinterpret_cast<void*>(GetProcAddress(m_imaging, name));
    }

    std::uint32_t ThreadId() override { return GetCurrentThreadId(); }

    bool RunCatchingFaults(void (*work)(void*), void* context, std::uint32_t& code,
                           std::uintptr_t& address) override {
        qx::Fault fault;
        if (qx::RunCatchingFaults(work, context, &fault)) return true;
        code = fault.code;
        address = fault.address;
        return false;
    }

    std::uintptr_t ModuleHandle() override {
        HMODULE self = nullptr;
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&g_anchor), &self);
        return reinterpret_cast<std::uintptr_t>(self);
    }

    // The maker's libraries, such as the feed tally, come from its shared files.
    void* OpenModule(const char* name) override { return vlm::LoadSharedLibrary(name, nullptr, 0); }
    void* ModuleEntry(void* module, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
    }
    void ReleaseModule(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }

    bool ChooseDataFile(const char* title, const char* proposedName, std::string& path,
                        std::uint32_t& error) override {
        char name[MAX_PATH + 1] = {};
        lstrcpynA(name, proposedName, MAX_PATH);
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = "log files\0*.log\0all files\0*.*\0";
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = name;
        dialog.nMaxFile = MAX_PATH;
        dialog.lpstrTitle = title;
        dialog.Flags = OFN_FILEMUSTEXIST;
        if (!GetOpenFileNameA(&dialog)) {
            error = CommDlgExtendedError();
            return false;
        }
        error = 0;
        path = name;
        return true;
    }

    void ShowDialogError(std::uint32_t error) override {
        wchar_t text[512] = {};
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, 511, nullptr);
        qx::ShowMessageBox(nullptr, text, nullptr, MB_OK);
    }

    std::string MakeTempFile(const char* prefix) override {
        const std::string folder = TempFolder();
        char path[MAX_PATH + 1] = {};
        if (GetTempFileNameA(folder.c_str(), prefix, 0, path) == 0) return {};
        return path;
    }

    bool RaiseThreadPriority() override {
        return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != 0;
    }

    // The shell is loaded by name for this one call; the folder is created when missing.
    std::string AppDataFolder() override {
        using FolderProc = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
        HMODULE shell = LoadLibraryW(L"Shell32.dll");
        if (shell == nullptr) return {};
        auto proc = reinterpret_cast<FolderProc>(
            reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathA")));
        char path[MAX_PATH + 1] = {};
        const bool found = proc != nullptr && proc(nullptr, path, 26 /* application data */, TRUE);
        FreeLibrary(shell);
        if (!found || path[0] == 0) return {};
        std::string folder = path;
        if (folder.back() != '\\') folder += '\\';
        return folder;
    }

    std::string ProgramFilesFolder() override {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_READ, &key) != ERROR_SUCCESS) {
            return {};
        }
        char path[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH, type = 0;
        const bool read = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type,
                                           reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS &&
                          (type == REG_SZ || type == REG_EXPAND_SZ);
        RegCloseKey(key);
        if (!read || path[0] == 0) return {};
        std::string folder = path;
        if (folder.back() != '\\') folder += '\\';
        return folder;
    }

    std::string TempFolder() override {
        char path[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathA(MAX_PATH, path);
        return n == 0 || n > MAX_PATH ? std::string() : std::string(path, n);
    }

    std::string ModuleTitle() override {
        char file[MAX_PATH + 1] = {};
        const DWORD n =
            GetModuleFileNameA(reinterpret_cast<HMODULE>(ModuleHandle()), file, MAX_PATH);
        std::string title(file, n > MAX_PATH ? 0 : n);
        if (const auto slash = title.find_last_of("\\/"); slash != std::string::npos)
            title.erase(0, slash + 1);
        if (const auto dot = title.find_last_of('.'); dot != std::string::npos) title.erase(dot);
        return title.empty() ? Host::ModuleTitle() : title;
    }

private:
    using SwitchName = std::pair<Key, std::string>;

    std::optional<std::uint32_t> QuerySwitch(Key which, const char* name) {
        HKEY key = Open(which);
        DWORD value = 0, size = sizeof value, type = 0;
        if (key == nullptr ||
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD) {
            return std::nullopt;
        }
        return value;
    }

    HKEY Open(Key which) {
        std::lock_guard lock(m_lock);
        const int i = static_cast<int>(which);
        if (m_keys[i] != nullptr || m_tried[i]) return m_keys[i];
        m_tried[i] = true;
        char path[MAX_PATH + 64] = {};
        qx::FormatInto(path, "Software\\Velmo Electronics Inc.\\VlmVScan\\%s",
                       ModuleTitle().c_str());
        std::string name = path;
        if (which == Key::General) name += "\\General";
        if (which == Key::Filter) name += "\\Filter";
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) == ERROR_SUCCESS) {
            m_keys[i] = key;
        }
        return m_keys[i];
    }

    std::mutex m_lock;
    HMODULE m_imaging = nullptr;
    bool m_imagingTried = false;
    HKEY m_keys[3] = {};
    bool m_tried[3] = {};
    std::mutex m_switchLock;  // guards m_switches; taken before m_lock, never after
    std::map<SwitchName, std::optional<std::uint32_t>> m_switches;
    std::uint64_t m_generation = 0;  // guarded by m_switchLock: rises at each refresh and write
};

RegistryHost g_host;

}  // namespace

}  // namespace vscan
