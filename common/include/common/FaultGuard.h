#pragma once
// Outside code that may fault: a bad pointer or a broken instruction inside it comes back as a
// failed call instead of ending the host's process.

#include <cstdint>

namespace qx {

/// What stopped a guarded call: the system's exception code and the address it was raised at.
struct Fault {
    std::uint32_t code = 0;
    std::uintptr_t address = 0;
};

/// Runs `work(context)` on the calling thread. False when a hardware fault (access violation,
/// illegal or privileged instruction, page-in error, integer division by zero, misalignment,
/// bounds) stopped it, with the fault in `fault` when given: the frames of `work` are abandoned
/// where they stood, without their destructors, so `work` must hold nothing that needs one. A C++
/// exception passes through.
bool RunCatchingFaults(void (*work)(void* context), void* context, Fault* fault = nullptr);

/// The same for a callable.
template <typename Work>
bool RunCatchingFaults(Work& work, Fault* fault = nullptr) {
    return RunCatchingFaults([](void* context) { (*static_cast<Work*>(context))(); }, &work, fault);
}

}  // namespace qx
