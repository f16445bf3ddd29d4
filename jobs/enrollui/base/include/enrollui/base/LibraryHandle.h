#pragma once
// One loaded module owned by one object, loaded through the maker's shared-files locator.

#include <windows.h>

#include <utility>

namespace enrollui {

class CLibraryHandle {
public:
    CLibraryHandle() = default;
    ~CLibraryHandle() { Free(); }
    CLibraryHandle(const CLibraryHandle&) = delete;
    CLibraryHandle& operator=(const CLibraryHandle&) = delete;

    /// Loads a plain file name or a full path through the locator; true when it loaded.
    bool Load(const char* name);
    void Free();
    FARPROC Export(const char* name) const {
        return m_module ? ::GetProcAddress(m_module, name) : nullptr;
    }
    /// Owns `module` instead, freeing the one held before.
    void Attach(HMODULE module) {
        Free();
        m_module = module;
    }
    /// Gives the module up without freeing it.
    HMODULE Detach() { return std::exchange(m_module, nullptr); }
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module = nullptr;
};

}  // namespace enrollui
