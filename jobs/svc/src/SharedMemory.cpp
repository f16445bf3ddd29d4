#include "SharedMemory.h"

#include <windows.h>

#include <algorithm>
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

/// Runs `use` on the shared fields: the block, or a view of the mapping that is unmapped
/// afterwards. False when neither can be had; `use` then does not run.
template <typename Use>
bool WithFields(DWORD access, Use use) {
    if (UseBlock()) {
        use(g_block);
        return true;
    }
    HANDLE mapping = Mapping();
    if (!mapping) return false;
    auto* view = static_cast<UserMessageSharedMemory*>(::MapViewOfFile(mapping, access, 0, 0, 0));
    if (!view) return false;
    use(*view);
    ::UnmapViewOfFile(view);
    return true;
}

template <typename T>
T Get(T UserMessageSharedMemory::*field, T missing) {
    T value = missing;
    WithFields(FILE_MAP_READ, [&](const UserMessageSharedMemory& fields) {
        std::memcpy(&value, &(fields.*field), sizeof(T));
    });
    return value;
}

template <typename T>
void Set(T UserMessageSharedMemory::*field, T value) {
    WithFields(FILE_MAP_WRITE, [&](UserMessageSharedMemory& fields) {
        std::memcpy(&(fields.*field), &value, sizeof(T));
    });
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
    std::string name;
    WithFields(FILE_MAP_READ, [&](const UserMessageSharedMemory& fields) {
        // Any local account may write the field: take no more than the name may hold.
        name.assign(fields.ProductName, strnlen(fields.ProductName, kProductNameCharacters));
    });
    return name;
}

void SetProductName(const std::string& name) {
    WithFields(FILE_MAP_WRITE, [&](UserMessageSharedMemory& fields) {
        std::memset(fields.ProductName, 0, sizeof(fields.ProductName));
        std::memcpy(fields.ProductName, name.data(), std::min(name.size(), kProductNameCharacters));
    });
}

void Close() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_mapping) ::CloseHandle(g_mapping);
    g_mapping = nullptr;
    g_tried = false;
}

}  // namespace svc::shared
