#pragma once
// The runner's command line, as the still-image service starts it. Portable.

#include <optional>
#include <string>

namespace runner {

struct StartRequest {
    std::string device;  // after /StiDevice:
    std::string event;   // after /StiEvent:
};

/// Both switches are needed; a value runs to the next blank, or is quoted.
std::optional<StartRequest> ParseCommandLine(const std::string& line);

}  // namespace runner
