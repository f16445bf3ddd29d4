#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/LibraryLoader.h"
#include "VlmClassLib/RegistryKey.h"
#include "common/SharedFiles.h"

#include <gtest/gtest.h>

#include "common/Interaction.h"
#include "testsupport/Planted.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vlm;

namespace {

constexpr const char* kKey = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";
constexpr const char* kLibrary = "vlmtest.dll";

std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}
void Record(const char* text) { Reports().emplace_back(text); }

std::string ProgramFolder() {
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\'));
}

/// The report of a library that is not found at `path`.
std::string Failure(const std::string& path) {
    return "Failed to load \"" + path + "\". Error 126";
}

// A clean shared-files key and a recording callback for each test.
class Locator : public ::testing::Test {
protected:
    void SetUp() override {
        CRegistryKey root;
        root.Open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_ALL_ACCESS);
        root.RecurseDeleteKey("Velmo Electronics Inc.");
        Reports().clear();
        SetLoadErrorCallback(Record);
    }
    void TearDown() override { SetLoadErrorCallback(nullptr); }

    void SetShared(const char* name, const std::string& value) {
        CRegistryKey key;
        ASSERT_EQ(key.CreateLocalMachine(kKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString(value.c_str(), name), ERROR_SUCCESS);
    }

    // The candidates that the program-files and common-files steps try before the bare name.
    std::vector<std::string> FolderCandidates() {
        std::vector<std::string> paths;
        char folder[MAX_PATH];
        const bool shell = ::GetModuleHandleA("Shell32.dll") != nullptr;
        CRegistryKey windows;
        windows.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", KEY_READ);
        const std::string program =
            windows.GetString("ProgramFilesDir", folder, MAX_PATH) ? folder : "";
        const std::string common =
            windows.GetString("CommonFilesDir", folder, MAX_PATH) ? folder : "";
        if (shell) paths.push_back(program + "\\Velmo Electronics\\Shared Files\\vlmtest.dll");
        if (!program.empty())
            paths.push_back(program + "\\Velmo Electronics\\Shared Files\\vlmtest.dll");
        if (shell) paths.push_back(common + "\\Velmo Electronics\\vlmtest.dll");
        if (!common.empty()) paths.push_back(common + "\\Velmo Electronics\\vlmtest.dll");
        return paths;
    }

    /// What a search that finds the library only by its bare name reports: each folder missed.
    std::vector<std::string> EveryFolderMissed() {
        std::vector<std::string> reports;
        for (const auto& path : FolderCandidates()) reports.push_back(Failure(path));
        return reports;
    }
};

}  // namespace

TEST_F(Locator, FindsTheBareNameLastAndReportsEachMissInOrder) {
    HMODULE module = LoadSharedLibrary(kLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Reports(), EveryFolderMissed());
    ::FreeLibrary(module);

    // The first search created the key, empty; the next one finds it so.
    CRegistryKey key;
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_READ), ERROR_SUCCESS);
    char buffer[MAX_PATH];
    DWORD size = MAX_PATH;
    EXPECT_EQ(QuerySharedFilesValue(buffer, kKey, "", &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Locator, ARegisteredPathThatIsMissingCostsOneMissBeforeTheFolder) {
    SetShared(kLibrary, "C:\\nowhere\\vlmtest.dll");
    SetShared("", ProgramFolder());
    HMODULE module = LoadSharedLibrary(kLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>{Failure("C:\\nowhere\\vlmtest.dll")});
    ::FreeLibrary(module);
}

TEST_F(Locator, NamesWithABackslashAreLoadedAsTheyAre) {
    SetShared("", ProgramFolder());
    EXPECT_EQ(LoadSharedLibrary("sub\\vlmtest.dll", nullptr, 0), nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>{Failure("sub\\vlmtest.dll")});

    Reports().clear();
    SetLoadErrorCallback(nullptr);
    EXPECT_EQ(LoadSharedLibrary("missing-library.dll", nullptr, 0), nullptr);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_TRUE(Reports().empty());
}

namespace {

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

/// PATH with one more folder for the life of the object.
class ExtraPath {
public:
    explicit ExtraPath(const std::string& folder) {
        char old[8192] = {};
        ::GetEnvironmentVariableA("PATH", old, sizeof old);
        m_old = old;
        ::SetEnvironmentVariableA("PATH", (m_old + ";" + folder).c_str());
    }
    ~ExtraPath() { ::SetEnvironmentVariableA("PATH", m_old.c_str()); }

private:
    std::string m_old;
};

}  // namespace

TEST_F(Locator, NeverTakesABareNameFromTheCurrentFolder) {
    testsupport::PlantedLibraries planted({"vlmplanted.dll"});
    ASSERT_TRUE(planted.AllPlanted());
    {
        ExtraPath relative(".");  // a relative folder of PATH is the current folder too
        EXPECT_EQ(LoadSharedLibrary("vlmplanted.dll", nullptr, 0), nullptr);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_TRUE(planted.Loaded().empty());
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().back(), Failure("vlmplanted.dll"));

    // The same file in a folder of PATH that is written out in full is found there.
    ExtraPath full(planted.Folder());
    HMODULE module = LoadSharedLibrary("vlmplanted.dll", nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ModulePath(module), planted.Folder() + "\\vlmplanted.dll");
    // Once loaded, the bare name answers that module, as the system's search does.
    HMODULE again = LoadSharedLibrary("vlmplanted.dll", nullptr, 0);
    EXPECT_EQ(again, module);
    ::FreeLibrary(again);
    ::FreeLibrary(module);
}

TEST(SystemLibraries, ComeFromTheSystemFolderOnly) {
    testsupport::PlantedLibraries planted({"qxsystemtest.dll", "version.dll"});
    ASSERT_TRUE(planted.AllPlanted());
    EXPECT_EQ(qx::LoadSystemLibrary("qxsystemtest.dll"), nullptr);
    HMODULE version = qx::LoadSystemLibrary("version.dll");
    ASSERT_NE(version, nullptr);
    char system[MAX_PATH] = {};
    ::GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(
        ::lstrcmpiA(ModulePath(version).c_str(), (std::string(system) + "\\version.dll").c_str()),
        0)
        << ModulePath(version);
    ::FreeLibrary(version);
    EXPECT_TRUE(planted.Loaded().empty());
}

TEST_F(Locator, OverlongFoldersAreSkippedAndValuesMustBeText) {
    SetShared("", std::string(300, 'x'));
    HMODULE module = LoadSharedLibrary(kLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Reports().size(), FolderCandidates().size());
    ::FreeLibrary(module);

    CRegistryKey key;
    key.CreateLocalMachine(kKey);
    key.SetDWORD(7, "number");
    char buffer[16];
    DWORD size = sizeof buffer;
    EXPECT_EQ(QuerySharedFilesValue(buffer, kKey, "number", &size), -1);
    // A text stored without its terminating zero is ended by the size read.
    ::RegSetValueExA(key.GetHandle(), "raw", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcdefgh"),
                     8);
    std::memset(buffer, 'x', sizeof buffer);
    size = sizeof buffer;
    EXPECT_EQ(QuerySharedFilesValue(buffer, kKey, "raw", &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "abcdefgh");
    size = sizeof buffer;
    EXPECT_EQ(QuerySharedFilesValue(buffer, "SOFTWARE\\Velmo Electronics Inc.\\None", "x", &size),
              ERROR_PATH_NOT_FOUND);
}

namespace {

class Holder : public CLibraryLoader {
public:
    explicit Holder(const char* name) : m_name(name) {}
    const char* GetLibraryName() const override { return m_name; }

private:
    const char* m_name;
};

int ThrownBy(auto work) {
    try {
        work();
    } catch (int code) {
        return code;
    }
    return 0;
}

}  // namespace

TEST_F(Locator, TheHolderBindsEntriesAndNamesWhatIsMissing) {
    Holder holder(kLibrary);
    EXPECT_EQ(ThrownBy([&] { holder.GetProc("VlmTestAnswer", true); }), kErrUnknown);
    HMODULE module = holder.Load();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(holder.Load(), module);
    auto answer = holder.Bind<int(__cdecl*)()>("VlmTestAnswer");
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(holder.GetProc("NoSuchEntry", false), nullptr);

    std::vector<std::wstring> boxes;
    qx::SetMessageBoxFn([&](HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
        EXPECT_EQ(caption, nullptr);
        EXPECT_TRUE(type & MB_TOPMOST);
        boxes.emplace_back(text);
        return IDOK;
    });
    EXPECT_EQ(ThrownBy([&] { holder.GetProc("NoSuchEntry", true); }), kErrEntryMissing);
    Holder missing("missing-library.dll");
    EXPECT_EQ(ThrownBy([&] { missing.Load(); }), kErrLibraryMissing);
    qx::SetMessageBoxFn({});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind(L"Illegal library : vlmtest.dll (NoSuchEntry)\r\n", 0), 0u);
    EXPECT_EQ(boxes[1].rfind(L"A required .DLL file, missing-library.dll, was not found.\r\n", 0),
              0u);
    EXPECT_NE(boxes[1].find(L"\r\n(126)"), std::wstring::npos);
}

namespace {

/// One library kept by name.
class OneHeld : public HeldLibraries {
public:
    OneHeld(const char* name, HMODULE module) : m_name(name), m_module(module) {}
    HMODULE Find(const char* name) override {
        return ::lstrcmpiA(name, m_name) == 0 ? m_module : nullptr;
    }

private:
    const char* m_name;
    HMODULE m_module;
};

}  // namespace

TEST_F(Locator, HoldersOnAThreadThatKeepsALibraryTakeItWithoutSearching) {
    HMODULE kept = LoadSharedLibrary(kLibrary, nullptr, 0);
    ASSERT_NE(kept, nullptr);
    const std::vector<std::string> searched = EveryFolderMissed();
    ASSERT_EQ(Reports(), searched);
    OneHeld held("VLMTEST.DLL", kept);
    {
        ThreadLibrariesScope scope(held);
        Reports().clear();
        auto holder = std::make_unique<Holder>(kLibrary);
        EXPECT_EQ(holder->Load(), kept);
        EXPECT_TRUE(Reports().empty());
        // The holder's reference is its own: the library stays while it holds it.
        ::FreeLibrary(kept);
        EXPECT_EQ(holder->Bind<int(__cdecl*)()>("VlmTestAnswer")(), 42);
        holder.reset();
        EXPECT_EQ(::GetModuleHandleA(kLibrary), nullptr);

        // A library the thread no longer has is searched for, as on any other thread.
        Holder again(kLibrary);
        EXPECT_NE(again.Load(), nullptr);
        EXPECT_EQ(Reports(), searched);
        Reports().clear();
        std::thread([&] {
            Holder other(kLibrary);
            other.Load();
        }).join();
        EXPECT_EQ(Reports(), searched);
    }
    Reports().clear();
    { Holder(kLibrary).Load(); }
    EXPECT_EQ(Reports(), searched);
}

namespace {

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
int WriteLine(const char* text) {
    LogLines().emplace_back(text);
    return 0;
}

}  // namespace

TEST_F(Locator, WithTheDriversLogOnEveryMissAndLoadIsLogged) {
    SetLoadErrorCallback(nullptr);
    volatile std::uint16_t logSwitch = 1;
    SetDriverLog(&logSwitch, WriteLine);
    LogLines().clear();
    SetShared(kLibrary, "C:\\nowhere\\vlmtest.dll");
    {
        Holder holder(kLibrary);
        holder.Load();
    }
    SetDriverLog(nullptr, nullptr);
    SetLoadErrorCallback(nullptr);
    ASSERT_GE(LogLines().size(), 3u);
    EXPECT_EQ(LogLines()[0], Failure("C:\\nowhere\\vlmtest.dll"));
    EXPECT_EQ(LogLines()[LogLines().size() - 2].rfind("LoadLibrary(\"vlmtest.dll\") return 0x", 0),
              0u);
    EXPECT_EQ(LogLines().back().rfind("FreeLibrary(0x", 0), 0u);

    // With the log off nothing is written, not even formatted.
    LogLines().clear();
    logSwitch = 0;
    SetDriverLog(&logSwitch, WriteLine);
    { Holder(kLibrary).Load(); }
    SetDriverLog(nullptr, nullptr);
    EXPECT_TRUE(LogLines().empty());
}
