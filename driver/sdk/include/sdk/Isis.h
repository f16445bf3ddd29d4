#pragma once
// The ISIS side of a driver instance: message codes and the instance block shared with the run
// time.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "isis/Qd1.h"

namespace sdk {

class SDKDriverBaseC;

enum IsisMessage : std::uint32_t {
    PIX_DRV_DRIVERPERMS = 260,
    PIX_DRV_SETNEXT = 272,
    PIX_DRV_GETNEXT = 274,
    PIX_DRV_SET_DIALOG = 288,
    PIX_DRV_ABOUT_DIALOG = 289,
    PIX_DRV_CONFIGURE_DIALOG = 290,
    PIX_DRV_SET_MORE = 291,
    PIX_DRV_AREA_DIALOG = 292,
    PIX_DRV_EXTENDED_DIALOG = 293,
    PIX_DRV_SET_PAINT_CALLBACK = 294,
    PIX_DRV_WIA_DIALOG = 297,
    PIX_DRV_SET_ERROR = 512,
    PIX_DRV_GETSTRING = 544,
    PIX_DRV_GET_LONG = 784,
    PIX_DRV_GET_RATIONAL = 785,
    PIX_DRV_GET_ASCII = 786,
    PIX_DRV_GET_LENGTH = 788,
    PIX_DRV_GET_TWAININFO = 789,
    PIX_DRV_SET_ASCII = 800,
    PIX_DRV_SET_LONG = 801,
    PIX_DRV_SET_RATIONAL = 802,
    PIX_DRV_SET_LENGTH = 803,
    PIX_DRV_GET_LONG_DEFAULT = 816,
    PIX_DRV_GET_RATIONAL_DEFAULT = 817,
    PIX_DRV_GET_ASCII_DEFAULT = 818,
    PIX_DRV_GET_LENGTH_DEFAULT = 819,
    PIX_DRV_SET_DEFAULT = 832,
    PIX_DRV_GET_TYPE = 834,
    PIX_DRV_SAVE_VALUE = 835,
    PIX_DRV_FLUSH_VALUE = 836,
    PIX_DRV_RESTORE_VALUE = 837,
    PIX_DRV_SAVE_FILE = 838,
    PIX_DRV_RESTORE_FILE = 839,
    PIX_DRV_SAVE_FILE_EX = 840,
    PIX_DRV_RESTORE_FILE_EX = 841,
    PIX_DRV_GET_AFFECT_COUNT = 866,
    PIX_DRV_GET_AFFECT = 867,
    PIX_DRV_SET_COLORMAP = 881,
    PIX_DRV_GET_CHOICE_COUNT = 1040,
    PIX_DRV_GET_CHOICE_LONG = 1041,
    PIX_DRV_GET_CHOICE_RATIONAL = 1042,
    PIX_DRV_GET_CHOICE_ASCII = 1043,
    PIX_DRV_GET_CHOICE_ASCII_LEN = 1044,
    PIX_DRV_GET_CHOICE_FLAGS = 1045,
    PIX_DRV_NDRIVER = 0x510,
    PIX_DRV_NSTACK = 0x511,
    PIX_DRV_NPAGE = 0x512,
    PIX_DRV_NZONE = 0x513,
    PIX_DRV_SDRIVER = 0x520,
    PIX_DRV_SSTACK = 0x521,
    PIX_DRV_SPAGE = 0x522,
    PIX_DRV_SZONE = 0x523,
    PIX_DRV_EDRIVER = 0x530,
    PIX_DRV_ESTACK = 0x531,
    PIX_DRV_EPAGE = 0x532,
    PIX_DRV_EZONE = 0x533,
    PIX_DRV_NDATA = 0x600,
    PIX_DRV_NDATA_MODEL = 0x601,
    PIX_DRV_DATA = 0x602,
    PIX_DRV_FORWARD = 0x603,
    PIX_DRV_STACK = 0x604,
    PIX_DRV_SCANAHEADCLEAR = 0x606,
    PIX_DRV_SEND_GAMMA = 0x607,
    PIX_DRV_SEND_DITHER = 0x608,
    PIX_DRV_READ_GAMMA_FILE = 0x609,
    PIX_DRV_READ_DITHER_FILE = 0x60A,
    PIX_DRV_BARDATAREADY = 1585,
    PIX_DRV_GET_COUNTER_TAGS = 1622,
    PIX_DRV_SET_COUNTER_TAGS = 1623,
    PIX_DRV_NETWORK_RESPOND = 1640,
    PIX_DRV_NETWORK_OPEN = 1641,
    PIX_DRV_ENDORSER_PRINT_STRING = 1642,
    PIX_DRV_NETWORK_OPEN_DIALOG = 1643,
    PIX_DRV_NETWORK_SHARE_SCANNER = 1644,
    PIX_DRV_NETWORK_STOP_SHARING = 1645,
    PIX_DRV_NETWORK_ADD_CONFIG = 1646,
    PIX_DRV_NETWORK_DELETE_CONFIG = 1647,
    PIX_DRV_PROFILE_SAVE = 1648,
    PIX_DRV_PROFILE_DELETE = 1649,
    PIX_DRV_PROFILE_IMPORT = 1650,
};

/// Answers of PIX_DRV_STACK.
inline constexpr std::int32_t PIX_DRV_STACKUNKNOWN = 0;
inline constexpr std::int32_t PIX_DRV_STACKNOPAGE = 1;
inline constexpr std::int32_t PIX_DRV_STACKPAGE = 2;

/// The 540 bytes of one driver instance, shared with the ISIS run time. The first 16 bytes are the
/// instance's callback record; the rest not named here belongs to the run time.
struct InstanceBlock {
    isis::StackRecord callback;  // the upstream callback, called with callback.block first
    std::uint16_t size;          // 540
    std::uint8_t runTime1[112 - 18];
    std::int32_t stackState;  // 2 while the ISIS stack is shared
    std::uint8_t runTime2[532 - 116];
    SDKDriverBaseC* driver;
    HGLOBAL memory;  // the block's own handle
};
static_assert(sizeof(InstanceBlock) == 540);
static_assert(offsetof(InstanceBlock, size) == 16);
static_assert(offsetof(InstanceBlock, stackState) == 112);
static_assert(offsetof(InstanceBlock, driver) == 532);
static_assert(offsetof(InstanceBlock, memory) == 536);

inline constexpr std::int32_t kStackShared = 2;

}  // namespace sdk
