#pragma once
// The sizes the driver derives from its settings.

#include <cstdint>
#include <string>

namespace model {

/// The page buffers' memory limit: "BufferSize" megabytes (negative: 64), saturated at 32 bits.
std::uint32_t BufferLimitBytes(std::int32_t megabytes);

/// The largest READ: `device` bytes less 32, or the "MaxTransferBytes" setting when present and
/// one that a READ can carry (2 to 0xFFFFFF), cut to a whole number of transfer units.
std::int32_t ComputeMaxTransfer(std::int32_t device, bool hasSetting, std::int32_t setting,
                                std::int32_t unit);

/// The command bytes a trace line shows for an operation code (6, 10 or 12).
int RawCommandLength(std::uint8_t operation);

/// A trace line of bytes: up to 128 in full, else the first 118, "... " and the last 10.
std::string HexDump(const std::string& prefix, const std::uint8_t* bytes, std::size_t length);

}  // namespace model
