#pragma once
// The maker's panel library as the installed system has it: its stand-in among the maker's shared
// files, where the driver finds it. A test of the driver without a panel library moves it aside.

#include <string>

namespace testsupport {

/// Where the installation lays the panel library (the 32-bit program folder's shared files).
std::string InstalledPanelLibraryPath();

/// Moves the installed panel library aside for the object's life, so that nothing finds it, and
/// puts it back at the end. Once a process has loaded the library it stays loaded: make this
/// before anything of the driver reads its settings, and check `Absent()`.
class PanelLibraryAside {
public:
    PanelLibraryAside();
    ~PanelLibraryAside();
    PanelLibraryAside(const PanelLibraryAside&) = delete;
    PanelLibraryAside& operator=(const PanelLibraryAside&) = delete;

    /// True when no panel library can be found or is loaded.
    bool Absent() const;

private:
    std::string m_path;
    bool m_moved = false;
};

}  // namespace testsupport
