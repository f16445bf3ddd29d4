#pragma once
// The scanner's commands and data as the event library and the property page use them: the
// command blocks, the still-image escape's request block, and the fields of the operation panel,
// the INQUIRY data and the service pages. Multi-byte fields of the scanner's data are big-endian.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <cstddef>

namespace svc {

using Cdb = std::array<std::uint8_t, 10>;

struct Command {
    Cdb bytes;
    std::uint16_t length;
};

inline constexpr Command kTestUnitReady{{0x00, 0, 0, 0, 0, 0}, 6};
inline constexpr Command kInquiry{{0x12, 0, 0, 0, 0x24, 0}, 6};
inline constexpr Command kRequestSense{{0x03, 0, 0, 0, 0x0E, 0}, 6};
inline constexpr Command kReadPanel{{0x28, 0, 0x84, 0, 0, 0, 0, 0, 0x08, 0}, 10};
inline constexpr Command kReadServicePage0{{0x28, 0, 0x8C, 0, 0, 0x00, 0, 0, 0x80, 0}, 10};
inline constexpr Command kSendServicePage0{{0x2A, 0, 0x8C, 0, 0, 0x00, 0, 0, 0x80, 0}, 10};
inline constexpr Command kReadServicePage1{{0x28, 0, 0x8C, 0, 0, 0x01, 0, 0, 0x80, 0}, 10};
inline constexpr Command kSendServicePage1{{0x2A, 0, 0x8C, 0, 0, 0x01, 0, 0, 0x80, 0}, 10};

inline constexpr std::size_t kInquiryLength = 36;
inline constexpr std::size_t kSenseLength = 14;
inline constexpr std::size_t kPanelLength = 8;
inline constexpr std::size_t kServicePageLength = 128;

enum class Direction : std::uint32_t { None = 0, In = 1, Out = 2 };

/// Request block of the still-image escape 1 (SCSI pass-through) when the process cannot pass
/// pointers: outgoing data follows inline from `data`, which holds the first four bytes.
struct EscapeScsiRequest {
    Direction direction;
    Cdb cdb;
    std::uint16_t cdbLength;
    std::uint32_t reserved;
    std::uint32_t dataLength;
    std::array<std::uint8_t, 4> data;
};
static_assert(sizeof(EscapeScsiRequest) == 28);
static_assert(offsetof(EscapeScsiRequest, cdbLength) == 14);
static_assert(offsetof(EscapeScsiRequest, dataLength) == 20);

inline constexpr std::size_t kEscapeRequestHeader = 24;
/// The reply starts with this status block; its first u32 is 1 when the command went well.
inline constexpr std::size_t kEscapeStatusLength = 68;
inline constexpr std::uint32_t kScsiGood = 1;

/// The request block with its inline data, and the size of the reply buffer, for a command.
std::vector<std::uint8_t> BuildEscapeRequest(const Command& command, Direction direction,
                                             std::span<const std::uint8_t> outData,
                                             std::uint32_t dataLength);
std::size_t EscapeReplySize(Direction direction, std::uint32_t dataLength);

/// Job button 1, 2 or 3 from the panel data (bits 7, 6 and 2 of byte 0, in that order), 0 for none.
int ButtonFromPanel(std::span<const std::uint8_t> panel);

/// Bytes 16 to 31 of the INQUIRY data without trailing blanks.
std::string ProductNameFromInquiry(std::span<const std::uint8_t> inquiry);

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset);
void WriteBigEndian32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

/// The counters of service page 0.
struct RollerCounters {
    std::uint32_t totalPages;
    std::uint32_t rollerPages;  ///< since the last roller reset
    std::int64_t resetStamp;    ///< the reset time, a signed 32-bit value widened
};
RollerCounters CountersFromServicePage0(std::span<const std::uint8_t> page);

/// Marks page 0 as after a roller reset at `now` (seconds since 1970, low 32 bits kept).
void ResetRollerCounters(std::span<std::uint8_t> page, std::uint32_t now);

inline constexpr std::uint32_t kStandardLength = 355600;  ///< micrometres
inline constexpr std::uint32_t kLongDocumentLength = 1000000;
/// Page 1: the sleep-mode time and, when `length` is not 0, the maximum document length.
void SetSleepAndMaxLength(std::span<std::uint8_t> page, std::uint32_t sleepTime,
                          std::uint32_t length);
std::uint32_t MaxLengthFromServicePage1(std::span<const std::uint8_t> page);

}  // namespace svc
