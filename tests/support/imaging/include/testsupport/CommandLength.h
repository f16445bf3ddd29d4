#pragma once
// The length of a command block that a test hands straight to the simulated device.

#include <cstddef>
#include <cstdint>

namespace testsupport {

/// The ten-byte commands the virtual scanner sends (window, reads and writes, the object
/// position, the buffer write and the vendor's commands) and six bytes for every other one.
inline std::size_t CommandLength(std::uint8_t opcode) {
    const bool ten = opcode == 0x24 || opcode == 0x25 || opcode == 0x28 || opcode == 0x2A ||
                     opcode == 0x31 || opcode == 0x3B || opcode >= 0xE0;
    return ten ? 10 : 6;
}

}  // namespace testsupport
