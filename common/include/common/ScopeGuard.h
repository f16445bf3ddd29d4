#pragma once
// Runs a function when the scope ends, on every way out, unless dismissed.

#include <utility>

namespace qx {

template <typename F>
class ScopeGuard {
public:
    explicit ScopeGuard(F f) : m_f(std::move(f)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() {
        if (m_armed) m_f();
    }
    /// The work succeeded: the undo is not wanted.
    void Dismiss() noexcept { m_armed = false; }

private:
    F m_f;
    bool m_armed = true;
};

/// `auto restore = qx::ScopeExit([&] { window = saved; });`
template <typename F>
[[nodiscard]] ScopeGuard<F> ScopeExit(F f) {
    return ScopeGuard<F>(std::move(f));
}

}  // namespace qx
