#pragma once
// What every COM server module keeps: the count of its living objects and of the locks on its class
// factories, which decide DllCanUnloadNow, and the handle of the module that holds this code.

#include <windows.h>

namespace qx::com {

/// The module (DLL or EXE) that this code is linked into.
HMODULE ThisModule() noexcept;

void LockModule() noexcept;
void UnlockModule() noexcept;
/// True when no object lives and no class factory is locked.
bool ModuleIsIdle() noexcept;

/// Counts one object for as long as it lives; make it a member of every COM object.
class ObjectCount {
public:
    ObjectCount() noexcept { LockModule(); }
    ~ObjectCount() { UnlockModule(); }
    ObjectCount(const ObjectCount&) = delete;
    ObjectCount& operator=(const ObjectCount&) = delete;
};

}  // namespace qx::com
