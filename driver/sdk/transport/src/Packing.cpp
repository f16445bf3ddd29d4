#include <algorithm>
#include <cstring>

#include "transport/StiRequest.h"

namespace transport {

namespace {

constexpr std::uint8_t kMark = 0x62;
constexpr std::size_t kMarkStart = 256;
constexpr std::size_t kMarkStep = 512;

}  // namespace

std::size_t PackedRequestSize(std::uint32_t direction, std::uint32_t dataLength) {
    if (direction == STI_CMD_IN) return kPackedInRequestSize;
    return sizeof(STI_SCSI_PACKED_REQUEST) + (direction == STI_CMD_OUT ? dataLength : 0);
}

std::size_t PackedReplySize(std::uint32_t direction, std::uint32_t dataLength) {
    return direction == STI_CMD_IN ? sizeof(STI_SCSI_STATUS) + dataLength : kPackedShortReplySize;
}

void MarkBuffer(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) return;
    buffer.front() = kMark;
    buffer.back() = kMark;
    for (std::size_t at = kMarkStart; at + kMarkStart < buffer.size(); at += kMarkStep) {
        buffer[at] = kMark;
    }
}

void PackRequest(const STI_SCSI_REQUEST& native, std::span<const std::uint8_t> data,
                 std::span<std::uint8_t> request) {
    STI_SCSI_PACKED_REQUEST header{};
    header.direction = native.direction;
    std::memcpy(header.cdb, native.cdb, sizeof header.cdb);
    header.cdbLength = native.cdbLength;
    header.timeout = native.timeout;
    header.dataLength = native.dataLength;
    std::memcpy(request.data(), &header, sizeof header);
    if (native.direction == STI_CMD_OUT && !data.empty()) {
        const std::size_t room = request.size() - sizeof header;
        std::memcpy(request.data() + sizeof header, data.data(), std::min(room, data.size()));
    }
}

bool UnpackReply(std::uint32_t direction, std::span<const std::uint8_t> reply, std::size_t returned,
                 STI_SCSI_STATUS& status, std::span<std::uint8_t> data) {
    if (returned != reply.size() || reply.size() < sizeof status) return false;
    std::memcpy(&status, reply.data(), sizeof status);
    if (direction == STI_CMD_IN && !data.empty()) {
        const std::size_t available = reply.size() - sizeof status;
        std::memcpy(data.data(), reply.data() + sizeof status, std::min(available, data.size()));
    }
    return true;
}

}  // namespace transport
