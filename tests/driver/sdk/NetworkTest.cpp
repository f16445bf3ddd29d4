/*
 * Checks how the driver keeps remote scanner configurations and how it offers a local scanner
 * under a share name. Most cases go through NetworkRig: they fill the driver's tags, send a
 * message, and then read the result from the settings files and from the rig's record of share
 * calls. The rig puts a fake in place of the system's folder sharing, so its cases create no real
 * share. The case for older systems calls the real sharing functions, in a second process of this
 * program with changed Wine settings. Cases share files on disk, so the rig deletes the index of
 * shared scanners when it starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DriverRig.h"
#include "sdk/Errors.h"
#include "sdk/Network.h"
#include "sdk/Settings.h"
#include "testsupport/Planted.h"
#include "testsupport/Watcher.h"

using namespace sdktest;
using host::IsisHost;

namespace {

std::string ReadIni(const std::string& file, const char* section, const char* key) {
    char value[1024] = {};
    ::GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return value;
}

/// A rig whose folder sharing is a fake that refuses the names it is told to.
struct NetworkRig : Rig {
    // The base rig is complete before this body runs. Without the deletion, shares left by an
    // earlier case would occupy slots and the expected "Share1" would be another number.
    NetworkRig() {
        ::DeleteFileA(sdk::GetZuraruveIniPath().c_str());
        // Both functions keep a pointer to this rig and look at its members at the time of the
        // call, so a test may add a refused name after the rig is built.
        sdk::SetFolderSharingFns(
            [this](const std::string& folder, const std::string& share, const std::string&) {
                // A refusal returns before the record is made, so the map holds just the shares
                // that succeeded.
                if (refused.count(share)) return -1;
                shared[share] = folder;
                return 0;
            },
            [this](const std::string& share) {
                unshared.push_back(share);
                return 0;
            });
    }
    // The fake must be taken out here, since it points into this object. This body runs before the
    // members and the base rig are destroyed, so nothing called later can reach the dead
    // containers.
    ~NetworkRig() { sdk::SetFolderSharingFns(nullptr, nullptr); }
    void Text(const char* name, const char* value) { Driver().GetTagByName(name).SetAscii(value); }
    void Long(const char* name, std::int32_t value) {
        Driver().GetTagByName(name).SetLong(0, value);
    }
    // The name goes through a tag and the message carries only the flags. With flag 0x1 the tests
    // expect no message box, and a refusal can then answer another code.
    std::int32_t Share(const char* name, std::int32_t flags = 0) {
        Text("NetworkAddShareName", name);
        return IsisHost::Code(host.Send(sdk::PIX_DRV_NETWORK_SHARE_SCANNER, 0, flags));
    }
    // Unlike Share, the name is passed by pointer in the message itself, so the share name tag is
    // left alone.
    std::int32_t Stop(const char* name) {
        return IsisHost::Code(
            host.Send(sdk::PIX_DRV_NETWORK_STOP_SHARING, reinterpret_cast<std::intptr_t>(name), 0));
    }
    // A type other than 0 gives the server by address, 0 by name. Only the matching server tag is
    // written; the other keeps what an earlier call put there.
    std::int32_t Add(std::int32_t type, const char* server, std::int32_t port, const char* share,
                     std::int32_t flags = 0) {
        Long("NetworkAddServerType", type);
        Text(type ? "NetworkAddServerIP" : "NetworkAddServerName", server);
        Long("NetworkAddServerPort", port);
        Text("NetworkAddShareName", share);
        return IsisHost::Code(host.Send(sdk::PIX_DRV_NETWORK_ADD_CONFIG, 0, flags));
    }
    std::set<std::string> refused;
    // Maps a share's name to its folder.
    std::map<std::string, std::string> shared;
    // Keeps the names in the order of the calls, in the spelling that the driver handed over.
    std::vector<std::string> unshared;
};

std::string Section() { return sdk::SDKDriverBaseC::GetModuleBaseName(); }

// A number without a configuration gives an empty text, which is how the tests recognise a deleted
// one. The user is read as well but dropped.
std::string Connection(std::int32_t n) {
    std::string connection, user;
    sdk::ReadNetworkConfig(n, Section().c_str(), connection, user);
    return connection;
}

}  // namespace

TEST(Network, ConnectionTexts) {
    // Port 0 with a plain name gives a network path, a port gives "server:port\share". An address
    // without a port and a null share are refused, whereas an empty server succeeds with an empty
    // text. The text is compared only where success is expected.
    const struct {
        const char* server;
        std::int32_t port;
        const char* share;
        std::int32_t result;
        const char* text;
    } cases[] = {{"scansrv", 0, "desk", 0, "\\\\scansrv\\desk"},
                 {"10.0.0.5", 8000, "desk", 0, "10.0.0.5:8000\\desk"},
                 {"10.0.0.5", 0, "desk", -1, ""},
                 {"", 0, "desk", 0, ""},
                 {"scansrv", 0, nullptr, -1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        std::string text;
        EXPECT_EQ(sdk::BuildConnectionText(text, c.server, c.port, c.share), c.result);
        if (c.result == 0) {
            EXPECT_EQ(text, c.text);
        }
    }
    // The key's number is padded to three digits but not cut to them: 7 becomes "007" and 1000
    // stays "1000".
    for (std::int32_t n : {7, 1000}) {
        sdk::WriteNetworkConfig(n, "Numbers", "c", "u");
        EXPECT_EQ(
            sdk::GetSetscanText(
                "Numbers", n == 7 ? "Network.Connection/007" : "Network.Connection/1000", "", 16),
            "c");
    }
}

TEST(Network, RemoteConfigurationsRefuseBadDataAndDuplicatesAndReuseFreedNumbers) {
    NetworkRig rig;
    // 65536 is one above the largest port, 65535, which is accepted below.
    EXPECT_EQ(rig.Add(1, "10.0.0.5", 65536, "desk"), sdk::PIX_ERR_NETQUIET);
    testsupport::ExpectBox(L"Incorrect information or not enough information");
    // The quiet flag changes the answer from PIX_ERR_NETQUIET to PIX_ERR_CANCEL; here the reason
    // is the missing port.
    EXPECT_EQ(rig.Add(1, "10.0.0.5", 0, "desk", 0x1), sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(rig.Add(1, "10.0.0.5", 65535, "desk"), 0);
    EXPECT_EQ(rig.Add(0, "front", 0, "desk"), 0);
    EXPECT_EQ(rig.Add(0, "back", 0, "desk"), 0);
    // The two refused calls used up no number, so the first accepted configuration is 1.
    EXPECT_EQ(Connection(1), Section() + " on Network - 10.0.0.5:65535\\desk");
    EXPECT_EQ(Connection(2), Section() + " on Network - \\\\front\\desk");
    EXPECT_EQ(rig.Add(0, "FRONT", 0, "desk"), sdk::PIX_ERR_NETQUIET);  // the same, by case
    testsupport::ExpectBox(L"already be a network scanner configured");
    EXPECT_EQ(rig.Add(0, "front", 0, "desk", 0x1), sdk::PIX_ERR_CANCEL);

    // Deletion finds its configuration by the full text in this tag, not by number.
    rig.Text("NetworkNetworkConfig", Connection(2).c_str());
    EXPECT_EQ(rig.host.Send(sdk::PIX_DRV_NETWORK_DELETE_CONFIG, 0, 0), 0);
    EXPECT_EQ(Connection(2), "");
    // The entries after the deleted one are not moved up: 3 stays 3, and the next addition fills
    // the gap at 2.
    EXPECT_EQ(Connection(3), Section() + " on Network - \\\\back\\desk");
    EXPECT_EQ(rig.Add(0, "side", 0, "desk"), 0);
    EXPECT_EQ(Connection(2), Section() + " on Network - \\\\side\\desk");
}

TEST(Network, OfferingAScannerWritesItsDescriptionAndTheIndex) {
    NetworkRig rig;
    rig.refused = {"ZURARUVE"};  // taken: the folder is shared under the next name
    rig.Text("NetworkLocalConfig", "None");
    // The choice "None" names no scanner to offer, and is refused before the share name matters.
    EXPECT_EQ(rig.Share("FRONTDESK"), sdk::PIX_ERR_PARAM);
    // This text is taken apart at " on " into the Model and Connection values checked below.
    rig.Text("NetworkLocalConfig", "Velmo QX-TEST on STI - 0001");
    rig.Long("NetworkAddTimeout", 45);
    ASSERT_EQ(rig.Share("FRONTDESK"), 0);
    const std::string index = sdk::GetZuraruveIniPath();
    EXPECT_EQ(ReadIni(index, "Options", "Share Name"), "ZUVIROSH");
    EXPECT_EQ(ReadIni(index, "Shared Scanners", "Share1"), "FRONTDESK");
    // Each offered scanner gets a folder named after its share, with a description file in it.
    const std::string file = sdk::GetNetworkFolder() + "\\FRONTDESK\\zuviros.ini";
    EXPECT_EQ(ReadIni(file, "Settings", "Driver"), Section());
    EXPECT_EQ(ReadIni(file, "Settings", "Model"), "Velmo QX-TEST");
    EXPECT_EQ(ReadIni(file, "Settings", "Connection"), "STI - 0001");
    EXPECT_EQ(ReadIni(file, "Settings", "Timeout"), "45");
    // Other machines reach the index through the folder's share, so the path must carry the name
    // that was actually obtained, ZUVIROSH, and not the refused one.
    const std::string location = ReadIni(file, "Settings", "ZuvIroINILoc");
    EXPECT_EQ(location.substr(0, 2), "\\\\");
    EXPECT_NE(location.find("\\ZUVIROSH\\zuraruve.ini"), std::string::npos);
    EXPECT_EQ(rig.shared.count("FRONTDESK"), 1u);

    EXPECT_EQ(rig.Share("FRONTDESK"), sdk::PIX_ERR_NETQUIET);
    testsupport::ExpectBox(L"already be a scanner shared by that name");
    // For a name already taken the quiet answer is PIX_ERR_PARAM, while a share refused by the
    // system answers PIX_ERR_CANCEL below.
    EXPECT_EQ(rig.Share("FRONTDESK", 0x1), sdk::PIX_ERR_PARAM);
    // A share the system refuses: nothing is written.
    rig.refused.insert("BUSY");
    EXPECT_EQ(rig.Share("BUSY"), sdk::PIX_ERR_NOSHARE);
    testsupport::ExpectBox(L"The scanner can't be shared with that name.");
    EXPECT_EQ(rig.Share("BUSY", 0x1), sdk::PIX_ERR_CANCEL);
    // The index would show a half-finished offer as a second entry; the slot was never written.
    EXPECT_EQ(ReadIni(index, "Shared Scanners", "Share2"), "<none>");
}

TEST(Network, ShareNamesThatWouldLeaveTheNetworkFolderAreRefused) {
    NetworkRig rig;
    rig.Text("NetworkLocalConfig", "Velmo QX-TEST on STI - 0001");
    // A share's name becomes a folder name below the network folder, so an empty name, a dot name,
    // a separator or a colon could lead to another folder. Stop has to refuse them as well,
    // because it removes that folder.
    for (const char* name : {"", ".", "..", "..\\Windows", "a/b", "c:"}) {
        EXPECT_EQ(rig.Share(name), sdk::PIX_ERR_PARAM) << name;
        EXPECT_EQ(rig.Stop(name), sdk::PIX_ERR_PARAM) << name;
    }
    // The refusal comes before the system is asked: neither fake function was called with success.
    EXPECT_TRUE(rig.shared.empty());
    EXPECT_TRUE(rig.unshared.empty());
}

TEST(Network, StoppingASharePutsEverythingBackAndLeavesOtherDriversShares) {
    NetworkRig rig;
    rig.Text("NetworkLocalConfig", "Velmo QX-TEST on STI - 0001");
    // DESK takes slot 1 and LOBBY slot 2; the checks below rely on this order.
    ASSERT_EQ(rig.Share("DESK"), 0);
    ASSERT_EQ(rig.Share("LOBBY"), 0);
    // Another driver module's share stays.
    const std::string other = sdk::GetNetworkFolder() + "\\OTHER";
    ::CreateDirectoryA(other.c_str(), nullptr);
    ::WritePrivateProfileStringA("Settings", "Driver", "SOMEDRV",
                                 (other + "\\zuviros.ini").c_str());
    // Stopping answers 0 although nothing is done, since the description names SOMEDRV as its
    // driver. The lower-case name still finds the folder, as Windows ignores case in file names.
    EXPECT_EQ(rig.Stop("other"), 0);
    EXPECT_NE(::GetFileAttributesA((other + "\\zuviros.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(rig.unshared.empty());

    // A writable array, so that a change made in place would show in the comparison.
    char name[] = "desk";  // the host's text is not changed
    EXPECT_EQ(rig.Stop(name), 0);
    EXPECT_STREQ(name, "desk");
    // The name reaches the system in capitals although the host passed it in lower case.
    EXPECT_EQ(rig.unshared, std::vector<std::string>{"DESK"});
    EXPECT_EQ(::GetFileAttributesA((sdk::GetNetworkFolder() + "\\DESK").c_str()),
              INVALID_FILE_ATTRIBUTES);
    const std::string index = sdk::GetZuraruveIniPath();
    // The slot's key stays with an empty value, so LOBBY keeps its number.
    EXPECT_EQ(ReadIni(index, "Shared Scanners", "Share1"), "");
    EXPECT_EQ(ReadIni(index, "Shared Scanners", "Share2"), "LOBBY");
    // The freed slot is taken first.
    ASSERT_EQ(rig.Share("HALL"), 0);
    EXPECT_EQ(ReadIni(index, "Shared Scanners", "Share1"), "HALL");
}

namespace {

// The presence of this variable tells the test that it is running as the second process; its value
// does not matter.
constexpr char kOlderSystemRun[] = "QX_OLDER_SYSTEM_RUN";

std::string ProgramPath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

/// Sets an environment variable for the processes started while it lives.
class EnvironmentValue {
public:
    // Keeps the pointer and not a copy, so the name must outlive the object; a constant does.
    EnvironmentValue(const char* name, const char* value) : m_name(name) {
        ::SetEnvironmentVariableA(name, value);
    }
    // Removes the variable and does not bring back an earlier value.
    ~EnvironmentValue() { ::SetEnvironmentVariableA(m_name, nullptr); }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
};

/// Wine's settings for the processes of this program started while it lives: the version of
/// Windows they report, and how they load some libraries ("" is not at all).
class WineProgramDefaults {
public:
    WineProgramDefaults(const char* version,
                        std::initializer_list<std::pair<const char*, const char*>> libraries) {
        const std::string program = ProgramPath();
        // Wine looks up a program's own settings by its file name, so the folder is cut off.
        // Without a backslash rfind gives npos, and adding 1 wraps to 0, which keeps the whole
        // text.
        m_key = "Software\\Wine\\AppDefaults\\" + program.substr(program.rfind('\\') + 1);
        Set(m_key, "Version", version);
        for (const auto& [library, order] : libraries)
            Set(m_key + "\\DllOverrides", library, order);
    }
    // The tree deletion also takes the "DllOverrides" key below, which a plain key deletion would
    // stumble over.
    ~WineProgramDefaults() { ::RegDeleteTreeA(HKEY_CURRENT_USER, m_key.c_str()); }
    WineProgramDefaults(const WineProgramDefaults&) = delete;
    WineProgramDefaults& operator=(const WineProgramDefaults&) = delete;

private:
    static void Set(const std::string& path, const char* name, const char* text) {
        HKEY key = nullptr;
        // Missing keys on the way are created. A failure is not reported here; the second process
        // notices a version that did not take effect by its own check.
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
        ::RegCloseKey(key);
    }

    std::string m_key;
};

/// Moves a file aside while it lives, as on a system that lacks it.
class FileAway {
public:
    explicit FileAway(std::string path) : m_path(std::move(path)) {
        // Replacing lets an ".away" file from an interrupted run be overwritten. If there was no
        // file to move, the flag stays false and the destructor puts nothing back.
        m_moved = ::MoveFileExA(m_path.c_str(), (m_path + ".away").c_str(),
                                MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    ~FileAway() {
        if (m_moved) ::MoveFileExA((m_path + ".away").c_str(), m_path.c_str(), 0);
    }
    FileAway(const FileAway&) = delete;
    FileAway& operator=(const FileAway&) = delete;

private:
    std::string m_path;
    bool m_moved = false;
};

// Returns the child's exit code, which is 0 when its test passed. A failed start gives the
// system's error and a child that takes over 30 seconds gives ERROR_TIMEOUT, so neither can be
// mistaken for a pass.
DWORD RunThisTestAlone(const char* test) {
    std::string line = "\"" + ProgramPath() + "\" --gtest_filter=" + test;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The null environment argument hands down this process's variables, which is how the marker
    // set by the caller reaches the child.
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return ::GetLastError();
    DWORD code = ERROR_TIMEOUT;
    if (::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, ERROR_TIMEOUT);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

}  // namespace

// Before Vista a folder is shared through the network libraries. The older server library is in
// no later system's folder; a copy in the host's current folder must not be taken for it. The test
// runs itself again in a process that Wine presents as XP, whose network library is missing and
// whose system folder lacks the server library.
TEST(Network, AnOlderSystemsServerLibraryComesOnlyFromTheSystemFolder) {
    // Asked with no buffer, the call returns the size needed, and 0 if the variable is not set.
    // This branch ends in a return, so the child does not start a child of its own.
    if (::GetEnvironmentVariableA(kOlderSystemRun, nullptr, 0) > 0) {
        OSVERSIONINFOA version = {};
        // GetVersionEx refuses a structure whose size field is not filled in.
        version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ASSERT_TRUE(::GetVersionExA(&version));
#pragma GCC diagnostic pop
        // Without this check the child could take the newer system's way, and the codes below
        // would then say nothing about the old libraries.
        ASSERT_LT(version.dwMajorVersion, 6u) << "not the older system's road";
        // Neither library is to be had: sharing fails with the driver's code.
        EXPECT_EQ(sdk::ShareFolder(sdk::GetNetworkFolder(), "ZURARUVE", "remark"), -4515);
        EXPECT_EQ(sdk::UnshareFolder("ZURARUVE"), -4515);
        return;
    }
    char system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
    // Lives beyond the block below, so that it can still be asked after the child has ended.
    testsupport::PlantedLibraries planted({"SVRAPI.DLL"});
    ASSERT_TRUE(planted.AllPlanted());
    {
        const std::string systemCopy = std::string(system) + "\\SVRAPI.DLL";
        // Declared before the Wine settings and the marker, so it is undone last, when the child
        // is long finished.
        FileAway absent(systemCopy);
        ASSERT_EQ(::GetFileAttributesA(systemCopy.c_str()), INVALID_FILE_ATTRIBUTES);
        // netapi32 is switched off, and svrapi prefers a library file over Wine's own, so a search
        // that reached the planted copy would load it.
        WineProgramDefaults older("winxp", {{"netapi32", ""}, {"svrapi", "native,builtin"}});
        EnvironmentValue run(kOlderSystemRun, "1");
        ASSERT_EQ(
            RunThisTestAlone("Network.AnOlderSystemsServerLibraryComesOnlyFromTheSystemFolder"),
            0u);
    }
    EXPECT_EQ(planted.Loaded(), std::vector<std::string>{});
}

// Without the user's application-data folder the sharing folder lies under the Windows folder's
// "ridirad" in place of it, with the same "ISIS Drivers\Network Setup" below.
TEST(Network, WithoutTheApplicationDataFolderTheSharingFolderLiesUnderRidirad) {
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(
        ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
    char windows[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    // The system answers no folder while the user's folder is not there.
    const std::string aside = std::string(appData) + ".aside";
    // Just one driver call runs while the real folder is renamed, and its answer is judged after
    // the folder is back. A check in between that left the test would leave the user's data under
    // the other name.
    ASSERT_TRUE(::MoveFileA(appData, aside.c_str()));
    const std::string folder = sdk::GetNetworkFolder();
    ASSERT_TRUE(::MoveFileA(aside.c_str(), appData));
    EXPECT_EQ(folder, std::string(windows) + "\\ridirad\\ISIS Drivers\\Network Setup");
}
