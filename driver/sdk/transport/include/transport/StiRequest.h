#pragma once
// The blocks that carry one SCSI command to the scanner's still-image minidriver through escape 1,
// and the pointer-free form of them that a 32-bit process in 64-bit Windows must send. All values
// are little-endian. The service tool and the 64-bit event library speak the same blocks.

#include <cstddef>
#include <cstdint>
#include <span>

namespace transport {

/// Direction of the data phase, as the request carries it.
enum StiDirection : std::uint32_t { STI_CMD_NONE = 0, STI_CMD_IN = 1, STI_CMD_OUT = 2 };

/// Escapes of the minidriver.
enum StiEscape : std::uint32_t {
    STI_ESCAPE_PASSTHROUGH = 1,
    STI_ESCAPE_QUERY_CDB10 = 2,  // answers 1 when every command block must be 10 bytes long
    STI_ESCAPE_OPEN = 3,
    CONTROL_TYPE_SET_TIMEOUT = 0x8000,
    CONTROL_TYPE_GET_MAXTRANSBYTES = 0x8001,
};

/// Completion statuses (those of ASPI) that the transport meets.
enum StiCompletion : std::uint32_t {
    kStatusPending = 0,
    kStatusDone = 1,
    kStatusAborted = 2,
    kStatusAbortFailed = 3,
    kStatusError = 4,  // also stored by the transport once it has fetched the sense data
    kStatusBadCommand = 0x80,
    kStatusBadAdapter = 0x81,
    kStatusNoDevice = 0x82,
    kStatusBadRequest = 0xE0,
    kStatusInitFailed = 0xE4,
    kStatusBufferTooBig = 0xE6,
};

inline constexpr std::size_t kStiCdbRoom = 10;
inline constexpr std::size_t kStiSenseRoom = 64;

/// Filled by the minidriver (native form) or copied from the reply (packed form).
struct STI_SCSI_STATUS {
    std::uint32_t completion;
    std::uint8_t sense[kStiSenseRoom];
};
static_assert(sizeof(STI_SCSI_STATUS) == 68);

/// The native request: the minidriver works through the two addresses, which are 32-bit because
/// only the 32-bit driver sends this form.
struct STI_SCSI_REQUEST {
    std::uint32_t direction;
    std::uint8_t cdb[kStiCdbRoom];
    std::uint16_t cdbLength;
    std::uint32_t dataLength;
    std::uint32_t dataAddress;
    std::uint32_t statusAddress;
    std::uint32_t timeout;  // always 0: the device's time-out is set by its own escape
};
static_assert(sizeof(STI_SCSI_REQUEST) == 32);

/// Header of the packed request; the outgoing data follow it.
struct STI_SCSI_PACKED_REQUEST {
    std::uint32_t direction;
    std::uint8_t cdb[kStiCdbRoom];
    std::uint16_t cdbLength;
    std::uint32_t timeout;
    std::uint32_t dataLength;
};
static_assert(sizeof(STI_SCSI_PACKED_REQUEST) == 24);

/// What one packed exchange sends and expects: a data-in request carries 4 filler bytes, and
/// every reply without incoming data has room for 4 more than the status block.
inline constexpr std::size_t kPackedInRequestSize = 28;
inline constexpr std::size_t kPackedShortReplySize = 72;

std::size_t PackedRequestSize(std::uint32_t direction, std::uint32_t dataLength);
std::size_t PackedReplySize(std::uint32_t direction, std::uint32_t dataLength);

/// Writes the 0x62 marks into a fresh buffer: its first and last byte, and every 512th byte from
/// offset 256 that lies more than 256 bytes before the end.
void MarkBuffer(std::span<std::uint8_t> buffer);

/// Writes the header and, for data out, the data into `request` (PackedRequestSize bytes).
/// `data` holds the data-out bytes and is ignored for the other directions.
void PackRequest(const STI_SCSI_REQUEST& native, std::span<const std::uint8_t> data,
                 std::span<std::uint8_t> request);

/// Takes a reply apart when the minidriver answered with exactly the reply size: the status block
/// and, for data in, the data. Answers false (and writes nothing) for any other count.
bool UnpackReply(std::uint32_t direction, std::span<const std::uint8_t> reply, std::size_t returned,
                 STI_SCSI_STATUS& status, std::span<std::uint8_t> data);

}  // namespace transport
