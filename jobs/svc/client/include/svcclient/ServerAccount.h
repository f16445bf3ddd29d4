#pragma once
// What a client of the event library's pipes checks before it believes an answer or sends a
// request: that the process serving the pipe runs under the event host's account. Until the event
// host first serves a pipe, any local account may create one of that name and wait for our
// programs; such a server must be refused.

#include <windows.h>

#include <optional>
#include <string>

namespace svcclient {

/// The accounts a server of the event library's pipes may run under: the system's service
/// accounts (local system, local service) that the system's still-image event host runs as, the
/// administrators (the default owner of what local system creates), and `self`, the client's own
/// account, for an event host run by the logged-on user. Any other account, and a null SID, is not.
bool IsEventHostAccount(PSID account, PSID self);

/// Empty when the process serving `pipe` runs under the event host's account, with `self` as the
/// client's account (null: this process's); otherwise a line for the log naming the process and
/// its account, or saying why they could not be found out.
/// The account is the server process's token user; where this account may not read that token
/// (a service's, on Windows), it is the owner of the pipe, which the creator of its first instance
/// sets and can set only to an account of its own.
std::optional<std::wstring> UntrustedPipeServer(HANDLE pipe, PSID self = nullptr);

}  // namespace svcclient
