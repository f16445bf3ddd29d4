#pragma once
// The text work of the uninstall library: finding the path on the installer's command line and
// building the watcher's CLOSE command.

#include <optional>
#include <string>
#include <string_view>

namespace uninst {

/// The rest of the first command-line token that begins with "-c"; a token ends at a blank outside
/// double quotes. Nothing when there is no such token or its rest is empty.
std::optional<std::string> FindSwitchValue(std::string_view commandLine);

/// The path without the double quotes around it, when it has both.
std::string WithoutQuotes(std::string_view path);

/// The path up to its last backslash, with the backslash; a path without one, whole, with one
/// added.
std::string FolderOf(std::string_view path);

/// "\"" folder watcher "\" CLOSE " option.
std::string WatcherCloseCommand(std::string_view folder, std::string_view watcher,
                                std::string_view option);

}  // namespace uninst
