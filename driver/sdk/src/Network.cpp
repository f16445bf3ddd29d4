// Offering a scanner to the network, withdrawing it, and the remote configurations a driver may
// use. The INI files are those of Network.h; sharing a folder goes through a replaceable function.

#include "sdk/Network.h"

#include <shlobj.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "common/SharedFiles.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Settings.h"
#include "sdk/StandardTags.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr char kSharedSection[] = "Shared Scanners";
constexpr char kOptionsSection[] = "Options";
constexpr char kShareNameKey[] = "Share Name";
constexpr char kSettingsSection[] = "Settings";
constexpr char kShareRemark[] = "ISIS Networking Share";
constexpr char kBoxCaption[] = "Network Scanner";
constexpr std::int32_t kUserPresent = 0x1;
constexpr std::int32_t kTextSize = 1024;

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

std::string WindowsFolder() {
    char path[MAX_PATH] = {};
    ::GetWindowsDirectoryA(path, MAX_PATH);
    return path;
}

bool IsVistaOrLater() {
    static const bool vista = [] {
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return ::GetVersionExA(&version) && version.dwMajorVersion >= 6;
#pragma GCC diagnostic pop
    }();
    return vista;
}

std::string Numbered(const char* format, std::int32_t n) {
    char key[64];
    std::snprintf(key, sizeof key, format, static_cast<long>(n));
    return key;
}

std::string ReadIni(const std::string& file, const char* section, const char* key,
                    const char* def) {
    char text[kTextSize] = {};
    ::GetPrivateProfileStringA(section, key, def, text, kTextSize, file.c_str());
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsNumericHost(const char* host) {
    for (const char* p = host; *p; ++p) {
        if ((*p < '0' || *p > '9') && *p != '.') return false;
    }
    return true;
}

// ---- the system's sharing: the elevated sharing object, or the network libraries of older
// systems, taken from the system folder only (the server library is absent from most, and a copy
// in the host's current folder would run inside the host) ----

/// The outside sharing object's interface: share and unshare are its ninth and tenth entries.
struct ISharingObject : IUnknown {
    virtual HRESULT __stdcall Reserved4() = 0;
    virtual HRESULT __stdcall Reserved5() = 0;
    virtual HRESULT __stdcall Reserved6() = 0;
    virtual HRESULT __stdcall Reserved7() = 0;
    virtual HRESULT __stdcall Reserved8() = 0;
    virtual HRESULT __stdcall Share(const wchar_t* folder, const wchar_t* name,
                                    const wchar_t* remark) = 0;
    virtual HRESULT __stdcall Unshare(const wchar_t* name) = 0;
};

constexpr wchar_t kSharingMoniker[] =
    L"Elevation:Administrator!new:{2C10A73B-D522-4ED8-9C87-F383D7D8DF80}";
constexpr IID kSharingInterface = {
    0xD46AF01B, 0x130A, 0x4F0E, {0x96, 0xAB, 0x95, 0x74, 0x69, 0xD0, 0xA6, 0x0A}};
constexpr std::int32_t kSharingFailed = -4515;

template <typename F>
std::int32_t WithSharingObject(F call) {
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return kSharingFailed;
    const bool uninit = SUCCEEDED(init);
    BIND_OPTS3 options = {};
    options.cbStruct = sizeof options;
    options.dwClassContext = CLSCTX_LOCAL_SERVER;
    std::int32_t result = kSharingFailed;
    {
        Microsoft::WRL::ComPtr<ISharingObject> object;  // let go before COM is
        if (SUCCEEDED(::CoGetObject(kSharingMoniker, &options, kSharingInterface, &object)) &&
            object)
            result = call(*object.Get()) == 0 ? 0 : kSharingFailed;
    }
    if (uninit) ::CoUninitialize();
    return result;
}

/// Level 2 of the network library's share record.
struct ShareInfo2 {
    const wchar_t* netname;
    DWORD type;
    const wchar_t* remark;
    DWORD permissions;
    DWORD maxUses;
    DWORD currentUses;
    const wchar_t* path;
    const wchar_t* password;
};

/// Level 50 of the older server library's share record, in its natural layout.
struct ShareInfo50 {
    char netname[13];
    unsigned char type;
    unsigned short flags;
    const char* remark;
    const char* path;
    char readWritePassword[9];
    char readOnlyPassword[9];
};
static_assert(sizeof(ShareInfo50) == 44);

constexpr DWORD kDiskShare = 0;
constexpr DWORD kAccessRead = 0x1;
constexpr DWORD kUnlimited = 0xFFFFFFFF;
constexpr unsigned short kReadOnlyPersistent = 0x0101;

using NetShareAddFn = DWORD(__stdcall*)(const wchar_t*, DWORD, BYTE*, DWORD*);
using NetShareDelFn = DWORD(__stdcall*)(const wchar_t*, const wchar_t*, DWORD);
using SvrShareAddFn = DWORD(__stdcall*)(const char*, short, const char*, unsigned short);
using SvrShareDelFn = DWORD(__stdcall*)(const char*, const char*, unsigned short);

std::int32_t SystemShareFolder(const std::string& folder, const std::string& share,
                               const std::string& remark) {
    const std::string upperFolder = Upper(folder);
    const std::string upperShare = Upper(share);
    const std::wstring wFolder = qx::Widen(upperFolder), wShare = qx::Widen(upperShare),
                       wRemark = qx::Widen(remark);
    if (IsVistaOrLater()) {
        return WithSharingObject([&](ISharingObject& object) {
            return object.Share(wFolder.c_str(), wShare.c_str(), wRemark.c_str());
        });
    }
    if (HMODULE net = qx::LoadSystemLibrary("NETAPI32.DLL")) {
        if (auto add = reinterpret_cast<NetShareAddFn>(
                reinterpret_cast<void*>(::GetProcAddress(net, "NetShareAdd")))) {
            ShareInfo2 info{wShare.c_str(), kDiskShare, wRemark.c_str(), kAccessRead,
                            kUnlimited,     0,          wFolder.c_str(), nullptr};
            DWORD bad = 0;
            const DWORD result = add(nullptr, 2, reinterpret_cast<BYTE*>(&info), &bad);
            ::FreeLibrary(net);
            return static_cast<std::int32_t>(result);
        }
        ::FreeLibrary(net);
    }
    if (HMODULE server = qx::LoadSystemLibrary("SVRAPI.DLL")) {
        if (auto add = reinterpret_cast<SvrShareAddFn>(
                reinterpret_cast<void*>(::GetProcAddress(server, "NetShareAdd")))) {
            ShareInfo50 info = {};
            std::snprintf(info.netname, sizeof info.netname, "%.12s", upperShare.c_str());
            info.type = static_cast<unsigned char>(kDiskShare);
            info.flags = kReadOnlyPersistent;
            info.remark = remark.c_str();
            info.path = upperFolder.c_str();
            const DWORD result =
                add(nullptr, 50, reinterpret_cast<const char*>(&info), sizeof info);
            ::FreeLibrary(server);
            return static_cast<std::int32_t>(result);
        }
        ::FreeLibrary(server);
    }
    return kSharingFailed;
}

std::int32_t SystemUnshareFolder(const std::string& share) {
    const std::string upperShare = Upper(share);
    const std::wstring wShare = qx::Widen(upperShare);
    if (IsVistaOrLater()) {
        return WithSharingObject(
            [&](ISharingObject& object) { return object.Unshare(wShare.c_str()); });
    }
    if (HMODULE net = qx::LoadSystemLibrary("NETAPI32.DLL")) {
        if (auto remove = reinterpret_cast<NetShareDelFn>(
                reinterpret_cast<void*>(::GetProcAddress(net, "NetShareDel")))) {
            remove(nullptr, wShare.c_str(), 0);
            ::FreeLibrary(net);
            return 0;
        }
        ::FreeLibrary(net);
    }
    if (HMODULE server = qx::LoadSystemLibrary("SVRAPI.DLL")) {
        if (auto remove = reinterpret_cast<SvrShareDelFn>(
                reinterpret_cast<void*>(::GetProcAddress(server, "NetShareDel")))) {
            remove(nullptr, upperShare.c_str(), 0);
            ::FreeLibrary(server);
            return 0;
        }
        ::FreeLibrary(server);
    }
    return kSharingFailed;
}

ShareFolderFn& ShareHook() {
    static ShareFolderFn hook;
    return hook;
}

UnshareFolderFn& UnshareHook() {
    static UnshareFolderFn hook;
    return hook;
}

}  // namespace

// the files

std::string GetNetworkFolder() {
    if (!IsVistaOrLater()) return WithSlash(WindowsFolder()) + "ridirad\\shared";
    char folder[MAX_PATH] = {};
    // Without the user's application-data folder, "ridirad" of the Windows folder stands in for
    // it; the sharing folder lies below it alike.
    const std::string base =
        SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))
            ? std::string(folder)
            : WithSlash(WindowsFolder()) + "ridirad";
    return WithSlash(base) + "ISIS Drivers\\Network Setup";
}

std::string GetZuraruveIniPath() { return GetNetworkFolder() + "\\zuraruve.ini"; }

std::int32_t ReadSharedScanner(std::int32_t n, std::string& text) {
    text = ReadIni(GetZuraruveIniPath(), kSharedSection, Numbered("Share%ld", n).c_str(),
                   kNetworkNotFound);
    return text == kNetworkNotFound ? -1 : 0;
}

void WriteSharedScanner(std::int32_t n, const char* text) {
    ::WritePrivateProfileStringA(kSharedSection, Numbered("Share%ld", n).c_str(), text,
                                 GetZuraruveIniPath().c_str());
}

std::int32_t ReadNetworkConfig(std::int32_t n, const char* section, std::string& connection,
                               std::string& user) {
    connection = GetSetscanText(section, Numbered("Network.Connection/%03ld", n).c_str(),
                                kNetworkNotFound, kTextSize);
    user = GetSetscanText(section, Numbered("Network.UserName/%03ld", n).c_str(), kNetworkNotFound,
                          kTextSize);
    return connection == kNetworkNotFound || user == kNetworkNotFound ? -1 : 0;
}

void WriteNetworkConfig(std::int32_t n, const char* section, const char* connection,
                        const char* user) {
    WriteSetscanString(section, Numbered("Network.Connection/%03ld", n).c_str(), connection);
    WriteSetscanString(section, Numbered("Network.UserName/%03ld", n).c_str(), user);
}

std::int32_t BuildConnectionText(std::string& text, const char* server, std::int32_t port,
                                 const char* share) {
    if (!server || !share) return -1;
    text.clear();
    if (!*server) return 0;
    char out[kTextSize];
    if (!IsNumericHost(server)) {
        std::snprintf(out, sizeof out, "\\\\%s\\%s", server, share);
    } else {
        if (port == 0) return -1;
        std::snprintf(out, sizeof out, "%s:%ld\\%s", server, static_cast<long>(port), share);
    }
    text = out;
    return 0;
}

bool IsPlainShareName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

std::int32_t ShareFolder(const std::string& folder, const std::string& share,
                         const std::string& remark) {
    if (const auto& hook = ShareHook()) return hook(folder, share, remark);
    return SystemShareFolder(folder, share, remark);
}

std::int32_t UnshareFolder(const std::string& share) {
    if (const auto& hook = UnshareHook()) return hook(share);
    return SystemUnshareFolder(share);
}

void SetFolderSharingFns(ShareFolderFn share, UnshareFolderFn unshare) {
    ShareHook() = std::move(share);
    UnshareHook() = std::move(unshare);
}

void EnsureNetworkShare() {
    const std::string folder = GetNetworkFolder();
    ::SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    const std::string index = GetZuraruveIniPath();
    if (!ReadIni(index, kOptionsSection, kShareNameKey, "").empty()) return;
    for (const char* name : {"ZURARUVE", "ZUVIROSH", "ZIZEDIVI"}) {
        if (ShareFolder(folder, name, kShareRemark) == 0) {
            ::WritePrivateProfileStringA(kOptionsSection, kShareNameKey, name, index.c_str());
            return;
        }
    }
    throw PIX_ERR_NOSHARE;
}

// the driver's operations

namespace {

/// A problem of a network operation: a box and `shown` with the user present, else -4646.
std::int32_t Problem(SDKDriverBaseC& driver, std::int32_t flags, const char* text,
                     std::int32_t shown) {
    if (!(flags & kUserPresent)) return PIX_ERR_NETQUIET;
    std::wstring message, caption;
    {
        SDKDriverBaseC::SDKLocaleScopeC scope(driver);
        message = qx::Widen(driver.Localize(text));
        caption = qx::Widen(driver.Localize(kBoxCaption));
    }
    qx::ShowMessageBox(nullptr, message.c_str(), caption.c_str(), MB_ICONINFORMATION);
    return shown;
}

std::string ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    ::GetComputerNameA(name, &size);
    return name;
}

std::string TextOf(SDKDriverBaseC& driver, const char* name) {
    return driver.GetTagByName(name).GetAscii();
}

}  // namespace

std::int32_t SDKDriverBaseC::NetworkShareScanner(std::int32_t flags) {
    const std::string share = TextOf(*this, "NetworkAddShareName");
    const std::int32_t timeout = GetTagByName("NetworkAddTimeout").GetLong(0);
    const std::string local = TextOf(*this, "NetworkLocalConfig");
    if (EqualNoCase(local.c_str(), "None")) return PIX_ERR_PARAM;
    // The name becomes a folder of the network folder: it must not reach any other.
    if (!IsPlainShareName(share)) return PIX_ERR_PARAM;
    const std::size_t on = local.find(" on ");
    const std::string model = local.substr(0, on);
    const std::string connection = on == std::string::npos ? "" : local.substr(on + 4);
    EnsureNetworkShare();
    const std::string folder = GetNetworkFolder() + "\\" + share;
    const std::string file = folder + "\\zuviros.ini";
    if (::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return Problem(*this, flags,
                       "There appears to already be a scanner shared by that name.  Please "
                       "choose another name.",
                       PIX_ERR_PARAM);
    }
    ::CreateDirectoryA(folder.c_str(), nullptr);
    if (ShareFolder(folder, share, kShareRemark) != 0) {
        if (!(flags & kUserPresent)) return PIX_ERR_NOSHARE;
        return Problem(*this, flags,
                       "The scanner can't be shared with that name.  There may already be a "
                       "shared resource with that name.  Please choose another name.",
                       PIX_ERR_CANCEL);
    }
    const auto write = [&](const char* key, const std::string& value) {
        ::WritePrivateProfileStringA(kSettingsSection, key, value.c_str(), file.c_str());
    };
    write("Driver", GetModuleBaseName());
    write("Model", model);
    write("Connection", connection);
    write("Timeout", Numbered("%ld", timeout));
    const std::string shareName = ReadIni(GetZuraruveIniPath(), kOptionsSection, kShareNameKey, "");
    char location[kTextSize];
    std::snprintf(location, sizeof location, "\\\\%s\\%s\\zuraruve.ini", ComputerName().c_str(),
                  shareName.c_str());
    write("ZuvIroINILoc", location);
    for (std::int32_t n = 1;; ++n) {
        std::string entry;
        if (ReadSharedScanner(n, entry) != 0 || entry.empty()) {
            WriteSharedScanner(n, share.c_str());
            return 0;
        }
    }
}

std::int32_t SDKDriverBaseC::NetworkStopSharing(std::int32_t l1, std::int32_t) {
    const char* given = reinterpret_cast<const char*>(static_cast<std::intptr_t>(l1));
    // The host's text stays as it is: the upper-case form is a copy.
    const std::string share = Upper(given ? given : "");
    if (!IsPlainShareName(share)) return PIX_ERR_PARAM;
    const std::string folder = GetNetworkFolder() + "\\" + share;
    const std::string file = folder + "\\zuviros.ini";
    const std::string owner = ReadIni(file, kSettingsSection, "Driver", "");
    if (!EqualNoCase(owner.c_str(), GetModuleBaseName().c_str())) return 0;
    ::DeleteFileA(file.c_str());
    UnshareFolder(share);
    ::RemoveDirectoryA(folder.c_str());
    for (std::int32_t n = 1;; ++n) {
        std::string entry;
        if (ReadSharedScanner(n, entry) != 0) return 0;
        if (EqualNoCase(entry.c_str(), share.c_str())) {
            WriteSharedScanner(n, "");
            return 0;
        }
    }
}

std::int32_t SDKDriverBaseC::NetworkAddConfig(std::int32_t flags) {
    const std::int32_t type = GetTagByName("NetworkAddServerType").GetLong(0);
    const std::string share = TextOf(*this, "NetworkAddShareName");
    std::string connection;
    bool complete = false;
    if (type != 0) {
        const std::string address = TextOf(*this, "NetworkAddServerIP");
        const std::int32_t port = GetTagByName("NetworkAddServerPort").GetLong(0);
        complete = !address.empty() && port > 0 && port <= 65535 && !share.empty() &&
                   BuildConnectionText(connection, address.c_str(), port, share.c_str()) == 0;
    } else {
        const std::string server = TextOf(*this, "NetworkAddServerName");
        complete = !server.empty() && !share.empty() &&
                   BuildConnectionText(connection, server.c_str(), 0, share.c_str()) == 0;
    }
    if (!complete) {
        return Problem(
            *this, flags,
            "Incorrect information or not enough information provided to create a connection.",
            PIX_ERR_CANCEL);
    }
    const std::string section = GetModuleBaseName();
    char entry[kTextSize];
    std::snprintf(entry, sizeof entry, "%s on Network - %s", section.c_str(), connection.c_str());
    std::int32_t n = 1;
    for (;; ++n) {
        std::string existing, user;
        if (ReadNetworkConfig(n, section.c_str(), existing, user) != 0) break;
        if (EqualNoCase(existing.c_str(), entry)) {
            return Problem(*this, flags,
                           "There appears to already be a network scanner configured with that "
                           "name.  Please choose another name.",
                           PIX_ERR_CANCEL);
        }
    }
    const std::string user = TextOf(*this, "NetworkAddUserName");
    for (std::int32_t free = 1; free <= n; ++free) {
        std::string existing, existingUser;
        if (ReadNetworkConfig(free, section.c_str(), existing, existingUser) != 0 ||
            (existing.empty() && existingUser.empty())) {
            WriteNetworkConfig(free, section.c_str(), entry, user.c_str());
            return 0;
        }
    }
    return 0;
}

std::int32_t SDKDriverBaseC::NetworkDeleteConfig(std::int32_t) {
    SDKTagBaseC& configs = GetTagByName("NetworkNetworkConfig");
    const std::string current = configs.GetAscii();
    std::int32_t n = 0;
    if (SDKChoicePtrC choice = configs.GetChoice()) n = choice->FindAscii(current.c_str(), nullptr);
    WriteNetworkConfig(n, GetModuleBaseName().c_str(), "", "");
    configs.GetChoice();  // the list is built anew
    return 0;
}

std::int32_t SDKDriverBaseC::NetworkDialog(HWND owner, std::int32_t flags) {
    SDKLocaleScopeC scope(*this);
    std::string pages = GetNetworkPages();
    if (pages.empty()) return PIX_ERR_SOFTWARE;
    if (pages.find(',') == std::string::npos) pages += Localize(",Zuviro Manager for %s");
    // The sheet's tag values are the sheet's own: the framework neither saves nor restores them.
    return ShowDialog(owner, pages.c_str(), static_cast<std::uint32_t>(flags) | 0x80 | 0x20);
}

std::string SDKDriverBaseC::GetNetworkPages() { return "PPG_SCANNETWORK|PPG_SCANLOCAL"; }

}  // namespace sdk

extern "C" std::int32_t __stdcall SDKNetworkDialogFunc(sdk::SDKDriverBaseC* driver, HWND window) {
    if (!driver) return 0;
    HWND parent = ::GetParent(window);
    driver->NetworkDialog(parent ? parent : window, 256);
    if (auto* config = dynamic_cast<sdk::SDKTagConfig_1C*>(driver->FindTagByID(sdk::kTagConfig1)))
        config->ClearList();
    driver->UpdateControls(0);
    return 0;
}
