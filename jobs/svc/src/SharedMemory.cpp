#include "SharedMemory.h"

#include <windows.h>

#include <cstring>
#include <mutex>

#include "Security.h"
#include "Settings.h"

namespace svc::shared {
namespace {

constexpr const wchar_t* kName = L"Global\\QX410 Shared Memory for UserMessage";

// Systems without named mappings keep the fields in this block instead: the loader gives every
// process that loads the library the same copy of its section.
UserMessageSharedMemory g_block
    __attribute__((section(".qxshare"), shared)) = {0, 0, 0, 0, 0, kDefaultWarnCount, 0, 0, {}};

// The platform test: systems with named pipes have named mappings too.
bool UseBlock() { return !Settings().namedPipes; }

std::mutex g_lock;
HANDLE g_mapping = nullptr;
bool g_tried = false;

// Made on first use, not at library load.
HANDLE Mapping() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_tried) {
        g_tried = true;
        LocalAccess access;
        if (access.Attributes())
            g_mapping =
                ::CreateFileMappingW(INVALID_HANDLE_VALUE, access.Attributes(), PAGE_READWRITE, 0,
                                     sizeof(UserMessageSharedMemory), kName);
    }
    return g_mapping;
}

template <typename T>
T Get(T UserMessageSharedMemory::*field, T missing) {
    if (UseBlock()) {
        T value;
        std::memcpy(&value, &(g_block.*field), sizeof(T));
        return value;
    }
    HANDLE mapping = Mapping();
    if (!mapping) return missing;
    auto* view =
        static_cast<UserMessageSharedMemory*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (!view) return missing;
    T value;
    std::memcpy(&value, &(view->*field), sizeof(T));
    ::UnmapViewOfFile(view);
    return value;
}

template <typename T>
void Set(T UserMessageSharedMemory::*field, T value) {
    if (UseBlock()) {
        std::memcpy(&(g_block.*field), &value, sizeof(T));
        return;
    }
    HANDLE mapping = Mapping();
    if (!mapping) return;
    auto* view =
        static_cast<UserMessageSharedMemory*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return;
    std::memcpy(&(view->*field), &value, sizeof(T));
    ::UnmapViewOfFile(view);
}

}  // namespace

std::uint32_t DevicePresent() { return Get(&UserMessageSharedMemory::DevicePresent, 0u); }
void SetDevicePresent(std::uint32_t value) { Set(&UserMessageSharedMemory::DevicePresent, value); }
std::uint32_t MessagePending() { return Get(&UserMessageSharedMemory::MessagePending, 0u); }
void SetMessagePending(std::uint32_t value) {
    Set(&UserMessageSharedMemory::MessagePending, value);
}
std::uint32_t RollerCount() { return Get(&UserMessageSharedMemory::RollerCount, 0u); }
void SetRollerCount(std::uint32_t value) { Set(&UserMessageSharedMemory::RollerCount, value); }
std::uint32_t WarnCount() { return Get(&UserMessageSharedMemory::WarnCount, kDefaultWarnCount); }
void SetWarnCount(std::uint32_t value) { Set(&UserMessageSharedMemory::WarnCount, value); }
std::int64_t RollerResetStamp() {
    return Get(&UserMessageSharedMemory::RollerResetStamp, std::int64_t{0});
}
void SetRollerResetStamp(std::int64_t value) {
    Set(&UserMessageSharedMemory::RollerResetStamp, value);
}
std::uint32_t ShutDownRequest() { return Get(&UserMessageSharedMemory::ShutDownRequest, 0u); }
void SetShutDownRequest(std::uint32_t value) {
    Set(&UserMessageSharedMemory::ShutDownRequest, value);
}

std::string ProductName() {
    if (UseBlock())
        return std::string(g_block.ProductName,
                           strnlen(g_block.ProductName, kProductNameCharacters));
    HANDLE mapping = Mapping();
    if (!mapping) return {};
    auto* view =
        static_cast<UserMessageSharedMemory*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (!view) return {};
    // Any local account may write the field: take no more than the name may hold.
    std::string name(view->ProductName, strnlen(view->ProductName, kProductNameCharacters));
    ::UnmapViewOfFile(view);
    return name;
}

void SetProductName(const std::string& name) {
    if (UseBlock()) {
        std::memset(g_block.ProductName, 0, sizeof(g_block.ProductName));
        std::memcpy(g_block.ProductName, name.data(),
                    std::min(name.size(), kProductNameCharacters));
        return;
    }
    HANDLE mapping = Mapping();
    if (!mapping) return;
    auto* view =
        static_cast<UserMessageSharedMemory*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return;
    std::memset(view->ProductName, 0, sizeof(view->ProductName));
    std::memcpy(view->ProductName, name.data(), std::min(name.size(), kProductNameCharacters));
    ::UnmapViewOfFile(view);
}

void Close() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_mapping) ::CloseHandle(g_mapping);
    g_mapping = nullptr;
    g_tried = false;
}

}  // namespace svc::shared
