#include "StiEscape.h"

#include <cstring>
#include <vector>

namespace svc {
namespace {

constexpr DWORD kEscapeScsi = 1;

}  // namespace

bool EscapeScsiCommand(IStiDevice* device, const Command& command, std::span<std::uint8_t> data,
                       Direction direction, bool fetchingSense) {
    if (!device) return false;
    try {
        const auto length = static_cast<std::uint32_t>(data.size());
        std::vector<std::uint8_t> request = BuildEscapeRequest(command, direction, data, length);
        std::vector<std::uint8_t> reply(EscapeReplySize(direction, length));
        DWORD returned = 0;
        device->Escape(kEscapeScsi, request.data(), static_cast<DWORD>(request.size()),
                       reply.data(), static_cast<DWORD>(reply.size()), &returned);
        if (direction == Direction::In && !data.empty() &&
            reply.size() >= kEscapeStatusLength + data.size())
            std::memcpy(data.data(), reply.data() + kEscapeStatusLength, data.size());
        std::uint32_t status = 0;
        std::memcpy(&status, reply.data(), sizeof(status));
        if (status == kScsiGood || fetchingSense) return true;
        std::uint8_t sense[kSenseLength] = {};
        EscapeScsiCommand(device, kRequestSense, sense, Direction::In, true);
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace svc
