/*
 * Decides whether the process at the serving end of a pipe runs under an accepted account. The
 * server's process id leads to its token user, with the pipe's owner as the fallback, and
 * IsEventHostAccount() judges the SID found. An empty result means accepted; text means refused,
 * and failed lookups end in text as well. SIDs travel as byte vectors because the system
 * structures they come from are gone when the helpers return.
 */
#include "svcclient/ServerAccount.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "common/UniqueHandle.h"

namespace svcclient {
namespace {

using qx::UniqueKernelHandle;

/// The user of a process's token, as a copy; empty when the token cannot be read.
std::vector<BYTE> UserOfToken(HANDLE process) {
    UniqueKernelHandle token;
    if (!::OpenProcessToken(process, TOKEN_QUERY, token.Put())) return {};
    // The first call is meant to fail and only reports the size needed; a size still 0 means that
    // even this did not work.
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), ::TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.Get(), ::TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    // The SID lies inside `buffer`, which ends with this function, so its bytes are copied out.
    return {bytes, bytes + ::GetLengthSid(sid)};
}

/// The owner of the pipe, as a copy; empty when it cannot be read or is not set.
std::vector<BYTE> PipeOwner(HANDLE pipe) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    std::vector<BYTE> copy;
    // The owner points into `descriptor`, so it has to be copied before LocalFree.
    if (owner && ::IsValidSid(owner)) {
        const BYTE* bytes = static_cast<const BYTE*>(owner);
        copy.assign(bytes, bytes + ::GetLengthSid(owner));
    }
    ::LocalFree(descriptor);
    return copy;
}

// For log text only: a SID that cannot be converted becomes "?" and does not affect the decision.
std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return L"?";
    std::wstring copy(text);
    ::LocalFree(text);
    return copy;
}

bool IsWellKnown(PSID account, WELL_KNOWN_SID_TYPE type) {
    return ::IsWellKnownSid(account, type) != FALSE;
}

}  // namespace

bool IsEventHostAccount(PSID account, PSID self) {
    // The comparisons below need a valid SID, so null and malformed ones are turned down first.
    if (!account || !::IsValidSid(account)) return false;
    if (IsWellKnown(account, WinLocalSystemSid) || IsWellKnown(account, WinLocalServiceSid) ||
        IsWellKnown(account, WinBuiltinAdministratorsSid))
        return true;
    // With a null `self` only the three well-known accounts above pass.
    return self && ::IsValidSid(self) && ::EqualSid(account, self);
}

std::optional<std::wstring> UntrustedPipeServer(HANDLE pipe, PSID self) {
    ULONG serverId = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &serverId))
        return L"the process serving the pipe is unknown (error " +
               std::to_wstring(::GetLastError()) + L")";
    const std::wstring process = L"process " + std::to_wstring(serverId);
    std::vector<BYTE> account;
    if (UniqueKernelHandle server{
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId)})
        account = UserOfToken(server.Get());
    // Reached with an empty account both when the process could not be opened and when its token
    // could not be read.
    if (account.empty()) account = PipeOwner(pipe);
    if (account.empty()) return process + L" serves the pipe under an account that is unknown";
    // Declared outside the block because `self` may point into it until the check below.
    std::vector<BYTE> ours;
    if (!self) {
        ours = UserOfToken(::GetCurrentProcess());
        // If our own token cannot be read, `self` stays null and the check becomes stricter, not
        // looser.
        if (!ours.empty()) self = ours.data();
    }
    const PSID sid = account.data();
    if (IsEventHostAccount(sid, self)) return std::nullopt;
    return process + L" serves the pipe under the account " + SidText(sid) +
           L", which is not the event host's";
}

}  // namespace svcclient
