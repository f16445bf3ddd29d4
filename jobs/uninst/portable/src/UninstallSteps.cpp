#include "uninst/UninstallSteps.h"

namespace uninst {

std::optional<std::string> FindSwitchValue(std::string_view commandLine) {
    std::size_t at = 0;
    while (at < commandLine.size()) {
        while (at < commandLine.size() && commandLine[at] == ' ') ++at;
        const std::size_t start = at;
        bool quoted = false;
        for (; at < commandLine.size(); ++at) {
            if (commandLine[at] == '"') quoted = !quoted;
            if (commandLine[at] == ' ' && !quoted) break;
        }
        const std::string_view token = commandLine.substr(start, at - start);
        if (token.substr(0, 2) == "-c") {
            if (token.size() == 2) return std::nullopt;
            return std::string(token.substr(2));
        }
    }
    return std::nullopt;
}

std::string WithoutQuotes(std::string_view path) {
    if (path.size() > 1 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return std::string(path);
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    std::string folder(slash == std::string_view::npos ? path : path.substr(0, slash));
    folder += '\\';
    return folder;
}

std::string WatcherCloseCommand(std::string_view folder, std::string_view watcher,
                                std::string_view option) {
    std::string command = "\"";
    command += folder;
    command += watcher;
    command += "\" CLOSE ";
    command += option;
    return command;
}

}  // namespace uninst
