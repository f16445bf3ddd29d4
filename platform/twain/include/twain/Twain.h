/*
 * Defines the binary layout and the numbers of TWAIN calls: an entry function takes a group, a
 * data argument type and a message, plus an untyped pointer whose record the type selects. The
 * records are packed and their sizes checked at compile time, so a field that changes a record's
 * size stops the build instead of shifting what the other side reads. A capability record carries
 * a handle to a container, and the item type at the container's start gives the item width through
 * TwainItemSize. Return codes tell how a call went, and condition codes, fetched with DAT_STATUS,
 * tell why it failed. The scanner source adds triplets, a condition and capabilities numbered from
 * 0x8000 up.
 */
#pragma once
// The TWAIN 1.9 records and codes that this system speaks, as the protocol lays them out: packed to
// two bytes, strings zero-padded to their fixed sizes. Our own declarations; both sides of the
// protocol here (the client classes, the source manager and the data sources) use this one header.
//
// Handles and pointers are 32-bit in the Windows build; the records that hold one have their size
// asserted for that word size only.

#include <cstdint>

#if defined(_WIN32)
// The calling convention is part of the entry types below. Under 32-bit __stdcall the callee
// removes the arguments from the stack, so an entry built without it would leave the caller's
// stack unbalanced.
#define TW_CALL __stdcall
#else
#define TW_CALL
#endif

using TW_INT8 = std::int8_t;
using TW_INT16 = std::int16_t;
using TW_INT32 = std::int32_t;
using TW_UINT8 = std::uint8_t;
using TW_UINT16 = std::uint16_t;
using TW_UINT32 = std::uint32_t;
using TW_BOOL = std::uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;
using TW_STR32 = char[34];
using TW_STR64 = char[66];
using TW_STR128 = char[130];
using TW_STR255 = char[256];

// Switches off the size checks of the handle-bearing records in a 64-bit build: there the left
// side of "!kTwainPointers32 || ..." is true, whatever the size.
inline constexpr bool kTwainPointers32 = sizeof(void*) == 4;

#pragma pack(push, 2)

// A fixed-point number worth Whole + Frac / 65536. Frac is unsigned and adds upwards even for
// negative numbers, so -1.5 is Whole -2 with Frac 32768.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};
static_assert(sizeof(TW_FIX32) == 4);

// Holds four edges, not a corner and a size: the width is Right minus Left.
struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};
static_assert(sizeof(TW_FRAME) == 16);

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};
static_assert(sizeof(TW_VERSION) == 42);

// The sizes add up as 4 + 42 + 4 + 4 + 3 * 34 = 156. SupportedGroups lies at offset 50, which
// natural alignment would move to 52, so the record depends on the two-byte packing.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    // A mask of DG_ bits: a source that handles control and image data reports 1 | 2 = 3.
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};
static_assert(sizeof(TW_IDENTITY) == 156);

// For a get the source allocates the container and the application frees it; for a set the
// application allocates it and still owns it afterwards.
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    // One of the TWON_ codes. It decides which record the locked memory holds, so read it before
    // casting.
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};
static_assert(!kTwainPointers32 || sizeof(TW_CAPABILITY) == 8);

// Narrow values take the low bytes of Item. A string item is wider than the field, so such a
// container is allocated as 2 bytes plus the item size, not by sizeof.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};
static_assert(sizeof(TW_ONEVALUE) == 6);

/// ItemList holds NumItems items of the item type's size.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // Both indexes are zero-based positions in ItemList, not values: with the items 100, 200 and
    // 300, a CurrentIndex of 1 means 200.
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    // The first byte of a variable tail at offset 14. Allocate offsetof plus NumItems times the
    // item size; sizeof also counts this byte and one byte of padding, hence the 16 checked below.
    TW_UINT8 ItemList[1];
};
static_assert(sizeof(TW_ENUMERATION) == 16);

struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // The tail starts at offset 6, although sizeof is 8, so address items from this field and not
    // from the end of the record.
    TW_UINT8 ItemList[1];
};
static_assert(sizeof(TW_ARRAY) == 8);

// Describes the values MinValue, MinValue + StepSize and so on up to MaxValue. Each field is a
// 32-bit slot whatever ItemType says, so a TWTY_FIX32 range keeps the four bytes of a TW_FIX32 in
// each.
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};
static_assert(sizeof(TW_RANGE) == 22);

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};
static_assert(!kTwainPointers32 || sizeof(TW_USERINTERFACE) == 8);

// TWAIN lets Count be 0xFFFF for "more to come, number unknown", so a loop should test it against
// 0 rather than count it down.
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 EOJ;
};
static_assert(sizeof(TW_PENDINGXFERS) == 6);

// The source fills this in; the application then allocates a transfer buffer between the minimum
// and the maximum, best of the preferred size.
struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};
static_assert(sizeof(TW_SETUPMEMXFER) == 12);

struct TW_SETUPFILEXFER {
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};
static_assert(sizeof(TW_SETUPFILEXFER) == 260);

// Flags joins one owner bit with one kind bit: memory that the application owns and passes by
// pointer is 1 | 8 = 9. Length is the capacity in bytes, not the amount used.
struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};
static_assert(!kTwainPointers32 || sizeof(TW_MEMORY) == 12);

// One strip of a buffered transfer. The caller supplies Memory and the source fills in the rest; 2
// + 6 * 4 + 12 gives the 38 bytes checked below.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    // Includes any padding at the end of a row, so step through the buffer by this and not by a
    // width worked out from Columns.
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};
static_assert(!kTwainPointers32 || sizeof(TW_IMAGEMEMXFER) == 38);

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    // The first SamplesPerPixel entries count and add up to BitsPerPixel: 24-bit colour has 8, 8,
    // 8.
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};
static_assert(sizeof(TW_IMAGEINFO) == 42);

// On Windows pEvent points to the MSG just taken from the queue. The source answers in TWMessage,
// with MSG_NULL when it has nothing to announce.
struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};
static_assert(!kTwainPointers32 || sizeof(TW_EVENT) == 6);

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};
static_assert(sizeof(TW_STATUS) == 4);

/// One extended image item. Item holds the value itself when it fits in four bytes, else a handle.
struct TW_INFO {
    TW_UINT16 InfoID;
    TW_UINT16 ItemType;
    TW_UINT16 NumItems;
    // Set for each item separately, so one unsupported InfoID need not fail the whole request.
    TW_UINT16 CondCode;
    // One TWTY_UINT32 fits here, but two make eight bytes and go behind a handle. Check NumItems
    // and ItemType before reading it as a value.
    TW_UINT32 Item;
};
static_assert(sizeof(TW_INFO) == 12);

// Info is the first of NumInfos records that follow each other in memory: a request for three
// items needs 4 + 3 * 12 = 40 bytes.
struct TW_EXTIMAGEINFO {
    TW_UINT32 NumInfos;
    TW_INFO Info[1];
};
static_assert(sizeof(TW_EXTIMAGEINFO) == 16);

#pragma pack(pop)

/// The manager's entry and a data source's entry.
using DSMENTRYPROC = TW_UINT16(TW_CALL*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group,
                                         TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
using DSENTRYPROC = TW_UINT16(TW_CALL*)(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data);

// Data groups.
inline constexpr TW_UINT32 DG_CONTROL = 0x0001;
// Group numbers are single bits so that SupportedGroups can combine them.
inline constexpr TW_UINT32 DG_IMAGE = 0x0002;

// Data argument types.
inline constexpr TW_UINT16 DAT_NULL = 0x0000;
inline constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
inline constexpr TW_UINT16 DAT_EVENT = 0x0002;
inline constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
inline constexpr TW_UINT16 DAT_PARENT = 0x0004;
inline constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
inline constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
inline constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
inline constexpr TW_UINT16 DAT_STATUS = 0x0008;
inline constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
inline constexpr TW_UINT16 DAT_XFERGROUP = 0x000a;
inline constexpr TW_UINT16 DAT_TWUNKIDENTITY = 0x000b;
inline constexpr TW_UINT16 DAT_CUSTOMDSDATA = 0x000c;
inline constexpr TW_UINT16 DAT_DEVICEEVENT = 0x000d;
inline constexpr TW_UINT16 DAT_FILESYSTEM = 0x000e;
inline constexpr TW_UINT16 DAT_PASSTHRU = 0x000f;
inline constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
inline constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
inline constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
inline constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
inline constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
inline constexpr TW_UINT16 DAT_CIECOLOR = 0x0106;
inline constexpr TW_UINT16 DAT_GRAYRESPONSE = 0x0107;
inline constexpr TW_UINT16 DAT_RGBRESPONSE = 0x0108;
inline constexpr TW_UINT16 DAT_JPEGCOMPRESSION = 0x0109;
inline constexpr TW_UINT16 DAT_PALETTE8 = 0x010a;
inline constexpr TW_UINT16 DAT_EXTIMAGEINFO = 0x010b;
inline constexpr TW_UINT16 DAT_AUDIOFILEXFER = 0x0201;
inline constexpr TW_UINT16 DAT_AUDIOINFO = 0x0202;
inline constexpr TW_UINT16 DAT_AUDIONATIVEXFER = 0x0203;
/// The scanner source's own triplets: the driver pass-through and the driver's last error.
inline constexpr TW_UINT16 DAT_DRIVERPASSTHROUGH = 0x8001;
// The data pointer of this one leads to a plain 32-bit signed integer that receives the code, not
// to a record.
inline constexpr TW_UINT16 DAT_DRIVERERROR = 0x8002;

// Messages.
inline constexpr TW_UINT16 MSG_NULL = 0x0000;
inline constexpr TW_UINT16 MSG_GET = 0x0001;
// For a capability, MSG_GET may answer with all permitted values, while this asks for just the one
// in force.
inline constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
inline constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
inline constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
inline constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
inline constexpr TW_UINT16 MSG_SET = 0x0006;
inline constexpr TW_UINT16 MSG_RESET = 0x0007;
inline constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
// This and the next three travel from source to application, carried in TW_EVENT::TWMessage rather
// than sent as a request.
inline constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
inline constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
// Ends a MSG_ENABLEDSUIONLY session in which the user accepted the settings; MSG_CLOSEDSREQ is the
// plain request to close.
inline constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
inline constexpr TW_UINT16 MSG_DEVICEEVENT = 0x0104;
inline constexpr TW_UINT16 MSG_CHECKSTATUS = 0x0201;
inline constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
inline constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
inline constexpr TW_UINT16 MSG_OPENDS = 0x0401;
inline constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
inline constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
inline constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
inline constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
inline constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
inline constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
// Must follow each page, even a cancelled one: it acknowledges the transfer and returns how many
// are left.
inline constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
inline constexpr TW_UINT16 MSG_STOPFEEDER = 0x0702;
inline constexpr TW_UINT16 MSG_CHANGEDIRECTORY = 0x0801;
inline constexpr TW_UINT16 MSG_CREATEDIRECTORY = 0x0802;
inline constexpr TW_UINT16 MSG_DELETE = 0x0803;
inline constexpr TW_UINT16 MSG_FORMATMEDIA = 0x0804;
inline constexpr TW_UINT16 MSG_GETCLOSE = 0x0805;
inline constexpr TW_UINT16 MSG_GETFIRSTFILE = 0x0806;
inline constexpr TW_UINT16 MSG_GETINFO = 0x0807;
inline constexpr TW_UINT16 MSG_GETNEXTFILE = 0x0808;
inline constexpr TW_UINT16 MSG_RENAME = 0x0809;
inline constexpr TW_UINT16 MSG_COPY = 0x080a;
inline constexpr TW_UINT16 MSG_AUTOMATICCAPTUREDIRECTORY = 0x080b;
inline constexpr TW_UINT16 MSG_PASSTHRU = 0x0901;
inline constexpr TW_UINT16 MSG_CUSTOMBASE = 0x8000;
/// The message of the driver pass-through triplet.
inline constexpr TW_UINT16 MSG_DRIVERPASSTHROUGH = 0x8001;

// Return codes.
inline constexpr TW_UINT16 TWRC_SUCCESS = 0;
inline constexpr TW_UINT16 TWRC_FAILURE = 1;
// A qualified success, so a test for TWRC_SUCCESS alone would take it for a failure.
inline constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
inline constexpr TW_UINT16 TWRC_CANCEL = 3;
inline constexpr TW_UINT16 TWRC_DSEVENT = 4;
// The source has used up the window message, so the application must not translate or dispatch it
// again.
inline constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
inline constexpr TW_UINT16 TWRC_XFERDONE = 6;
// Not zero, yet no failure: the last strip or the whole image has been delivered.
inline constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Condition codes.
inline constexpr TW_UINT16 TWCC_SUCCESS = 0;
inline constexpr TW_UINT16 TWCC_BUMMER = 1;
inline constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
inline constexpr TW_UINT16 TWCC_NODS = 3;
inline constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 4;
inline constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
inline constexpr TW_UINT16 TWCC_BADCAP = 6;
inline constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
inline constexpr TW_UINT16 TWCC_BADVALUE = 10;
inline constexpr TW_UINT16 TWCC_SEQERROR = 11;
inline constexpr TW_UINT16 TWCC_BADDEST = 12;
inline constexpr TW_UINT16 TWCC_CAPUNSUPPORTED = 13;
/// The scanner source's condition: the driver failed; DAT_DRIVERERROR tells its code.
inline constexpr TW_UINT16 TWCC_DRIVERERROR = 0x8001;

// Container types.
inline constexpr TW_UINT16 TWON_ARRAY = 3;
inline constexpr TW_UINT16 TWON_ENUMERATION = 4;
inline constexpr TW_UINT16 TWON_ONEVALUE = 5;
inline constexpr TW_UINT16 TWON_RANGE = 6;
// An application puts this in ConType on a get to leave the choice of container to the source.
inline constexpr TW_UINT16 TWON_DONTCARE16 = 0xffff;

// Item types.
inline constexpr TW_UINT16 TWTY_INT8 = 0x0000;
inline constexpr TW_UINT16 TWTY_INT16 = 0x0001;
inline constexpr TW_UINT16 TWTY_INT32 = 0x0002;
inline constexpr TW_UINT16 TWTY_UINT8 = 0x0003;
inline constexpr TW_UINT16 TWTY_UINT16 = 0x0004;
inline constexpr TW_UINT16 TWTY_UINT32 = 0x0005;
inline constexpr TW_UINT16 TWTY_BOOL = 0x0006;
inline constexpr TW_UINT16 TWTY_FIX32 = 0x0007;
inline constexpr TW_UINT16 TWTY_FRAME = 0x0008;
inline constexpr TW_UINT16 TWTY_STR32 = 0x0009;
inline constexpr TW_UINT16 TWTY_STR64 = 0x000a;
inline constexpr TW_UINT16 TWTY_STR128 = 0x000b;
inline constexpr TW_UINT16 TWTY_STR255 = 0x000c;

/// Bytes of one item of a type; 0 for an unknown type.
constexpr std::uint32_t TwainItemSize(TW_UINT16 type) {
    // String sizes include the terminator and padding of the TW_STR types, so item i of a
    // TWTY_STR32 list starts at i * 34.
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    case TWTY_FRAME:
        return 16;
    case TWTY_STR32:
        return 34;
    case TWTY_STR64:
        return 66;
    case TWTY_STR128:
        return 130;
    case TWTY_STR255:
        return 256;
    // Callers must expect the 0: used unchecked as a stride, it places every item at the start of
    // the list.
    default:
        return 0;
    }
}

// Memory flags, pixel types, compressions, units, transfer mechanisms, languages.
inline constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
inline constexpr TW_UINT32 TWMF_DSMOWNS = 0x0002;
inline constexpr TW_UINT32 TWMF_DSOWNS = 0x0004;
inline constexpr TW_UINT32 TWMF_POINTER = 0x0008;
inline constexpr TW_UINT32 TWMF_HANDLE = 0x0010;
// Pixel types are signed to match TW_IMAGEINFO::PixelType, unlike the unsigned compression codes.
inline constexpr TW_INT16 TWPT_BW = 0;
inline constexpr TW_INT16 TWPT_GRAY = 1;
inline constexpr TW_INT16 TWPT_RGB = 2;
inline constexpr TW_INT16 TWPT_PALETTE = 3;
inline constexpr TW_UINT16 TWCP_NONE = 0;
// Strips of this kind are pieces of one byte stream, so row counts and row sizes don't apply to
// them.
inline constexpr TW_UINT16 TWCP_JPEG = 6;
inline constexpr TW_UINT16 TWUN_INCHES = 0;
inline constexpr TW_UINT16 TWSX_NATIVE = 0;
inline constexpr TW_UINT16 TWSX_FILE = 1;
inline constexpr TW_UINT16 TWSX_MEMORY = 2;
inline constexpr TW_UINT16 TWLG_USA = 13;
inline constexpr TW_UINT16 TWCY_USA = 1;

// Capabilities.
inline constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
inline constexpr TW_UINT16 ICAP_COMPRESSION = 0x0100;
inline constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
inline constexpr TW_UINT16 ICAP_UNITS = 0x0102;
inline constexpr TW_UINT16 ICAP_XFERMECH = 0x0103;
inline constexpr TW_UINT16 CAP_AUTHOR = 0x1000;
inline constexpr TW_UINT16 CAP_CAPTION = 0x1001;
inline constexpr TW_UINT16 CAP_FEEDERENABLED = 0x1002;
inline constexpr TW_UINT16 CAP_FEEDERLOADED = 0x1003;
inline constexpr TW_UINT16 CAP_TIMEDATE = 0x1004;
inline constexpr TW_UINT16 CAP_SUPPORTEDCAPS = 0x1005;
inline constexpr TW_UINT16 CAP_EXTENDEDCAPS = 0x1006;
inline constexpr TW_UINT16 CAP_AUTOFEED = 0x1007;
inline constexpr TW_UINT16 CAP_CLEARPAGE = 0x1008;
inline constexpr TW_UINT16 CAP_FEEDPAGE = 0x1009;
inline constexpr TW_UINT16 CAP_REWINDPAGE = 0x100a;
inline constexpr TW_UINT16 CAP_INDICATORS = 0x100b;
inline constexpr TW_UINT16 CAP_SUPPORTEDCAPSEXT = 0x100c;
inline constexpr TW_UINT16 CAP_PAPERDETECTABLE = 0x100d;
inline constexpr TW_UINT16 CAP_UICONTROLLABLE = 0x100e;
inline constexpr TW_UINT16 CAP_DEVICEONLINE = 0x100f;
inline constexpr TW_UINT16 CAP_AUTOSCAN = 0x1010;
inline constexpr TW_UINT16 CAP_THUMBNAILSENABLED = 0x1011;
// Tells what the scanner can do; CAP_DUPLEXENABLED tells whether both sides are being scanned now.
inline constexpr TW_UINT16 CAP_DUPLEX = 0x1012;
inline constexpr TW_UINT16 CAP_DUPLEXENABLED = 0x1013;
inline constexpr TW_UINT16 CAP_ENABLEDSUIONLY = 0x1014;
inline constexpr TW_UINT16 CAP_CUSTOMDSDATA = 0x1015;
inline constexpr TW_UINT16 CAP_ENDORSER = 0x1016;
inline constexpr TW_UINT16 CAP_JOBCONTROL = 0x1017;
inline constexpr TW_UINT16 ICAP_HALFTONES = 0x1109;
inline constexpr TW_UINT16 ICAP_PHYSICALWIDTH = 0x1111;
inline constexpr TW_UINT16 ICAP_PHYSICALHEIGHT = 0x1112;
inline constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
inline constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;
inline constexpr TW_UINT16 ICAP_SUPPORTEDSIZES = 0x1122;
inline constexpr TW_UINT16 ICAP_BITDEPTH = 0x112b;
inline constexpr TW_UINT16 ICAP_UNDEFINEDIMAGESIZE = 0x112d;
inline constexpr TW_UINT16 ICAP_EXTIMAGEINFO = 0x112f;
inline constexpr TW_UINT16 ICAP_JPEGQUALITY = 0x1153;

// Extended image information.
inline constexpr TW_UINT16 TWEI_BARCODETEXT = 0x1202;
inline constexpr TW_UINT16 TWEI_BARCODETYPE = 0x1203;
inline constexpr TW_UINT16 TWEI_BARCODECOUNT = 0x122c;
inline constexpr TW_UINT16 TWEI_BARCODETEXTLENGTH = 0x122f;

/// The scanner source's own capabilities that the client uses by name; the others it writes by
/// number. Each maps to a driver tag by its low 16 bits.
namespace vlmcap {
inline constexpr TW_UINT16 kDetectPageSize = 0x8000;
inline constexpr TW_UINT16 kBlankSkip = 0x8001;
inline constexpr TW_UINT16 kManualFeed = 0x8003;
inline constexpr TW_UINT16 kAutoStartDelay = 0x8004;
inline constexpr TW_UINT16 kMargin = 0x8006;
inline constexpr TW_UINT16 kDropOut = 0x8008;
inline constexpr TW_UINT16 kDetectJobSepType = 0x800A;
inline constexpr TW_UINT16 kAutoJobSep = 0x800F;
inline constexpr TW_UINT16 kTextEnhance = 0x8029;
inline constexpr TW_UINT16 kDropOut2 = 0x8032;
inline constexpr TW_UINT16 kWindow = 0x8034;
inline constexpr TW_UINT16 kWindowCountFront = 0x8049;
inline constexpr TW_UINT16 kWindowCountBack = 0x804A;
inline constexpr TW_UINT16 kJobControlDialog = 0x805A;
inline constexpr TW_UINT16 kTextEnhanceMode = 0x805D;
inline constexpr TW_UINT16 kFeederAuto = 0x805E;
inline constexpr TW_UINT16 kFeederMaxWidth = 0x805F;
inline constexpr TW_UINT16 kFeederMaxLength = 0x8060;
inline constexpr TW_UINT16 kYieldProc = 0x8061;
inline constexpr TW_UINT16 kDocumentPlace = 0x8062;
inline constexpr TW_UINT16 kLastPageSide = 0x8063;
inline constexpr TW_UINT16 kDisableItem = 0x8064;
inline constexpr TW_UINT16 kCustom8100 = 0x8100;
}  // namespace vlmcap

/// The record of the driver pass-through triplet: one driver message with its two parameters.
struct DriverPassThroughRecord {
    TW_UINT32 reserved;  // 0
    // The call's return code says only that the message was handed over, so check this field for
    // the driver's own verdict.
    TW_INT32 result;     // 0 on entry; the driver message's result on return
    TW_UINT16 message;
    // Keeps param1 at offset 12 without hidden padding. The packing has ended above, and the
    // layout is 20 bytes either way.
    TW_UINT16 unused;
    TW_UINT32 param1;
    // Depending on the message this is a value or an address. An address fits only in a 32-bit
    // process.
    TW_UINT32 param2;
};
static_assert(sizeof(DriverPassThroughRecord) == 20);
