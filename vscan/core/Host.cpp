#include "Host.h"

#include <atomic>
#include <cstdlib>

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
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir != nullptr && *dir != 0 ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

void* MemoryHost::ImagingEntry(const char* name) {
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second;
}

void MemoryHost::RegisterEntry(const char* name, void* entry) {
    std::lock_guard lock(m_lock);
    m_entries[name] = entry;
}

void MemoryHost::Reset() {
    std::lock_guard lock(m_lock);
    m_values.clear();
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
