#pragma once
// The system registry and code page behind the job store's portable interfaces, and the one switch
// by which a test puts another registry in their place.

#include <windows.h>

#include "jobstore/CodePage.h"
#include "jobstore/Registry.h"

namespace jobstore {

/// The registry every job store object uses: the system's unless a test has set another.
Registry& StoreRegistry();
/// Null returns to the system registry. Not thread-safe: set it before any object exists.
void SetStoreRegistry(Registry* registry);

/// The system ANSI code page.
const CodePage& SystemCodePage();

/// A Win32 error as the store reports it: 0x80070000 | (code & 0xFFFF), S_OK for 0.
constexpr HRESULT HResultOf(Status status) {
    return status == kOk ? S_OK : static_cast<HRESULT>(0x80070000u | (status & 0xFFFFu));
}

HKEY RootKey(Root root);

}  // namespace jobstore
