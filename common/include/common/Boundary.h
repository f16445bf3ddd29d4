#pragma once
// The one catch at a boundary: an export, a thread body, a window procedure, a callback. Nothing is
// thrown across one.

#include <new>
#include <type_traits>

namespace qx {

/// Runs `work` and answers its result. A thrown int (a driver error code) becomes the result when
/// the result is an integer; out of memory answers `onNoMemory`; anything else answers `onError`.
template <typename R, typename F>
R AtBoundary(R onError, F&& work, R onNoMemory) noexcept {
    try {
        return work();
    } catch (int code) {
        if constexpr (std::is_integral_v<R>) {
            return static_cast<R>(code);
        } else {
            return onError;
        }
    } catch (const std::bad_alloc&) {
        return onNoMemory;
    } catch (...) {
        return onError;
    }
}

template <typename R, typename F>
R AtBoundary(R onError, F&& work) noexcept {
    return AtBoundary(onError, static_cast<F&&>(work), onError);
}

/// For work without a result: answers false when anything was thrown.
template <typename F>
bool Guarded(F&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qx
