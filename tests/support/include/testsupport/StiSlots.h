#pragma once
// A test's own function in a slot of a still-image interface's function table, so that it sees
// the calls the driver makes through the still-image library.

#include <windows.h>

namespace testsupport {

/// Slots of the still-image interfaces, as the library's header declares them.
namespace sti_slot {
constexpr int kRelease = 2;
constexpr int kCreateDevice = 6;
constexpr int kEscape = 8;
constexpr int kLockDevice = 10;
constexpr int kUnLockDevice = 11;
}  // namespace sti_slot

/// Puts `replacement` into `slot` of the function table of `object` (shared by every object of
/// its class in the process) and leaves the function that was there in `original`.
template <typename F>
void TakeOverSlot(void* object, int slot, F replacement, F& original) {
    void** table = *static_cast<void***>(object);
    DWORD old = 0;
    ::VirtualProtect(&table[slot], sizeof(void*), PAGE_READWRITE, &old);
    original = reinterpret_cast<F>(table[slot]);
    table[slot] = reinterpret_cast<void*>(replacement);
    ::VirtualProtect(&table[slot], sizeof(void*), old, &old);
}

}  // namespace testsupport
