// The host loads a driver by its full path: a driver named without a folder is looked for where
// the system looks for a library, but never in the current folder, where any file of its name
// would otherwise run inside the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "host/IsisHost.h"
#include "testsupport/TestFiles.h"

namespace {

constexpr std::int32_t kNotAvailable = -4523;

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOf(path);
}

std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

/// The framework's test driver (a module with VidOdez) copied to `path`, gone with the object.
class PlantedDriver {
public:
    explicit PlantedDriver(std::wstring path) : m_path(std::move(path)) {
        m_copied = ::CopyFileW((ProgramFolder() + L"\\SDKTest.pxn").c_str(), m_path.c_str(), FALSE);
    }
    ~PlantedDriver() { ::DeleteFileW(m_path.c_str()); }
    PlantedDriver(const PlantedDriver&) = delete;
    PlantedDriver& operator=(const PlantedDriver&) = delete;
    bool Copied() const { return m_copied != FALSE; }

private:
    std::wstring m_path;
    BOOL m_copied = FALSE;
};

/// Puts `folder` at the end of the process's PATH until it goes.
class OnPath {
public:
    explicit OnPath(const std::wstring& folder) {
        ::CreateDirectoryW(folder.c_str(), nullptr);
        const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
        m_before.resize(size);
        m_before.resize(::GetEnvironmentVariableW(L"PATH", m_before.data(), size));
        ::SetEnvironmentVariableW(L"PATH", (m_before + L";\"" + folder + L"\"").c_str());
    }
    ~OnPath() { ::SetEnvironmentVariableW(L"PATH", m_before.c_str()); }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;

private:
    std::wstring m_before;
};

/// Makes `folder` the current folder until it goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder) {
        ::GetCurrentDirectoryW(MAX_PATH, m_before);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        m_changed = ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    ~CurrentFolder() { ::SetCurrentDirectoryW(m_before); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    bool Changed() const { return m_changed; }

private:
    wchar_t m_before[MAX_PATH] = {};
    bool m_changed = false;
};

TEST(HostLoad, ADriverNamedWithoutFolderIsSearchedForAsALibraryButNeverInTheCurrentFolder) {
    const std::wstring current = Wide(testsupport::TemporaryPath("current"));
    const CurrentFolder inCurrent(current);
    ASSERT_TRUE(inCurrent.Changed());
    const std::wstring searched = Wide(testsupport::TemporaryPath("searched"));
    const OnPath onPath(searched);
    const struct {
        const wchar_t* name;
        std::wstring folder;
        bool loaded;
    } cases[] = {
        {L"PlantedHere.pxn", current, false},
        {L"PlantedBeside.pxn", ProgramFolder(), true},
        {L"PlantedOnPath.pxn", searched, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "a driver in " << std::string(c.folder.begin(), c.folder.end()));
        const PlantedDriver planted(c.folder + L"\\" + c.name);
        ASSERT_TRUE(planted.Copied());
        host::IsisHost host(c.name);
        EXPECT_EQ(host.Loaded(), c.loaded);
        EXPECT_EQ(::GetModuleHandleW(c.name) != nullptr, c.loaded);
        if (!c.loaded) {
            EXPECT_EQ(host.Open(1), kNotAvailable);
        }
    }
    // A path, even one into the current folder, is the caller's own choice.
    const PlantedDriver byPath(current + L"\\PlantedByPath.pxn");
    ASSERT_TRUE(byPath.Copied());
    const host::IsisHost host(L".\\PlantedByPath.pxn");
    EXPECT_TRUE(host.Loaded());
}

}  // namespace
