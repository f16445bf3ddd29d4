#pragma once
// Keeps each scanned page as a file of its own in the job's folder, never over an existing file.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "enrollui/twain/ScanDriver.h"

namespace runner {

class PageSaver {
public:
    /// Pages go to `folder` (the user's picture folder when empty), named `base` and a number.
    PageSaver(std::string folder, std::string base);

    /// Writes the page; false with LastError() set when it cannot be kept (a full disk, a folder
    /// that cannot be written, a page without pixels).
    bool Save(const lmr::PageRecord& page);
    int Saved() const { return m_saved; }
    const std::string& Folder() const { return m_folder; }
    DWORD LastError() const { return m_lastError; }

private:
    bool WriteNew(const char* extension, std::span<const std::uint8_t> bytes);

    std::string m_folder;
    std::string m_base;
    int m_next = 1;
    int m_saved = 0;
    DWORD m_lastError = 0;
};

}  // namespace runner
