#pragma once
// What the still-image and ASPI fronts share: the device as a command sink, its names, and the
// checks of caller memory that stand between a foreign pointer and a crash.

#include <cstddef>
#include <cstdint>

#include "simcore/Wire.h"

namespace sim {

/// The process's device (see Control.h for where its state lives).
simcore::CommandSink& DeviceSink();

/// Whether the device is plugged in (an unplugged device is not listed).
bool DevicePresent();

/// The largest transfer the device takes in one command, in bytes.
std::uint32_t DeviceMaxTransfer();

/// The device's still-image names.
inline constexpr wchar_t kInternalName[] = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";
inline constexpr wchar_t kDescription[] = L"VELMO QX-410 USB";
inline constexpr wchar_t kVendor[] = L"Velmo Electronics Inc.";
inline constexpr wchar_t kPortName[] = L"\\\\.\\Usbscan0";

/// True when `size` bytes at `address` can be read (written) by this process. A null address
/// with size 0 counts as readable.
bool IsReadable(const void* address, std::size_t size);
bool IsWritable(void* address, std::size_t size);

}  // namespace sim
