// wnaspi32.dll of the simulated scanner: one host adapter with the scanner at target 3, LUN 0.
// The request blocks are those of ASPI for Win32; every block is checked before it is touched.

#include <cstring>

#include "common/Boundary.h"
#include "sim/Fronts.h"
#include "simcore/Device.h"

namespace {

// Takes a caller's request block, picks the handler by its command byte and writes the result into
// the block's status byte as well as the return value. Execute requests become a simcore::Command
// for the shared device and run to their end inside the call, so an event or post routine fires
// before SendASPI32Command returns. The other commands are answered here without reaching the
// device's Execute. The two buffer calls stand apart and pair VirtualAlloc with VirtualFree.
constexpr std::uint8_t kTarget = 3;
constexpr std::uint8_t kAdapterId = 7;  // the adapter's own SCSI id

enum SrbCommand : std::uint8_t {
    kInquiry = 0,
    kDeviceType = 1,
    kExecute = 2,
    kAbort = 3,
    kReset = 4,
    kRescan = 7,
    kTimeouts = 8
};
enum SrbStatus : std::uint8_t {
    kPending = 0,
    kDone = 1,
    kFailed = 4,
    kBadCommand = 0x80,
    kBadAdapter = 0x81,
    kNoDevice = 0x82
};
constexpr std::uint8_t kIn = 0x08, kOut = 0x10, kPostRoutine = 0x01, kPostEvent = 0x40;

#pragma pack(push, 1)
struct Header {
    std::uint8_t command, status, adapter, flags;
    std::uint32_t reserved;
};

struct AdapterInquiry {
    Header h;
    std::uint8_t count, scsiId;
    char managerId[16];
    char identifier[16];
    std::uint8_t unique[16];
    std::uint16_t reserved;
};
static_assert(sizeof(AdapterInquiry) == 60);

struct DeviceType {
    Header h;
    std::uint8_t target, lun, type, reserved;
};
static_assert(sizeof(DeviceType) == 12);

struct Execute {
    Header h;
    std::uint8_t target, lun;
    std::uint16_t reserved;
    std::uint32_t bufferLength;
    std::uint8_t* buffer;
    std::uint8_t senseLength, cdbLength, adapterStatus, targetStatus;
    void* post;
    std::uint8_t reserved2[20];
    std::uint8_t cdb[16];
    std::uint8_t sense[32];  // room up to the end of the 96-byte block; more follows when asked
};
// Holds only with 4-byte pointers: 8 + 4 + 4 + 4 + 4 + 4 + 20 + 16 + 32 = 96. With 8-byte pointers
// the block would be 104 bytes and the assertion would stop the build.
static_assert(sizeof(Execute) == 96);

struct Buffer {
    std::uint8_t* address;
    std::uint32_t length;
    std::uint32_t zeroFill;
    std::uint32_t reserved;
};
#pragma pack(pop)

// The status is stored before the signal, so whoever wakes finds the final value. The event flag
// wins when both flags are set; post is then a handle and is not called.
void Finish(Execute& srb, std::uint8_t status) {
    srb.h.status = status;
    if (srb.h.flags & kPostEvent) {
        if (srb.post) ::SetEvent(static_cast<HANDLE>(srb.post));
    } else if ((srb.h.flags & kPostRoutine) && srb.post && sim::IsReadable(srb.post, 1)) {
        reinterpret_cast<void(__cdecl*)(void*)>(srb.post)(&srb);
    }
}

std::uint8_t Inquire(AdapterInquiry& srb) {
    if (srb.h.adapter != 0) return srb.h.status = kBadAdapter;
    srb.count = 1;
    srb.scsiId = kAdapterId;
    std::memcpy(srb.managerId, "ASPI for WIN32  ", 16);
    std::memcpy(srb.identifier, "QX410 SIM USB   ", 16);
    std::memset(srb.unique, 0, sizeof srb.unique);
    const std::uint32_t largest = sim::DeviceMaxTransfer();
    const std::uint32_t pages = largest / 4096 + 1;  // ASPI 4.5: 4096-byte pages plus one
    // Bytes 4-7 carry the largest transfer and bytes 8-11 the page count; 65536 bytes would give
    // 65536 / 4096 + 1 = 17.
    std::memcpy(srb.unique + 4, &largest, 4);
    std::memcpy(srb.unique + 8, &pages, 4);
    return srb.h.status = kDone;
}

std::uint8_t Run(Execute& srb) {
    // These early refusals set the status without going through Finish, so no event or post
    // routine follows them.
    if (srb.h.adapter != 0) {
        srb.h.status = kBadAdapter;
        return kBadAdapter;
    }
    if (srb.target != kTarget || srb.lun != 0) {  // nobody there: the buffer stays as it was
        srb.h.status = kNoDevice;
        return kNoDevice;
    }
    // Exactly one direction bit must be set. Neither or both gives 0, which makes the length 0 and
    // leaves the buffer unchecked and unused.
    const int direction = (srb.h.flags & (kIn | kOut)) == kIn    ? 1
                          : (srb.h.flags & (kIn | kOut)) == kOut ? 2
                                                                 : 0;
    const std::size_t length = direction ? srb.bufferLength : 0;
    const bool reachable = direction == 2 ? sim::IsReadable(srb.buffer, length)
                                          : (direction != 1 || sim::IsWritable(srb.buffer, length));
    simcore::Command command;
    command.front = 'A';
    // The length is the caller's claim: 20 is cut to the 16 bytes the block holds.
    command.cdb = std::span<const std::uint8_t>(
        srb.cdb, std::min<std::size_t>(srb.cdbLength, sizeof srb.cdb));
    command.direction = static_cast<simcore::Direction>(direction);
    if (reachable && direction == 1) command.dataIn = {srb.buffer, length};
    if (reachable && direction == 2) command.dataOut = {srb.buffer, length};
    auto& device = sim::DeviceSink();
    // An unreachable buffer or a command under 6 bytes goes to Refuse, so it is still counted and
    // logged, and fails with sense 05/24/00.
    const simcore::Reply reply = reachable && srb.cdbLength >= 6
                                     ? device.Execute(command)
                                     : device.Refuse(command, simcore::sense::kInvalidField);
    switch (reply.outcome) {
    case simcore::Outcome::Good:
        srb.adapterStatus = 0;
        srb.targetStatus = 0;
        Finish(srb, kDone);
        return kDone;
    case simcore::Outcome::CheckCondition: {
        // Automatic sense, as the adapter fetches it after a check condition.
        std::uint8_t sense[14] = {};
        // REQUEST SENSE for 14 bytes, which reach up to the qualifier at byte 13.
        const std::uint8_t ask[6] = {0x03, 0, 0, 0, sizeof sense, 0};
        simcore::Command request{ask, simcore::Direction::In, {}, sense, 'A'};
        device.Execute(request);
        // The caller gets the smaller of its room and 14 bytes: 8 asked gives 8, 32 gives 14 with
        // the rest left as it was.
        const std::size_t room = std::min<std::size_t>(srb.senseLength, sizeof sense);
        if (sim::IsWritable(srb.sense, room)) std::memcpy(srb.sense, sense, room);
        srb.adapterStatus = 0;
        srb.targetStatus = 2;
        Finish(srb, kFailed);
        return kFailed;
    }
    case simcore::Outcome::LostReply:
        return kPending;  // it never completes: no status, no event
    default:
        Finish(srb, kNoDevice);
        return kNoDevice;
    }
}

DWORD Send(void* block) {
    // The header is checked first because its command byte decides how large the whole block must
    // be. A block that fails a size check gets the return value but no status.
    if (!sim::IsWritable(block, sizeof(Header))) return kBadCommand;
    auto& header = *static_cast<Header*>(block);
    switch (header.command) {
    case kInquiry:
        if (!sim::IsWritable(block, sizeof(AdapterInquiry))) return kBadCommand;
        return Inquire(*static_cast<AdapterInquiry*>(block));
    case kDeviceType: {
        if (!sim::IsWritable(block, sizeof(DeviceType))) return kBadCommand;
        auto& srb = *static_cast<DeviceType*>(block);
        if (srb.h.adapter != 0) return srb.h.status = kBadAdapter;
        if (srb.target != kTarget || srb.lun != 0) return srb.h.status = kNoDevice;
        srb.type = 6;  // scanner
        return srb.h.status = kDone;
    }
    case kExecute: {
        if (!sim::IsWritable(block, sizeof(Execute))) return kBadCommand;
        auto& srb = *static_cast<Execute*>(block);
        // Must come before Run, whose lost-reply case leaves this status standing.
        srb.h.status = kPending;
        return Run(srb);
    }
    case kAbort:
    case kReset:
    case kRescan:
    case kTimeouts:
        return header.status = kDone;
    default:
        return header.status = kBadCommand;
    }
}

}  // namespace

// Status in the second byte, adapter count in the lowest: 0x0101.
extern "C" DWORD __cdecl GetASPI32SupportInfo() { return (kDone << 8) | 1; }

extern "C" DWORD __cdecl SendASPI32Command(void* block) {
    return qx::AtBoundary<DWORD>(kBadCommand, [&] { return Send(block); });
}

extern "C" BOOL __cdecl GetASPI32Buffer(Buffer* buffer) {
    if (!sim::IsWritable(buffer, sizeof *buffer) || buffer->length == 0) return FALSE;
    buffer->address = static_cast<std::uint8_t*>(
        ::VirtualAlloc(nullptr, buffer->length, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    return buffer->address != nullptr;  // fresh pages are zero, asked for or not
}

// The address must be the one GetASPI32Buffer stored, since MEM_RELEASE takes the base of an
// allocation. Clearing it makes a second call with the same block return FALSE.
extern "C" BOOL __cdecl FreeASPI32Buffer(Buffer* buffer) {
    if (!sim::IsWritable(buffer, sizeof *buffer) || !buffer->address) return FALSE;
    ::VirtualFree(buffer->address, 0, MEM_RELEASE);
    buffer->address = nullptr;
    return TRUE;
}

extern "C" BOOL __cdecl TranslateASPI32Address(DWORD*, DWORD*) { return FALSE; }
