/*
 * Hides an installed file by renaming it within its own folder: the constructor moves it to a
 * sibling name and the destructor moves it back.
 */
#include "testsupport/PanelLibrary.h"

#include <windows.h>
#include <shlobj.h>

namespace testsupport {
namespace {

std::string AsidePath(const std::string& path) { return path + ".aside"; }

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string InstalledPanelLibraryPath() {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::string(folder) + "\\Velmo Electronics\\Shared Files\\vlmpanel.dll";
}

PanelLibraryAside::PanelLibraryAside() : m_path(InstalledPanelLibraryPath()) {
    // Stays false when there was no file or the rename failed, and the destructor then moves
    // nothing.
    m_moved = Exists(m_path) &&
              ::MoveFileExA(m_path.c_str(), AsidePath(m_path).c_str(), MOVEFILE_REPLACE_EXISTING);
}

PanelLibraryAside::~PanelLibraryAside() {
    if (m_moved)
        ::MoveFileExA(AsidePath(m_path).c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool PanelLibraryAside::Absent() const {
    // Both checks count: a failed rename leaves the file, an earlier load leaves the module.
    return !Exists(m_path) && !::GetModuleHandleA("vlmpanel.dll");
}

}  // namespace testsupport
