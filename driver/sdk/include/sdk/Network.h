#pragma once
// The files behind network scanners: the serving computer's index of offered scanners
// (zuraruve.ini in the network folder), one description per offered scanner (zuviros.ini in a
// sub-folder named after its share), and the remote configurations of setscan.ini.

#include <cstdint>
#include <functional>
#include <string>

namespace sdk {

/// The default of every read of these files: a key that reads back as it does not exist.
inline constexpr char kNetworkNotFound[] = "192837465KWV564738291";

std::string GetNetworkFolder();
std::string GetZuraruveIniPath();

/// Entry n of "Shared Scanners"; -1 when it does not exist, else 0.
std::int32_t ReadSharedScanner(std::int32_t n, std::string& text);
void WriteSharedScanner(std::int32_t n, const char* text);
/// Remote configuration n of a section of setscan.ini; -1 when either key does not exist.
std::int32_t ReadNetworkConfig(std::int32_t n, const char* section, std::string& connection,
                               std::string& user);
void WriteNetworkConfig(std::int32_t n, const char* section, const char* connection,
                        const char* user);
/// "\\server\share", or "address:port\share" for a numeric address; -1 when something is
/// missing or a numeric address has port 0. An empty server gives the empty text.
std::int32_t BuildConnectionText(std::string& text, const char* server, std::int32_t port,
                                 const char* share);

/// Whether a share name can name a folder of the network folder: not empty, not "." or "..", and
/// without "\", "/" or ":".
bool IsPlainShareName(const std::string& name);

/// Sharing a folder with the network and ending it; 0 on success. The defaults ask the system;
/// tests put their own in (empty functions put the system's back).
using ShareFolderFn = std::function<std::int32_t(
    const std::string& folder, const std::string& share, const std::string& remark)>;
using UnshareFolderFn = std::function<std::int32_t(const std::string& share)>;
std::int32_t ShareFolder(const std::string& folder, const std::string& share,
                         const std::string& remark);
std::int32_t UnshareFolder(const std::string& share);
void SetFolderSharingFns(ShareFolderFn share, UnshareFolderFn unshare);

/// Shares the network folder itself under the first free of its three names, unless the index
/// names one already; -4648 when none can be had.
void EnsureNetworkShare();

}  // namespace sdk
