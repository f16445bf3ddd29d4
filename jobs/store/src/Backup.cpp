// Backup and restore of the job tree through the registry export format.

#include <string>

#include "JobsObject.h"
#include "WinRegistry.h"
#include "common/UniqueHandle.h"
#include "jobstore/RegFile.h"

namespace jobstore {

Status BackupJobTree(const CJobsStore& store, const std::string& file) {
    qx::UniqueKernelHandle handle(::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr));
    if (!handle) return ::GetLastError();
    std::string text;
    Status status = ExportRegistry(StoreRegistry(), SystemCodePage(), store.m_root,
                                   store.JobTreePath(), kExportContents, text);
    // What was made before a failure is written too: a failed backup leaves a partial file.
    DWORD written = 0;
    if (!::WriteFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) &&
        status == kOk)
        status = ::GetLastError();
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
