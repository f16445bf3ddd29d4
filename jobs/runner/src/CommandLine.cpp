/*
 * Picks the device and the event out of the command line by searching it for the two switch names,
 * wherever they stand, in either order and ignoring case.
 */
#include "CommandLine.h"

#include <cctype>

namespace runner {
namespace {

bool StartsWithIgnoringCase(const std::string& text, std::size_t at, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::optional<std::string> ValueOf(const std::string& line, const char* name) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        // The first match wins; a later repetition of the switch is not looked at.
        if (!StartsWithIgnoringCase(line, at, name)) continue;
        // When nothing follows the switch, from equals the line's length and substr gives an empty
        // value, which ParseCommandLine refuses.
        std::size_t from = at + std::char_traits<char>::length(name);
        std::string value;
        if (from < line.size() && line[from] == '"') {
            // An unclosed quote takes the rest of the line; a closed one may hold blanks, so "a b"
            // yields a b.
            const std::size_t end = line.find('"', from + 1);
            value = line.substr(from + 1,
                                end == std::string::npos ? std::string::npos : end - from - 1);
        } else {
            const std::size_t end = line.find(' ', from);
            value = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<StartRequest> ParseCommandLine(const std::string& line) {
    auto device = ValueOf(line, "/StiDevice:");
    auto event = ValueOf(line, "/StiEvent:");
    if (!device || !event || device->empty() || event->empty()) return std::nullopt;
    return StartRequest{*device, *event};
}

}  // namespace runner
