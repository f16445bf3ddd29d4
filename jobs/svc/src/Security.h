#pragma once
// The access list of the pipes and the shared memory: the event host and the user's programs run
// under different accounts, so every local account may read and write, but only the system, the
// administrators and the creating account may do more (change the list or the owner, or add an
// instance to a pipe), and network logons are refused.

#include <windows.h>

namespace svc {

/// What a client of a pipe needs: reading and writing its data. Not FILE_CREATE_PIPE_INSTANCE,
/// which the generic write right holds: with it any account could serve a pipe of our name.
inline constexpr DWORD kPipeClientAccess =
    FILE_GENERIC_READ | (FILE_GENERIC_WRITE & ~FILE_CREATE_PIPE_INSTANCE);

class LocalAccess {
public:
    /// `clientAccess`: the rights of every other local account.
    explicit LocalAccess(DWORD clientAccess = GENERIC_READ | GENERIC_WRITE);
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
