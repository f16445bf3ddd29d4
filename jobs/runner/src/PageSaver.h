#pragma once
// Keeps each scanned page as a file of its own in the job's folder, never over an existing file.

#include <windows.h>

#include <cstdint>
#include <functional>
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

    /// Called while a page is written, before it is complete under its name: a test stands in
    /// there for a process that is ended at that moment.
    void OnWriting(std::function<void()> hook) { m_writing = std::move(hook); }

private:
    std::string PagePath(int number, const char* extension) const;
    void RemoveUnfinished();
    /// Writes and flushes the whole file; false with m_lastError set, leaving no file behind.
    bool WriteUnfinished(const std::string& path, std::span<const std::uint8_t> bytes);
    bool WriteNew(const char* extension, std::span<const std::uint8_t> bytes);

    std::string m_folder;
    std::string m_base;
    int m_next = 1;
    int m_saved = 0;  // pages under their names on the disk
    bool m_checkedFolder = false;
    DWORD m_lastError = 0;
    std::function<void()> m_writing;
};

}  // namespace runner
