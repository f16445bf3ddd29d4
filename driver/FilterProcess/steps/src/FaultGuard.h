#pragma once
// Outside code that may fault: a bad pointer or a broken instruction inside it comes back as a
// failed call instead of ending the host's process.

namespace vlm::filter {

/// Runs `work(context)` on the calling thread. False when a hardware fault (access violation,
/// illegal or privileged instruction, page-in error, integer division by zero, misalignment,
/// bounds) stopped it: the frames of `work` are abandoned where they stood, without their
/// destructors, so `work` must hold nothing that needs one. A C++ exception passes through.
bool RunCatchingFaults(void (*work)(void* context), void* context);

/// The same for a callable.
template <typename Work>
bool RunCatchingFaults(Work& work) {
    return RunCatchingFaults([](void* context) { (*static_cast<Work*>(context))(); }, &work);
}

}  // namespace vlm::filter
