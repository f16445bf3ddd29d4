// The scanner's source loads its driver by full path, from its own folder or the ISIS run time's:
// a file of the driver's name in the host's current folder is not loaded, and the driver is not
// available. A process of its own, since a process that once loaded the driver keeps it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "testsupport/TestFiles.h"
#include "twain/Twain.h"

namespace {

constexpr std::int32_t kNotAvailable = -4523;

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

std::wstring WindowsFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetWindowsDirectoryW(path, MAX_PATH);
    return path;
}

/// A file moved aside until the object goes.
class Aside {
public:
    explicit Aside(std::wstring path) : m_path(std::move(path)) {
        m_moved = ::MoveFileExW(m_path.c_str(), (m_path + L".aside").c_str(),
                                MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    ~Aside() {
        if (m_moved)
            ::MoveFileExW((m_path + L".aside").c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;
    bool Moved() const { return m_moved; }

private:
    std::wstring m_path;
    bool m_moved = false;
};

TEST(SourceDriverLoad, ADriverOnlyInTheCurrentFolderIsNotLoadedAndNotAvailable) {
    const std::wstring sourceFolder = WindowsFolder() + L"\\twain_32\\Velmo";
    const Aside installed(WindowsFolder() + L"\\ridirad\\QX410.pxn");
    ASSERT_TRUE(installed.Moved());
    ASSERT_EQ(::GetFileAttributesW((sourceFolder + L"\\QX410.pxn").c_str()),
              INVALID_FILE_ATTRIBUTES);

    // A module with the driver's entry, under the driver's name, in the current folder.
    const std::wstring current = Wide(testsupport::TemporaryPath("current"));
    ::CreateDirectoryW(current.c_str(), nullptr);
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    ASSERT_TRUE(::CopyFileW((FolderOf(program) + L"\\SDKTest.pxn").c_str(),
                            (current + L"\\QX410.pxn").c_str(), FALSE));
    ASSERT_TRUE(::SetCurrentDirectoryW(current.c_str()));

    HMODULE source = ::LoadLibraryW((sourceFolder + L"\\VelmoQX410.ds").c_str());
    ASSERT_NE(source, nullptr);
    const auto entry = reinterpret_cast<DSENTRYPROC>(
        reinterpret_cast<void*>(::GetProcAddress(source, "DS_Entry")));
    ASSERT_NE(entry, nullptr);
    TW_IDENTITY application{};
    TW_IDENTITY identity{};
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_FAILURE);
    TW_STATUS status{};
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_DRIVERERROR);
    std::int32_t driverError = 0;
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_DRIVERERROR, MSG_GET, &driverError),
              TWRC_SUCCESS);
    EXPECT_EQ(driverError, kNotAvailable);
    EXPECT_EQ(::GetModuleHandleW(L"QX410.pxn"), nullptr);
    ::FreeLibrary(source);
}

}  // namespace
