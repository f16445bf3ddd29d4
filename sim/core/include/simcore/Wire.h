#pragma once
// The still-image pass-through as the device's minidriver receives it: escape 1 with a request
// block, answered with a 68-byte status block. All values little-endian. The packed form carries
// no address and is what a process uses that cannot pass pointers (and what the 64-bit event
// library and property page always use); the native form is the 32-bit block with addresses.

#include <cstdint>
#include <span>

#include "simcore/Device.h"

namespace simcore {

/// Runs commands on the device and refuses malformed ones; the still-image and ASPI fronts use it.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    virtual Reply Execute(const Command& command) = 0;
    /// Logs a command that cannot run as sent and answers a check condition with `why`.
    virtual Reply Refuse(const Command& command, Sense why) = 0;
};

#pragma pack(push, 1)
struct PackedRequest {
    std::uint32_t direction;  // 0 none, 1 in, 2 out
    std::uint8_t cdb[10];
    std::uint16_t cdbLength;
    std::uint32_t timeout;
    std::uint32_t dataLength;
    // outgoing data follows (direction 2)
};
static_assert(sizeof(PackedRequest) == 24);

struct NativeRequest32 {
    std::uint32_t direction;
    std::uint8_t cdb[10];
    std::uint16_t cdbLength;
    std::uint32_t dataLength;
    std::uint32_t dataAddress;
    std::uint32_t statusAddress;
    std::uint32_t timeout;
};
static_assert(sizeof(NativeRequest32) == 32);

struct StatusBlock {
    std::uint32_t status;  // ASPI completion status: 1 good, 4 completed with error
    std::uint8_t sense[64];
};
static_assert(sizeof(StatusBlock) == 68);
#pragma pack(pop)

constexpr std::uint32_t kStatusNoDevice = 0x82;

enum class WireResult { Ran, Malformed, Lost, NoDevice };

/// Answers a packed request `in` into `reply` (status block, then the incoming data). The
/// header's lengths are trusted over the size of `in`, which callers pad, but nothing is read or
/// written outside the two spans: a request whose data do not fit is refused with a check
/// condition. A lost reply leaves `reply` untouched.
WireResult RunPacked(std::span<const std::uint8_t> in, std::span<std::uint8_t> reply,
                     CommandSink& sink, std::uint8_t front);

/// Runs one command of a native request whose addresses the caller has resolved and checked:
/// `data` is the data buffer (read for direction 2, written for direction 1). Writes `status`.
WireResult RunNative(const NativeRequest32& request, std::span<std::uint8_t> data,
                     StatusBlock& status, CommandSink& sink, std::uint8_t front);

/// A command block length that this path carries: 6 to 10 (the block has room for 10).
bool IsCarriedCdbLength(unsigned length);

}  // namespace simcore
