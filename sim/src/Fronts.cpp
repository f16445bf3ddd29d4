/*
 * Answers questions about the process's shared device and tests whether a range of memory can be
 * read or written. The device functions go through SharedDevice::Instance, so the first of them to
 * run opens the device. They check IsOpen before With, because With dereferences the mapped
 * record. The memory tests walk the range region by region with VirtualQuery and touch none of its
 * bytes.
 */
#include "sim/Fronts.h"

#include <windows.h>

#include "SharedDevice.h"

namespace sim {

namespace {

bool Covered(const void* address, std::size_t size, bool write) {
    if (size == 0) return true;
    if (!address) return false;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = at + size;
    // An end that wraps past the top of the address space would skip the loop and pass the range.
    if (end < at) return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (::VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info)
            return false;
        const DWORD p = info.Protect & 0xFF;
        const bool readable = p == PAGE_READONLY || p == PAGE_READWRITE || p == PAGE_WRITECOPY ||
                              p == PAGE_EXECUTE_READ || p == PAGE_EXECUTE_READWRITE ||
                              p == PAGE_EXECUTE_WRITECOPY;
        const bool writable = p == PAGE_READWRITE || p == PAGE_WRITECOPY ||
                              p == PAGE_EXECUTE_READWRITE || p == PAGE_EXECUTE_WRITECOPY;
        if (info.State != MEM_COMMIT || (info.Protect & PAGE_GUARD) ||
            !(write ? writable : readable)) {
            return false;
        }
        // Continues where this region ends, so a range across several regions passes only if each
        // one does.
        at = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

}  // namespace

simcore::CommandSink& DeviceSink() { return SharedDevice::Instance(); }

bool DevicePresent() {
    auto& device = SharedDevice::Instance();
    return device.IsOpen() && device.With([](simcore::DeviceState& s) { return s.unplugged == 0; });
}

std::uint32_t DeviceMaxTransfer() {
    auto& device = SharedDevice::Instance();
    return device.IsOpen() ? device.With([](simcore::DeviceState& s) { return s.maxTransfer; }) : 0;
}

bool IsReadable(const void* address, std::size_t size) { return Covered(address, size, false); }
bool IsWritable(void* address, std::size_t size) { return Covered(address, size, true); }

}  // namespace sim
