/*
 * Builds the pass-through request blocks for the scanner and decodes or edits the data it
 * exchanges. These functions work on the caller's buffers alone and perform no device access. A
 * service page is changed by reading it, editing it here and sending it back, so bytes that are
 * not edited keep the scanner's values. The page functions do not check lengths: the caller passes
 * a full page.
 */
#include "svc/ScannerData.h"

#include <algorithm>
#include <cstring>

namespace svc {
namespace {

constexpr std::size_t kTotalPages = 4;
// Three pairs of 8 bytes, the last ending at byte 91.
constexpr std::size_t kResetPairs[] = {68, 76, 84};  // count, then time 4 bytes further
constexpr std::size_t kSleepTime = 12;
constexpr std::size_t kMaxLength = 16;

}  // namespace

std::vector<std::uint8_t> BuildEscapeRequest(const Command& command, Direction direction,
                                             std::span<const std::uint8_t> outData,
                                             std::uint32_t dataLength) {
    // Up to four bytes fit in the block's own `data`, so the request stays at 28 bytes. Sending
    // 128 bytes takes 24 + 128 = 152.
    const bool inline_ = direction == Direction::Out && dataLength > 4;
    std::vector<std::uint8_t> request(inline_ ? kEscapeRequestHeader + dataLength
                                              : sizeof(EscapeScsiRequest));
    EscapeScsiRequest header{};
    header.direction = direction;
    header.cdb = command.bytes;
    header.cdbLength = command.length;
    header.dataLength = dataLength;
    // Copies only the 24 bytes before `data`; outgoing bytes go in separately from that offset.
    std::memcpy(request.data(), &header, kEscapeRequestHeader);
    if (direction == Direction::Out) {
        // Outgoing data shorter than `dataLength` leaves zeros at the end, since the vector starts
        // zeroed; longer data is cut.
        const std::size_t count = std::min<std::size_t>(outData.size(), dataLength);
        std::memcpy(request.data() + kEscapeRequestHeader, outData.data(), count);
    }
    return request;
}

std::size_t EscapeReplySize(Direction direction, std::uint32_t dataLength) {
    // The smallest reply is the status and four bytes of data.
    constexpr std::uint32_t kLeastData = 4;
    // Reading 128 bytes gives 68 + 128 = 196; reading 2, or sending any amount, gives 72.
    return kEscapeStatusLength +
           (direction == Direction::In && dataLength >= kLeastData ? dataLength : kLeastData);
}

int ButtonFromPanel(std::span<const std::uint8_t> panel) {
    if (panel.empty()) return 0;
    constexpr std::uint8_t kButtonBits[] = {0x80, 0x40, 0x04};  // buttons 1, 2 and 3
    // With several bits set the lowest button number wins: 0xC0 gives 1, 0x44 gives 2.
    for (int button = 0; button < 3; ++button)
        if (panel[0] & kButtonBits[button]) return button + 1;
    return 0;
}

std::string ProductNameFromInquiry(std::span<const std::uint8_t> inquiry) {
    if (inquiry.size() < 32) return {};
    std::string name(reinterpret_cast<const char*>(inquiry.data() + 16), 16);
    // Cuts at the first null, if there is one, before the blanks are trimmed; blanks in front of a
    // null would otherwise survive.
    name.resize(std::strlen(name.c_str()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // The casts come before the shifts because a byte is promoted to signed int, where a top byte
    // of 0x80 or more would reach the sign bit. The bytes 00 00 01 2C give 300.
    return static_cast<std::uint32_t>(bytes[offset]) << 24 |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

void WriteBigEndian32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 24);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    bytes[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 3] = static_cast<std::uint8_t>(value);
}

// Only the first count and time pair is read. With 1500 pages in total and 1200 at the reset, 300
// belong to the roller. The unsigned difference stays right even if the total has wrapped past 32
// bits.
RollerCounters CountersFromServicePage0(std::span<const std::uint8_t> page) {
    const std::uint32_t total = ReadBigEndian32(page, kTotalPages);
    const std::uint32_t atReset = ReadBigEndian32(page, kResetPairs[0]);
    const auto stamp = static_cast<std::int32_t>(ReadBigEndian32(page, kResetPairs[0] + 4));
    return {total, total - atReset, stamp};
}

// The total itself is not touched; storing it as the count at reset makes the roller pages come
// out as 0. All three pairs get the same values.
void ResetRollerCounters(std::span<std::uint8_t> page, std::uint32_t now) {
    const std::uint32_t total = ReadBigEndian32(page, kTotalPages);
    for (std::size_t offset : kResetPairs) {
        WriteBigEndian32(page, offset, total);
        WriteBigEndian32(page, offset + 4, now);
    }
}

void SetSleepAndMaxLength(std::span<std::uint8_t> page, std::uint32_t sleepTime,
                          std::uint32_t length) {
    WriteBigEndian32(page, kSleepTime, sleepTime);
    // A length of 0 keeps the maximum already in the page.
    if (length != 0) WriteBigEndian32(page, kMaxLength, length);
}

std::uint32_t MaxLengthFromServicePage1(std::span<const std::uint8_t> page) {
    return ReadBigEndian32(page, kMaxLength);
}

}  // namespace svc
