#pragma once
// The request blocks of ASPI for Win32 that the driver sends to wnaspi32.dll, and its entries
// (cdecl). Packed to the byte, as the library lays them out.

#include <windows.h>

#include <cstdint>

namespace transport::aspi {

enum Command : std::uint8_t {
    SC_HA_INQUIRY = 0,
    SC_EXEC_SCSI_CMD = 2,
    SC_ABORT_SRB = 3,
    SC_RESCAN_SCSI_BUS = 7,
    SC_GETSET_TIMEOUTS = 8,
};

enum Status : std::uint8_t {
    SS_PENDING = 0,
    SS_COMP = 1,
    SS_ABORTED = 2,
    SS_ERR = 4,
    SS_INVALID_CMD = 0x80,
    SS_INVALID_HA = 0x81,
    SS_NO_DEVICE = 0x82,
};

enum Flags : std::uint8_t {
    SRB_DIR_IN = 0x08,
    SRB_DIR_OUT = 0x10,
    SRB_EVENT_NOTIFY = 0x40,
};

enum TargetStatus : std::uint8_t {
    kTargetGood = 0,
    kTargetCheckCondition = 2,
    kTargetBusy = 8,
    kTargetReservationConflict = 0x18,
};

#pragma pack(push, 1)
struct SRB_Header {
    std::uint8_t command;
    std::uint8_t status;
    std::uint8_t adapter;
    std::uint8_t flags;
    std::uint32_t reserved;
};
static_assert(sizeof(SRB_Header) == 8);

struct SRB_HAInquiry {
    SRB_Header h;
    std::uint8_t count;
    std::uint8_t scsiId;  // 0xFF: no adapter there
    char managerId[16];
    char identifier[16];
    std::uint8_t unique[16];  // 0-1 alignment mask; 8-11 transfer pages of ASPI 4.5
    std::uint16_t reserved;
};
static_assert(sizeof(SRB_HAInquiry) == 60);

struct SRB_ExecSCSICmd {
    SRB_Header h;
    std::uint8_t target;
    std::uint8_t lun;
    std::uint16_t reserved;
    std::uint32_t bufferLength;
    std::uint8_t* buffer;
    std::uint8_t senseLength;
    std::uint8_t cdbLength;
    std::uint8_t adapterStatus;
    std::uint8_t targetStatus;
    void* post;  // the completion event
    std::uint8_t reserved2[20];
    std::uint8_t cdb[16];
    std::uint8_t sense[32];
};
static_assert(sizeof(SRB_ExecSCSICmd) == 96);

struct SRB_Abort {
    SRB_Header h;
    void* request;
};
static_assert(sizeof(SRB_Abort) == 12);

struct SRB_GetSetTimeouts {
    SRB_Header h;
    std::uint8_t target;
    std::uint8_t lun;
    std::uint32_t seconds;
};
static_assert(sizeof(SRB_GetSetTimeouts) == 14);

struct SRB_Rescan {
    SRB_Header h;
};

struct ASPI32BUFF {
    std::uint8_t* address;
    std::uint32_t length;
    std::uint32_t zeroFill;
    std::uint32_t reserved;
};
static_assert(sizeof(ASPI32BUFF) == 16);
#pragma pack(pop)

inline constexpr std::uint8_t kSetTimeout = 0x10;  // flags of SC_GETSET_TIMEOUTS

using SendFn = DWORD(__cdecl*)(void* request);
using SupportInfoFn = DWORD(__cdecl*)();
using BufferFn = BOOL(__cdecl*)(ASPI32BUFF* buffer);

}  // namespace transport::aspi
