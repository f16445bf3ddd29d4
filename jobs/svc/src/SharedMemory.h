#pragma once
// UserMessageSharedMemory: the 72 bytes through which the event host hands the roller counters to
// the user's reminder process. Every access maps the view, moves one field and unmaps it; without
// the mapping writes are dropped and reads give 0 (the warning count 100000).

#include <cstddef>
#include <cstdint>
#include <string>

namespace svc {

struct UserMessageSharedMemory {
    std::uint32_t reserved0;
    std::uint32_t DevicePresent;
    std::uint32_t reserved8;
    std::uint32_t MessagePending;
    std::uint32_t RollerCount;
    std::uint32_t WarnCount;
    std::int64_t RollerResetStamp;
    std::uint32_t ShutDownRequest;
    char ProductName[36];
};
static_assert(sizeof(UserMessageSharedMemory) == 72);
static_assert(offsetof(UserMessageSharedMemory, RollerResetStamp) == 24);
static_assert(offsetof(UserMessageSharedMemory, ProductName) == 36);

inline constexpr std::uint32_t kDefaultWarnCount = 100000;
inline constexpr std::size_t kProductNameCharacters = 16;

namespace shared {

std::uint32_t DevicePresent();
void SetDevicePresent(std::uint32_t value);
std::uint32_t MessagePending();
void SetMessagePending(std::uint32_t value);
std::uint32_t RollerCount();
void SetRollerCount(std::uint32_t value);
std::uint32_t WarnCount();
void SetWarnCount(std::uint32_t value);
std::int64_t RollerResetStamp();
void SetRollerResetStamp(std::int64_t value);
std::uint32_t ShutDownRequest();
void SetShutDownRequest(std::uint32_t value);
/// At most 16 characters, always terminated.
std::string ProductName();
void SetProductName(const std::string& name);

/// Closes this process's handle of the mapping (library unload).
void Close();

}  // namespace shared
}  // namespace svc
