// Backup and restore of the job tree through the registry export format.

#include <string>

#include "JobsObject.h"
#include "WinRegistry.h"
#include "common/UniqueHandle.h"
#include "jobstore/RegFile.h"
#include "jobstore/StagedKey.h"

namespace jobstore {
namespace {

FileWriteFn g_writeFile = ::WriteFile;

/// Writes all of `text`; a write that takes fewer bytes and no more after them found a full disk.
Status WriteWhole(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!g_writeFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            const DWORD error = ::GetLastError();
            return error ? error : ERROR_WRITE_FAULT;
        }
        if (written == 0 || written > text.size()) return ERROR_DISK_FULL;
        text.remove_prefix(written);
    }
    return kOk;
}

}  // namespace

void SetBackupFileWriter(FileWriteFn write) { g_writeFile = write ? write : ::WriteFile; }

Status BackupJobTree(const CJobsStore& store, const std::string& file) {
    qx::UniqueKernelHandle handle(::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr));
    if (!handle) return ::GetLastError();
    std::string text;
    // A write ended midway leaves its values staged; the backup holds what a read finds.
    CurrentValuesView current(StoreRegistry());
    Status status = ExportRegFile(current, SystemCodePage(), store.m_root, store.JobTreePath(),
                                  kExportContents, text);
    // What was made before a failure is written too: a failed backup leaves a partial file. A file
    // that did not take every byte is no backup, whatever the export said.
    const Status written = WriteWhole(handle.Get(), text);
    if (status == kOk) status = written;
    if (status == kOk && !::FlushFileBuffers(handle.Get())) status = ::GetLastError();
    return status;
}

Status RestoreFile(const std::string& file) {
    qx::UniqueKernelHandle handle(::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return ::GetLastError();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.Get(), &size)) return ::GetLastError();
    if (size.QuadPart >= 0x100000000LL) return kNotEnoughMemory;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        !::ReadFile(handle.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return ::GetLastError();
    bytes.resize(read);
    return RestoreJobTrees(StoreRegistry(), SystemCodePage(), bytes);
}

}  // namespace jobstore
