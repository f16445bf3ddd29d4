#include "Host.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace vscan {
namespace {
std::atomic<Host*> g_host{nullptr};
}

std::uint32_t MemoryHost::ReadSwitch(Key key, const char* name, std::uint32_t fallback) {
    std::lock_guard lock(m_lock);
    auto it = m_values.find({key, name});
    return it == m_values.end() ? fallback : it->second;
}

void MemoryHost::WriteSwitch(Key key, const char* name, std::uint32_t value) {
    std::lock_guard lock(m_lock);
    m_values[{key, name}] = value;
}

std::string MemoryHost::TempFolder() {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        const char* dir = std::getenv(name);
        if (dir == nullptr || *dir == 0) continue;
        std::string folder = dir;
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        return folder;
    }
    return "/tmp/";
}

std::string MemoryHost::AppDataFolder() { return appData ? *appData : TempFolder(); }

std::string MemoryHost::ProgramFilesFolder() { return programFiles; }

void* MemoryHost::ImagingEntry(const char* name) {
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second;
}

std::uint32_t Host::ThreadId() {
    return static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

bool Host::ChooseDataFile(const char*, const char*, std::string&, std::uint32_t& error) {
    error = 0;
    return false;
}

bool Host::RunCatchingFaults(void (*work)(void*), void* context, std::uint32_t&, std::uintptr_t&) {
    work(context);
    return true;
}

bool MemoryHost::ChooseDataFile(const char* title, const char* proposedName, std::string& path,
                                std::uint32_t& error) {
    error = 0;
    return chooseFile && chooseFile(title, proposedName, path);
}

void MemoryHost::ShowDialogError(std::uint32_t error) {
    if (dialogError) dialogError(error);
}

void MemoryHost::RegisterEntry(const char* name, void* entry) {
    std::lock_guard lock(m_lock);
    m_entries[name] = entry;
}

void MemoryHost::RegisterModuleEntry(const char* module, const char* name, void* entry) {
    std::lock_guard lock(m_lock);
    m_modules[module][name] = entry;
}

void* MemoryHost::OpenModule(const char* name) {
    std::lock_guard lock(m_lock);
    auto it = m_modules.find(name);
    return it == m_modules.end() ? nullptr : &it->second;
}

void* MemoryHost::ModuleEntry(void* module, const char* name) {
    std::lock_guard lock(m_lock);
    auto& entries = *static_cast<std::map<std::string, void*>*>(module);
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second;
}

void MemoryHost::Reset() {
    std::lock_guard lock(m_lock);
    m_values.clear();
    m_modules.clear();
    chooseFile = nullptr;
    dialogError = nullptr;
    appData.reset();
    programFiles.clear();
    moduleTitle.clear();
    refusePriority = false;
}

std::string Host::MakeTempFile(const char* prefix) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned n = counter.fetch_add(1);
        const auto stamp = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        const std::string path = TempFolder() + prefix + std::to_string(stamp % 1000000007ULL) +
                                 "_" + std::to_string(n) + ".tmp";
        if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
            std::fclose(probe);
            continue;
        }
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fclose(f);
            return path;
        }
    }
    return {};
}

MemoryHost& DefaultHost() {
    static MemoryHost host;
    return host;
}

Host& GetHost() {
    Host* host = g_host.load();
    return host != nullptr ? *host : DefaultHost();
}

void SetHost(Host* host) { g_host.store(host); }

}  // namespace vscan
