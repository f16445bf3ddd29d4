#pragma once
// The access list of the pipes and the shared memory: the event host and the user's programs run
// under different accounts, so every local account may read and write, but only the system, the
// administrators and the creating account may change the list or the owner, and network logons
// are refused.

#include <windows.h>

namespace svc {

class LocalAccess {
public:
    LocalAccess();
    ~LocalAccess();
    LocalAccess(const LocalAccess&) = delete;
    LocalAccess& operator=(const LocalAccess&) = delete;

    /// Null when the descriptor could not be made: the caller then creates nothing.
    SECURITY_ATTRIBUTES* Attributes() { return m_descriptor ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

}  // namespace svc
