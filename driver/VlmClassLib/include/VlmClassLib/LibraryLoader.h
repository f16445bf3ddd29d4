#pragma once
// The holder of one of the maker's libraries: loaded through the shared-files locator on first
// use (or taken from what the thread keeps loaded, below), entries bound by name, freed with the
// holder. A missing library or required entry is told to the user in a box and thrown as -4702 or
// -4703.

#include <windows.h>

namespace vlm {

constexpr int kErrUnknown = -4523;
constexpr int kErrLibraryMissing = -4702;
constexpr int kErrEntryMissing = -4703;

class CLibraryLoader {
public:
    CLibraryLoader() = default;
    CLibraryLoader(const CLibraryLoader&) = delete;
    CLibraryLoader& operator=(const CLibraryLoader&) = delete;
    virtual ~CLibraryLoader();
    /// The file name to load.
    virtual const char* GetLibraryName() const = 0;

    /// Loads once; a null name takes GetLibraryName.
    HMODULE Load(const char* name = nullptr);
    /// The entry, or null for a missing optional one; -4523 before the library is loaded.
    FARPROC GetProc(const char* entry, bool required);
    HMODULE GetHandle() const { return m_hModule; }

    /// GetProc as a typed function pointer.
    template <typename Fn>
    Fn Bind(const char* entry, bool required = true) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProc(entry, required)));
    }

protected:
    HMODULE m_hModule = nullptr;
};

/// Libraries that a thread's owner keeps loaded, by the name they were loaded under.
class HeldLibraries {
public:
    /// The module kept for `name` (compared without case), or null.
    virtual HMODULE Find(const char* name) = 0;

protected:
    ~HeldLibraries() = default;
};

/// From now on, a holder that loads on the calling thread a library that `held` keeps takes that
/// module (with a reference of its own) instead of searching for the file again: the search costs
/// about a millisecond, and a thread that makes its holders anew for every page would pay it for
/// each. Null: every holder searches. Answers what was set before; `held` must outlive its use.
HeldLibraries* SetThreadLibraries(HeldLibraries* held);

/// `SetThreadLibraries` for a scope: what was set before comes back when it ends.
class ThreadLibrariesScope {
public:
    explicit ThreadLibrariesScope(HeldLibraries& held) : m_before(SetThreadLibraries(&held)) {}
    ~ThreadLibrariesScope() { SetThreadLibraries(m_before); }
    ThreadLibrariesScope(const ThreadLibrariesScope&) = delete;
    ThreadLibrariesScope& operator=(const ThreadLibrariesScope&) = delete;

private:
    HeldLibraries* m_before;
};

/// The system's text for an error code (empty when it has none).
void SystemErrorText(DWORD code, char* text, DWORD size);

}  // namespace vlm
